// The HTTP server of `corvane serve`: the embedded page and the workbench API on one address.
//
//   WorkbenchApi api(setup);
//   WorkbenchServer server(api);
//   if (!server.Bind("127.0.0.1", 0, problem)) ...;   // port 0: any free port
//   server.Start();                                    // serves on a thread of its own (or Serve() to block)
//   ... server.Address() ...                           // "http://127.0.0.1:41234/"
//   server.Stop();
//
// Every request must name the served address in one Host header and, when it carries an Origin, come from a
// page of that address (HostGuard.h); API requests that send a body must send it as application/json (the
// media type compared without regard to case), with a Content-Length or in chunks. Bodies longer than
// kMaxRequestBytes are refused with 413 however they are sent, a method a path does not answer with 405 and
// its Allow header. Slow and idle clients cannot hold the server (HttpConnections.h).
#pragma once

#include <memory>
#include <string>

namespace corvane_tool {

class WorkbenchApi;

class WorkbenchServer {
 public:
  explicit WorkbenchServer(WorkbenchApi& api);
  ~WorkbenchServer();  // stops the server and waits for its thread
  WorkbenchServer(const WorkbenchServer&) = delete;
  WorkbenchServer& operator=(const WorkbenchServer&) = delete;

  // Listens on host:port (0 picks a free port); false with `problem` when the address cannot be bound.
  bool Bind(const std::string& host, int port, std::string& problem);
  [[nodiscard]] int port() const;
  // "http://127.0.0.1:PORT/"
  [[nodiscard]] const std::string& Address() const;

  // Serves until Stop is called (from another thread or a signal handler's thread).
  void Serve();
  // Serves on a thread of its own.
  void Start();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane_tool
