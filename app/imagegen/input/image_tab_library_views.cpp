/*
 * Connects the engine's subjects to the toast state and the library button state, and turns their
 * changes into redraws of the two components at the end. Both constructors finish in `listen()`,
 * which sets the change callbacks before it subscribes. Drawing the button calls `thumbnail()` for
 * its items: the host's `picture` service answers if it is set, else a load is started and its
 * result kept in `thumbnails_`. A picture that arrives after the draw triggers another one, which
 * then finds it in the map.
 */
#include "app/imagegen/input/image_tab_library_views.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/imagegen/library/image_tab_toast_view.h"
#include "app/imagegen/library/library_button_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

std::unique_ptr<ui::Timeline> timelineFor(runtime::MainLoop* loop) {
  if (loop) return std::make_unique<ui::MainLoopTimeline>(*loop);
  return std::make_unique<ui::ManualTimeline>();
}

// What a thumbnail is loaded and kept by: the picture's address, else its
// job and place in the job's grid.
std::string thumbnailKey(const LumoraImage& item) {
  // Without an address, item 2 of job "a" gets the key "a_2". Items with the same address share
  // one entry and so one load.
  return item.imageURL ? *item.imageURL : item.jobId + "_" + std::to_string(item.gridIndex);
}

}  // namespace

ImageTabLibraryViews::ImageTabLibraryViews(ui::Timeline& timeline, std::shared_ptr<ImageInputEngine> engine,
                                           Services services)
    : engine_(std::move(engine)), services_(std::move(services)), toasts_(timeline), button_(timeline) {
  listen();
}

// `ownTimeline_` is declared before `toasts_` and `button_`, so it exists when they are built from
// it and is destroyed after them. Keep that member order.
ImageTabLibraryViews::ImageTabLibraryViews(runtime::MainLoop* loop, std::shared_ptr<ImageInputEngine> engine,
                                           Services services)
    : ownTimeline_(timelineFor(loop)),
      engine_(std::move(engine)),
      services_(std::move(services)),
      toasts_(*ownTimeline_),
      button_(*ownTimeline_) {
  listen();
}

void ImageTabLibraryViews::listen() {
  toasts_.setOnChange([this] { objectWillChange(); });
  button_.setOnChange([this] { objectWillChange(); });
  // Without an engine nothing is subscribed, but the toasts and the button still report changes
  // made to them directly.
  if (!engine_) return;
  subscriptions_.push_back(toasts_.listen(engine_->showErrorMessage));
  for (auto& s : button_.listen(engine_->savedPostsUpdated, engine_->updateVideoProgress)) {
    subscriptions_.push_back(std::move(s));
  }
}

std::optional<ui::Image> ImageTabLibraryViews::thumbnail(const LumoraImage& item) {
  ZORB_ASSERT_UI_THREAD();
  if (services_.picture) return services_.picture(item);
  if (item.gridIndex == -1 || !engine_ || !engine_->loadImage) return std::nullopt;
  const std::string key = thumbnailKey(item);
  // A key with no picture also counts as found: it marks a load under way or failed. That keeps
  // every redraw from starting the same load again.
  if (auto found = thumbnails_.find(key); found != thumbnails_.end()) return found->second;
  // Only the items the button shows keep their pictures.
  std::erase_if(thumbnails_, [&](const auto& entry) {
    return std::none_of(button_.images().begin(), button_.images().end(),
                        [&](const LumoraImage& shown) { return thumbnailKey(shown) == entry.first; });
  });
  // The entry must exist before the load starts, so that a draw in the meantime finds it.
  thumbnails_.emplace(key, std::nullopt);
  // A picture the engine has at hand arrives at once, while the button is
  // drawn; a later one draws it again.
  auto drawing = std::make_shared<bool>(true);
  // The load may end after this object is gone. The callback therefore tests the weak pointer
  // before it touches any member.
  std::weak_ptr<bool> alive = alive_;
  engine_->loadImage(item, [this, alive, drawing, key](std::optional<ui::Image> picture) {
    if (alive.expired()) return;
    const bool arrived = picture.has_value();
    thumbnails_[key] = std::move(picture);
    // A failed load leaves the tile as it was, so it asks for no redraw.
    if (arrived && !*drawing) objectWillChange();
  });
  *drawing = false;
  return thumbnails_[key];
}

void ImageTabLibraryViews::openLibrary() {
  ZORB_ASSERT_UI_THREAD();
  if (engine_) engine_->showGallery.send({});
}

ui::Node ImageTabToastsView(std::shared_ptr<ImageTabLibraryViews> views) {
  return Component([views](ui::BuildContext& ctx) {
    ctx.observe(views);
    ImageTabLibraryViews* v = views.get();
    return ImageTabToastsView(v->toasts(), v->services().showModeratedPrompt, [v](const std::string& prompt) {
             if (v->services().copyPrompt) v->services().copyPrompt(prompt);
           })
        .accessibilityIdentifier("imageTabToasts");
  });
}

ui::Node ImagePlaygroundLibraryButton(std::shared_ptr<ImageTabLibraryViews> views) {
  return Component([views](ui::BuildContext& ctx) {
    ctx.observe(views);
    ImageTabLibraryViews* v = views.get();
    return LibraryButtonView(
        v->libraryButton(), [v](const LumoraImage& item) { return v->thumbnail(item); }, [v] { v->openLibrary(); });
  });
}

}  // namespace zorb::imagegen
