#include "tools/zorb/companion_call_screens.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/animation/video_recorder.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/character_share_audio_player.h"
#include "app/companions/screens/character_share_sheet.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/character_share_sheet_services.h"
#include "app/companions/screens/clip_export_sheet_model.h"
#include "app/companions/screens/companion_container_gallery.h"
#include "app/voice/playback/playback_controls_view_model.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/zorb/companion_call_rig.h"
#include "tools/zorb/companion_screens.h"
#include "tools/zorb/gallery.h"

namespace zorb::tools {

namespace {

ui::Node stageView(const ui::Image& stage) {
  return ui::nodes::ImageNode(stage).resizable().aspectRatio(std::nullopt, true).ignoresSafeArea();
}

// The companion screens drawn from a real call's objects, by gallery name:
// the grid and the companions page from the configured characters the user
// may see, the editor over the called companion's catalogue and look, the
// clip share sheet over the call's review (captions recognised from its
// speech, then its Save rendering the clip), the captions picture with the
// recognised captions, the export sheet over the saved clip and its preview.
// The states a call cannot produce keep their sample data: the download
// progress of a tile and of the page (a call's resources are on the device),
// the export sheet's "saved" and "denied" messages (the photo library is
// not asked here), the custom companion rows and editor (a call makes no
// custom companion), the download overlay, the background and the Save
// button's states; the captions are drawn over the stand-in stage picture.
class CallScreens {
 public:
  explicit CallScreens(CompanionCallRig& rig) : rig_(rig) {}

  Result<void> prepare() {
    auto fonts = ui::FreeTypeTextMeasurer::create();
    if (!fonts) return fonts.error();
    fonts_ = std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*fonts));
    companions::AvatarViewModel& avatar = rig_.avatarViewModel();
    tiles_ = companions::companionTiles(avatar.visibleCharacters());
    if (tiles_.empty()) return Error("companion_screens", "the call's configuration shows no companion");
    for (const auto& c : avatar.characters) {
      if (c.id == avatar.selectedCompanionId()) companion_ = c;
    }
    if (companion_.id.empty()) return Error("companion_screens", "the called companion is not configured");
    if (avatar.appearanceController) {
      catalogue_ = avatar.appearanceController->collection();
      current_ = avatar.appearanceController->activeAppearance();
    }
    auto frame = companions::captureDrawablePixelBuffer(&rig_.engine().renderingImplementation(), 780, 1688);
    auto image = frame ? companions::makeImage(*frame) : std::nullopt;
    if (!image) return Error("companion_screens", "the engine drew nothing");
    stage_ = ui::Image::fromPixels(std::move(*image), 2, "companion-stage");
    return {};
  }

  std::vector<GalleryScreen> still() const {
    std::vector<GalleryScreen> out;
    auto tiles = tiles_;
    out.push_back({"companion-grid", [tiles] { return companions::companionGridScreen(tiles, {}); }});
    out.push_back({"companion-tile-downloading",
                   [tile = tiles.front()] { return companions::companionTileDownloadingScreen(tile, 0.4); }});
    const companions::AvatarCharacter companion = companion_;
    auto grid = [tiles] { return companions::companionGridScreen(tiles, {}); };
    using State = companions::CompanionsPageState;
    out.push_back({"companions-page-grid", [=] { return companions::companionsPageScreen(State::grid, companion, grid, 0); }});
    out.push_back({"companions-page-downloading",
                   [=] { return companions::companionsPageScreen(State::downloading, companion, grid, 0.64); }});
    out.push_back({"companions-page-conversation",
                   [=] { return companions::companionsPageScreen(State::conversation, companion, grid, 0); }});
    if (catalogue_) {
      const auto catalogue = *catalogue_;
      const auto current = current_;
      using Tab = companions::OutfitTab;
      for (auto [name, tab, busy] : {std::tuple{"companion-editor-outfit", Tab::outfit, false},
                                     std::tuple{"companion-editor-hair", Tab::hair, false},
                                     std::tuple{"companion-editor-stage", Tab::stage, false},
                                     std::tuple{"companion-editor-busy", Tab::outfit, true}}) {
        out.push_back({name, [=] { return companions::appearanceEditorScreen(catalogue, current, tab, busy); }});
      }
    }
    return out;
  }

  // The clip share sheet over the call's review: reviewing with captions on
  // and the caption at the play head showing.
  Result<GalleryScreen> review() {
    runtime::MainLoop& loop = rig_.loop();
    captions_ = std::make_shared<companions::CaptionController>(loop, pool_, permissions_, fonts_, "en_US");
    player_ = std::make_shared<companions::CharacterShareAudioPlayer>(loop);
    companions::ReviewShareSheetParts parts;
    parts.loop = &loop;
    parts.review = &rig_.review();
    parts.engine = &rig_.engine();
    parts.audioPlayer = player_.get();
    parts.captions = captions_.get();
    parts.audioSession = &audioSession_;
    parts.previewWidth = 780;
    parts.previewHeight = 1688;
    model_ = std::make_shared<companions::CharacterShareSheetModel>(companions::reviewShareSheetServices(parts));
    model_->open();
    model_->captionsToggled();
    if (!rig_.serveUntil([&] { return !captions_->isWaitingForPermission() && !captions_->isGenerating(); },
                         std::chrono::seconds(60))) {
      return Error("companion_screens", "speech recognition did not finish");
    }
    // The recognised captions burned into frames, at the middle of the first two.
    if (const auto& map = captions_->captions(); map && !map->captions().empty()) {
      std::vector<double> seconds;
      for (std::size_t i = 0; i < map->captions().size() && i < 2; ++i) {
        seconds.push_back((map->captions()[i].time.lower + map->captions()[i].time.upper) / 2);
      }
      captionsScreen_ = GalleryScreen{"companion-clip-captions",
                                      [map = *map, seconds] { return companions::clipCaptionsScreen(map, seconds); }};
    }
    auto screen = sheetScreen("companion-clip-share-review");
    std::fprintf(stderr, "companion screens: %zu captions recognised\n",
                 captions_->captions() ? captions_->captions()->captions().size() : 0);
    return screen;
  }

  // The same sheet while its Save renders the clip.
  Result<GalleryScreen> exporting() {
    saving_ = runtime::spawn(rig_.loop(), model_->save());
    rig_.serveUntil([&] { return saving_.isDone() || rig_.review().videoExportProgress() > 0.2; }, std::chrono::seconds(60));
    return sheetScreen("companion-clip-share-exporting");
  }

  // The export sheet of the saved clip: saving and paused are the clip's own.
  Result<std::vector<GalleryScreen>> exported() {
    rig_.serveUntil([&] { return saving_.isDone(); }, std::chrono::seconds(180));
    if (!saving_.isDone() || !model_->preparedVideo()) return Error("companion_screens", "the clip could not be exported");
    const auto prepared = *model_->preparedVideo();
    const ui::Image preview = prepared.preview;
    const std::filesystem::path clip = prepared.url;
    const std::string identifier = "9F1C2D7E-0000-4000-8000-000000000001/L0/001";
    using Sheet = companions::ClipExportSheetModel;
    return std::vector<GalleryScreen>{
        {"companion-clip-export-saving", [=] { return companions::clipExportSheetScreen(preview, clip, std::nullopt, "", true); }},
        {"companion-clip-export-saved",
         [=] { return companions::clipExportSheetScreen(preview, clip, identifier, Sheet::kSavedMessage, true); }},
        {"companion-clip-export-denied",
         [=] { return companions::clipExportSheetScreen(preview, clip, std::nullopt, Sheet::kDeniedMessage, true); }},
        {"companion-clip-export-paused",
         [=] { return companions::clipExportSheetScreen(preview, clip, identifier, "", false); }}};
  }

  // The captions picture of the call's recognised speech, once recognised.
  const std::optional<GalleryScreen>& captionsScreen() const { return captionsScreen_; }

 private:
  // The sheet as it stands.
  Result<GalleryScreen> sheetScreen(std::string name) {
    companions::CharacterShareSheetParts parts;
    parts.model = model_;
    parts.trimBar = std::make_shared<voice::PlaybackControlsViewModel>(rig_.loop(), std::nullopt, nullptr);
    if (const auto& speech = rig_.review().compressedSpeechData()) parts.waveform = speech->waveform;
    parts.captions = captions_;
    const ui::Image stage = stage_;
    parts.engineView = [stage] { return stageView(stage); };
    parts.loop = &rig_.loop();
    parts.trimBar->setTrimRange(parts.waveform, model_->trimStart(), model_->trimEnd());
    return GalleryScreen{std::move(name), [node = companions::CharacterShareSheet(std::move(parts))] { return node; }};
  }

  CompanionCallRig& rig_;
  std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts_;
  std::vector<companions::CompanionTileValues> tiles_;
  companions::AvatarCharacter companion_;
  std::optional<companions::AvatarAppearanceMockupCollection> catalogue_;
  companions::AvatarAppearance current_;
  ui::Image stage_;
  runtime::ThreadPool pool_{1, rig_.loop()};
  permissions::PermissionStore permissions_ = permissions::PermissionStore::fromEnvironment();
  audio::AudioSession audioSession_;
  std::shared_ptr<companions::CaptionController> captions_;
  std::shared_ptr<companions::CharacterShareAudioPlayer> player_;
  std::shared_ptr<companions::CharacterShareSheetModel> model_;
  runtime::TaskHandle<void> saving_;
  std::optional<GalleryScreen> captionsScreen_;
};

}  // namespace

Result<std::vector<std::string>> writeCompanionScreens(const std::filesystem::path& directory,
                                                       const ui::FreeTypeTextMeasurer& fonts) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return Error("companion_screens", "cannot make " + directory.string() + ": " + ec.message());
  useBundledCompanionPictures();
  std::map<std::string, std::vector<std::string>> drawn;
  auto draw = [&](const GalleryScreen& screen) -> Result<void> {
    for (const auto& look : galleryLooks()) {
      const std::string file = screen.name + "-" + look.suffix + ".png";
      if (auto written = writeScreen(screen, look.look, fonts, directory / file); !written) return written.error();
      drawn[screen.name].push_back(file);
    }
    return {};
  };
  // The call and its screens; its engine is gone before the gallery's own
  // pictures load the engine again.
  auto drawCall = [&]() -> Result<void> {
    // First a real call with Mirel: the user greets her, she answers over the
    // realtime socket, and the call's review opens.
    CompanionCallRig rig([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    CompanionCallOptions options;
    options.companionId = "mirel";
    auto greeting = devbackend::synthesizeSpeech("hello mirel how are you today", 24000, 140);
    if (!greeting) return greeting.error();
    options.userSpeech = std::move(greeting->samples);
    options.tail = std::chrono::milliseconds(1500);
    auto call = rig.call(options);
    if (!call) return call.error();
    std::fprintf(stderr, "companion call: heard \"%s\", replied \"%s\"\n", call->heard.c_str(), call->reply.c_str());

    // The call's screens, drawn in the order their states come.
    CallScreens screens(rig);
    if (auto prepared = screens.prepare(); !prepared) return prepared.error();
    for (const GalleryScreen& screen : screens.still()) {
      if (auto r = draw(screen); !r) return r.error();
    }
    auto review = screens.review();
    if (!review) return review.error();
    if (auto r = draw(*review); !r) return r.error();
    if (screens.captionsScreen()) {
      if (auto r = draw(*screens.captionsScreen()); !r) return r.error();
    }
    auto exporting = screens.exporting();
    if (!exporting) return exporting.error();
    if (auto r = draw(*exporting); !r) return r.error();
    auto exported = screens.exported();
    if (!exported) return exported.error();
    for (const GalleryScreen& screen : *exported) {
      if (auto r = draw(screen); !r) return r.error();
    }
    return {};
  };
  if (auto r = drawCall(); !r) return r.error();

  // The rest from the gallery's sample data; every file in gallery order.
  std::vector<std::string> files;
  for (const auto& screen : galleryScreens()) {
    if (!screen.name.starts_with("companion")) continue;
    if (!drawn.count(screen.name)) {
      if (auto r = draw(screen); !r) return r.error();
    }
    for (const std::string& file : drawn[screen.name]) files.push_back(file);
  }
  return files;
}

}  // namespace zorb::tools
