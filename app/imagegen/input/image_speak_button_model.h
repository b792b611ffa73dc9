// ImageSpeakButtonModel: the behaviour of the image tab's hold-to-speak
// button. A tap (press released before `tempStartDelay`) locks listening
// on; a press held past the delay listens until it ends; any press-and-
// release while listening stops. Missing microphone permission never leads
// to listening: the permission sheet is asked for instead, and dismissing it
// after access was granted starts locked listening. The engine can force
// listening on or off, or lock the status without starting.
//
// The status belongs to the input bar and is reached through `status`
// (read) and `setStatus` (write). A press is identified by a fresh number;
// the delayed temporary start of an earlier press finds another number and
// does nothing.
//
// Threading: main loop only; the delayed start is posted there.
// Ownership: the button's view owns one; it borrows the engine (shared).
//
//   ImageSpeakButtonModel button(services);
//   button.start();
//   button.handlePressingChanged(true);   // finger down
//   button.handlePressingChanged(false);  // lifted: locked listening
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_settings.h"
#include "app/imagegen/input/image_input_engine.h"
#include "app/imagegen/input/image_mode_transcription_status.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/state.h"

namespace zorb::imagegen {

struct ImageSpeakButtonServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<ImageInputEngine> engine;
  std::function<ImageModeTranscriptionStatus()> status;
  std::function<void(ImageModeTranscriptionStatus)> setStatus;
  // Seconds a press waits before it starts temporary listening.
  double tempStartDelay = 0.3;
  std::function<void()> haptic;
  std::function<void()> unmuted;
  std::function<void()> muted;
  // Holds "hasShownTextSpeakFirst"; none keeps it unstored.
  chat::UserSettings* settings = nullptr;
  // Hides the app-wide education tip, when there is a tip manager.
  std::function<void()> hideEducation;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
};

class ImageSpeakButtonModel : public ui::ObservableObject {
 public:
  // What the label shows.
  enum class Label { speak, listening, spinner, stop };

  explicit ImageSpeakButtonModel(ImageSpeakButtonServices services);
  ~ImageSpeakButtonModel() override;
  ImageSpeakButtonModel(const ImageSpeakButtonModel&) = delete;
  ImageSpeakButtonModel& operator=(const ImageSpeakButtonModel&) = delete;

  void start();
  void stop();

  bool micPermissionIsPresented() const { return micPermissionIsPresented_; }
  bool isPressed() const { return pressID_.has_value(); }
  bool isMicOn() const { return isMicOn_; }
  Label label() const;

  void handlePressingChanged(bool pressing);
  void temporaryStartDue(std::uint64_t pressID);
  void startTranscription();
  void stopTranscription();
  void forceStartTranscription();
  void forceStopTranscription();
  void permissionSheetDismissed();

 private:
  ImageModeTranscriptionStatus status() const;
  void setStatus(ImageModeTranscriptionStatus status);
  void event(const std::string& name, const foundation::Json& properties) const;
  void changed() { objectWillChange(); }

  ImageSpeakButtonServices services_;
  bool micPermissionIsPresented_ = false;
  std::optional<std::uint64_t> pressID_;
  std::uint64_t nextPressID_ = 1;
  bool isMicOn_ = false;
  ImageGenerationConnectionState connection_ = ImageGenerationConnectionState::disconnected;
  runtime::CancellableSet subscriptions_;
  std::shared_ptr<ImageSpeakButtonModel*> self_;
};

}  // namespace zorb::imagegen
