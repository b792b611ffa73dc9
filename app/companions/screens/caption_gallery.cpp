/*
 * Builds still screens of the clip and companion views from sample data, without a recording, an
 * engine or a photo library behind them. The clip screens share one painted frame, which goes
 * through the real caption renderer and comes back as an image. The sheets get real models fed by
 * stub services, and function-local static clocks and loops outlive the nodes that refer to them.
 * The functions ending in GalleryScreen supply fixed samples; the more general ones take their
 * content from the caller.
 */
#include "app/companions/screens/caption_gallery.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/companions/screens/avatar_outfit_picker.h"
#include "app/companions/screens/caption_renderer.h"
#include "app/companions/screens/character_share_sheet.h"
#include "app/companions/screens/clip_export_sheet.h"
#include "app/companions/screens/companion_pictures.h"
#include "app/companions/screens/companion_tile.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"
#include "app/companions/screens/share_sheet_button.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// A phone clip's frame, shown at a quarter of its size.
constexpr int kFrameWidth = 720;
// At a quarter of the size, 720 by 1280 pixels become 180 by 320 points, which is also the size
// the portrait is asked for.
constexpr int kFrameHeight = 1280;

// A clip frame: the first companion's portrait (a still of its stage, with
// the character) when the bundle has it, else a dusky gradient; with the
// caption due at `seconds` drawn in, as an image.
ui::Image captionedFrame(CaptionRenderer& renderer, double seconds) {
  // Four bytes a pixel make 3,686,400 bytes. The frame is built in BGRA because that is the layout
  // the caption renderer draws into.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
  const ui::Image portrait = companionPicture("mirel_bg", {kFrameWidth / 4.0, kFrameHeight / 4.0});
  const ui::PixelBuffer* still = portrait.pixels();
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * kFrameWidth + x) * 4];
      if (still && !still->isEmpty()) {
        // Nearest-pixel scaling that stretches the still over the whole frame. Multiplying before
        // dividing keeps the fraction until the end: with a still 180 wide, x = 719 gives 129420 /
        // 720 = 179, the last column, so the index stays inside the picture.
        const auto c = still->at(x * still->width / kFrameWidth, y * still->height / kFrameHeight);
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
      } else {
        // From top to bottom blue rises from 120 towards 180 and red falls from 170 towards 80,
        // while green waves between 50 and 130 across the width. These ranges fit a byte, so the
        // casts cannot overflow.
        const double t = static_cast<double>(y) / kFrameHeight;
        p[0] = static_cast<std::uint8_t>(120 + 60 * t);
        p[1] = static_cast<std::uint8_t>(90 + 40 * std::sin(x * 0.02));
        p[2] = static_cast<std::uint8_t>(170 - 90 * t);
      }
      p[3] = 255;
    }
  }
  renderer.render(bgra.data(), kFrameWidth, kFrameHeight, kFrameWidth * 4, seconds);
  ui::PixelBuffer pixels(kFrameWidth, kFrameHeight);
  // Swaps red and blue back, as the image's pixels are RGBA. Alpha is set to 255 again, so the
  // picture is opaque whatever the renderer left there.
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    pixels.rgba[i] = bgra[i + 2];
    pixels.rgba[i + 1] = bgra[i + 1];
    pixels.rgba[i + 2] = bgra[i];
    pixels.rgba[i + 3] = 255;
  }
  return ui::Image::fromPixels(std::move(pixels), 4, "captioned-frame");
}

// Shows the same button in both states side by side. The bindings are constant, so a tap cannot
// change what is drawn. The fixed title width of 90 lines up the buttons of rows placed under each
// other.
ui::Node switchRow(std::string title, ShareSheetButtonConfig config) {
  std::vector<ui::Node> buttons;
  for (bool on : {true, false}) {
    buttons.push_back(VStack({.spacing = 4}, {ShareSheetButton(ui::Binding<bool>::constant(on), config, {}),
                                              Text(on ? "on" : "off").font(ui::Font::preferred(ui::TextStyle::caption1))}));
  }
  return HStack({.spacing = 16}, {Text(std::move(title)).frame(90, std::nullopt, ui::Alignment::leading()),
                                  HStack({.spacing = 8}, std::move(buttons))});
}

}  // namespace

// The sample times 0.5 and 1.5 fall inside the first and the second caption, so each still shows a
// different text. The no-break spaces keep the last two words of a caption on one line when it
// wraps.
ui::Node clipCaptionsGalleryScreen() {
  return clipCaptionsScreen(CaptionMap({{"Hello there my\u00A0friend", {0, 1}},
                                        {"you always know how to make me smile on a rainy\u00A0day", {1, 2}}},
                                       30),
                            {0.5, 1.5});
}

ui::Node clipCaptionsScreen(const CaptionMap& captions, const std::vector<double>& seconds) {
  // The measurer is created on the first call and shared by later ones. If that fails, the pointer
  // stays null for the rest of the run and the screen shows its switches without the frames.
  static std::shared_ptr<const ui::FreeTypeTextMeasurer> fonts = [] {
    auto made = ui::FreeTypeTextMeasurer::create();
    return made ? std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*made)) : nullptr;
  }();
  std::vector<ui::Node> frames;
  if (fonts) {
    CaptionRenderer renderer(captions, fonts);
    for (double t : seconds) {
      frames.push_back(ImageNode(captionedFrame(renderer, t)).resizable().frame(kFrameWidth / 4.0, kFrameHeight / 4.0));
    }
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 20},
                {switchRow("Captions", ShareSheetButtonConfig::captions()),
                 switchRow("Your voice", ShareSheetButtonConfig::microphone()),
                 HStack({.spacing = 12}, std::move(frames))})
      .foregroundColor(ui::Color::white())
      .padding()
      .background(ui::Color::fromRGB24(0x0A0A0A))
      .maxWidth(1e300, ui::Alignment::topLeading());
}

namespace {

// A library that is never asked: the gallery's loop never runs the save.
class IdleClipLibrary final : public ClipLibrary {
 public:
  photos::PhotoAuthorizationStatus requestAuthorization() override { return photos::PhotoAuthorizationStatus::authorized; }
  Result<std::optional<std::string>> addVideo(const std::filesystem::path&) override { return std::optional<std::string>(); }
};

// The empty caption map has nothing due at any time, so the frame is just the portrait or the
// gradient. That is also why no fonts are needed.
ui::Image sampleStage() {
  static std::shared_ptr<const ui::FreeTypeTextMeasurer> none;
  CaptionRenderer blank(CaptionMap({}, 30), none);
  return captionedFrame(blank, 0);
}

}  // namespace

ui::Node clipExportSheetScreen(ui::Image preview, std::filesystem::path clip, std::optional<std::string> identifier,
                               std::string message, bool playing) {
  // These are static because the returned node keeps using the model and the destinations, which
  // refer to them, after this function has returned. The clock is declared before the loop so that
  // it is destroyed after it.
  static runtime::VirtualClock clock;
  static runtime::MainLoop loop(clock);
  static IdleClipLibrary library;
  static ui::SystemRecorder system;
  // Both binding closures share this one value, which keeps it alive with the model and makes a
  // written identifier visible to the next read.
  auto stored = std::make_shared<std::optional<std::string>>(std::move(identifier));
  auto model = std::make_shared<ClipExportSheetModel>(
      loop, loop, library, clip,
      ui::Binding<std::optional<std::string>>([stored] { return *stored; },
                                              [stored](std::optional<std::string> v) { *stored = std::move(v); }));
  model->setSaveMessage(std::move(message));
  // The model is taken to start out playing, so a single toggle gives the paused look.
  if (!playing) model->togglePlaying();
  ClipShareEnvironment env;
  env.system = &system;
  auto destinations = std::make_shared<ClipShareDestinations>(env, clip, *stored);
  // Presented in the dark scheme, whatever the app's.
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             CharacterShareExportSheet(model, destinations, std::move(preview), {}));
}

namespace {

ui::Node exportSheet(std::optional<std::string> identifier, std::string message, bool playing) {
  return clipExportSheetScreen(sampleStage(), "/tmp/clip.mp4", std::move(identifier), std::move(message), playing);
}

// The clip share sheet over a still of the companion's stage: reviewing
// (the speech trimmed in, the microphone on), or with a Save rendering at
// 40 % (the captured still over the engine's view).
ui::Node shareSheet(bool exporting) {
  // Static for the same reason as in the export sheet, and also because the save started below
  // stays suspended on this loop.
  static runtime::VirtualClock clock;
  static runtime::MainLoop loop(clock);
  const ui::Image stage = sampleStage();
  // One state shared by the closures: when the export starts it leaves review, and the progress
  // closure then reports 0.4 instead of 0.
  auto state = std::make_shared<AnimationReviewController::ShareState>(AnimationReviewController::ShareState::review);
  CharacterShareSheetServices services;
  services.loop = &loop;
  services.hasReviewController = true;
  services.shareState = [state] { return *state; };
  services.speechRange = [] { return std::optional(std::pair{0.12, 0.86}); };
  services.exportUserAudio = [] { return true; };
  services.exportProgress = [state] {
    return std::optional(*state == AnimationReviewController::ShareState::review ? 0.0 : 0.4);
  };
  services.capturePreview = [stage] { return std::optional(stage); };
  services.exportVideo = [state](std::shared_ptr<ClipCaptioner>) -> runtime::Task<std::optional<std::filesystem::path>> {
    *state = AnimationReviewController::ShareState::videoPreparing;
    // The hour is counted on the virtual clock, so it costs no real waiting. No capture is read
    // after this point, so the resumed coroutine does not depend on the closure.
    co_await runtime::sleep(std::chrono::hours(1));  // still rendering when drawn
    co_return std::nullopt;
  };
  CharacterShareSheetParts parts;
  parts.model = std::make_shared<CharacterShareSheetModel>(services);
  parts.trimBar = std::make_shared<voice::PlaybackControlsViewModel>(loop, std::nullopt, nullptr);
  // Sixty made-up bars. The two sines multiply to something between 0 and 1, so a bar lies between
  // 0.25 and 0.85: none is empty and none reaches full height. Bar 0 is exactly 0.25.
  parts.waveform.resize(60);
  for (std::size_t i = 0; i < parts.waveform.size(); ++i) {
    parts.waveform[i] = static_cast<float>(0.25 + 0.6 * std::abs(std::sin(i * 0.45)) * std::abs(std::sin(i * 0.13)));
  }
  parts.engineView = [stage] { return ImageNode(stage).resizable().aspectRatio(std::nullopt, true).ignoresSafeArea(); };
  parts.loop = &loop;
  // Opening comes first because the next line reads the trim range from the model at that moment
  // and hands it to the bar.
  parts.model->open();
  parts.trimBar->setTrimRange(parts.waveform, parts.model->trimStart(), parts.model->trimEnd());
  if (exporting) {
    // The save has to run up to its sleep before the sheet is built. Merely spawning it would
    // leave the shared state in review, and the sheet would be drawn without the export.
    runtime::spawnDetached(loop, parts.model->save());
    loop.runUntilIdle();
  }
  return CharacterShareSheet(parts);
}

}  // namespace

ui::Node clipShareReviewGalleryScreen() { return shareSheet(false); }
ui::Node clipShareExportingGalleryScreen() { return shareSheet(true); }

// The four export looks differ in just three inputs. Neither identifier nor message stands for a
// save under way, an identifier with the saved message for a finished one, the denied message
// without an identifier for a refusal, and the last has an identifier, no message and stopped
// playback.
ui::Node clipExportSavingGalleryScreen() { return exportSheet(std::nullopt, "", true); }
ui::Node clipExportSavedGalleryScreen() {
  return exportSheet("9F1C2D7E-0000-4000-8000-000000000001/L0/001", ClipExportSheetModel::kSavedMessage, true);
}
ui::Node clipExportDeniedGalleryScreen() { return exportSheet(std::nullopt, ClipExportSheetModel::kDeniedMessage, true); }
ui::Node clipExportPausedGalleryScreen() {
  return exportSheet("9F1C2D7E-0000-4000-8000-000000000001/L0/001", "", false);
}

namespace {

// The order of the hair colours matters, since editorSheet picks its selected one by position. The
// background named "default" must match AvatarOutfitPickerViewModel::defaultBackground(), the tile
// that stands for no background.
AvatarAppearanceMockupCollection sampleCatalogue() {
  using Background = AvatarAppearance::Background;
  AvatarAppearanceMockupCollection c;
  c.outfits = {{{.id = "casual"}, "Casual", "outfit_casual"}, {{.id = "dress"}, "Dress", "outfit_dress"},
               {{.id = "sport"}, "Sport", "outfit_sport"}, {{.id = "winter"}, "Winter", "outfit_winter"},
               {{.id = "party"}, "Party", "outfit_party"}};
  c.hairStyles = {{{.id = "long"}, "Long", "hair_long"}, {{.id = "bob"}, "Bob", "hair_bob"},
                  {{.id = "braid"}, "Braid", "hair_braid"}};
  c.hairColors = {{.id = "auburn", .uiColor = {20, 70, 60, 1}}, {.id = "black", .uiColor = {0, 0, 10, 1}},
                  {.id = "blonde", .uiColor = {45, 45, 95, 1}}, {.id = "pink", .uiColor = {330, 40, 95, 1}},
                  {.id = "silver", .uiColor = {210, 5, 80, 1}}};
  c.backgrounds = {{Background::asset("default"), "None", "stage_none"}, {Background::asset("beach"), "Beach", "stage_beach"},
                   {Background::asset("night"), "Night", "stage_night"}};
  return c;
}

}  // namespace

// The picker's state is filled in by hand and its actions are left empty, so the screen needs
// neither a view model nor an appearance controller. The tabs still come from the view model's own
// function, so they follow the catalogue as in the app.
ui::Node appearanceEditorScreen(const AvatarAppearanceMockupCollection& catalogue, AvatarAppearance current,
                                OutfitTab tab, bool busy, const std::string& characterImageName) {
  OutfitPickerState state;
  state.catalogue = catalogue;
  state.tabs = AvatarOutfitPickerViewModel::availableTabs(state.catalogue);
  state.selectedTab = tab;
  state.isLoading = busy;
  state.current = std::move(current);
  // The companion (its grid portrait, which the engine draws of the same
  // scene) under the sheet as the app presents it: above it at the bottom
  // edge of a compact width, at the sheet's compact height; behind a dimmed
  // card of the form width and the regular height in a regular width. The
  // sheet is dark and raised (the elevated dark background).
  return Component([state, characterImageName](ui::BuildContext& ctx) {
    // The size class is read inside the component, from the context it is built with, so the
    // layout follows the place where it is shown. Anything other than regular counts as compact.
    const bool compact = ctx.traits().horizontalSizeClass != ui::SizeClass::regular;
    // The suffix selects the portrait with its scene: "mirel" loads "mirel_bg".
    ui::Node character = ImageNode(companionPicture(characterImageName + "_bg", {390, 693}))
                             .resizable()
                             .aspectRatio(std::nullopt, true)
                             .accessibilityIdentifier("editorCharacter");
    // The portrait is an overlay, so its size does not affect the layout of the stage. It hangs
    // from the top edge, and clipping cuts off whatever reaches past the stage.
    ui::Node stage = ColorNode(ui::Color::fromRGB24(0x2A2440)).overlay(std::move(character), ui::Alignment::top()).clipped().ignoresSafeArea();
    ui::Node sheet = AvatarOutfitPickerContent(state, {}).frame(std::nullopt, outfitPickerDetentHeight(compact));
    // The system background of dark presented content.
    const ui::Color sheetBackground = ui::Color::fromRGB24(0x1C1C1E);
    if (compact) {
      // The colour behind the sheet ignores the safe area, so it runs on to the screen's bottom
      // edge while the sheet's content keeps its own height.
      return VStack({.spacing = 0},
                    {stage, sheet.background(ColorNode(sheetBackground).ignoresSafeArea()).accessibilityIdentifier("editorSheet")});
    }
    constexpr double kFormWidth = 580;
    return ZStack({stage, ColorNode(ui::Color::black().opacity(0.4)).ignoresSafeArea(),
                   sheet.frame(kFormWidth, std::nullopt)
                       .background(sheetBackground)
                       .clipShape({ui::ShapeKind::roundedRectangle, 10, true})
                       .accessibilityIdentifier("editorSheet")});
  });
}

namespace {

ui::Node editorSheet(OutfitTab tab) {
  const AvatarAppearanceMockupCollection catalogue = sampleCatalogue();
  // Index 3 is "pink" in the sample catalogue. The whole entry is used, not just its id, so the
  // selection carries the same colour value as the offered item.
  return appearanceEditorScreen(catalogue,
                                AvatarAppearance{.outfit = AvatarAppearance::Outfit{.id = "dress"},
                                                 .hairStyle = AvatarAppearance::HairStyle{.id = "bob"},
                                                 .hairColor = catalogue.hairColors[3],
                                                 .background = AvatarAppearance::Background::asset("default")},
                                tab, false, "mirel");
}

}  // namespace

ui::Node appearanceEditorOutfitGalleryScreen() { return editorSheet(OutfitTab::outfit); }
ui::Node appearanceEditorHairGalleryScreen() { return editorSheet(OutfitTab::hair); }
ui::Node appearanceEditorStageGalleryScreen() { return editorSheet(OutfitTab::stage); }

namespace {

// The samples cover the cases a tile has to show: a picture name that differs from the id, as with
// "tolbek" and "pelko", one entry flagged as nsfw, and one without a description.
std::vector<CompanionTileValues> sampleCompanions() {
  return {{"mirel", "mirel", "Mirel", "Warm, curious and always up for a chat", false},
          {"tolbek", "pelko", "Pelko", "A cheerful adventurer", false},
          {"bad_tolbek", "pelko_dark", "Pelko after dark", "Flirty and fearless", true},
          {"domric", "domric", "Domric", std::nullopt, false}};
}

}  // namespace

// A character whose nsfw flag is missing counts as not flagged. Width and download state are not
// set here and keep their defaults.
std::vector<CompanionTileValues> companionTiles(const std::vector<AvatarCharacter>& characters) {
  std::vector<CompanionTileValues> tiles;
  for (const AvatarCharacter& c : characters) tiles.push_back({c.id, c.imageName, c.name, c.about, c.nsfw.value_or(false)});
  return tiles;
}

namespace {

// How far the reader's frame lies from the window's edges on each side
// where it meets the window's unsafe edges: the band under the bars that
// a layer spread over all safe areas covers as well.
ui::EdgeInsets unsafeEdgesMet(const ui::GeometryProxy& proxy) {
  // Without a view or a window there are no edges to measure against, so the result is zero on
  // every side.
  const ui::Window* window = proxy.view ? proxy.view->window() : nullptr;
  if (!window) return {};
  const ui::EdgeInsets safe = window->windowSafeAreaInsets();
  const ui::Rect bounds = window->bounds();
  const ui::Rect f = proxy.frame(ui::CoordinateSpace::global());
  constexpr double kTolerance = 0.5;
  ui::EdgeInsets reach;
  // With a window starting at 0 and a top inset of 59, a frame starting at 59 touches the unsafe
  // band and yields 59, one at 20 yields 20, and one at 100 yields 0. The tolerance absorbs
  // rounding in the layout, and the lower limit of 0 covers a frame that begins above the window.
  // The other sides work alike.
  if (f.minY() <= bounds.minY() + safe.top + kTolerance) reach.top = std::max(0.0, f.minY() - bounds.minY());
  if (f.maxY() >= bounds.maxY() - safe.bottom - kTolerance) reach.bottom = std::max(0.0, bounds.maxY() - f.maxY());
  if (f.minX() <= bounds.minX() + safe.left + kTolerance) reach.left = std::max(0.0, f.minX() - bounds.minX());
  if (f.maxX() >= bounds.maxX() - safe.right - kTolerance) reach.right = std::max(0.0, bounds.maxX() - f.maxX());
  return reach;
}

}  // namespace

ui::Node companionGridScreen(std::vector<CompanionTileValues> tiles,
                             std::function<CompanionTileActions(const std::string& id)> actions) {
  return GeometryReader([tiles = std::move(tiles), actions = std::move(actions)](const ui::GeometryProxy& proxy) {
    // A width of 699 is still compact and 700 is not. The width is that of the reader, not of the
    // window, so a grid in a narrow column also gets the compact form.
    const bool compact = proxy.size.width < 700;
    return CompanionsGrid(tiles, proxy.size.width, compact, actions, unsafeEdgesMet(proxy));
  });
}

ui::Node companionTileDownloadingScreen(CompanionTileValues tile, double progress) {
  // The tile stands alone here, with no grid around it, so its width is worked out as for a page
  // 390 wide.
  tile.width = companionTileWidth(390, 2);
  tile.isDownloading = true;
  tile.downloadProgress = progress;
  return CompanionChatTile(tile, {}).padding(16).maxWidth(1e300, ui::Alignment::topLeading());
}

namespace {

// The companions page draws its grid in the dark look, whatever the app's.
ui::Node onCompanionsPage(ui::Node content) {
  // The background sits inside the override, so the system colour resolves to its dark value.
  // Placed around the override, it would follow the app's scheme instead.
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                             std::move(content).background(
                                 ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea()));
}

}  // namespace

ui::Node companionGridGalleryScreen() { return onCompanionsPage(companionGridScreen(sampleCompanions(), {})); }

ui::Node companionTileDownloadingGalleryScreen() {
  return onCompanionsPage(companionTileDownloadingScreen(sampleCompanions()[0], 0.4));
}

}  // namespace zorb::companions
