// LumoraFeedStack: how the feed opens the screens that stack above it (a
// lightbox on one media item, the library) and closes them again: who
// presents (the top of the stack), the presentation style, the app's bars
// while a stacked screen is up, and the analytics.
//
// The chain of presented screens is read through `Services::presented`
// (bottom first, starting with what the feed presents); the feed keeps no
// list of its own.
//
// Threading: main loop. Ownership: the feed screen owns it.
//
//   stack.openLightbox(item, "feed", std::nullopt);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/feed/feed_engine.h"
#include "app/imagegen/feed/lumora_stack_view_controller.h"

namespace zorb::imagegen {

class LumoraFeedStack {
 public:
  static constexpr std::string_view kFullScreenGate = "ios_lumora_modal_presentation_fix";

  struct Presented {
    enum class Kind { lightbox, library, other };
    Kind kind = Kind::other;
    bool isBeingDismissed = false;
    // The library's and the lightbox's stacked-screen side.
    LumoraStackViewController* stack = nullptr;
    std::function<void()> pausePlayers;
  };

  struct LightboxRequest {
    LumoraImage item;
    bool liked = false;
    // Leaves room for the input bar (user-uploaded items).
    bool withInputBarSpace = false;
    bool fullScreen = false;
    // The lightbox's delegate: an index into the presented chain, or the
    // feed when none.
    std::optional<std::size_t> delegate;
  };

  struct Services {
    std::function<std::vector<Presented>()> presented;
    std::function<void(const LightboxRequest&)> presentLightbox;
    std::function<void(bool fullScreen)> presentLibrary;
    // Dismisses what the screen at `index` presents (without animation),
    // then that screen (animated).
    std::function<void(std::size_t index)> dismiss;
    std::function<bool(std::string_view)> gate;
    std::function<void(bool)> setInputFocused;
    std::function<void()> pauseAllVideos;
    std::function<void(bool showUpload, bool disablePaging, bool showNavigationBar)> setBars;
    std::function<void(const std::optional<LumoraImage>&)> setLightboxDisplayedImage;
    std::function<void()> restoreFeedAfterLightbox;
    std::function<void(std::string name, std::map<std::string, std::optional<std::string>> properties)> record;
  };

  LumoraFeedStack(FeedEngine& engine, Services services);

  void openLightbox(const LumoraImage& item, const std::string& source, std::optional<std::size_t> delegate);
  void openSharedMediaPost(const LumoraImage& item);
  void openGallery();
  void returnToFeed();

 private:
  void enterStackedMode();

  FeedEngine& engine_;
  Services services_;
};

}  // namespace zorb::imagegen
