// ImageModeInputView: the input bar of the image tab, drawn from an
// ImageModeInputModel: the row with the library button, the prompt field
// (camera button, video icon, pencil, growing text, clear-video button,
// send button with its character counter) on a rounded background and the
// hold-to-speak button; above it, right-aligned, the toasts, the transcript
// bubbles and the undo button, and the one-time speak tip. While the row is
// hidden only a one-point line with the toasts above it remains.
//
// The pieces that must keep their touches register their window frames
// with the toolbar under "ImageToolbarInputView-Toast", "-Utterance",
// "-Undo", "-SpeakTip" and "-Input"; the camera button reports its frame
// on the engine's `cameraPopoverButtonFrame`.
//
// Declarative nodes; built and run on the main loop. The model is shared
// with the host, which starts it when the bar appears.
//
//   Node bar = ImageModeInputView(model, {.toolbar = toolbarViewModel});
#pragma once

#include <functional>
#include <memory>

#include "app/imagegen/input/image_mode_input_model.h"
#include "app/imagegen/input/image_tab_library_views.h"
#include "app/imagegen/input/image_speak_button_model.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

// The bar's side insets, of the row and of the column above it.
inline constexpr double kImageInputHorizontalPadding = 8;

struct ImageModeInputViewOptions {
  // Where the hit-test areas go; none registers nothing.
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  // The permission sheet's model; none shows no sheet.
  std::shared_ptr<voice::ZorbSpeechPermissionViewModel> permissionViewModel;
  // What the speak button needs beyond the engine and the status.
  chat::UserSettings* settings = nullptr;
  std::function<void()> hideEducation;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  std::function<void()> haptic;
  // The speak button's press ends when the finger lifts, or already at the
  // long press's minimum duration (1.5 s) while it stays down.
  bool pressEndsAtMinimumDuration = false;
  // The date of the window timeline's second 0, for the speak mesh.
  double epochAtTimelineZero = 0;
  // The library button and the toasts of the tab, shared with the host;
  // none: the bar makes its own on the model's loop.
  std::shared_ptr<ImageTabLibraryViews> library;
};

ui::Node ImageModeInputView(std::shared_ptr<ImageModeInputModel> model, ImageModeInputViewOptions options = {});

// The hold-to-speak button over its own model, made once per place in the
// tree from `services`.
ui::Node ImageSpeakButton(ImageSpeakButtonServices services, ImageModeInputViewOptions options);

// The transcript bubbles and the undo button of the bar.
ui::Node ImageModeTranscriptRow(std::shared_ptr<ImageModeInputModel> model, const ImageModeInputViewOptions& options);

// Registers `content`'s window frame with the toolbar under `key`.
ui::Node allowToolbarHitTest(ui::Node content, std::shared_ptr<input::ToolbarViewModel> toolbar, std::string key);

}  // namespace zorb::imagegen
