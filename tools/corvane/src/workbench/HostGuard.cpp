#include "workbench/HostGuard.h"

#include <algorithm>

namespace corvane_tool {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  return lower;
}

// "::1" is written "[::1]" in a Host header and an Origin.
std::string HostPart(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

}  // namespace

bool HostGuard::IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

HostGuard::HostGuard(const std::string& bindHost, int port) {
  const std::string suffix = ":" + std::to_string(port);
  hosts_.push_back(Lower(HostPart(bindHost)) + suffix);
  if (IsLoopback(bindHost)) {
    // The loopback names a browser may use for the same address.
    for (const char* alias : {"localhost", "127.0.0.1"}) {
      const std::string host = std::string(alias) + suffix;
      if (std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end()) hosts_.push_back(host);
    }
  }
  address_ = "http://" + HostPart(bindHost) + suffix + "/";
}

bool HostGuard::HostAllowed(std::string_view hostHeader) const {
  const std::string host = Lower(hostHeader);
  return std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end();
}

bool HostGuard::OriginAllowed(std::string_view origin) const {
  if (origin.empty()) return true;
  const std::string lower = Lower(origin);
  if (!lower.starts_with("http://")) return false;
  return HostAllowed(std::string_view(lower).substr(7));
}

}  // namespace corvane_tool
