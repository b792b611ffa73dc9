// The channel into a running app over a real Unix socket: requests arrive
// whole and in order, nobody listening reads as "no app", a stale socket is
// replaced, and refusals, bounds and malformed requests end with a clear
// error while the app keeps listening; idle and surplus connections are let
// go, and a descriptor table that runs full makes the server wait, not spin.
#include "platform/appchannel/app_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace zorb::appchannel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A raw client connected to the socket (the listener's backlog takes it
// before any accept); -1 when it cannot connect.
int connectRaw(const fs::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What the server sent so far without waiting: the bytes, "<closed>" once
// it hung up with nothing more (a reset when it left bytes unread), or ""
// while it is silent.
std::string takeReply(int fd) {
  std::string out;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return out + "<closed>";
    return out;
  }
}

class AppChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("zorb-channel-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }

  // Runs `client` on its own thread while the loop serves the channel.
  void whileServing(runtime::MainLoop& loop, const std::function<void()>& client) {
    std::thread thread([&] {
      client();
      loop.async([&loop] { loop.stop(); });
    });
    loop.run();
    thread.join();
  }

  fs::path home_;
};

TEST_F(AppChannelTest, RequestsArriveWholeAndInOrder) {
  runtime::MainLoop loop;
  std::vector<Request> received;
  auto server = AppChannelServer::listen(loop, socketPath(home_), [&](const Request& r) -> Result<void> {
    received.push_back(r);
    return {};
  });
  ASSERT_TRUE(server) << server.error().describe();
  struct stat mode{};
  ASSERT_EQ(::lstat(socketPath(home_).c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u);

  std::string picture(5 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  const std::vector<Request> sent = {
      {RequestKind::url, "widget/compose"},
      {RequestKind::intent, "VoiceModeMuteIntent"},
      {RequestKind::url, "com.zorbapp.share://content?text=a%20b\nsecond line"},
      {RequestKind::url, "com.zorbapp.share://content?image=" + picture},
  };
  std::vector<Result<bool>> answers;
  whileServing(loop, [&] {
    for (const auto& r : sent) answers.push_back(send(socketPath(home_), r));
  });
  for (const auto& a : answers) {
    ASSERT_TRUE(a) << a.error().describe();
    EXPECT_TRUE(*a);
  }
  EXPECT_EQ(received, sent);
}

TEST_F(AppChannelTest, NoAppRunningIsNotAnError) {
  auto none = send(socketPath(home_), {RequestKind::url, "widget/logo"});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  // A socket left behind by an app that ended: nobody listens there.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath(home_).c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  none = send(socketPath(home_), {RequestKind::url, "widget/logo"});
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  // The next app takes the place over.
  runtime::MainLoop loop;
  auto server = AppChannelServer::listen(loop, socketPath(home_), [](const Request&) -> Result<void> { return {}; });
  ASSERT_TRUE(server) << server.error().describe();
  server->reset();
  EXPECT_FALSE(fs::exists(socketPath(home_)));  // an app that ends removes its socket
}

TEST_F(AppChannelTest, RefusalsBoundsAndBrokenRequests) {
  runtime::MainLoop loop;
  int handled = 0;
  auto server = AppChannelServer::listen(loop, socketPath(home_), [&](const Request& r) -> Result<void> {
    ++handled;
    if (r.value == "refused") return Error("test", "not now");
    return {};
  });
  ASSERT_TRUE(server);
  // A second app on the same home does not take the socket over.
  runtime::MainLoop other;
  auto second = AppChannelServer::listen(other, socketPath(home_), [](const Request&) -> Result<void> { return {}; });
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message().find("another app program is running"), std::string::npos);

  std::optional<Result<bool>> refused, tooLong, empty, afterGarbage;
  std::string garbageReply;
  whileServing(loop, [&] {
    refused = send(socketPath(home_), {RequestKind::intent, "refused"});
    tooLong = send(socketPath(home_), {RequestKind::url, std::string(kMaxRequestBytes + 1, 'a')});
    empty = send(socketPath(home_), {RequestKind::url, ""});
    // A peer that speaks no request gets an error line.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath(home_).c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const char garbage[] = "open 99999999999999999999\n";
      (void)::write(fd, garbage, sizeof garbage - 1);
      char buffer[128] = {};
      const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
      if (got > 0) garbageReply.assign(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    afterGarbage = send(socketPath(home_), {RequestKind::url, "widget/logo"});
  });
  ASSERT_FALSE(*refused);
  EXPECT_NE(refused->error().message().find("not now"), std::string::npos);
  ASSERT_FALSE(*tooLong);
  EXPECT_NE(tooLong->error().message().find("at most"), std::string::npos);
  ASSERT_FALSE(*empty);
  EXPECT_EQ(garbageReply, "error unknown request\n");
  ASSERT_TRUE(*afterGarbage);
  EXPECT_TRUE(**afterGarbage);
  EXPECT_EQ(handled, 2);

  // A file that is no socket is left alone.
  server->reset();
  std::ofstream(socketPath(home_)) << "notes";
  auto onFile = AppChannelServer::listen(loop, socketPath(home_), [](const Request&) -> Result<void> { return {}; });
  EXPECT_FALSE(onFile);
  std::ifstream in(socketPath(home_));
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "notes");
}

TEST_F(AppChannelTest, AnnouncedLengthsTakeNoMemoryBeforeTheirBytes) {
  // Headers announcing the longest value and then nothing: the value's
  // buffer grows as its bytes arrive, so a few such peers cost the app
  // next to nothing, and a real request after them is served.
  runtime::MainLoop loop;
  std::vector<Request> received;
  auto server = AppChannelServer::listen(
      loop, socketPath(home_),
      [&](const Request& r) -> Result<void> {
        received.push_back(r);
        return {};
      },
      {.maxConnections = 32});
  ASSERT_TRUE(server) << server.error().describe();
  constexpr std::size_t kSilent = 8;
  const std::string header = "url " + std::to_string(kMaxRequestBytes) + "\n";
  // What the server holds for the values, read on its loop.
  const auto buffers = [&] {
    std::promise<std::vector<std::size_t>> read;
    loop.async([&] { read.set_value((*server)->valueBufferBytes()); });
    return read.get_future().get();
  };
  std::vector<int> silent;
  std::vector<std::size_t> held;
  std::optional<Result<bool>> after;
  whileServing(loop, [&] {
    for (std::size_t i = 0; i < kSilent; ++i) {
      silent.push_back(connectRaw(socketPath(home_)));
      (void)!::write(silent.back(), header.data(), header.size());
    }
    // One of them sends a first part of its value.
    const std::string part(100 * 1024, 'v');
    (void)!::write(silent.back(), part.data(), part.size());
    const auto bound = std::chrono::steady_clock::now() + 10s;
    do {
      held = buffers();
    } while ((held.size() < kSilent || *std::max_element(held.begin(), held.end()) < part.size()) &&
             std::chrono::steady_clock::now() < bound);
    after = send(socketPath(home_), {RequestKind::url, "widget/compose"});
  });
  for (int fd : silent) ::close(fd);
  ASSERT_EQ(held.size(), kSilent);
  for (std::size_t bytes : held) EXPECT_LE(bytes, 1u << 20);
  ASSERT_TRUE(after && *after) << (after ? after->error().describe() : "no answer");
  EXPECT_TRUE(**after);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].value, "widget/compose");
}

TEST_F(AppChannelTest, IdleAndSurplusConnectionsAreLetGo) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  std::vector<Request> received;
  auto server = AppChannelServer::listen(
      loop, socketPath(home_),
      [&](const Request& r) -> Result<void> {
        received.push_back(r);
        return {};
      },
      {.maxConnections = 2, .idleTimeout = 1s});
  ASSERT_TRUE(server) << server.error().describe();

  const int silent = connectRaw(socketPath(home_));
  const int halfway = connectRaw(socketPath(home_));
  ASSERT_GE(silent, 0);
  ASSERT_GE(halfway, 0);
  ASSERT_EQ(::write(halfway, "url 6\nab", 8), 8);
  loop.runUntilIdle();
  // Both places are taken: a third sender is turned away at once.
  const int third = connectRaw(socketPath(home_));
  ASSERT_EQ(::write(third, "url 3\nabc", 9), 9);
  loop.runUntilIdle();
  EXPECT_EQ(takeReply(third), "error the app is busy with other requests\n<closed>");

  loop.advance(900ms);
  // More of the value restarts the wait for the rest of it.
  ASSERT_EQ(::write(halfway, "cd", 2), 2);
  loop.advance(200ms);
  EXPECT_EQ(takeReply(silent), "<closed>") << "silent for the whole idle time-out";
  EXPECT_EQ(takeReply(halfway), "") << "it sent something 200 ms ago";
  loop.advance(1s);
  EXPECT_EQ(takeReply(halfway), "<closed>");
  EXPECT_TRUE(received.empty());

  // The places are free again.
  const int next = connectRaw(socketPath(home_));
  ASSERT_EQ(::write(next, "url 3\nabc", 9), 9);
  loop.runUntilIdle();
  EXPECT_EQ(takeReply(next), "ok\n<closed>");
  EXPECT_EQ(received, (std::vector<Request>{{RequestKind::url, "abc"}}));
  for (int fd : {silent, halfway, third, next}) ::close(fd);
}

// Holds every free descriptor below a lowered limit while it lives.
class FullDescriptorTable {
 public:
  FullDescriptorTable() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    const int base = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (base < 0) return;
    held_.push_back(base);
    for (int fd; (fd = ::fcntl(base, F_DUPFD_CLOEXEC, 0)) >= 0;) held_.push_back(fd);
    full_ = errno == EMFILE;
  }
  ~FullDescriptorTable() { release(); }
  bool full() const { return full_; }
  void release() {
    for (int fd : held_) ::close(fd);
    held_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
  bool full_ = false;
};

TEST_F(AppChannelTest, AFullDescriptorTableMakesTheServerWaitAndThenServe) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  std::vector<std::string> lines;
  std::vector<Request> received;
  auto server = AppChannelServer::listen(
      loop, socketPath(home_),
      [&](const Request& r) -> Result<void> {
        received.push_back(r);
        return {};
      },
      {.acceptRetry = 50ms, .maxAcceptRetry = 200ms, .log = [&](std::string_view line) { lines.emplace_back(line); }});
  ASSERT_TRUE(server) << server.error().describe();
  const int sender = connectRaw(socketPath(home_));
  ASSERT_GE(sender, 0);
  ASSERT_EQ(::write(sender, "intent 4\nopen", 13), 13);

  FullDescriptorTable table;
  ASSERT_TRUE(table.full());
  // Each failed accept waits before the next: the loop goes idle (a server
  // that tried again at once would never let it), and the waits grow.
  loop.runUntilIdle();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("trying again in 50 ms"), std::string::npos) << lines[0];
  loop.advance(50ms);
  loop.advance(100ms);
  loop.advance(200ms);
  loop.advance(200ms);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[2].find("in 200 ms"), std::string::npos) << lines[2];
  EXPECT_NE(lines[4].find("in 200 ms"), std::string::npos) << lines[4];

  table.release();
  loop.advance(200ms);
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(takeReply(sender), "ok\n<closed>");
  EXPECT_EQ(received, (std::vector<Request>{{RequestKind::intent, "open"}}));
  ::close(sender);
}

}  // namespace
}  // namespace zorb::appchannel
