// The lightbox's end-to-end set-up: the real engine and conversation store
// against the development backend on loopback (imagegen_backend_fixture.h),
// a photo library in the test's home and a window on a manual timeline. The
// set-up's code is compiled once, in lightbox_backend_fixture.cpp.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/imagegen/imagegen_backend_fixture.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/views/window.h"

namespace zorb::photos {
class PhotoLibrary;
}  // namespace zorb::photos

namespace zorb::imagegen {

class LightboxEngineLink;
class LumoraImageUpload;

class LightboxBackendTest : public ImageGenBackendFixture {
 protected:
  LightboxBackendTest();
  ~LightboxBackendTest() override;

  void SetUp() override;
  void TearDown() override;
  // The services the app gives a lightbox: the engine's, with uploads
  // through the backend and saving into the photo library.
  LightboxServices services();
  void open(LumoraImage item, LightboxServices s);
  // Serves the loop until `done`, for at most a minute, which only a hang takes.
  template <class F>
  bool runUntil(F done, std::chrono::milliseconds limit = std::chrono::minutes(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto timer = loop_.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
      timeline_.advance(0.002);
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    window_->layoutIfNeeded();
    return done();
  }
  // A picture served by the web server, already in the engine's image cache.
  LumoraImage picture();
  ui::View* findId(const std::string& id, ui::View* root) const;
  // A finger down and up at the middle of `view`.
  void tapView(ui::View& view);
  // Whether the server holds a reply of the conversation in flight, as a
  // reconnect finds it.
  bool replyInflightOnServer(const std::string& conversationID);
  // The videos saved to the photo library.
  std::vector<std::filesystem::path> savedVideos() const;

  runtime::ThreadPool pool_{2, loop_};
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<LightboxEngineLink> link_;
  std::unique_ptr<LumoraImageUpload> uploader_;
  std::map<std::string, LumoraImage> uploaded_;
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  std::shared_ptr<LumoraLightboxViewController> lightbox_;
  std::vector<std::string> toasts_;
  std::vector<runtime::Cancellable> subs_;
};

}  // namespace zorb::imagegen
