// AttachmentSourceActions: the six actions that answer the toolbar's
// requests and change the message being composed: take a photo, pick
// library photos, import files, ask for an image to be created, pick a photo
// to edit, make an app. Each listens to one signal of the toolbar view
// model; the pickers and the camera are presented by the views, which follow
// the `is...Presented` flags here and report what the user chose.
//
// Imported files are all-or-nothing: one file of an unknown type drops the
// whole pick with an alert. Files and photos already attached are not
// added twice. Everything added goes to the attachment store at once.
//
// Lives on the main loop; made with `create` (its subscriptions hold it
// weakly).
//
//   auto actions = AttachmentSourceActions::create({.toolbar = toolbar, .composer = composer, ...});
//   toolbar->perform(models::CompositionAction::files);   // actions->isFilesPresented() is true
//   actions->filesPicked({"file:///home/me/notes.pdf"});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/cancellable.h"

namespace zorb::input {

class AttachmentSourceActions : public std::enable_shared_from_this<AttachmentSourceActions> {
 public:
  struct Dependencies {
    std::shared_ptr<ToolbarViewModel> toolbar;
    std::shared_ptr<CompositionManager> composer;
    // An analytics event without value or properties; `allTrackers` false
    // leaves product analytics out.
    std::function<void(const std::string& name, bool allTrackers)> logEvent;
    std::function<void(std::string_view, telemetry::LogLevel)> log;
    std::function<void(const std::string& message)> presentErrorAlert;
    // The parameter "upload_allowed_type_identifiers" of the store
    // "composition"; none: the defaults.
    std::function<std::optional<std::vector<std::string>>()> allowedTypeIdentifiers;
    // New local ids for camera photos (random UUID texts by default).
    std::function<std::string()> makeID;
  };

  static std::shared_ptr<AttachmentSourceActions> create(Dependencies dependencies);

  // The document picker's types: the configured identifiers that name a
  // uniform type (or the defaults: PNG, JPEG, PDF, plain text).
  std::vector<std::string> allowedFileTypes() const;

  bool isCameraPresented() const { return isCameraPresented_; }
  bool isPhotosPresented() const { return isPhotosPresented_; }
  bool isFilesPresented() const { return isFilesPresented_; }
  bool isEditImagePresented() const { return isEditImagePresented_; }
  // The last failed import, shown as the "Error Importing" alert.
  const std::optional<Error>& importError() const { return importError_; }

  // ---- What the presented views report ----
  void cameraTook(std::shared_ptr<const models::PlatformImage> image);
  void cameraClosed() { isCameraPresented_ = false; }
  void photosClosed() { isPhotosPresented_ = false; }
  void filesPicked(const std::vector<std::string>& fileURLs);
  void filesFailed(const Error& error);
  void filesClosed() { isFilesPresented_ = false; }
  void editImagePickerClosed();

 private:
  explicit AttachmentSourceActions(Dependencies dependencies);
  void subscribe();
  void log(std::string_view line, telemetry::LogLevel level) const;
  void event(const std::string& name, bool allTrackers) const;
  void storeAll();

  Dependencies d_;
  bool isCameraPresented_ = false;
  bool isPhotosPresented_ = false;
  bool isFilesPresented_ = false;
  bool isEditImagePresented_ = false;
  std::optional<Error> importError_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::input
