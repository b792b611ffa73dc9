/*
 * Hosts declarative content in a root view that accepts touches only inside rectangles listed in a
 * shared model. The controller puts the model into the content's environment, where
 * passthroughAllowHitTest finds it and writes its measured frame under a key. The root view reads
 * those frames at each hit test. This works because the frames and the touch points use the same
 * coordinates: the hosted view fills the root view, and the named space spans the content's full
 * area.
 */
#include "app/ui/passthrough_hosting_controller.h"

#include "app/ui/view_utilities.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

PassthroughHostingViewModel::PassthroughHostingViewModel() : coordinateSpace(foundation::Uuid::random().uuidString()) {}

PassthroughHostingView::PassthroughHostingView(std::shared_ptr<PassthroughHostingViewModel> model)
    : ui::View(ui::Rect{}), model_(std::move(model)) {}

// One matching frame is enough, and overlapping frames make no difference, since the normal hit
// test then decides which view gets the touch. With no frames recorded, every touch passes
// through.
ui::View* PassthroughHostingView::hitTest(ui::Point p) {
  for (const auto& [key, rect] : model_->passthroughAllowHitTest) {
    if (rect.contains(p)) return ui::View::hitTest(p);
  }
  return nullptr;
}

PassthroughHostingViewController::PassthroughHostingViewController(ui::Node rootView)
    : model_(std::make_shared<PassthroughHostingViewModel>()) {
  // The space spans the whole root view (content centred in it as before),
  // so frames measured in it are the root view's coordinates.
  ui::Node wrapped = rootView.environmentObject(model_)
                         .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
                         .coordinateSpace(model_->coordinateSpace)
                         .ignoresSafeArea();
  hostingController_ = std::make_shared<ui::HostingController>(wrapped);
  // A clear background keeps the screen beneath visible.
  hostingController_->view()->setBackgroundColor(ui::Color::clear());
  // Safe-area insets would shift the content against the root view, and the recorded frames would
  // no longer match the touch points.
  hostingController_->hostingView().respectsSafeArea = false;
}

void PassthroughHostingViewController::loadView() {
  auto root = std::make_shared<PassthroughHostingView>(model_);
  setView(root);
  // The child controller is added before its view, and told of its parent only once the view is in
  // place and sized.
  addChild(hostingController_);
  ui::View* hosted = hostingController_->view();
  root->addSubview(hostingController_->viewShared());
  hosted->setFrame(root->bounds());
  // Keeps the hosted view filling the root view when that is resized later.
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  hostingController_->didMoveToParent(this);
}

// The key must be unique within a controller: two marks sharing one would overwrite each other's
// frame, and either could remove it.
ui::Node passthroughAllowHitTest(ui::Node content, std::string key, bool isActive) {
  return Component([content, key, isActive](ui::BuildContext& ctx) {
    auto model = ctx.environmentObject<PassthroughHostingViewModel>();
    // The last measured frame, updated even while inactive, so that activation can record it
    // without waiting for a new layout.
    auto frame = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    // Outside a passthrough controller the content is returned unchanged.
    if (!model) return content;
    auto record = [model, key](const std::optional<ui::Rect>& r) {
      if (r) {
        model->passthroughAllowHitTest[key] = *r;
      } else {
        // Nothing has been measured yet, so no area may be touchable under this key.
        model->passthroughAllowHitTest.erase(key);
      }
    };
    return readFrame(content, ui::CoordinateSpace::named(model->coordinateSpace),
                     [frame, isActive, record](ui::Rect r) {
                       frame.set(r);
                       if (isActive) record(r);
                     })
        .onChange<bool>(isActive,
                        [frame, record, model, key](const bool&, const bool& active) {
                          if (active) {
                            record(frame.get());
                          } else {
                            model->passthroughAllowHitTest.erase(key);
                          }
                        })
        .onAppear([frame, isActive, record] {
          // Puts back a frame that onDisappear removed, if one is already known.
          if (isActive) record(frame.get());
        })
        .onDisappear([model, key] { model->passthroughAllowHitTest.erase(key); });
  });
}

}  // namespace zorb::appui
