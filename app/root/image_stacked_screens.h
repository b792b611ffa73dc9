// The screens that stack above the image page's feed in the app program:
// the full-screen viewer of one item (over the engine through a
// LightboxEngineLink) and the saved-media library (a LumoraLibraryView in a
// controller of its own), made for the feed screen as it asks. A lightbox
// the feed opens reports its likes and its closing to the feed; one opened
// over another lightbox or over the library reports to that screen, and the
// prompts and pictures the feed answers reach it through that screen. The
// library asks with the viewer's unfavourite sheet before it removes a
// favourite.
//
// Runs on the main loop. What `makeFeedStackedScreens` returns keeps the
// engine link alive; the engine outlives it.
//
//   FeedStackedParts parts{.loop = &loop, .manager = &manager, .host = &chat};
//   deps.stacked = makeFeedStackedScreens(parts, keep);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/feed_prompt_section.h"
#include "app/imagegen/feed/feed_stacked_screens.h"
#include "app/imagegen/library/video_mode_menu.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class StoreChannels;
}

namespace zorb::input {
class KeyboardTrackingViewModel;
}

namespace zorb::root {

struct FeedStackedParts {
  runtime::MainLoop* loop = nullptr;
  imagegen::ImageGenerationManager* manager = nullptr;
  // The store's streamed video results (none: the viewer hears only the
  // engine).
  chat::StoreChannels* channels = nullptr;
  // The controller whose window's timeline the screens run on.
  ui::ViewController* host = nullptr;
  std::function<std::string()> assetsServer;
  // Where the viewer's diagnostic lines go (none: dropped), so standard
  // output keeps only what was asked for.
  std::function<void(std::string_view)> print;
  // Stops the reply still being written in a video's conversation (the
  // chat's cancel); none: a second video does not stop the first.
  std::function<runtime::Task<void>(std::string conversationID)> cancelVideoConversation;
  // The app's keyboard tracking (none: made on the host's window with the
  // first lightbox), so lightboxes move with other fields' keyboards.
  input::KeyboardTrackingViewModel* keyboardTracking = nullptr;
  // The app's feature gates, read at each use (none: every gate off).
  std::function<bool(std::string_view gate)> checkGate;
  // Whether the app's main view model exists: lightboxes of generated
  // pictures open over a viewer only while it does (none: never).
  std::function<bool()> mainViewModelExists;
  // The viewers' save to the device's photo library (none: the save button
  // does nothing).
  std::shared_ptr<imagegen::LightboxPhotoSaving> photoSaving;
  // What the viewers' video modes menu knows of the gates and the user,
  // read as it is built and chosen from (none: the menu lists nothing).
  std::function<std::optional<imagegen::VideoModeFacts>()> videoModeFacts;
};

// `keep` receives what must live as long as the screens may be made.
imagegen::FeedStackedScreens makeFeedStackedScreens(FeedStackedParts parts, std::shared_ptr<void>& keep);
// Names the controller whose window the screens run on, when it is made
// after them (the feed screen itself); `keep` from makeFeedStackedScreens.
void setFeedStackedHost(const std::shared_ptr<void>& keep, ui::ViewController* host);
// The viewer's views of the feed's prompt sections, over the same engine
// link (`keep` from makeFeedStackedScreens).
imagegen::FeedSectionViews makeFeedSectionViews(const std::shared_ptr<void>& keep);

}  // namespace zorb::root
