// Which requests the workbench server answers: only those addressed to the address it serves.
//
// A page on another site can make the browser send requests to 127.0.0.1, either directly (its own Origin
// then goes along) or by pointing a name it controls at 127.0.0.1 (DNS rebinding: the Host header then
// carries that name). So every request must name the served address in Host, and a request that carries an
// Origin must come from a page of that address.
//
//   HostGuard guard("127.0.0.1", 7780);
//   guard.HostAllowed("127.0.0.1:7780");          // true
//   guard.HostAllowed("localhost:7780");          // true: the loopback name of a loopback address
//   guard.HostAllowed("evil.example:7780");       // false
//   guard.OriginAllowed("http://127.0.0.1:7780"); // true; "" (no Origin) too
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane_tool {

class HostGuard {
 public:
  // `bindHost` is the address the server listens on (an IPv4 or IPv6 literal, or "localhost").
  HostGuard(const std::string& bindHost, int port);

  [[nodiscard]] bool HostAllowed(std::string_view hostHeader) const;
  // An empty Origin (a request the browser sends without one) is allowed; "null" is not.
  [[nodiscard]] bool OriginAllowed(std::string_view origin) const;
  // The page's address: "http://127.0.0.1:7780/".
  [[nodiscard]] const std::string& Address() const { return address_; }

  [[nodiscard]] static bool IsLoopback(const std::string& host);

 private:
  std::vector<std::string> hosts_;  // "host:port", lower case
  std::string address_;
};

}  // namespace corvane_tool
