// ClipExportSheetModel: the state of the clip export sheet. When the sheet
// appears it saves the clip to the photo library once (add-only access),
// unless the clip already has a library identifier, and tells how that went
// in a message bubble that goes away three seconds after it appeared (a
// message replacing another while it shows does not restart the time). A
// tap on the clip pauses it silent or plays it with sound.
//
// The identifier belongs to the presenting sheet (`localVideoIdentifier`, a
// binding), so reopening the export sheet for a saved clip saves nothing
// again. A save that is running when the sheet closes still ends and still
// writes the identifier.
//
// Threading: lives on the main loop; the library is asked on the background
// executor. Ownership: borrows the loops and the library.
//
//   ClipExportSheetModel model(loop, pool, library, clip, identifier);
//   model.onAppear();
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/screens/clip_library.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

class ClipExportSheetModel final : public ui::ObservableObject {
 public:
  static constexpr const char* kSavedMessage = "Saved to camera roll";
  static constexpr const char* kDeniedMessage = "Permission denied. Go to Settings to enable.";
  static constexpr double kMessageSeconds = 3;

  ClipExportSheetModel(runtime::MainLoop& loop, runtime::Executor& background, ClipLibrary& library,
                       std::filesystem::path videoURL, ui::Binding<std::optional<std::string>> localVideoIdentifier);
  ~ClipExportSheetModel() override;

  const std::filesystem::path& videoURL() const { return videoURL_; }
  std::optional<std::string> localVideoIdentifier() const { return localVideoIdentifier_.get(); }
  const std::string& saveMessage() const { return saveMessage_; }
  bool isPlaying() const { return isPlaying_; }
  bool isSaving() const { return save_.isValid() && !save_.isDone(); }

  // Runs the save unless the clip already has an identifier.
  void onAppear();
  // A tap on the clip.
  void togglePlaying();
  void setSaveMessage(std::string message);

 private:
  static runtime::Task<void> saveClipToPhotoLibrary(ClipExportSheetModel* self, std::weak_ptr<bool> alive,
                                                    ui::Binding<std::optional<std::string>> binding,
                                                    ClipLibrary& library, runtime::Executor& background,
                                                    std::filesystem::path video);

  runtime::MainLoop& loop_;
  runtime::Executor& background_;
  ClipLibrary& library_;
  std::filesystem::path videoURL_;
  ui::Binding<std::optional<std::string>> localVideoIdentifier_;
  std::string saveMessage_;
  bool isPlaying_ = true;
  runtime::TaskHandle<void> save_;
  runtime::Cancellable bubbleTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
