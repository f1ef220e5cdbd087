#include "workbench/WorkbenchServer.h"

#include <httplib.h>

#include <chrono>
#include <optional>
#include <thread>

#include "formats/JsonOutput.h"
#include "workbench/HostGuard.h"
#include "workbench/WebAssets.h"
#include "workbench/WorkbenchApi.h"

namespace corvane_tool {
namespace {

// The page loads its script, style and data from its own address only, and no other site may frame it.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

constexpr time_t kClientTimeoutSeconds = 5;

void SendProblem(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content("{\"error\":" + JsonString(message) + "}", "application/json");
}

bool SendsBody(const std::string& method) { return method == "POST" || method == "PUT"; }

}  // namespace

struct WorkbenchServer::Impl {
  explicit Impl(WorkbenchApi& served) : api(served) {}

  WorkbenchApi& api;
  httplib::Server server;
  std::optional<HostGuard> guard;
  int port = 0;
  std::thread thread;

  // Refuses what the guard does not let through; answers whether the request was answered here.
  httplib::Server::HandlerResponse Screen(const httplib::Request& request, httplib::Response& response) const {
    if (!guard || !guard->HostAllowed(request.get_header_value("Host"))) {
      SendProblem(response, 403, "this server answers requests for " + (guard ? guard->Address() : "") + " only");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!guard->OriginAllowed(request.get_header_value("Origin"))) {
      SendProblem(response, 403, "requests from other sites are refused");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (SendsBody(request.method) && !request.get_header_value("Content-Type").starts_with("application/json")) {
      SendProblem(response, 415, "send the request body as application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Answer(const httplib::Request& request, httplib::Response& response) const {
    if (request.path.starts_with("/api/")) {
      const ApiReply reply = api.Handle(request.method, request.path, request.body);
      response.status = reply.status;
      response.set_content(reply.body, reply.contentType.c_str());
      return;
    }
    const WebAsset* asset = request.method == "GET" ? FindWebAsset(request.path) : nullptr;
    if (asset == nullptr) {
      SendProblem(response, 404, "not found");
      return;
    }
    response.set_content(std::string(asset->body), std::string(asset->contentType).c_str());
  }

  void Configure() {
    server.set_payload_max_length(kMaxRequestBytes);
    server.set_read_timeout(kClientTimeoutSeconds, 0);
    server.set_write_timeout(kClientTimeoutSeconds, 0);
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"X-Frame-Options", "DENY"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"},
                                {"Content-Security-Policy", kContentSecurityPolicy}});
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) { return Screen(request, response); });
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, response);
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
    server.Put(".*", answer);
    // Errors the library answers itself (413 for a long body, 400 for a malformed request) get a JSON body.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (response.body.empty()) {
        SendProblem(response, response.status,
                    response.status == 413
                        ? "the request body is longer than " + std::to_string(kMaxRequestBytes) + " bytes"
                        : "the request cannot be answered");
      }
    });
  }
};

WorkbenchServer::WorkbenchServer(WorkbenchApi& api) : impl_(std::make_unique<Impl>(api)) { impl_->Configure(); }

WorkbenchServer::~WorkbenchServer() { Stop(); }

bool WorkbenchServer::Bind(const std::string& host, int port, std::string& problem) {
  if (port < 0 || port > 65535) {
    problem = "the port must be from 0 to 65535";
    return false;
  }
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port(host);
  } else {
    impl_->port = impl_->server.bind_to_port(host, port) ? port : -1;
  }
  if (impl_->port <= 0) {
    problem = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  impl_->guard.emplace(host, impl_->port);
  return true;
}

int WorkbenchServer::port() const { return impl_->port; }

const std::string& WorkbenchServer::Address() const {
  static const std::string kNone;
  return impl_->guard ? impl_->guard->Address() : kNone;
}

void WorkbenchServer::Serve() { impl_->server.listen_after_bind(); }

void WorkbenchServer::Start() {
  impl_->thread = std::thread([this] { Serve(); });
  // The socket already listens (Bind), so clients may connect at once; Stop must not run before the loop has
  // started, or the loop would start after it and never end.
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WorkbenchServer::Stop() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace corvane_tool
