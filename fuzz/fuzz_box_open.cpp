// Opening box bytes: whatever the file holds, opening either refuses it (BoxFormatError) or gives a box
// whose file is whole afterwards, that reopens to the same keys, and that takes a write and a compaction.
#include <cstdint>
#include <set>

#include "core/storage/box.h"
#include "fuzz_support.h"

using namespace brightwick;

namespace {

std::size_t keysAfterReopening(const fuzz::ScratchFolder& folder)
{
    return box::Box::open(folder.path(), "fuzz", fuzz::quiet)->size();
}

// Gives every whole frame a correct checksum, so that mutations reach the key and value decoding rather
// than stopping at the first checksum (as LevelDB's log tests fix checksums after editing bytes).
std::string withFixedChecksums(std::string bytes)
{
    std::size_t pos = 0;
    while (bytes.size() - pos >= box::kLengthSize) {
        const std::uint32_t length = box::readU32(bytes.data() + pos);
        if (length < box::kMinFrameLength || length > bytes.size() - pos)
            break;
        const std::uint32_t crc = box::crc32Of(bytes.data() + pos, length - box::kChecksumSize);
        for (std::size_t i = 0; i < box::kChecksumSize; ++i)
            bytes[pos + length - box::kChecksumSize + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
        pos += length;
    }
    return bytes;
}

// Where an opened box ends: after the last whole frame, less the padding that ends the frames (see
// appendPadding), each of which deleted nothing. Worked out here from the frames in file order.
std::uint64_t expectedEnd(std::string_view bytes)
{
    std::set<box::BoxKey> present;
    std::uint64_t end = 0;
    box::scanBoxFile(bytes, [&](std::uint64_t offset, box::DecodedFrame&& frame) {
        const std::uint32_t length = box::readU32(bytes.data() + offset);
        const bool replaced = frame.value ? !present.insert(frame.key).second : present.erase(frame.key) > 0;
        if (replaced || !box::isPadding(box::layoutFrame(bytes.substr(offset, length))))
            end = offset + length;
    });
    return end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder("box");
    if (size == 0)
        return 0;
    // The first byte chooses: the bytes as they are (odd), or with their checksums fixed (even).
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = (data[0] & 1) ? input : withFixedChecksums(input);
    const std::string_view bytes(file);
    size = file.size();
    folder.empty({".lock"});
    folder.write("fuzz.box", bytes);

    // The readers that look without opening agree with each other.
    const box::BoxCheckResult check = box::checkBoxFile(bytes);
    std::uint64_t scanned = 0;
    const box::BoxCheckResult scan = box::scanBoxFile(bytes, [&](std::uint64_t, box::DecodedFrame&&) { ++scanned; });
    fuzz::expect(check.whole == scan.whole && check.frames == scanned, "check and scan disagree");

    std::unique_ptr<box::Box> opened;
    try {
        opened = box::Box::open(folder.path(), "fuzz", fuzz::quiet);
    } catch (const box::BoxFormatError&) {
        fuzz::expect(check.undecodable, "a box that checks out refused to open");
        return 0;
    }
    fuzz::expect(!check.undecodable, "a frame that cannot be decoded was opened");
    fuzz::expect(opened->recoveredTail().has_value() == !check.whole, "recovery and the check disagree");
    fuzz::expect(opened->fileEnd() == expectedEnd(bytes), "the box ends elsewhere");
    fuzz::expect(opened->fileEnd() <= (check.whole ? size : check.damagedOffset), "the box ends past its frames");
    const std::size_t keys = opened->size();
    opened->put(box::BoxKey::text("fuzz-key"), "fuzz-value");
    opened->compact();
    const bool hadKey = keys + 1 != opened->size();
    opened.reset();
    fuzz::expect(keysAfterReopening(folder) == keys + (hadKey ? 0 : 1), "reopening gave other keys");
    return 0;
}
