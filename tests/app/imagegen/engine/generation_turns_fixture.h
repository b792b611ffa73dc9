// The engine's media turns end to end: the real engine and conversation
// store against the development backend on loopback
// (imagegen_backend_fixture.h); the engine's events, logs and toasts and the
// store's streamed videos and sounds recorded. The set-up's code is compiled
// once, in generation_turns_fixture.cpp.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/store_events.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/imagegen_backend_fixture.h"
#include "platform/runtime/cancellable.h"

namespace zorb::imagegen {

class GenerationTurnsTest : public ImageGenBackendFixture {
 protected:
  GenerationTurnsTest();
  ~GenerationTurnsTest() override;

  void SetUp() override;
  void TearDown() override;
  void makeManager(std::chrono::milliseconds creationTimeout = std::chrono::minutes(1));

  // Serves the loop until `done`, for at most a minute, which only a hang takes.
  template <class F>
  bool runUntil(F done, std::chrono::seconds limit = std::chrono::minutes(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto timer = loop_.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  void settle(std::chrono::milliseconds time);
  // Downloads `url` into the home folder; the file's path.
  std::filesystem::path download(const std::string& url, const std::string& name);
  bool hasEvent(const std::string& name, const std::string& key = "", const std::string& value = "") const;
  bool logged(const std::string& text) const;
  static LumoraImage picture(std::string url, double videoProgress = 0);

  std::vector<FeedAnalyticsEvent> events_;
  std::vector<std::string> logs_;
  std::vector<std::string> printed_;
  std::vector<LumoraToastMessage> toasts_;
  std::vector<chat::VideoStreamed> videos_;
  std::vector<chat::AudioStreamed> audios_;
  std::vector<runtime::Cancellable> subs_;
  std::vector<std::string> reconnects_;
  std::chrono::milliseconds reconnectTime_{10};
};

}  // namespace zorb::imagegen
