// Shared by the session tests: the development backend on loopback, a
// keychain in a fresh folder, a recorder of log lines, backends that reach
// the server or nothing at all, and a runner for tasks on real time.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "api/backend/backend_fixture.h"
#include "app/session/session_log.h"
#include "platform/keychain/keychain.h"

namespace zorb::session::testing {

using backend::testing::run;

struct LogRecorder {
  std::mutex mutex;
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines;

  SessionLog sink() {
    return [this](std::string_view line, telemetry::LogLevel level) {
      std::lock_guard lock(mutex);
      lines.emplace_back(std::string(line), level);
    };
  }
  bool has(std::string_view prefix, std::optional<telemetry::LogLevel> level = std::nullopt) {
    std::lock_guard lock(mutex);
    for (auto& [text, l] : lines) {
      if (text.starts_with(prefix) && (!level || *level == l)) return true;
    }
    return false;
  }
};

// A loopback port that is bound but never listens: connections are refused,
// and no other process can take the port meanwhile.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start());
    root_ = std::filesystem::temp_directory_path() /
            ("session-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    keychain_ = openKeychain();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::shared_ptr<keychain::Keychain> openKeychain() {
    auto opened = keychain::Keychain::open(root_ / "keychain" / "com.zorbapp");
    EXPECT_TRUE(opened);
    return *opened;
  }

  std::shared_ptr<backend::ZorbBackend> makeBackend() {
    return std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port())}, context_);
  }
  std::shared_ptr<backend::ZorbBackend> offlineBackend() {
    return std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(refusing_.port())},
        context_);
  }

  // How many calls of the procedure have started since the test began.
  int calls(const std::string& name) const {
    return context_->eventCount(name + "_start");
  }

  devbackend::DevBackend server_{{}};
  RefusingPort refusing_;
  std::shared_ptr<backend::testing::RecordingContext> context_ = std::make_shared<backend::testing::RecordingContext>();
  std::filesystem::path root_;
  std::shared_ptr<keychain::Keychain> keychain_;
  LogRecorder log_;
};

}  // namespace zorb::session::testing
