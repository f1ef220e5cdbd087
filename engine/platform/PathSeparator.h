// The platform's path separator, used when the engine builds or converts file paths.
#pragma once

namespace corvane {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace corvane
