// The clip share sheet of the app's companion calls. When a call's Capture
// opens its review (the voice session's showCharacterShareSheet), the
// companions page covers the call's screen with the sheet made here: the
// review controller and the engine of the calls, the sheet's own audio
// player, captions recognised on a background thread (as the permissions
// the parts start from allow, in the language of the device's locale), and
// Save's export sheet, which saves the clip into the parts' photo library
// folder, plays it (looped, silent until unmuted) and offers the share
// destinations. Close ends the review and starts a new call.
//
// Each sheet made gets a model, captions and player of its own; the last
// one stays readable (for a program that reads what the sheet holds) until
// the next is made.
//
// Runs on the main loop. The review, the engine, the audio session and the
// voice session are borrowed and must outlive the presenter.
//
//   auto presenter = AppCompanionShareSheet::create(parts);
//   Node cover = (*presenter)->sheet(engineView, {780, 1688}, [&] { shown.set(false); });
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/analytics_value.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/node.h"

namespace zorb::audio {
class AudioSession;
}
namespace zorb::companions {
class AnimationReviewController;
class CaptionController;
class CharacterShareSheetModel;
class RenderingEngineManager;
}
namespace zorb::runtime {
class MainLoop;
}
namespace zorb::ui {
class Timeline;
}
namespace zorb::voice {
class VoiceManager;
}

namespace zorb::root {

struct AppCompanionShareSheetParts {
  runtime::MainLoop* loop = nullptr;
  companions::AnimationReviewController* review = nullptr;
  companions::RenderingEngineManager* engine = nullptr;
  audio::AudioSession* audioSession = nullptr;
  // Started again when the sheet closes.
  voice::VoiceManager* voice = nullptr;
  // Where saved clips go (the photo library's folder).
  std::filesystem::path photoLibrary;
  std::function<std::optional<std::string>()> companionId;
  std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)> analytics;
  std::function<void(const std::string& line)> logError;
  // Required: the timeline the export sheet plays the saved clip on (the
  // app window's); while it answers none (no window yet) the sheet shows
  // the clip's preview alone.
  std::function<ui::Timeline*()> timeline;
  // The privacy permissions the sheet's saving starts from.
  permissions::PermissionSettings permissions;
};

class AppCompanionShareSheet {
 public:
  // Fails when a part is missing or the caption fonts cannot be loaded.
  static Result<std::unique_ptr<AppCompanionShareSheet>> create(AppCompanionShareSheetParts parts);
  ~AppCompanionShareSheet();
  AppCompanionShareSheet(const AppCompanionShareSheet&) = delete;
  AppCompanionShareSheet& operator=(const AppCompanionShareSheet&) = delete;

  // A new sheet over the review open now: `engineView` draws the engine
  // behind it, the preview is `previewWidth` × `previewHeight` pixels and
  // `dismiss` closes the cover.
  ui::Node sheet(std::function<ui::Node()> engineView, int previewWidth, int previewHeight,
                 std::function<void()> dismiss);

  // The last sheet's model and captions; null before the first sheet.
  companions::CharacterShareSheetModel* model() const;
  companions::CaptionController* captions() const;

  struct State;

 private:
  explicit AppCompanionShareSheet(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zorb::root
