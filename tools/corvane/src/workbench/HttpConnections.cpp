#include "workbench/HttpConnections.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corvane_tool {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBufferBytes = 16u << 10;
// A refused connection is read (and the bytes dropped) this long before it is closed, so that a client still
// sending its body sees the answer rather than a reset.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kMaxLingerBytes = 16u << 20;
// Waits are cut into slices this long, so that a stopping server is noticed by idle connections.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

// A worker for every connection, made when a connection comes and none is free, up to a limit; workers are
// kept for the connections that follow.
class GrowingPool final : public httplib::TaskQueue {
 public:
  explicit GrowingPool(std::size_t limit) : limit_(limit) {}

  void enqueue(std::function<void()> job) override {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (jobs_.size() > idle_ && workers_.size() < limit_) {
      workers_.emplace_back([this] { Work(); });
    } else {
      ready_.notify_one();
    }
  }

  // Called once the server takes no more connections: the workers end with their connections.
  void shutdown() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// Waits for `events` on the socket until `deadline`, or until `stopping` says so; true when they came.
bool WaitFor(socket_t sock, short events, Clock::time_point deadline, const std::function<bool()>& stopping = {}) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline || (stopping && stopping())) return false;
    const auto left = std::min<Clock::duration>(deadline - now, kWaitSlice);
    pollfd poll{sock, events, 0};
    const int ready = ::poll(&poll, 1, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    if (ready > 0) return true;  // POLLHUP and POLLERR too: the next read or write says what happened
    if (ready < 0 && errno != EINTR) return false;
  }
}

void AddressOf(int (*name)(int, sockaddr*, socklen_t*), socket_t sock, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  if (name(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service, sizeof(service),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}

// A connection's socket as the library reads and writes it, under the connection's deadlines and allowance.
class Connection final : public httplib::Stream {
 public:
  explicit Connection(socket_t sock) : sock_(sock) {}

  // Waits (kIdleSeconds at most) for the first byte of the next request; when it comes, that request's read
  // deadline and header allowance start.
  bool AwaitRequest(const std::function<bool()>& stopping) {
    if (begin_ == end_) {
      if (!WaitFor(sock_, POLLIN, Clock::now() + std::chrono::seconds(kIdleSeconds), stopping) || Fill() <= 0) {
        return false;
      }
    }
    readDeadline_ = Clock::now() + std::chrono::seconds(kRequestReadSeconds);
    writeDeadline_.reset();
    taken_ = 0;
    allowance_ = kMaxHeaderBytes;
    return true;
  }

  void AllowBody(std::size_t bytes) { allowance_ = taken_ + bytes; }
  void CloseAfterAnswer() { closeAfterAnswer_ = true; }
  [[nodiscard]] bool overran() const { return overran_; }
  // A connection whose request was not read to its end must not be read as holding another request.
  [[nodiscard]] bool MustEnd() const { return closeAfterAnswer_ || overran_; }

  bool is_readable() const override { return begin_ != end_ || WaitFor(sock_, POLLIN, readDeadline_); }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, WriteDeadline()); }

  ssize_t read(char* ptr, std::size_t size) override {
    if (taken_ >= allowance_) {
      overran_ = true;
      return -1;
    }
    if (begin_ == end_) {
      if (!WaitFor(sock_, POLLIN, readDeadline_)) return -1;
      if (const ssize_t got = Fill(); got <= 0) return got;
    }
    const std::size_t n = std::min({size, end_ - begin_, allowance_ - taken_});
    std::copy_n(buffer_.data() + begin_, n, ptr);
    begin_ += n;
    taken_ += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (!writeDeadline_) writeDeadline_ = Clock::now() + std::chrono::seconds(kAnswerWriteSeconds);
    for (;;) {
      const ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent >= 0) return sent;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(sock_, POLLOUT, *writeDeadline_)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(::getpeername, sock_, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(::getsockname, sock_, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  [[nodiscard]] Clock::time_point WriteDeadline() const {
    return writeDeadline_ ? *writeDeadline_ : Clock::now() + std::chrono::seconds(kAnswerWriteSeconds);
  }

  ssize_t Fill() {
    for (;;) {
      const ssize_t got = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (WaitFor(sock_, POLLIN, readDeadline_)) continue;
        return -1;
      }
      begin_ = 0;
      end_ = got > 0 ? std::size_t(got) : 0;
      return got;
    }
  }

  socket_t sock_;
  std::vector<char> buffer_ = std::vector<char>(kBufferBytes);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Clock::time_point readDeadline_ = Clock::now();
  std::optional<Clock::time_point> writeDeadline_;
  std::size_t taken_ = 0;  // bytes of this request handed to the library
  std::size_t allowance_ = kMaxHeaderBytes;
  bool overran_ = false;
  bool closeAfterAnswer_ = false;
};

// The connection served on this thread: handlers run on their connection's thread.
thread_local Connection* tConnection = nullptr;

// Sends what is left of the answer, lets the client finish sending (bytes dropped) for a moment, then closes.
void LingerAndClose(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + kLingerTime;
  char sink[kBufferBytes];
  std::size_t drained = 0;
  while (drained < kMaxLingerBytes && WaitFor(sock, POLLIN, deadline)) {
    const ssize_t got = ::recv(sock, sink, sizeof(sink), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    if (got > 0) drained += std::size_t(got);
  }
  ::close(sock);
}

}  // namespace

ConnectionServer::ConnectionServer() {
  new_task_queue = [] { return new GrowingPool(kMaxConnectionWorkers); };
  // What the library says in its Keep-Alive header; the connection loop below keeps to it.
  set_keep_alive_timeout(kIdleSeconds);
  set_keep_alive_max_count(kMaxRequestsPerConnection);
}

void ConnectionServer::WidenListenQueue() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

void ConnectionServer::AllowBody(std::size_t bytes) {
  if (tConnection != nullptr) tConnection->AllowBody(bytes);
}

void ConnectionServer::CloseAfterAnswer() {
  if (tConnection != nullptr) tConnection->CloseAfterAnswer();
}

bool ConnectionServer::OverranAllowance() { return tConnection != nullptr && tConnection->overran(); }

bool ConnectionServer::process_and_close_socket(socket_t sock) {
  Connection connection(sock);
  tConnection = &connection;
  const std::function<bool()> stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
  bool answered = true;
  for (std::size_t served = 0; served < kMaxRequestsPerConnection; ++served) {
    if (!connection.AwaitRequest(stopping)) break;
    bool clientClosed = false;
    answered = process_request(connection, served + 1 == kMaxRequestsPerConnection, clientClosed, nullptr);
    if (!answered || clientClosed || connection.MustEnd()) break;
  }
  tConnection = nullptr;
  if (connection.MustEnd()) {
    LingerAndClose(sock);
  } else {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
  return answered;
}

}  // namespace corvane_tool
