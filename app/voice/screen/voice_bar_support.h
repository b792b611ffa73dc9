// Small helpers shared by the voice input bars and their rows: recording a
// view's frame as a touchable region of the toolbar window, the camera
// control's tap (toggle, then the front camera for a companion), the theme
// that follows the camera, and the controls' fixed colours.
//
// Main loop.
//
//   Node field = allowToolbarHitTest(row, toolbarOf(env), tag + "VoiceModeTextInputView");
#pragma once

#include <memory>
#include <string>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// The environment's toolbar bag, sharing the environment's lifetime.
std::shared_ptr<VoiceToolbarServices> toolbarOf(const std::shared_ptr<VoiceScreenEnvironment>& env);

// Records `content`'s window frame under `key` in the toolbar's hit-test
// regions on every layout change, and removes it when it leaves the tree.
ui::Node allowToolbarHitTest(ui::Node content, const std::shared_ptr<VoiceToolbarServices>& toolbar, std::string key);
// The same for a region that lies under another one (the field's background
// under the field): it takes the toolbar's touches but not its swipe, which
// the region over it holds, so that no view beneath the field declares a
// drag whose touches the field takes.
ui::Node allowToolbarHitTestBeneath(ui::Node content, const std::shared_ptr<VoiceToolbarServices>& toolbar,
                                    std::string key);

// The camera control's tap: nothing outside an active session; otherwise the
// session toggles its camera, and then, while a companion is presented and
// the back camera is in use, the camera moves to the other side.
void cameraControlTapped(const VoiceScreenEnvironment& env, bool isCharacterPresented);

// The theme sent when the camera turns on (dark) or off (the stored theme).
void applyCameraTheme(const VoiceToolbarServices& toolbar, bool cameraOn);

// Static colours of the voice controls.
ui::Color activeControlFill();   // #FF6308 light, white dark
ui::Color activeControlGlyph();  // white light, #FF4400 dark
ui::Color nearBlack();           // Display P3 grey 10/255
ui::Color contrastInk();         // black at 0.5 light, white dark
ui::Color selectionAccent();     // #0069FF light, white dark

}  // namespace zorb::voice
