// ImageTabLibraryViews: the image library's toast overlay and library button
// as the image tab's input bar shows them, fed by the input's engine: every
// value of its toast channel reaches the toasts, every saved list and video
// progress event reaches the button, and a tap on the button asks the engine
// for the library (`showGallery`).
//
// Lives on the main loop; its times come from the timeline it is given (or
// one of its own on the loop). The subscriptions end with it. Observable: it
// tells its views to draw again after each change of the toast or the
// button.
//
//   auto views = std::make_shared<ImageTabLibraryViews>(timeline, engine);
//   Node toasts = ImageTabToastsView(views);
//   Node button = ImagePlaygroundLibraryButton(views);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>

#include "app/imagegen/input/image_input_engine.h"
#include "app/imagegen/library/image_tab_toasts.h"
#include "app/imagegen/library/library_button_state.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

struct ImageTabLibraryServices {
  // The thumbnail of a saved item; none: empty tiles in their border.
  // Unset, the views load each shown item's picture through the engine's
  // `loadImage` and draw again once it arrives.
  std::function<std::optional<ui::Image>(const LumoraImage&)> picture;
  // Internal users may see and copy a moderated prompt.
  bool showModeratedPrompt = false;
  std::function<void(const std::string& prompt)> copyPrompt;
};

class ImageTabLibraryViews : public ui::ObservableObject {
 public:
  using Services = ImageTabLibraryServices;

  ImageTabLibraryViews(ui::Timeline& timeline, std::shared_ptr<ImageInputEngine> engine, Services services = {});
  // With a timeline of its own: on `loop`'s clock, or (no loop) one that
  // only moves when nothing draws it again, for still pictures.
  ImageTabLibraryViews(runtime::MainLoop* loop, std::shared_ptr<ImageInputEngine> engine, Services services = {});
  ImageTabLibraryViews(const ImageTabLibraryViews&) = delete;
  ImageTabLibraryViews& operator=(const ImageTabLibraryViews&) = delete;

  ImageTabToasts& toasts() { return toasts_; }
  LibraryButtonState& libraryButton() { return button_; }
  const Services& services() const { return services_; }
  // The thumbnail of `item` as the library button shows it now (none while
  // it loads, for a placeholder or after a failed load).
  std::optional<ui::Image> thumbnail(const LumoraImage& item);
  // The button's tap: the engine opens the library.
  void openLibrary();

 private:
  void listen();

  std::unique_ptr<ui::Timeline> ownTimeline_;
  std::shared_ptr<ImageInputEngine> engine_;
  Services services_;
  ImageTabToasts toasts_;
  LibraryButtonState button_;
  runtime::CancellableSet subscriptions_;
  // The pictures of the items the button shows, by their key (the picture's
  // address, else the job and grid index), once asked for; none while
  // loading or after a failed load.
  std::map<std::string, std::optional<ui::Image>> thumbnails_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The toast on screen, if any, horizontally centred; drags reach the toasts.
ui::Node ImageTabToastsView(std::shared_ptr<ImageTabLibraryViews> views);

// The round library button with its stacked thumbnails, badge and rings.
ui::Node ImagePlaygroundLibraryButton(std::shared_ptr<ImageTabLibraryViews> views);

}  // namespace zorb::imagegen
