// The file system as the function library needs it: whether a path names a regular file, and the whole
// content of one, as bytes.
//
// Paths are byte strings, relative ones taken from the process's working directory. A path holding a NUL
// byte names no file: the operating system would read it only up to the NUL, which is a different path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// True when the path names an existing regular file (symbolic links followed); false for directories,
// devices, missing paths and paths that cannot be examined.
[[nodiscard]] bool IsRegularFile(std::string_view path);

// The whole content of the file, byte for byte (no line-end or character-set conversion); nullopt when it
// cannot be opened or read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view path);

}  // namespace corvane
