#include "app/companions/screens/clip_export_sheet.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"
#include "screens_test_support.h"

namespace zorb::companions {
namespace {

using photos::PhotoAuthorizationStatus;

struct ExportSheetFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::ThreadPool pool{1, loop};
  testing::TempFolder folder;
  photos::PhotoLibrary photos{folder.path() / "PhotoLibrary"};
  FolderClipLibrary library{photos, folder.path() / "PhotoLibrary" / "Videos"};
  std::filesystem::path clip = folder.path() / "clip.mp4";
  std::optional<std::string> identifier;

  void SetUp() override { std::ofstream(clip, std::ios::binary) << "clip-bytes"; }
  ui::Binding<std::optional<std::string>> binding() {
    return {[this] { return identifier; }, [this](std::optional<std::string> v) { identifier = std::move(v); }};
  }
  void saveWith(ClipExportSheetModel& model) {
    model.onAppear();
    ASSERT_TRUE(testing::runUntil(loop, [&] { return !model.isSaving(); }));
    loop.runUntilIdle();
  }
};

TEST_F(ExportSheetFixture, EachSaveOutcomeHasItsMessage) {
  static const struct {
    const char* name;
    PhotoAuthorizationStatus status;
    PhotoAuthorizationStatus answer;
    std::optional<Error> failure;
    bool saved;
    std::string message;
  } cases[] = {
      {"allowed at the prompt", PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::authorized,
       std::nullopt, true, "Saved to camera roll"},
      {"limited", PhotoAuthorizationStatus::limited, PhotoAuthorizationStatus::denied, std::nullopt, true,
       "Saved to camera roll"},
      {"refused at the prompt", PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::denied,
       std::nullopt, false, "Permission denied. Go to Settings to enable."},
      {"restricted", PhotoAuthorizationStatus::restricted, PhotoAuthorizationStatus::authorized, std::nullopt, false,
       "Permission denied. Go to Settings to enable."},
      {"the library fails", PhotoAuthorizationStatus::authorized, PhotoAuthorizationStatus::authorized,
       Error("photos", "The disk is full."), false, "Error: The disk is full."},
  };
  for (const auto& c : cases) {
    identifier.reset();
    photos.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, c.status);
    photos.setPromptAnswer(photos::PhotoAccessLevel::addOnly, c.answer);
    if (c.failure) library.failNextSave(*c.failure);
    ClipExportSheetModel model(loop, pool, library, clip, binding());
    saveWith(model);
    EXPECT_EQ(model.saveMessage(), c.message) << c.name;
    EXPECT_EQ(identifier.has_value(), c.saved) << c.name;
    if (identifier) {
      auto file = library.file(*identifier);
      ASSERT_TRUE(file) << c.name;
      EXPECT_EQ(testing::readBytes(*file), testing::readBytes(clip)) << c.name;
    }
  }
  // Identifiers from outside never name a file.
  EXPECT_FALSE(library.file("../../clip/L0/001"));
}

// The sheet closed at once, before the loop ran its save: the save still
// runs to its end and writes the identifier.
TEST_F(ExportSheetFixture, ASheetClosedAsItAppearsStillSavesTheClip) {
  photos.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
  {
    ClipExportSheetModel model(loop, pool, library, clip, binding());
    model.onAppear();
  }
  ASSERT_TRUE(testing::runUntil(loop, [&] { return identifier.has_value(); }));
  auto file = library.file(*identifier);
  ASSERT_TRUE(file);
  EXPECT_EQ(testing::readBytes(*file), testing::readBytes(clip));
}

TEST_F(ExportSheetFixture, ASavedClipIsNotSavedAgainAndTheBubbleLastsThreeSeconds) {
  photos.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
  {
    ClipExportSheetModel model(loop, pool, library, clip, binding());
    saveWith(model);
    ASSERT_TRUE(identifier);
    EXPECT_EQ(model.saveMessage(), ClipExportSheetModel::kSavedMessage);
    loop.advance(std::chrono::milliseconds(2000));
    // A message replacing the shown one keeps the first one's three seconds.
    model.setSaveMessage("Error: later");
    loop.advance(std::chrono::milliseconds(990));
    EXPECT_EQ(model.saveMessage(), "Error: later");
    loop.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(model.saveMessage(), "");
    // A tap pauses the clip and a second plays it again.
    EXPECT_TRUE(model.isPlaying());
    model.togglePlaying();
    EXPECT_FALSE(model.isPlaying());
    model.togglePlaying();
    EXPECT_TRUE(model.isPlaying());
  }
  const auto first = identifier;
  photos.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::notDetermined);
  ClipExportSheetModel reopened(loop, pool, library, clip, binding());
  reopened.onAppear();
  loop.runUntilIdle();
  EXPECT_FALSE(reopened.isSaving());
  EXPECT_EQ(reopened.saveMessage(), "");
  EXPECT_EQ(identifier, first);
  EXPECT_EQ(photos.promptCount(), 0);
}

// A player that records what the sheet asks of it.
class RecordingPlayer final : public ClipVideoPlayer {
 public:
  void play() override { playing = true; }
  void pause() override { playing = false; }
  bool isPlaying() const override { return playing; }
  void setMuted(bool m) override { muted = m; }
  bool isMuted() const override { return muted; }
  std::shared_ptr<ui::View> view() const override { return frames; }
  bool playing = false, muted = true;
  std::shared_ptr<ui::View> frames = std::make_shared<ui::View>();
};

TEST_F(ExportSheetFixture, TheSheetShowsItsDestinationsAndEnablesThemOnceSaved) {
  photos.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
  ui::TestApp app({.loop = &loop});
  ui::SystemRecorder system;
  system.canOpenURL = [](const std::string& url) { return url.rfind("quillet", 0) == 0; };
  ClipShareEnvironment env;
  env.system = &system;
  auto model = std::make_shared<ClipExportSheetModel>(loop, pool, library, clip, binding());
  auto destinations = std::make_shared<ClipShareDestinations>(env, clip, std::nullopt);
  auto player = std::make_shared<RecordingPlayer>();
  std::vector<std::filesystem::path> opened;
  app.setRoot(CharacterShareExportSheet(model, destinations, ui::Image::named("VoicePreview", {180, 320}), {},
                                        [&](const std::filesystem::path& url) {
                                          opened.push_back(url);
                                          return player;
                                        }));
  app.layout();
  EXPECT_TRUE(player->playing && !player->muted) << "opens playing with sound";
  for (const char* title : {"Vane", "More"}) {
    auto* icon = app.find(ui::byId(std::string("destination-icon-") + title));
    ASSERT_NE(icon, nullptr) << title;
    EXPECT_EQ(app.frameInWindow(*icon).size, (ui::Size{64, 64})) << title;
  }
  EXPECT_EQ(app.find(ui::byId("destination-icon-TikTok")), nullptr);
  EXPECT_EQ(destinations->destinations()[0].enabled, false);
  ASSERT_TRUE(testing::runUntil(loop, [&] { return identifier.has_value(); }));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText(ClipExportSheetModel::kSavedMessage)), nullptr) << app.dump();
  EXPECT_TRUE(destinations->destinations()[0].enabled);
  // The message goes after three seconds; a tap on the clip then shows the
  // play badge.
  app.advance(3.2);
  EXPECT_EQ(app.find(ui::byText(ClipExportSheetModel::kSavedMessage)), nullptr);
  EXPECT_EQ(app.find(ui::byId("play-badge")), nullptr);
  app.tap(*app.find(ui::byId("clip")));
  app.advance(0.5);
  auto* badge = app.find(ui::byId("play-badge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(app.frameInWindow(*badge).size, (ui::Size{64, 64}));
  EXPECT_TRUE(!player->playing && player->muted) << "paused silent";
  // The clip's frames fill the clip's frame, over the preview.
  ASSERT_NE(player->frames->superview(), nullptr);
  EXPECT_EQ(app.frameInWindow(*player->frames), app.frameInWindow(*app.find(ui::byId("clip"))));
  app.tap(*app.find(ui::byId("clip")));
  app.advance(0.5);
  EXPECT_TRUE(player->playing && !player->muted);
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{clip}) << "one player for the sheet's life";
}

TEST_F(ExportSheetFixture, AClipThatCannotPlayLeavesThePreviewShowing) {
  ui::TestApp app({.loop = &loop});
  auto model = std::make_shared<ClipExportSheetModel>(loop, pool, library, clip, binding());
  auto destinations = std::make_shared<ClipShareDestinations>(ClipShareEnvironment{}, clip, std::nullopt);
  app.setRoot(CharacterShareExportSheet(model, destinations, ui::Image::named("VoicePreview", {180, 320}), {},
                                        [](const std::filesystem::path&) { return nullptr; }));
  app.layout();
  EXPECT_EQ(app.find(ui::byId("clip-video")), nullptr);
  app.tap(*app.find(ui::byId("clip")));
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byId("play-badge")), nullptr) << "taps still pause";
  // The save the sheet started uses the library; it ends before the library goes.
  EXPECT_TRUE(testing::runUntil(loop, [&] { return !model->isSaving(); }));
}

TEST_F(ExportSheetFixture, TheCloseButtonAnswersUpToFifteenPointsOutsideItsCircle) {
  static const struct {
    double dx, dy;
    bool closes;
  } taps[] = {{0, 0, true}, {-28, 0, true}, {0, 28, true}, {-20, -20, true}, {-40, 0, false}, {-30, 30, false}};
  for (const auto& t : taps) {
    ui::TestApp app({.loop = &loop});
    int dismissed = 0;
    auto model = std::make_shared<ClipExportSheetModel>(loop, pool, library, clip, binding());
    auto destinations = std::make_shared<ClipShareDestinations>(ClipShareEnvironment{}, clip, std::nullopt);
    app.setRoot(CharacterShareExportSheet(model, destinations, ui::Image::named("VoicePreview", {180, 320}),
                                          [&] { ++dismissed; }));
    app.layout();
    auto* close = app.find(ui::byId("close"));
    ASSERT_NE(close, nullptr);
    const auto f = app.frameInWindow(*close);
    EXPECT_EQ(f.size, (ui::Size{30, 30}));
    app.tap(ui::Point{f.midX() + t.dx, f.midY() + t.dy});
    app.advance(0.5);
    EXPECT_EQ(dismissed, t.closes ? 1 : 0) << t.dx << "," << t.dy;
    EXPECT_TRUE(testing::runUntil(loop, [&] { return !model->isSaving(); }));
  }
}

}  // namespace
}  // namespace zorb::companions
