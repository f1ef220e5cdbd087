// How the workbench server holds its connections, so that slow or idle clients cannot starve the others.
//
// The HTTP library serves a connection on one worker from its first request to its last. Its own read timeout
// applies to each read, so a client that sends a byte every few seconds holds a worker forever, and its fixed
// pool of workers is soon all held by such clients or by idle ones. Here instead:
//
//   - every connection gets a worker of its own, up to kMaxConnectionWorkers at once (more wait their turn);
//   - a connection may stay idle between requests for kIdleSeconds;
//   - from the first byte of a request, the whole request (headers and body) must arrive within
//     kRequestReadSeconds, and the headers may be at most kMaxHeaderBytes long; from the first byte of an
//     answer, the client must take it all within kAnswerWriteSeconds;
//   - a request refused before its body was read ends its connection (CloseAfterAnswer), after a short
//     lingering read that lets the client see the answer.
//
//   ConnectionServer server;   // an httplib::Server: handlers, Bind and listen as usual
//   ConnectionServer::AllowBody(bytes);        // from the pre-routing handler: the body may be this long
//   ConnectionServer::CloseAfterAnswer();      // from a handler: the connection ends after this answer
#pragma once

#include <httplib.h>

#include <cstddef>

namespace corvane_tool {

inline constexpr std::size_t kMaxConnectionWorkers = 256;
inline constexpr int kIdleSeconds = 5;
inline constexpr int kRequestReadSeconds = 10;
inline constexpr int kAnswerWriteSeconds = 20;
inline constexpr std::size_t kMaxHeaderBytes = 64u << 10;
inline constexpr std::size_t kMaxRequestsPerConnection = 100;

class ConnectionServer : public httplib::Server {
 public:
  ConnectionServer();

  // After binding: a listening queue long enough that a burst of connections is not turned away for a second
  // at a time (the library listens with a queue of 5).
  void WidenListenQueue();

  // The request being handled on this thread may carry a body of up to `bytes` on the wire (its chunk framing
  // included); reading past that fails the read.
  static void AllowBody(std::size_t bytes);
  // The connection of the request being handled on this thread ends after its answer.
  static void CloseAfterAnswer();
  // Whether the request being handled on this thread overran its allowance (AllowBody) while being read.
  [[nodiscard]] static bool OverranAllowance();

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace corvane_tool
