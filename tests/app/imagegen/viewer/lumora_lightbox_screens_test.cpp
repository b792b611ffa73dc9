// The lightbox itself drawn in each of its states, phone and tablet, light
// and dark, with narrow content on and off: written as PNGs under
// <build>/review/ and checked by their frames (the media's height, the bar
// and the prompt section below it, the video controls in the media's
// corners, the close button of a nested lightbox, the boxes over the media).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/imagegen/viewer/lumora_share_sheet_view_controller.h"
#include "platform/media/mp4_writer.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using Message = LumoraImageEditConversation::ImageEditMessage;

// Draws the real lightbox in six looks, saves each state as a PNG and checks the layout by window
// frames. The suite writes two short clips and loads the fonts once. open() then builds a fresh
// app whose services answer from those clips and from generated pictures, settle() runs queued
// work and virtual time, and write() renders the window. Since open() replaces app_ and lightbox_,
// frames and views taken earlier belong to the previous app. An edit conversation has to be stored
// before open(), because the services hand it out from the fixture.
struct Look {
  const char* name;
  ui::Size screen;
  bool dark;
  bool narrow;
};
// Narrow content is paired with the tablet only: its width of 700 would not fit the 390-point
// phone.
const Look kLooks[] = {{"phone-light", {390, 844}, false, false},       {"phone-dark", {390, 844}, true, false},
                       {"tablet-light", {1024, 1366}, false, false},    {"tablet-dark", {1024, 1366}, true, false},
                       {"tablet-narrow-light", {1024, 1366}, false, true}, {"tablet-narrow-dark", {1024, 1366}, true, true}};

// A picture with a diagonal colour ramp, `w` × `h`.
ui::Image ramp(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Multiplying before dividing keeps the ramp in integer arithmetic; x / w alone would be 0
      // for each pixel. At a width of 512 red runs from 60 to 239 and green stays below 190, so
      // both fit a byte.
      pixels.set(x, y, {static_cast<std::uint8_t>(60 + 180 * x / w), static_cast<std::uint8_t>(90 + 100 * y / h), 170, 255});
    }
  }
  return ui::Image::fromPixels(std::move(pixels));
}

void writeClip(const fs::path& path, bool sound) {
  // An audio sample rate of 0 makes a clip without sound. The function returns void because the
  // fatal assertions inside it require that.
  auto writer = media::Mp4Writer::create({.path = path, .width = 96, .height = 96, .frameRate = 10,
                                          .audioSampleRate = sound ? 44100 : 0});
  ASSERT_TRUE(writer.ok());
  if (sound) {
    // One second of a constant level, matching the ten frames at ten per second written below.
    ASSERT_TRUE((*writer)->writeAudio(std::vector<float>(44100, 0.1f)).ok());
  }
  // Four bytes a pixel, 36,864 in all. The loop below fills one pixel per step, with full alpha,
  // and the same buffer serves for each frame.
  std::vector<std::uint8_t> frame(96 * 96 * 4);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = 200;
    frame[i + 1] = 120;
    frame[i + 2] = 60;
    frame[i + 3] = 255;
  }
  // The second argument is the row stride, 384 bytes, and the third is the frame index.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 96 * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

// A finished picture whose URL is also its stable id. The prompt must not be empty: without text
// the lightbox makes no prompt section, and the stack check needs one.
LumoraImage item(const std::string& url, double aspect = 1) {
  LumoraImage i;
  i.stableID = url;
  i.gridIndex = 0;
  i.progress = 100;
  i.imageURL = url;
  i.aspectRatio = aspect;
  i.assetId = "asset-1";
  i.prompt.prompt = "a red fox running through a snowy pine forest";
  return i;
}

class LightboxScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs side by side from writing to, or removing, each other's
    // clips.
    dir_ = fs::temp_directory_path() / ("lightbox-screens-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    writeClip(dir_ / "plain.mp4", false);
    writeClip(dir_ / "sound.mp4", true);
    auto fonts = ui::FreeTypeTextMeasurer::create();
    ASSERT_TRUE(fonts.ok());
    // The suite owns the measurer and the raw pointer is lent to each app and renderer. The apps
    // belong to the test fixtures, so they are gone before the suite frees it.
    fontsOwner_ = std::move(*fonts);
    fonts_ = fontsOwner_.get();
  }
  static void TearDownTestSuite() {
    fs::remove_all(dir_);
    fontsOwner_.reset();
  }

  void open(const Look& look, LumoraImage shown, bool hasParent = false) {
    // The 500-point limit lies between the phone's 390 and the tablet's 1024. The sheet test uses
    // the same limit to choose its expectations.
    ui::TraitCollection traits = look.screen.width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    // Must come before the services are filled in: their timeline and their video player both come
    // from this app's window.
    app_ = std::make_unique<ui::TestApp>(
        ui::TestAppOptions{.screen = look.screen, .traits = traits, .measurer = fonts_, .loop = &loop_});
    LightboxServices s;
    s.loop = &loop_;
    s.timeline = &app_->window().timeline();
    // Copied to a local so that the gate check does not hold a reference to the caller's look.
    const bool narrow = look.narrow;
    s.checkGate = [narrow](std::string_view gate) {
      return (narrow && gate == LightboxMetrics::kNarrowContentGate) || gate == "ios_show_delvar_button";
    };
    s.media.loadImage = [](const LumoraImage& i, std::function<void(std::optional<ui::Image>)> done) {
      // A URL with "tall" in it gets a 2:3 picture, to match the aspect ratio its item declares;
      // others get a square.
      done(i.imageURL && i.imageURL->find("tall") != std::string::npos ? ramp(512, 768) : ramp(512, 512));
    };
    s.media.loadVideo = [](const std::string& url, const std::optional<std::string>&,
                           std::function<void(std::optional<std::string>)> done) {
      // The URL picks the clip: one containing "sound" gets the clip with audio. Nothing is
      // captured because the directory is static.
      done((dir_ / (url.find("sound") != std::string::npos ? "sound.mp4" : "plain.mp4")).string());
    };
    s.media.loadAudio = [](const LumoraImage& i, std::function<void(std::vector<std::string>)> done) {
      // An item without remote tracks gets an empty list. One with at least one gets three local
      // paths, however many it named.
      if (i.audioRemoteURLs.empty()) return done({});
      done({(dir_ / "track-1.flac").string(), (dir_ / "track-2.flac").string(), (dir_ / "track-3.flac").string()});
    };
    // Ties the frames to the app's virtual time, so a video moves only when a test advances it.
    s.media.framePlayer = DecodedVideoPlayer::factory(app_->window().timeline());
    s.generation.isConnected = [] { return true; };
    // Reads the member when asked rather than copying it now, which is why a test can set or reset
    // the conversation between openings.
    s.imageEdit.imageEditConversation = [this](const std::string&) { return conversation_; };
    s.imageEdit.imagePipeline = appui::ImagePipeline(
        [](const appui::AuthenticatedRequest&, appui::ImagePipeline::Done done) { done(ramp(200, 300)); });
    s.imageEdit.makeImageRequest = [](std::string_view url) -> std::optional<appui::AuthenticatedRequest> {
      auto parsed = foundation::Url::parse(url);
      if (!parsed) return std::nullopt;
      return appui::AuthenticatedRequest{.url = *parsed};
    };
    lightbox_ = LumoraLightboxViewController::make(s, std::move(shown), false, hasParent);
    app_->setRoot(lightbox_);
    settle();
  }
  // Two rounds, because queued work can start animations and their completion can queue more work.
  // The last half second finishes what the second round started.
  void settle() {
    loop_.runUntilIdle();
    app_->advance(1.5);
    loop_.runUntilIdle();
    app_->advance(0.5);
  }
  void write(const std::string& state, const Look& look) {
    // State and look are both part of the name, so the six looks do not overwrite each other.
    const fs::path file = fs::path(ZORB_REVIEW_DIR) / ("lightbox-" + state + "-" + look.name + ".png");
    fs::create_directories(file.parent_path());
    auto written = ui::ViewRenderer::writePng(app_->window(), file, {.scale = 1, .fonts = fonts_});
    ASSERT_TRUE(written.ok()) << file;
    // A low floor that catches an empty or nearly empty file; it says nothing about what was
    // drawn.
    EXPECT_GT(fs::file_size(file), 3000u) << file;
  }
  ui::Rect frame(const ui::View& v) const { return app_->frameInWindow(v); }
  ui::Rect frameOf(const std::string& id) const {
    ui::View* v = app_->find(ui::byId(id));
    // A missing view fails the test but yields an empty rectangle, so the remaining checks still
    // run without dereferencing null.
    EXPECT_NE(v, nullptr) << id;
    return v ? frame(*v) : ui::Rect{};
  }
  // The width of the content for a look.
  static double contentWidth(const Look& look) { return look.narrow ? 700 : look.screen.width; }
  // The media, bar and first section stacked with their gaps, centred.
  void expectStack(const Look& look, double mediaHeight) {
    // With the media 400 high from y = 0, the bar spans 404 to 452 and the section starts at 456.
    // The half-point tolerance absorbs rounding in layout.
    const ui::Rect media = frame(*lightbox_->views().mediaContainer);
    const ui::Rect bar = frame(*lightbox_->actionsView());
    EXPECT_NEAR(media.height(), mediaHeight, 0.5) << look.name;
    EXPECT_NEAR(media.width(), contentWidth(look), 0.5) << look.name;
    EXPECT_NEAR(media.midX(), look.screen.width / 2, 0.5) << look.name;
    EXPECT_NEAR(bar.minY(), media.maxY() + 4, 0.5) << look.name;
    EXPECT_NEAR(bar.height(), 48, 0.5) << look.name;
    // Guards the index on the next line. A fatal assertion leaves only this helper, so the calling
    // test goes on.
    ASSERT_FALSE(lightbox_->prompts().sections().empty());
    const ui::Rect section = frame(*lightbox_->prompts().sections()[0]);
    EXPECT_NEAR(section.minY(), bar.maxY() + 4, 0.5) << look.name;
    EXPECT_NEAR(section.width(), contentWidth(look), 0.5) << look.name;
  }

  static inline fs::path dir_;
  static inline std::unique_ptr<ui::FreeTypeTextMeasurer> fontsOwner_;
  static inline ui::FreeTypeTextMeasurer* fonts_ = nullptr;
  // Declared in order of need: the loop uses the clock, and the app uses the loop. Destruction
  // runs the other way, so the lightbox handle and the app go before the loop.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::unique_ptr<ui::TestApp> app_;
  std::shared_ptr<LumoraLightboxViewController> lightbox_;
  std::optional<LumoraImageEditConversation> conversation_;
};

TEST_F(LightboxScreensTest, APictureAtRestZoomedAndWithTheBoxesOverIt) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    open(look, item("https://assets.zorb.dev/u/1/pic.jpg"));
    // Square at rest: at least 400 high, at most 70 % of the screen.
    const double w = contentWidth(look);
    // The phone gives 400, as its width of 390 is below the minimum. The full tablet is capped at
    // 0.7 × 1366 = 956.2 instead of 1024, and the narrow one gets its content width, 700.
    expectStack(look, std::min(0.7 * look.screen.height, std::max(400.0, w)));
    write("picture", look);

    auto& zoom = lightbox_->picture().imageScrollViewController()->scrollView();
    // Bounds rather than the window frame, because the double tap is given in the media's own
    // coordinates.
    const ui::Rect media = lightbox_->views().mediaContainer->bounds();
    lightbox_->picture().handleDoubleTap({media.midX(), media.midY()});
    app_->advance(1);
    EXPECT_GT(zoom.zoomScale(), zoom.minimumZoomScale);
    EXPECT_FALSE(lightbox_->picture().isControlsShown());
    write("zoomed", look);
    // Zooms back out, so the states drawn next start from the picture at rest.
    lightbox_->picture().handleDoubleTap({media.midX(), media.midY()});
    app_->advance(1);

    lightbox_->actionsView()->updateVideoGenerationProgress(true, 40);
    app_->advance(0.5);
    write("generating", look);

    lightbox_->showOverlay("Uploading...");
    app_->advance(0.5);
    EXPECT_NEAR(frame(*lightbox_->loadingOverlay()).height(), frame(*lightbox_->views().mediaContainer).height(), 0.5);
    write("uploading", look);
    lightbox_->showUploadError("Image upload failed", [] {});
    app_->advance(0.5);
    const ui::Rect box = frame(*lightbox_->generation().uploadErrorView());
    const ui::Rect mediaFrame = frame(*lightbox_->views().mediaContainer);
    EXPECT_NEAR(box.midX(), mediaFrame.midX(), 0.5);
    EXPECT_NEAR(box.midY(), mediaFrame.midY(), 0.5);
    // Leaves at least 20 points on each side of the centred box: on the phone it may be 350 wide
    // at most.
    EXPECT_LE(box.width(), mediaFrame.width() - 40 + 0.5);
    write("error", look);
  }
}

TEST_F(LightboxScreensTest, AVideoWithItsTracksOrOnlyTheSpeakerAndTheSpeechEditor) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    // The clip with its own sound comes last, so that lightbox is still open when the speech
    // editor is tested after the loop.
    for (const bool ownSound : {false, true}) {
      LumoraImage shown = item("https://assets.zorb.dev/u/1/pic.jpg");
      shown.videoURL = ownSound ? "https://assets.zorb.dev/v/sound/generated_video.mp4"
                                : "https://assets.zorb.dev/v/plain/generated_video.mp4";
      if (!ownSound) shown.audioRemoteURLs = {"https://assets.zorb.dev/v/plain/audio-1.flac"};
      open(look, shown);
      ASSERT_TRUE(lightbox_->playback().playerLayer());
      const ui::Rect media = frame(*lightbox_->views().mediaContainer);
      // The toggle sits in the media's bottom-left corner, the speaker in its bottom-right.
      const ui::Rect toggle = frameOf("VideoToggle");
      const ui::Rect speaker = frameOf("SpeakerOnButton");
      EXPECT_LT(toggle.minX() - media.minX(), 40);
      EXPECT_LT(media.maxY() - toggle.maxY(), 40);
      EXPECT_LT(media.maxX() - speaker.maxX(), 40);
      EXPECT_LT(media.maxY() - speaker.maxY(), 40);
      // The distance checks above would also pass for a control lying outside the media, since a
      // negative gap is below 40. Containment rules that out.
      EXPECT_TRUE(media.contains(toggle) && media.contains(speaker));
      const ui::Rect progress = frame(*lightbox_->playback().progressView());
      EXPECT_NEAR(progress.maxY(), media.maxY(), 0.5);
      EXPECT_NEAR(progress.height(), 3, 0.5);
      // The chips may be absent or merely hidden, and either counts as not shown. The lookup comes
      // first, so a null view is never dereferenced.
      const bool chips = app_->find(ui::byId("AudioTrack")) && app_->isVisible(*app_->find(ui::byId("AudioTrack")));
      EXPECT_EQ(chips, !ownSound);
      if (!ownSound) {
        const ui::Rect tracks = frameOf("AudioTrack");
        EXPECT_LE(tracks.maxY(), speaker.minY() + 0.5);  // the chips above the speaker
      }
      write(ownSound ? "video-speaker" : "video-tracks", look);
    }
    lightbox_->actions().actionsViewDidTapTextToSpeech();
    app_->advance(1);
    const ui::Rect bar = frame(*lightbox_->actionsView());
    const ui::Rect editor = frame(*lightbox_->views().speechEditingView);
    // The editor takes the section's old place, 4 points below the bar, and pushes the section
    // down to 4 points below itself.
    EXPECT_NEAR(editor.minY(), bar.maxY() + 4, 0.5);
    EXPECT_NEAR(frame(*lightbox_->prompts().sections()[0]).minY(), editor.maxY() + 4, 0.5);
    write("speech-editor", look);
    // Stops the player while the app whose timeline drives it still exists; the next look replaces
    // that app.
    lightbox_->playback().teardownPlayer();
  }
}

TEST_F(LightboxScreensTest, TheEditConversationNestedLightboxesAndTheSheets) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    Message request{.messageLocalID = "m1", .isUser = true, .text = "make it snow"};
    Message answer{.messageLocalID = "m2", .aspectRatio = 2.0 / 3.0};
    answer.generatedImages = {{.id = "g1", .url = "https://assets.zorb.dev/e/1.png", .progress = 1.0},
                              {.id = "g2", .url = "https://assets.zorb.dev/e/2.png", .progress = 1.0, .moderated = true}};
    Message second{.messageLocalID = "m3", .isUser = true, .text = "and a moon"};
    // Neither text nor pictures: an answer still under way, which the list has to show as
    // placeholders.
    Message waiting{.messageLocalID = "m4"};
    conversation_ = LumoraImageEditConversation{{request, answer, second, waiting}};
    LumoraImage uploaded = item("https://uploads.zorb.dev/u/1/tall.jpg", 2.0 / 3.0);
    uploaded.overrideIsUserUploaded = true;
    open(look, uploaded);
    const ui::Rect edit = frame(*lightbox_->editConversation().container());
    // The canvas size is set once the list has been measured. Without it the height comparisons
    // below would have nothing to go on.
    ASSERT_TRUE(lightbox_->editConversation().viewModel()->canvasSize.value());
    // In the narrow looks this is 1024 although the media and the prompt section are 700 wide.
    EXPECT_NEAR(edit.width(), look.screen.width, 0.5);  // the edit view keeps the full width
    EXPECT_GE(edit.minY(), frame(*lightbox_->actionsView()).maxY());
    // The measured list fills the container from its top.
    const ui::Rect list = frameOf("EditConversation");
    EXPECT_NEAR(list.minY(), edit.minY(), 0.5);
    EXPECT_NEAR(list.height(), edit.height(), 0.5);
    EXPECT_GE(frameOf("EditBubble").minY(), frame(*lightbox_->prompts().sections()[0]).maxY());
    EXPECT_EQ(app_->findAll(ui::byId("EditPlaceholder")).size(), 2u);
    // Only the second generated picture is marked as moderated, so exactly one blur is expected.
    EXPECT_EQ(app_->findAll(ui::byId("EditModeratedBlur")).size(), 1u);
    // Scrolled to show the conversation.
    lightbox_->views().scrollView->setContentOffset({0, std::max(0.0, edit.minY() - 200)});
    app_->advance(0.5);
    write("edit-conversation", look);
    // Cleared so that the nested and sheet lightboxes opened next do not show this conversation.
    conversation_.reset();

    // A nested lightbox of a tile: back at the top left, close at the top right.
    open(look, item("https://assets.zorb.dev/u/1/pic.jpg"), /*hasParent=*/true);
    const ui::Rect back = frame(*lightbox_->views().backButton);
    const ui::Rect close = frame(*lightbox_->views().closeButton);
    EXPECT_LT(back.minX(), 20);
    EXPECT_GT(close.maxX(), look.screen.width - 20);
    EXPECT_NEAR(close.minY(), back.minY(), 0.5);
    write("nested", look);

    // The unfavourite sheet and the share sheet over the lightbox.
    open(look, item("https://assets.zorb.dev/u/1/pic.jpg"));
    lightbox_->actions().presentUnfavoriteConfirmation(lightbox_->image());
    settle();
    ui::View* remove = app_->find(ui::byId("remove"));
    ASSERT_NE(remove, nullptr);
    if (look.screen.width > 500) {
      // A page sheet in a regular width is a card in the middle over the
      // dimmed lightbox; its 250-point detent is for compact widths.
      const ui::Rect card = frame(*app_->window().topViewController()->view());
      EXPECT_NEAR(card.midX(), look.screen.width / 2, 0.5);
      EXPECT_GT(card.height(), 250);
      EXPECT_TRUE(card.contains(frame(*remove)));
      EXPECT_NE(app_->find(ui::byId("sheet.dimming")), nullptr);
    } else {
      // On the phone the button has to start below 844 - 250 = 594, inside the sheet's detent.
      EXPECT_GT(frame(*remove).minY(), look.screen.height - 250);
    }
    write("unfavorite-sheet", look);
    // The first sheet has to go before the share sheet is presented from the same lightbox.
    lightbox_->dismiss(false);
    app_->advance(0.5);

    // A copy: the video and post given to the share sheet do not alter the item that the lightbox
    // shows.
    LumoraImage shared = lightbox_->image();
    shared.videoURL = "https://assets.zorb.dev/v/plain/generated_video.mp4";
    shared.associatedPost = MediaPost{.id = "post-1"};
    ShareSheetServices services;
    services.canOpenURL = [](std::string_view) { return true; };
    auto sheet =
        std::make_shared<LumoraShareSheetViewController>(services, lightbox_->playback().videoViewModel(), shared);
    lightbox_->present(sheet, true);
    settle();
    // The count holds for an item with a video and a post while each app link can be opened, which
    // the service above reports.
    EXPECT_EQ(sheet->buttons().size(), 4u);
    for (const auto& button : sheet->buttons()) EXPECT_TRUE(app_->isVisible(*button));
    write("share-sheet", look);
  }
}

}  // namespace
}  // namespace zorb::imagegen
