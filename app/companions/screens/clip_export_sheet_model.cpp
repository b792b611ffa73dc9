#include "app/companions/screens/clip_export_sheet_model.h"

#include <chrono>

namespace zorb::companions {

ClipExportSheetModel::ClipExportSheetModel(runtime::MainLoop& loop, runtime::Executor& background,
                                           ClipLibrary& library, std::filesystem::path videoURL,
                                           ui::Binding<std::optional<std::string>> localVideoIdentifier)
    : loop_(loop),
      background_(background),
      library_(library),
      videoURL_(std::move(videoURL)),
      localVideoIdentifier_(std::move(localVideoIdentifier)) {}

ClipExportSheetModel::~ClipExportSheetModel() {
  *alive_ = false;
  bubbleTimer_.cancel();
  // A running save goes on to its end and still writes the identifier.
  save_.detach();
}

void ClipExportSheetModel::setSaveMessage(std::string message) {
  loop_.assertCurrent();
  if (message == saveMessage_) return;
  const bool appearing = saveMessage_.empty() && !message.empty();
  saveMessage_ = std::move(message);
  if (saveMessage_.empty()) {
    bubbleTimer_.cancel();
  } else if (appearing) {
    std::weak_ptr<bool> alive = alive_;
    bubbleTimer_ = loop_.scheduleTimer(std::chrono::duration_cast<runtime::Clock::Duration>(
                                           std::chrono::duration<double>(kMessageSeconds)),
                                       false, [this, alive] {
                                         if (!alive.expired()) setSaveMessage("");
                                       });
  }
  objectWillChange();
}

void ClipExportSheetModel::togglePlaying() {
  loop_.assertCurrent();
  isPlaying_ = !isPlaying_;
  objectWillChange();
}

void ClipExportSheetModel::onAppear() {
  loop_.assertCurrent();
  if (localVideoIdentifier_.get() || isSaving()) return;
  save_ = runtime::spawn(loop_, saveClipToPhotoLibrary(this, alive_, localVideoIdentifier_, library_, background_,
                                                       videoURL_));
}

runtime::Task<void> ClipExportSheetModel::saveClipToPhotoLibrary(ClipExportSheetModel* self, std::weak_ptr<bool> alive,
                                                                 ui::Binding<std::optional<std::string>> binding,
                                                                 ClipLibrary& library, runtime::Executor& background,
                                                                 std::filesystem::path video) {
  // Everything the task needs is taken when it is made, before it first
  // runs: the sheet may close (and the model go) before the loop starts it.
  // The binding, the library and the executor are the presenter's; the
  // model itself is touched only while it lives.
  if (binding.get()) co_return;
  auto ask = [&library] { return library.requestAuthorization(); };
  const auto status = co_await runtime::runOn(background, std::move(ask));
  if (!photos::allowsAccess(status)) {
    if (!alive.expired()) self->setSaveMessage(kDeniedMessage);
    co_return;
  }
  auto add = [&library, video] { return library.addVideo(video); };
  Result<std::optional<std::string>> saved = co_await runtime::runOn(background, std::move(add));
  std::string message;
  if (!saved) {
    message = "Error: " + saved.error().message();
  } else if (*saved) {
    binding.set(*saved);
    message = kSavedMessage;
  } else {
    message = "Error: Unknown";
  }
  if (!alive.expired()) self->setSaveMessage(message);
}

}  // namespace zorb::companions
