#include "workbench/WorkbenchServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>

#include "formats/JsonOutput.h"
#include "workbench/HostGuard.h"
#include "workbench/HttpConnections.h"
#include "workbench/WebAssets.h"
#include "workbench/WorkbenchApi.h"

namespace corvane_tool {
namespace {

// The page loads its script, style and data from its own address only, and no other site may frame it.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// A body of kMaxRequestBytes sent in chunks carries their framing too; chunks of a few bytes each are refused.
constexpr std::size_t kMaxBodyWireBytes = 2 * kMaxRequestBytes + kMaxHeaderBytes;

void SendProblem(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content("{\"error\":" + JsonString(message) + "}", "application/json");
}

// The request's body is left unread, so its connection cannot carry another request.
void EndConnection(httplib::Response& response) {
  response.set_header("Connection", "close");
  ConnectionServer::CloseAfterAnswer();
}

std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return text;
}

// The media type of a Content-Type header, without its parameters: "application/json; charset=utf-8" is
// "application/json".
std::string MediaType(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!type.empty() && blank(type.back())) type.pop_back();
  const auto start = std::find_if_not(type.begin(), type.end(), blank);
  return Lower(std::string(start, type.end()));
}

// Whether `method` is one of `allowed`: "GET, PUT".
bool Allows(std::string_view allowed, std::string_view method) {
  while (!allowed.empty()) {
    const std::size_t comma = allowed.find(", ");
    if (allowed.substr(0, comma) == method) return true;
    allowed.remove_prefix(comma == std::string_view::npos ? allowed.size() : comma + 2);
  }
  return false;
}

bool SendsBody(const std::string& method) { return method == "POST" || method == "PUT"; }
bool CarriesBody(const httplib::Request& request) {
  return request.has_header("Transfer-Encoding") || request.get_header_value<std::uint64_t>("Content-Length") > 0;
}

}  // namespace

struct WorkbenchServer::Impl {
  explicit Impl(WorkbenchApi& served) : api(served) {}

  WorkbenchApi& api;
  ConnectionServer server;
  std::optional<HostGuard> guard;
  int port = 0;
  std::thread thread;

  // Why the request is refused before its body is read, with the answer made in `response`; false when it
  // goes on.
  bool Refuse(const httplib::Request& request, httplib::Response& response) const {
    // One Host and at most one Origin: with two, which one a check reads is a guess.
    if (request.get_header_value_count("Host") > 1 || request.get_header_value_count("Origin") > 1) {
      SendProblem(response, 400, "a request names one Host and at most one Origin");
      return true;
    }
    if (!guard || !guard->HostAllowed(request.get_header_value("Host"))) {
      SendProblem(response, 403, "this server answers requests for " + (guard ? guard->Address() : "") + " only");
      return true;
    }
    if (!guard->OriginAllowed(request.get_header_value("Origin"))) {
      SendProblem(response, 403, "requests from other sites are refused");
      return true;
    }
    return RefuseMethod(request, response) || RefuseBody(request, response);
  }

  static bool RefuseMethod(const httplib::Request& request, httplib::Response& response) {
    const bool api = request.path.starts_with("/api/");
    const std::string allowed =
        api ? WorkbenchApi::AllowedMethods(request.path) : std::string(FindWebAsset(request.path) ? "GET, HEAD" : "");
    if (allowed.empty()) {
      SendProblem(response, 404, api ? "no such API path" : "not found");
      return true;
    }
    if (!Allows(allowed, request.method)) {
      SendProblem(response, 405, "method not allowed: " + request.path + " answers " + allowed);
      response.set_header("Allow", allowed);
      return true;
    }
    return false;
  }

  static bool RefuseBody(const httplib::Request& request, httplib::Response& response) {
    if (!SendsBody(request.method)) return false;
    const std::string encoding = request.get_header_value("Transfer-Encoding");
    if (request.get_header_value_count("Transfer-Encoding") > 1 ||
        (!encoding.empty() && (Lower(encoding) != "chunked" || request.has_header("Content-Length")))) {
      SendProblem(response, 400, "a request body is sent with one Content-Length or chunked, not both");
      return true;
    }
    if (request.get_header_value<std::uint64_t>("Content-Length") > kMaxRequestBytes) {
      SendProblem(response, 413, "the request body is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
      return true;
    }
    if (request.get_header_value_count("Content-Type") != 1 ||
        MediaType(request.get_header_value("Content-Type")) != "application/json") {
      SendProblem(response, 415, "send the request body as application/json");
      return true;
    }
    return false;
  }

  httplib::Server::HandlerResponse Screen(const httplib::Request& request, httplib::Response& response) const {
    if (Refuse(request, response)) {
      if (CarriesBody(request)) EndConnection(response);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (SendsBody(request.method)) {
      ConnectionServer::AllowBody(kMaxBodyWireBytes);
    } else if (CarriesBody(request)) {
      EndConnection(response);  // the library does not read a GET's body
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Answer(const httplib::Request& request, const std::string& body, httplib::Response& response) const {
    if (request.path.starts_with("/api/")) {
      const ApiReply reply = api.Handle(request.method, request.path, body);
      response.status = reply.status;
      response.set_content(reply.body, reply.contentType.c_str());
      if (!reply.allow.empty()) response.set_header("Allow", reply.allow);
      return;
    }
    const WebAsset* asset = FindWebAsset(request.path);
    response.set_content(std::string(asset->body), std::string(asset->contentType).c_str());
  }

  // The body is read here, counted as it comes whether it is sent with a length or in chunks.
  void AnswerWithBody(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader) const {
    std::string body;
    bool tooLong = false;
    const bool read = reader([&](const char* data, std::size_t size) {
      tooLong = body.size() + size > kMaxRequestBytes;
      if (!tooLong) body.append(data, size);
      return !tooLong;
    });
    if (tooLong || ConnectionServer::OverranAllowance()) {
      SendProblem(response, 413, "the request body is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
      EndConnection(response);
      return;
    }
    if (!read) {
      SendProblem(response, 400, "the request body cannot be read");
      EndConnection(response);
      return;
    }
    response.status = 200;
    Answer(request, body, response);
  }

  void Configure() {
    server.set_payload_max_length(kMaxRequestBytes);
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"X-Frame-Options", "DENY"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"},
                                {"Content-Security-Policy", kContentSecurityPolicy}});
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) { return Screen(request, response); });
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, request.body, response);
    });
    const auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) { AnswerWithBody(request, response, reader); };
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    // Errors the library answers itself (400 for a malformed request) get a JSON body.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (response.body.empty()) SendProblem(response, response.status, "the request cannot be answered");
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
  impl_->server.WidenListenQueue();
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
