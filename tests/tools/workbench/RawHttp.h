// A loopback client that sends exactly the bytes a test gives, for requests no well-behaved client library
// would send (two Host headers, endless chunks, a byte every few seconds).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace corvane_tool::raw_http {

class Socket {
 public:
  explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  [[nodiscard]] bool connected() const { return connected_; }

  // False once the server no longer takes the bytes (it answered and closed).
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(std::size_t(sent));
    }
    return true;
  }

  // What the server sends within `wait` (until it closes, or a whole answer with its Content-Length came).
  std::string Receive(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!Complete(got)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd poll{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&poll, 1, int(left.count())) <= 0) break;
      char buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      got.append(buffer, std::size_t(n));
    }
    return got;
  }

 private:
  static bool Complete(const std::string& got) {
    const std::size_t end = got.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const std::size_t length = got.find("Content-Length: ");
    if (length == std::string::npos || length > end) return false;
    return got.size() >= end + 4 + std::stoul(got.substr(length + 16));
  }

  int fd_;
  bool connected_ = false;
};

// The status of an answer ("HTTP/1.1 413 ..." gives 413), 0 when there is none.
inline int StatusOf(const std::string& answer) {
  return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

inline std::string Request(const std::string& method, const std::string& path, int port, const std::string& headers,
                           const std::string& body = "") {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers;
  if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return request + "\r\n" + body;
}

}  // namespace corvane_tool::raw_http
