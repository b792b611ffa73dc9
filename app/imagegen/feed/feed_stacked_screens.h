// FeedStackedScreens: the screens that stack above the feed (the lightbox
// of one media item and the saved-media library), made by the app above
// this folder and handed to the feed screen, which presents them and
// answers their closing calls.
//
// Main loop only. The controllers made are presented by the feed (or by
// the topmost stacked screen) and owned by their presenter.
//
//   deps.stacked.makeLightbox = [&](const auto& request, ui::ViewController* delegate, FeedLightboxAnswers answers) {
//     return viewerLightbox(request.item, request.liked, delegate, std::move(answers));
//   };
#pragma once

#include <functional>
#include <memory>

#include "app/imagegen/feed/lumora_feed_stack.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::imagegen {

// The feed's answers to a lightbox it opened and that reports to it.
struct FeedLightboxAnswers {
  // Liked in the lightbox (`isVideo`: its video was showing), unliked.
  std::function<void(const LumoraImage& item, bool isVideo)> didSave;
  std::function<void(const LumoraImage& item)> didUnsave;
  // The lightbox is about to close, or went (also by a drag that was not
  // cancelled): the feed comes back.
  std::function<void()> closed;
};

// The feed's answer to the library closing, however it closed.
struct FeedLibraryAnswers {
  std::function<void()> closed;
};

struct FeedStackedScreens {
  // The lightbox of `request.item`. `delegate` is the presented screen that
  // hears its calls (a lightbox or the library); when null the lightbox
  // reports to the feed through `answers`.
  std::function<std::shared_ptr<ui::ViewController>(const LumoraFeedStack::LightboxRequest& request,
                                                    ui::ViewController* delegate, FeedLightboxAnswers answers)>
      makeLightbox;
  std::function<std::shared_ptr<ui::ViewController>(FeedLibraryAnswers answers)> makeLibrary;
  // What a presented controller is to the feed: a lightbox, the library
  // (with their stacked-screen side) or anything else.
  std::function<LumoraFeedStack::Presented(ui::ViewController& controller)> describe;
};

}  // namespace zorb::imagegen
