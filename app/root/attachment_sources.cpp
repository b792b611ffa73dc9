#include "app/root/attachment_sources.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/uniform_type.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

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
  sources->actions_ = input::AttachmentSourceActions::create({.toolbar = std::move(parts.toolbar),
                                                              .composer = std::move(parts.composer),
                                                              .logEvent = std::move(parts.logEvent),
                                                              .log = std::move(parts.log),
                                                              .presentErrorAlert = std::move(parts.presentErrorAlert),
                                                              .allowedTypeIdentifiers =
                                                                  std::move(parts.allowedTypeIdentifiers)});
  sources->delegate_ = std::make_shared<PickerDelegate>(sources->actions_);
  std::weak_ptr<AppAttachmentSources> weak = sources;
  sources->filesRequested_ = toolbar->presentFiles.sink([weak](std::monostate) {
    if (auto s = weak.lock()) s->presentFiles();
  });
  return sources;
}

void AppAttachmentSources::presentFiles() {
  auto presenter = presenter_.lock();
  ui::Window* window = presenter ? presenter->window() : nullptr;
  if (!window || !window->rootViewController() || picker_.lock()) {
    actions_->filesClosed();
    return;
  }
  // Over whatever the chat screen's window already presents, as the
  // system's pickers come over everything.
  ui::ViewController* top = window->rootViewController();
  while (top->presentedViewController()) top = top->presentedViewController();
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

}  // namespace zorb::root
