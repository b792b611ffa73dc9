// PassthroughHostingViewController: declarative content laid over a screen
// that lets every touch through to the views beneath, except where the
// content has marked areas as touchable with passthroughAllowHitTest. The
// marks measure their frames in the controller's own coordinate space (a
// fresh name per controller) and record them in the shared model; the root
// view takes a touch only inside one of the recorded frames.
//
// Lives on the main loop. The controller owns the model and the hosting
// controller; the hosted tree and the root view share the model.
//
//   auto overlay = std::make_shared<PassthroughHostingViewController>(
//       VStack({Spacer(), passthroughAllowHitTest(videoToggle, "VideoToggle", true)}));
//   screen->addChild(overlay);  // its view laid over the screen
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::appui {

class PassthroughHostingViewModel : public ui::ObservableObject {
 public:
  PassthroughHostingViewModel();
  // The coordinate space all frames are measured in; unique per model.
  const std::string coordinateSpace;
  // The touchable frames, one per key. Written without notification: the
  // hit test reads it when a touch comes.
  std::map<std::string, ui::Rect> passthroughAllowHitTest;
};

class PassthroughHostingView : public ui::View {
 public:
  explicit PassthroughHostingView(std::shared_ptr<PassthroughHostingViewModel> model);
  std::string className() const override { return "PassthroughHostingView"; }
  // The normal hit test inside a recorded frame, nothing elsewhere.
  ui::View* hitTest(ui::Point p) override;

 private:
  std::shared_ptr<PassthroughHostingViewModel> model_;
};

class PassthroughHostingViewController : public ui::ViewController {
 public:
  explicit PassthroughHostingViewController(ui::Node rootView);
  std::string className() const override { return "PassthroughHostingViewController"; }

  const std::shared_ptr<PassthroughHostingViewModel>& passthroughHostingViewModel() const { return model_; }
  ui::HostingController& hostingController() const { return *hostingController_; }
  void loadView() override;

 private:
  std::shared_ptr<PassthroughHostingViewModel> model_;
  std::shared_ptr<ui::HostingController> hostingController_;
};

// Marks `content` as touchable under `key` while `isActive`: its frame is
// recorded as it is measured, kept when it turns inactive (to be restored
// at once), and removed when it goes off screen. Needs the model of an
// enclosing PassthroughHostingViewController in the environment.
ui::Node passthroughAllowHitTest(ui::Node content, std::string key, bool isActive);

}  // namespace zorb::appui
