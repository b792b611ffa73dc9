// The channel into a running app over a real Unix socket: requests arrive
// whole and in order, nobody listening reads as "no app", a stale socket is
// replaced, and refusals, bounds and malformed requests end with a clear
// error while the app keeps listening.
#include "platform/appchannel/app_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace zorb::appchannel {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace zorb::appchannel
