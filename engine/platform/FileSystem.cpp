#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace corvane {

namespace {

[[nodiscard]] bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// C streams rather than iostreams: ferror tells a failed read from the end of the file.
FileHandle OpenForReading(const std::filesystem::path& path) {
#ifdef _WIN32
  return FileHandle(_wfopen(path.c_str(), L"rb"));
#else
  return FileHandle(std::fopen(path.c_str(), "rb"));
#endif
}

}  // namespace

bool IsRegularFile(std::string_view path) {
  if (path.empty() || HoldsNul(path)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
  if (path.empty() || HoldsNul(path)) return std::nullopt;
  const FileHandle file = OpenForReading(std::filesystem::path(path));
  if (!file) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, read);
  if (std::ferror(file.get())) return std::nullopt;
  return content;
}

}  // namespace corvane
