#pragma once
// Reads the frames of a box file one by one, from offset 0, and says where and why it stopped. It only
// checks each frame's length and checksum; decoding the key and value is the caller's step, and what to
// do at a stop (cut the file, report damage, show the keys before it) is the caller's policy.
//
//   FrameReader reader(bytes);
//   while (const auto frame = reader.next())
//       use(frame->offset, decodeFrame(frame->bytes));
//   if (!reader.atEnd())   // reader.stopOffset(), reader.stopReason(), isTornTail(reader.stopReason())

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/storage/box_format.h"

namespace brightwick::box {

class FrameReader final {
public:
    struct Frame {
        std::uint64_t offset = 0; // of the frame's first byte in the data
        std::string_view bytes;   // the whole frame, length field and checksum included
    };

    explicit FrameReader(std::string_view data) : m_data(data) {}

    // Goes on over a longer view of the same data (the same first byte), as a file read in parts: a stop
    // at the end of the shorter view (a frame not yet whole) is taken back.
    void extend(std::string_view longer)
    {
        m_data = longer;
        if (isTornTail(m_stop))
            m_stop = FrameCheck::Ok;
    }

    // The next frame whose length and checksum check out, or nothing when the data ends or a frame does
    // not check out. Once it gave nothing it keeps giving nothing.
    std::optional<Frame> next() { return step(true); }
    // The same, checking only the frame's length field: the caller verifies the checksum (as opening
    // does, on other threads). Frames end where next() would end them, up to the first whose checksum
    // fails.
    std::optional<Frame> nextByLength() { return step(false); }

    // Whether every byte was read as whole frames.
    bool atEnd() const { return m_stop == FrameCheck::Ok && m_offset == m_data.size(); }
    // Where the whole frames end: the offset of the frame that failed, or the data's size.
    std::uint64_t stopOffset() const { return m_offset; }
    // Why reading stopped before the end (FrameCheck::Ok while it has not).
    FrameCheck stopReason() const { return m_stop; }

private:
    std::optional<Frame> step(bool checksum);

    std::string_view m_data;
    std::uint64_t m_offset = 0;
    FrameCheck m_stop = FrameCheck::Ok;
};

} // namespace brightwick::box
