#include "app/imagegen/input/image_tab_library_views.h"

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

}  // namespace

ImageTabLibraryViews::ImageTabLibraryViews(ui::Timeline& timeline, std::shared_ptr<ImageInputEngine> engine,
                                           Services services)
    : engine_(std::move(engine)), services_(std::move(services)), toasts_(timeline), button_(timeline) {
  listen();
}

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
  if (!engine_) return;
  subscriptions_.push_back(toasts_.listen(engine_->showErrorMessage));
  for (auto& s : button_.listen(engine_->savedPostsUpdated, engine_->updateVideoProgress)) {
    subscriptions_.push_back(std::move(s));
  }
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
    return LibraryButtonView(v->libraryButton(), v->services().picture, [v] { v->openLibrary(); });
  });
}

}  // namespace zorb::imagegen
