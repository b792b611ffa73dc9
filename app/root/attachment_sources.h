// AppAttachmentSources: the chat composer's attachment sources as the app
// wires them. The attachment source actions answer the chat toolbar's
// requests (the add menu's rows), and the system's pickers are presented
// over the chat screen for them:
// - "Files": the document picker, for the configured types, several files
//   at once;
// - "Photos": the photo library's picker, pictures only, any number of
//   them, joining the composition's library photos;
// - "Edit image": the same picker for one picture; closed without one, the
//   composition stops editing an image, else the text field takes the
//   keyboard for the instruction;
// - "Camera": the camera, full screen on black; the photo taken is
//   attached and the camera closes.
// What the person picks is attached to the composition (and so loaded and
// uploaded by the composer's attachment store); a cancel closes the picker
// with nothing attached. A request while a picker is already open, or
// before the chat screen is there to present it, opens nothing.
//
// Lives on the main loop. Made with `create` (its subscriptions and the
// picker's delegate hold it weakly); the chat screen it presents over is
// held weakly too.
//
//   auto sources = AppAttachmentSources::create({.toolbar = toolbar, .composer = composer, ...});
//   sources->presentOver(chatScreen);
//   toolbar->perform(models::CompositionAction::files);   // the document picker is shown
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/attachment_source_actions.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/views/document_picker_view_controller.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"

namespace zorb::root {

struct AppAttachmentSourcesParts {
  // Required.
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<input::CompositionManager> composer;
  // The app's analytics events and log; none: not logged.
  std::function<void(const std::string& name, bool allTrackers)> logEvent;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // The app's error alert (a file of a type the app cannot send).
  std::function<void(const std::string& message)> presentErrorAlert;
  // The configured file types ("upload_allowed_type_identifiers"); none:
  // the defaults.
  std::function<std::optional<std::vector<std::string>>()> allowedTypeIdentifiers;
};

class AppAttachmentSources : public std::enable_shared_from_this<AppAttachmentSources> {
 public:
  // A missing toolbar model or composer stops the program with a clear
  // message.
  static std::shared_ptr<AppAttachmentSources> create(AppAttachmentSourcesParts parts);

  // The controller the pickers are presented from (the chat screen).
  void presentOver(std::weak_ptr<ui::ViewController> controller) { presenter_ = std::move(controller); }

  input::AttachmentSourceActions& actions() { return *actions_; }
  // The document picker while it is shown; none otherwise.
  std::shared_ptr<ui::DocumentPickerViewController> filesPicker() const { return picker_.lock(); }

 private:
  class PickerDelegate;

  AppAttachmentSources() = default;
  // The controller a picker is presented from: the topmost one over the
  // chat screen, as the system's pickers come over everything; none while
  // the chat screen is not in a window or a picker of these sources shows.
  ui::ViewController* presenterForPicker() const;
  void presentFiles();
  // The library picker for any number of pictures, or for one to edit.
  void presentPhotos(bool forEditing);
  void presentCamera();

  std::shared_ptr<input::AttachmentSourceActions> actions_;
  std::weak_ptr<input::CompositionManager> composer_;
  std::shared_ptr<PickerDelegate> delegate_;
  std::weak_ptr<ui::ViewController> presenter_;
  std::weak_ptr<ui::DocumentPickerViewController> picker_;
  std::weak_ptr<ui::PhotosPickerController> photos_;
  std::weak_ptr<ui::ImagePickerController> camera_;
  runtime::CancellableSet requests_;
};

}  // namespace zorb::root
