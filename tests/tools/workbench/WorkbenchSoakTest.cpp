// The workbench server on loopback with slow, idle, huge and hostile clients beside a normal one: the normal
// requests are answered within their budget. Bounded to a few seconds; its bound on an answer's time is generous
// (a starved server answers in minutes, not seconds), so a loaded machine does not make it fail.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/workbench/RawHttp.h"
#include "workbench/WorkbenchApi.h"
#include "workbench/WorkbenchServer.h"

namespace corvane_tool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleClients = 200;
constexpr int kSlowClients = 8;
constexpr int kHugeClients = 2;
constexpr int kHostileClients = 2;
constexpr auto kSoakTime = std::chrono::seconds(3);
constexpr auto kAnswerBudget = std::chrono::seconds(5);

// Sends `unit` again and again, a new connection whenever the server ends one, until `done`.
void Flood(int port, const std::string& start, const std::string& unit, const std::atomic<bool>& done) {
  while (!done) {
    raw_http::Socket socket(port);
    if (!socket.Send(start)) continue;
    while (!done && socket.Send(unit)) {}
  }
}

TEST(WorkbenchSoak, NormalRequestsAreAnsweredBesideSlowIdleHugeAndHostileClients) {
  WorkbenchSetup setup;
  std::string problem;
  ASSERT_TRUE(ParseSampleRecords("QTY,PRICE\n2,10.50\n3,4.25\n", true, {}, setup.records, problem)) << problem;
  WorkbenchApi api(std::move(setup));
  WorkbenchServer server(api);
  ASSERT_TRUE(server.Bind("127.0.0.1", 0, problem)) << problem;
  server.Start();
  const int port = server.port();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

  std::vector<std::unique_ptr<raw_http::Socket>> idle;
  for (int i = 0; i < kIdleClients; ++i) idle.push_back(std::make_unique<raw_http::Socket>(port));
  std::atomic<bool> done{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < kSlowClients; ++i) {
    clients.emplace_back([&] {
      raw_http::Socket socket(port);
      const std::string request = "POST /api/evaluate HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
      for (std::size_t at = 0; !done && at < request.size() && socket.Send(request.substr(at, 1)); ++at) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    });
  }
  const std::string chunked =
      "POST /api/evaluate HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < kHugeClients; ++i) {
    clients.emplace_back([&] { Flood(port, chunked, "10000\r\n" + std::string(0x10000, '[') + "\r\n", done); });
  }
  for (int i = 0; i < kHostileClients; ++i) {
    clients.emplace_back([&] {
      Flood(port, "GET /api/session HTTP/1.1\r\n" + host, "X-Filler: " + std::string(200, 'x') + "\r\n", done);
    });
  }

  httplib::Client normal("127.0.0.1", port);
  normal.set_connection_timeout(30, 0);
  normal.set_read_timeout(30, 0);
  std::vector<Clock::duration> took;
  int failed = 0;
  const Clock::time_point end = Clock::now() + kSoakTime;
  while (Clock::now() < end) {
    const Clock::time_point started = Clock::now();
    const httplib::Result session = normal.Get("/api/session");
    const httplib::Result evaluated =
        normal.Post("/api/evaluate", R"({"formulas":[{"name":"a","formula":"QTY * PRICE"}]})", "application/json");
    took.push_back(Clock::now() - started);
    if (!session || session->status != 200 || !evaluated || evaluated->status != 200) ++failed;
  }
  done = true;
  for (std::thread& client : clients) client.join();
  idle.clear();

  std::sort(took.begin(), took.end());
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::cout << "soak: " << took.size() << " normal round trips (session + evaluate), " << failed << " failed; median "
            << ms(took[took.size() / 2]) << " ms, slowest " << ms(took.back()) << " ms; beside " << kIdleClients
            << " idle, " << kSlowClients << " slow, " << kHugeClients << " huge and " << kHostileClients
            << " hostile clients\n";
  EXPECT_EQ(failed, 0);
  EXPECT_GE(took.size(), 3u);
  EXPECT_LT(took.back(), kAnswerBudget);
}

}  // namespace
}  // namespace corvane_tool
