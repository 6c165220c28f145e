#pragma once
// Reading a box file as opening does: its bytes into memory, and its frames checked (length, checksum,
// key and value layout) and handed on in file order, up to the first frame that fails.
//
// A large file is read on a thread of its own, which finds the frames of each part by their length fields
// as the part arrives and deals them out in runs of whole frames; a few other threads verify the checksums
// of the runs and make their entries, and the calling thread takes each run's frames as soon as that run
// and every run before it is checked. A small file is read and checked on the calling thread alone, run by
// run in the same way. Both hand on the same frames and stop at the same offset; every thread is joined
// before loadBoxFile returns or throws.
//
//   const LoadedFile loaded = loadBoxFile(file, path, LoadOptions::forSize(size), [&](auto& frames) { ... });
//   if (!loaded.whole) ...  // the frames end at loaded.end: a damaged or torn tail follows

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/io/file_io.h"
#include "core/storage/box_format.h"
#include "core/storage/box_index.h"

namespace brightwick::box {

// A frame whose checksum checks out and whose key and value could be read.
struct CheckedFrame {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t hash = 0; // keyHash of the key
    FrameLayout layout;
    BoxEntry entry; // the frame's entry (BoxEntry::borrowed); empty for a deletion frame
};

struct LoadOptions {
    // Threads that check runs of frames beside the one that reads; 0: everything on the calling thread.
    std::size_t checkers = 0;
    // A run holds whole frames of at least this many bytes in all (the last one may hold fewer). On the
    // calling thread alone, runs small enough to be checked and indexed while they are in the cache.
    std::size_t runBytes = std::size_t{64} << 10;

    // Threads for a file of this size: none for a small file, whose threads would cost more than they save;
    // for a large one, runs of 1 MiB, so that the threads hand few of them on.
    static LoadOptions forSize(std::uint64_t fileSize);
};

// Files from this size on are checked on threads (LoadOptions::forSize).
inline constexpr std::uint64_t kThreadedLoadFrom = std::uint64_t{4} << 20;

struct LoadedFile {
    std::shared_ptr<char[]> data; // the bytes read, which the entries handed on point into
    std::uint64_t size = 0;       // how many bytes were read
    std::uint64_t allocated = 0;  // the size `data` was allocated with (io::allocateLarge)
    std::uint64_t end = 0;        // where the frames handed on end
    bool whole = false;           // every byte read lies in a frame handed on
};

// Reads the file whole and calls `take` on the calling thread with the frames of each run, in file order,
// up to the first frame that does not check out. Throws BoxIoError when reading fails, and BoxFormatError
// (naming the file and the frame's offset) for a frame whose checksum checks out but whose key or value
// cannot be read, once the frames before it are handed on; whatever `take` throws ends the loading too.
LoadedFile loadBoxFile(const io::FileHandle& file, const std::filesystem::path& path, const LoadOptions& options,
                       const std::function<void(std::vector<CheckedFrame>& frames)>& take);

} // namespace brightwick::box
