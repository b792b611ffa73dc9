/*
 * Turns view frames into touch regions of the toolbar window, and holds the camera tap, theme and
 * colours the voice bars share. Regions live in one map keyed by string, which views fill as they
 * are laid out and clear as they disappear. The callbacks hold the services weakly, so one that
 * outlasts the environment does nothing.
 */
#include "app/voice/screen/voice_bar_support.h"

#include <algorithm>

#include "app/ui/touch_region.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/view.h"

namespace zorb::voice {

using namespace ui::nodes;

// The aliasing constructor points at the member but counts references on the whole environment, so
// a weak pointer made from the result expires with the environment. `env` must not be null.
std::shared_ptr<VoiceToolbarServices> toolbarOf(const std::shared_ptr<VoiceScreenEnvironment>& env) {
  return std::shared_ptr<VoiceToolbarServices>(env, &env->toolbar);
}

// Two views on screen under one key would overwrite each other's frame, and the first to leave
// would erase the other's entry; the bars put their tag in front of the key to keep them apart.
ui::Node allowToolbarHitTest(ui::Node content, const std::shared_ptr<VoiceToolbarServices>& toolbar, std::string key) {
  if (!toolbar->allowHitTest) return content;
  std::weak_ptr<VoiceToolbarServices> weak = toolbar;
  return appui::readTouchRegion(content,
                                [weak, key](ui::Rect frame) {
                                  if (auto t = weak.lock(); t && t->allowHitTest) (*t->allowHitTest)[key] = frame;
                                })
      .onDisappear([weak, key] {
        if (auto t = weak.lock(); t && t->allowHitTest) t->allowHitTest->erase(key);
      });
}

ui::Node allowToolbarHitTestBeneath(ui::Node content, const std::shared_ptr<VoiceToolbarServices>& toolbar,
                                    std::string key) {
  return allowToolbarHitTest(std::move(content), toolbar, std::move(key))
      .environment(appui::touchRegionDragKey(), std::shared_ptr<const ui::Gesture>());
}

void cameraControlTapped(const VoiceScreenEnvironment& env, bool isCharacterPresented) {
  if (!env.voiceManager || !env.voiceManager->isActiveSession()) return;
  env.voiceManager->camera().setCameraEnabled(std::nullopt);
  if (!isCharacterPresented || !env.shared.cameraModel) return;
  Camera& camera = env.shared.cameraModel->camera();
  // The switch depends on the device in use, not on whether the toggle turned the camera on. With
  // no device, or one that is not among the back cameras, the tap ends with the toggle.
  const auto device = camera.captureDevice();
  if (!device) return;
  const auto backs = camera.backCameras();
  if (std::find(backs.begin(), backs.end(), device) != backs.end()) camera.switchCaptureDevice();
}

void applyCameraTheme(const VoiceToolbarServices& toolbar, bool cameraOn) {
  if (!toolbar.updateThemeMode) return;
  if (cameraOn) {
    toolbar.updateThemeMode(models::ThemeMode::dark);
  } else {
    toolbar.updateThemeMode(toolbar.storedThemeMode ? toolbar.storedThemeMode() : models::ThemeMode::normal);
  }
}

ui::Color activeControlFill() { return ui::Color::dynamic(ui::Color::fromRGB24(0xFF6308), ui::Color::white()); }
ui::Color activeControlGlyph() { return ui::Color::dynamic(ui::Color::white(), ui::Color::fromRGB24(0xFF4400)); }
ui::Color nearBlack() { return ui::Color(10 / 255.0, 10 / 255.0, 10 / 255.0, 1, ui::ColorSpace::displayP3); }
ui::Color contrastInk() { return ui::Color::dynamic(ui::Color::gray(0, 0.5), ui::Color::white()); }
ui::Color selectionAccent() { return ui::Color::dynamic(ui::Color::fromRGB24(0x0069FF), ui::Color::white()); }

}  // namespace zorb::voice
