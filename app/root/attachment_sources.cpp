#include "app/root/attachment_sources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/ui/ui_platform_image.h"
#include "platform/foundation/uniform_type.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

namespace {

// Whether a picker these sources presented is still up.
template <class Picker>
bool shows(const std::weak_ptr<Picker>& picker) {
  auto p = picker.lock();
  return p && p->presentingViewController();
}

}  // namespace

// Hands the picker's answer to the actions: the picked files, or the close.
class AppAttachmentSources::PickerDelegate final : public ui::DocumentPickerDelegate {
 public:
  explicit PickerDelegate(std::weak_ptr<input::AttachmentSourceActions> actions) : actions_(std::move(actions)) {}

  void documentPickerDidPickDocumentsAtURLs(ui::DocumentPickerViewController&,
                                            const std::vector<std::string>& urls) override {
    if (auto a = actions_.lock()) a->filesPicked(urls);
  }
  void documentPickerWasCancelled(ui::DocumentPickerViewController&) override {
    if (auto a = actions_.lock()) a->filesClosed();
  }

 private:
  std::weak_ptr<input::AttachmentSourceActions> actions_;
};

std::shared_ptr<AppAttachmentSources> AppAttachmentSources::create(AppAttachmentSourcesParts parts) {
  ZORB_ASSERT_UI_THREAD();
  if (!parts.toolbar || !parts.composer) {
    std::fprintf(stderr, "zorb: the attachment sources were made without the toolbar model or the composer\n");
    std::abort();
  }
  std::shared_ptr<AppAttachmentSources> sources(new AppAttachmentSources());
  auto toolbar = parts.toolbar;
  sources->composer_ = parts.composer;
  sources->actions_ = input::AttachmentSourceActions::create({.toolbar = std::move(parts.toolbar),
                                                              .composer = std::move(parts.composer),
                                                              .logEvent = std::move(parts.logEvent),
                                                              .log = std::move(parts.log),
                                                              .presentErrorAlert = std::move(parts.presentErrorAlert),
                                                              .allowedTypeIdentifiers =
                                                                  std::move(parts.allowedTypeIdentifiers)});
  sources->delegate_ = std::make_shared<PickerDelegate>(sources->actions_);
  std::weak_ptr<AppAttachmentSources> weak = sources;
  // Subscribed after the actions, which mark their pickers as asked for.
  toolbar->presentFiles
      .sink([weak](std::monostate) {
        if (auto s = weak.lock()) s->presentFiles();
      })
      .store(sources->requests_);
  toolbar->presentPhotosPicker
      .sink([weak](std::monostate) {
        if (auto s = weak.lock()) s->presentPhotos(false);
      })
      .store(sources->requests_);
  toolbar->editImage
      .sink([weak](std::monostate) {
        if (auto s = weak.lock()) s->presentPhotos(true);
      })
      .store(sources->requests_);
  toolbar->presentCamera
      .sink([weak](std::monostate) {
        if (auto s = weak.lock()) s->presentCamera();
      })
      .store(sources->requests_);
  return sources;
}

ui::ViewController* AppAttachmentSources::presenterForPicker() const {
  auto presenter = presenter_.lock();
  ui::Window* window = presenter ? presenter->window() : nullptr;
  if (!window || !window->rootViewController() || shows(picker_) || shows(photos_) || shows(camera_)) return nullptr;
  ui::ViewController* top = window->rootViewController();
  while (top->presentedViewController()) top = top->presentedViewController();
  return top;
}

void AppAttachmentSources::presentFiles() {
  if (shows(picker_)) return;  // the one open answers
  ui::ViewController* top = presenterForPicker();
  if (!top) {
    actions_->filesClosed();
    return;
  }
  std::vector<foundation::UniformType> types;
  for (const std::string& id : actions_->allowedFileTypes()) {
    if (auto type = foundation::UniformType::fromIdentifier(id)) types.push_back(*type);
  }
  auto picker = std::make_shared<ui::DocumentPickerViewController>(std::move(types));
  picker->allowsMultipleSelection = true;
  picker->delegate = delegate_;
  top->present(picker, true);
  if (!picker->presentingViewController()) {
    actions_->filesClosed();
    return;
  }
  picker_ = picker;
}

void AppAttachmentSources::presentPhotos(bool forEditing) {
  auto closed = [forEditing](input::AttachmentSourceActions& actions) {
    if (forEditing) {
      actions.editImagePickerClosed();
    } else {
      actions.photosClosed();
    }
  };
  if (shows(photos_)) return;
  ui::ViewController* top = presenterForPicker();
  if (!top) return closed(*actions_);
  auto picker = std::make_shared<ui::PhotosPickerController>();
  picker->filter = ui::PhotosPickerController::Filter::images;
  picker->selectionLimit = forEditing ? 1 : 0;
  std::weak_ptr<input::AttachmentSourceActions> weakActions = actions_;
  std::weak_ptr<input::CompositionManager> weakComposer = composer_;
  // The picker starts with nothing chosen: what the person picks joins the
  // library photos already attached; an empty pick is a cancel.
  picker->didFinishPicking = [weakActions, weakComposer, closed](const std::vector<std::string>& ids) {
    auto composer = weakComposer.lock();
    if (composer && !ids.empty()) {
      std::vector<models::PhotosPickerItem> selection = composer->photosPickerSelection();
      for (const std::string& id : ids) {
        const models::PhotosPickerItem item{id};
        if (std::find(selection.begin(), selection.end(), item) == selection.end()) selection.push_back(item);
      }
      composer->setPhotosPickerSelection(selection);
    }
    if (auto actions = weakActions.lock()) closed(*actions);
  };
  top->present(picker, true);
  if (!picker->presentingViewController()) return closed(*actions_);
  photos_ = picker;
}

void AppAttachmentSources::presentCamera() {
  if (shows(camera_)) return;
  ui::ViewController* top = presenterForPicker();
  if (!top) {
    actions_->cameraClosed();
    return;
  }
  auto camera = std::make_shared<ui::ImagePickerController>();
  camera->sourceType = ui::ImagePickerController::SourceType::camera;
  camera->allowsEditing = false;
  camera->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  camera->view()->setBackgroundColor(ui::Color::black());
  std::weak_ptr<input::AttachmentSourceActions> weakActions = actions_;
  std::weak_ptr<ui::ImagePickerController> weakCamera = camera;
  // The photo taken is attached, then the camera closes; a cancel closes it
  // with nothing attached.
  camera->didFinishPicking = [weakActions, weakCamera](const ui::Image& photo) {
    if (auto actions = weakActions.lock()) actions->cameraTook(std::make_shared<appui::UIPlatformImage>(photo));
    if (auto c = weakCamera.lock()) c->dismiss(true);
  };
  camera->didCancel = [weakActions, weakCamera] {
    if (auto actions = weakActions.lock()) actions->cameraClosed();
    if (auto c = weakCamera.lock()) c->dismiss(true);
  };
  top->present(camera, true);
  if (!camera->presentingViewController()) {
    actions_->cameraClosed();
    return;
  }
  camera_ = camera;
}

}  // namespace zorb::root
