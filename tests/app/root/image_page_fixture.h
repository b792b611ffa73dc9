// ImagePageFixture: the running app's image page as a person reaches it: a
// prompt sent from the image tab, a finished picture of it tapped in the
// feed and opened in the viewer; the viewer the feed presents; the pictures
// in the device's photo library.
//
// Main loop of the test's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/image_engine.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/scroll_view.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root::testing {

class ImagePageFixture : public RunningAppFixture {
 protected:
  // The viewer the feed presents, or null.
  imagegen::LumoraLightboxViewController* viewer() {
    auto* chat = app_->chatScreen();
    ui::ViewController* feed = chat ? chat->lumoraFeedViewController() : nullptr;
    for (ui::ViewController* c = feed ? feed->presentedViewController() : nullptr; c; c = c->presentedViewController()) {
      if (auto* lightbox = dynamic_cast<imagegen::LumoraLightboxViewController*>(c)) return lightbox;
    }
    return nullptr;
  }

  // Signs in, sends `prompt` from the image tab, taps a finished picture of
  // it whole on screen and waits for the viewer's picture; null when a step
  // did not come, that step then named in `openPictureFailure`.
  imagegen::LumoraLightboxViewController* openPicture(const std::string& prompt = "a heron at dawn") {
    using namespace std::chrono_literals;
    auto failed = [this](const char* step) -> imagegen::LumoraLightboxViewController* {
      openPictureFailure = step;
      return nullptr;
    };
    if (!signInWithGoogle()) return failed("the sign-in did not finish");
    if (!tapWhenShown(ui::byText("Lumora"))) return failed("no Lumora tab");
    tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction, on the first visit
    // As a person waits to see the page: a tap while the pager still
    // slides belongs to the pager.
    if (!waitUntil([this] { return pagerAtRest(); })) return failed("the image page did not come to rest");
    if (!tapWhenShown(ui::byId("imageInput.field"))) return failed("no prompt field");
    if (!hands_->type(prompt)) return failed("the prompt field took no text");
    if (!tapWhenShown(ui::byId("imageInput.send"))) return failed("no send button");
    imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
    const bool opened = waitUntil(
        [&] {
          if (engine.signals().currentLightboxDisplayedImage().value()) return true;
          const ui::Rect screen = app_->window().bounds();
          for (ui::View* tile : hands_->findAll(ui::byType("LumoraImageView"))) {
            const ui::Rect frame = hands_->frameInWindow(*tile);
            if (hands_->isVisible(*tile) && frame.width() > 0 && screen.contains(frame)) hands_->tap(*tile);
          }
          return false;
        },
        60s);
    if (!opened) return failed("no finished picture opened");
    imagegen::LumoraLightboxViewController* shown = nullptr;
    if (!waitUntil([&] { return (shown = viewer()) && shown->picture().originalUIImage().has_value(); })) {
      return failed("the viewer showed no picture");
    }
    return shown;
  }
  std::string openPictureFailure;

 private:
  // Whether the main screen's pager is where it was at the last call, and
  // not decelerating.
  bool pagerAtRest() {
    std::vector<double> offsets;
    bool moving = false;
    std::function<void(ui::View&)> walk = [&](ui::View& v) {
      if (auto* pager = dynamic_cast<ui::ScrollView*>(&v); pager && v.className() == "HorizontalPagerScrollView") {
        offsets.push_back(pager->contentOffset().x);
        moving = moving || pager->isDecelerating() || pager->isDragging();
      }
      for (const auto& child : v.subviews()) walk(*child);
    };
    walk(app_->window());
    const bool rest = !moving && !offsets.empty() && offsets == lastPagerOffsets_;
    lastPagerOffsets_ = std::move(offsets);
    return rest;
  }
  std::vector<double> lastPagerOffsets_;

};

}  // namespace zorb::root::testing
