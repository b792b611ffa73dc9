// Shared by the history tests of the conversation store: the development
// backend on loopback with a signed-in anonymous account, a store on a main
// loop on real time whose log lines, events and user-manager links are
// recorded, and helpers that run the store's tasks to their end and make
// conversations on the server.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/backend_fixture.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"
#include "app/session/session_fixture.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat::testing {

using backend::testing::run;
using models::Conversation;

struct StoreRecord {
  struct Event {
    std::string name;
    std::optional<telemetry::AnalyticsProperties> properties;
  };
  std::mutex mutex;
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines;
  std::vector<Event> events;
  std::optional<std::vector<models::FriendConversation>> friends;  // none: no user manager
  std::vector<int> satisfactionPoints;
  std::map<std::string, bool> gates;
  // Called with each log line as it is written, on the writer's thread.
  std::function<void(std::string_view)> onLine;

  bool hasLine(std::string_view prefix, telemetry::LogLevel level) {
    std::lock_guard lock(mutex);
    for (const auto& [text, l] : lines) {
      if (text.starts_with(prefix) && l == level) return true;
    }
    return false;
  }
  std::vector<Event> eventsNamed(const std::string& name) {
    std::lock_guard lock(mutex);
    std::vector<Event> out;
    for (const auto& e : events) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }

  ChatStoreServices services() {
    ChatStoreServices s;
    s.log = [this](std::string_view line, telemetry::LogLevel level) {
      {
        std::lock_guard lock(mutex);
        lines.emplace_back(std::string(line), level);
      }
      if (onLine) onLine(line);
    };
    s.logEvent = [this](const std::string& name, std::optional<double>,
                        const std::optional<telemetry::AnalyticsProperties>& properties, const telemetry::Trackers&) {
      std::lock_guard lock(mutex);
      events.push_back({name, properties});
    };
    s.checkGate = [this](const std::string& gate) {
      std::lock_guard lock(mutex);
      return gates.count(gate) > 0 && gates[gate];
    };
    s.friendsConversations = [this] {
      std::lock_guard lock(mutex);
      return friends;
    };
    s.setFriendsConversations = [this](std::vector<models::FriendConversation> list) {
      std::lock_guard lock(mutex);
      friends = std::move(list);
    };
    s.addUserSatisfactionPoints = [this](int points) {
      std::lock_guard lock(mutex);
      satisfactionPoints.push_back(points);
    };
    return s;
  }
};

class HistoryFixture : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signIn(*backend_);
    store_ = makeStore(backend_);
  }
  void TearDown() override { store_.reset(); }

  std::shared_ptr<ConversationsManager> makeStore(std::shared_ptr<backend::ZorbBackend> backend) {
    return ConversationsManager::create(
        loop_, [backend]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend; }, record_.services());
  }

  // A backend signed in as the same account that reaches nothing.
  std::shared_ptr<backend::ZorbBackend> offlineBackend() {
    auto offline = std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(refusing_.port())},
        context_);
    return offline;
  }

  // Runs a task of the store on its loop until it ends.
  template <class T>
  T await(runtime::Task<T> task) {
    std::optional<T> out;
    auto handle = runtime::spawn(loop_, storeAndStop<T>(std::move(task), &out, &loop_));
    loop_.run();
    return std::move(*out);
  }
  void await(runtime::Task<void> task) {
    auto handle = runtime::spawn(loop_, stopAfter(std::move(task), &loop_));
    loop_.run();
  }

  // Lets the loop run for a while of real time (throttles, delays).
  void spin(std::chrono::milliseconds span) {
    loop_.asyncAfter(span, [this] { loop_.stop(); });
    loop_.run();
  }

  // New conversations on the server, oldest first.
  std::vector<std::string> createOnServer(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      auto created = run(backend_->conversations().createConversation("", false));
      EXPECT_TRUE(created.ok());
      if (created.ok()) ids.push_back(created.value());
    }
    return ids;
  }

  std::vector<std::optional<std::string>> listedServerIDs() const {
    std::vector<std::optional<std::string>> ids;
    for (const auto& c : *store_->list().conversations().value()) ids.push_back(c.conversationID);
    return ids;
  }

  std::optional<Conversation> listed(const std::string& conversationID) const {
    for (const auto& c : *store_->list().conversations().value()) {
      if (c.conversationID == conversationID) return c;
    }
    return std::nullopt;
  }

  runtime::MainLoop loop_;
  StoreRecord record_;
  session::testing::RefusingPort refusing_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<ConversationsManager> store_;

 private:
  template <class T>
  static runtime::Task<void> storeAndStop(runtime::Task<T> task, std::optional<T>* out, runtime::MainLoop* loop) {
    out->emplace(co_await std::move(task));
    loop->stop();
  }
  static runtime::Task<void> stopAfter(runtime::Task<void> task, runtime::MainLoop* loop) {
    co_await std::move(task);
    loop->stop();
  }
};

}  // namespace zorb::chat::testing
