// AppAttachmentSources: the chat composer's attachment sources as the app
// wires them. The attachment source actions answer the chat toolbar's
// requests (the add menu's rows), and when the toolbar asks for files (its
// "Files" row) the system document picker is presented over the chat
// screen, for the configured types, several files at once: what the person
// picks is attached to the composition (and so loaded and uploaded by the
// composer's attachment store); a cancel closes the picker with nothing
// attached. A request while a picker is already open, or before the chat
// screen is there to present it, opens nothing.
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
  void presentFiles();

  std::shared_ptr<input::AttachmentSourceActions> actions_;
  std::shared_ptr<PickerDelegate> delegate_;
  std::weak_ptr<ui::ViewController> presenter_;
  std::weak_ptr<ui::DocumentPickerViewController> picker_;
  runtime::Cancellable filesRequested_;
};

}  // namespace zorb::root
