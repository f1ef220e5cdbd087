// The file system as the function library needs it: whether a path names a regular file, and the whole
// content of one, as bytes, under the engine's file policy (platform/FilePolicy.h).
//
// Paths are byte strings, relative ones taken from the process's working directory (or from the policy's
// folder). A path holding a NUL byte names no file: the operating system would read it only up to the NUL,
// which is a different path.
//
// A file is opened without blocking and the type of what was opened is checked on the descriptor, not on
// the path: a path swapped for a FIFO or a device between the search and the read is refused instead of
// blocking the process or reading a device. Reads stop at a byte limit, so a huge (or sparse, or endless)
// file never becomes a huge text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FilePolicy.h"
#include "value/Limits.h"

namespace corvane {

// True when the path names an existing regular file (symbolic links followed) that the policy lets a formula
// reach; false for directories, devices, FIFOs, missing paths and paths that cannot be examined. Examining a
// path opens nothing for reading, so it has no effect on devices or FIFOs.
[[nodiscard]] bool IsRegularFile(std::string_view path, const FilePolicy& policy = FilePolicy());

struct FileRead {
  enum class Status {
    Read,        // `content` holds the whole file
    NotAFile,    // missing, not a regular file, or outside the policy's reach
    Unreadable,  // a regular file that could not be opened or read, or larger than the limit
  };
  Status status = Status::NotAFile;
  std::string content;
};

// The whole content of a regular file, byte for byte (no line-end or character-set conversion), when it
// holds at most `maxBytes` bytes.
[[nodiscard]] FileRead ReadRegularFile(std::string_view path, const FilePolicy& policy = FilePolicy(),
                                       std::size_t maxBytes = kMaxTextBytes);

// The content of ReadRegularFile under the process's reach; nullopt when it is not Read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view path);

// The component walk that stands in for openat2 where the kernel lacks it; exposed so that tests run it on
// kernels that have openat2. Opens `relative` beneath `folder` with `flags`, or answers -1 with errno set.
[[nodiscard]] int OpenBeneathByWalking(int folder, std::string_view relative, int flags);

}  // namespace corvane
