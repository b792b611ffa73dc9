#include "app/root/companion_share_sheet.h"

#include <utility>

#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_audio_player.h"
#include "app/companions/screens/character_share_sheet.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/character_share_sheet_services.h"
#include "app/companions/screens/clip_export_sheet.h"
#include "app/companions/screens/clip_export_sheet_model.h"
#include "app/companions/screens/clip_library.h"
#include "app/companions/screens/clip_share_destinations.h"
#include "app/companions/animation/animation_review_controller.h"
#include "app/root/clip_video_players.h"
#include "app/voice/playback/playback_controls_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/permissions/permission_store.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::root {

// The presenter's lasting parts, and the objects of the sheet last made
// (kept until the next, as its nodes share them).
struct AppCompanionShareSheet::State {
  explicit State(const permissions::PermissionSettings& settings) : permissions(settings) {}

  AppCompanionShareSheetParts parts;
  std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts;
  std::unique_ptr<runtime::ThreadPool> pool;
  permissions::PermissionStore permissions;
  std::unique_ptr<photos::PhotoLibrary> photos;
  std::unique_ptr<companions::FolderClipLibrary> library;
  ui::SystemRecorder system;

  std::shared_ptr<companions::CaptionController> captions;
  std::shared_ptr<companions::CharacterShareAudioPlayer> player;
  std::shared_ptr<companions::CharacterShareSheetModel> model;
};

Result<std::unique_ptr<AppCompanionShareSheet>> AppCompanionShareSheet::create(AppCompanionShareSheetParts parts) {
  if (!parts.loop || !parts.review || !parts.engine || !parts.audioSession || !parts.voice || parts.photoLibrary.empty() ||
      !parts.timeline) {
    return Error("companion_share", "the clip share sheet was made without its review, engine, audio, call or timeline");
  }
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) return fonts.error();
  auto state = std::make_unique<State>(parts.permissions);
  state->fonts = std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*fonts));
  state->pool = std::make_unique<runtime::ThreadPool>(1, *parts.loop);
  state->photos = std::make_unique<photos::PhotoLibrary>(parts.photoLibrary);
  state->library = std::make_unique<companions::FolderClipLibrary>(*state->photos, parts.photoLibrary / "Videos");
  state->parts = std::move(parts);
  return std::unique_ptr<AppCompanionShareSheet>(new AppCompanionShareSheet(std::move(state)));
}

AppCompanionShareSheet::AppCompanionShareSheet(std::unique_ptr<State> state) : state_(std::move(state)) {}

AppCompanionShareSheet::~AppCompanionShareSheet() = default;

ui::Node AppCompanionShareSheet::sheet(std::function<ui::Node()> engineView, int previewWidth, int previewHeight,
                                       std::function<void()> dismiss) {
  State& s = *state_;
  runtime::MainLoop& loop = *s.parts.loop;
  s.captions = std::make_shared<companions::CaptionController>(loop, *s.pool, s.permissions, s.fonts,
                                                               foundation::FormatLocale::current().localeId);
  s.player = std::make_shared<companions::CharacterShareAudioPlayer>(loop);
  companions::ReviewShareSheetParts review;
  review.loop = &loop;
  review.review = s.parts.review;
  review.engine = s.parts.engine;
  review.audioPlayer = s.player.get();
  review.captions = s.captions.get();
  review.audioSession = s.parts.audioSession;
  review.previewWidth = previewWidth;
  review.previewHeight = previewHeight;
  voice::VoiceManager* voice = s.parts.voice;
  review.startVoiceSession = [voice] { voice->startSession(); };
  review.companionId = s.parts.companionId;
  review.analytics = s.parts.analytics;
  review.logError = s.parts.logError;
  s.model = std::make_shared<companions::CharacterShareSheetModel>(companions::reviewShareSheetServices(review));

  companions::CharacterShareSheetParts parts;
  parts.model = s.model;
  parts.trimBar = std::make_shared<voice::PlaybackControlsViewModel>(loop, std::nullopt, nullptr);
  parts.captions = s.captions;
  if (const auto& speech = s.parts.review->compressedSpeechData()) parts.waveform = speech->waveform;
  parts.engineView = std::move(engineView);
  parts.audioPlayer = s.player;
  parts.dismiss = std::move(dismiss);
  parts.loop = &loop;
  // Save's export sheet: the clip saved into the photo library folder once
  // it shows (its identifier kept by the share sheet), the destinations
  // below it.
  std::weak_ptr<companions::CharacterShareSheetModel> weakModel = s.model;
  State* state = &s;
  parts.exportSheet = [weakModel, state](const companions::CharacterShareSheetModel::PreparedVideo& prepared,
                                         std::function<void()> close) -> ui::Node {
    auto model = weakModel.lock();
    if (!model) return ui::nodes::EmptyNode();
    ui::Binding<std::optional<std::string>> identifier(
        [weakModel]() -> std::optional<std::string> {
          auto m = weakModel.lock();
          return m ? m->localVideoIdentifier : std::nullopt;
        },
        [weakModel](std::optional<std::string> id) {
          if (auto m = weakModel.lock()) m->localVideoIdentifier = std::move(id);
        });
    auto exportModel = std::make_shared<companions::ClipExportSheetModel>(*state->parts.loop, *state->pool,
                                                                          *state->library, prepared.url, identifier);
    companions::ClipShareEnvironment environment;
    environment.system = &state->system;
    environment.selectedCompanionID = state->parts.companionId;
    auto destinations =
        std::make_shared<companions::ClipShareDestinations>(environment, prepared.url, model->localVideoIdentifier);
    ui::Timeline* timeline = state->parts.timeline ? state->parts.timeline() : nullptr;
    return companions::CharacterShareExportSheet(
        exportModel, destinations, prepared.preview, std::move(close),
        timeline ? decodedClipPlayers(*timeline, state->parts.logError) : companions::ClipVideoPlayerFactory());
  };
  return companions::CharacterShareSheet(std::move(parts));
}

companions::CharacterShareSheetModel* AppCompanionShareSheet::model() const { return state_->model.get(); }
companions::CaptionController* AppCompanionShareSheet::captions() const { return state_->captions.get(); }

}  // namespace zorb::root
