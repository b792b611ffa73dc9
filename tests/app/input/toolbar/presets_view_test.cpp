// Prompt presets: what each tap does, when the companion tile shows, and
// the row drawn in each look (the list itself: presets_config_test.cpp).
#include "app/input/toolbar/presets_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/input/review_looks.h"
#include "app/input/toolbar/presets_fixture.h"
#include "app/models/wire_fields.h"
#include "app/ui/ui_platform_image.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using Action = models::Preset::Action;
using testing::PresetsTest;

// Taps one preset per case on a composition prepared with leftovers, then checks what was reset
// and which route the action took: a callback of the environment, recorded in calls_, or a signal
// of the toolbar, counted here.
TEST_F(PresetsTest, EachTapLogsResetsTheCompositionAndRunsItsAction) {
  int camera = 0, files = 0, editImage = 0;
  // The subscriptions are held in locals so that they last for the whole test; the counters are
  // read only after the loop.
  auto s1 = toolbar_->presentCamera.sink([&](std::monostate) { ++camera; });
  auto s2 = toolbar_->presentFiles.sink([&](std::monostate) { ++files; });
  auto s3 = toolbar_->editImage.sink([&](std::monostate) { ++editImage; });
  static const struct {
    Action action;
    const char* call;
  } cases[] = {
      {Action::openVoice, "voice"},        {Action::openCustomizeZorb, "customize"}, {Action::createImage, "image page"},
      {Action::cameraTemplate, nullptr},   {Action::filesTemplate, nullptr},         {Action::editImage, nullptr},
  };
  for (const auto& c : cases) {
    calls_.clear();
    // Every case starts from a composition in the middle of an image edit. The tap must clear the
    // editing flags and the image generation override, but leave the think capability as it was.
    composer_->changeComposition([](models::Composition& comp) {
      comp.properties.isEditing = true;
      comp.properties.isEditingImage = true;
      models::testing::setImageGen(comp.properties.toolOverrides, true);
      comp.properties.capability = models::Composition::Properties::Capability::think;
    });
    Presets::tap(env(), models::Preset{.title = "T", .action = c.action});
    const auto& props = composer_->composition().properties;
    EXPECT_FALSE(props.isEditing);
    EXPECT_FALSE(props.isEditingImage);
    EXPECT_FALSE(models::testing::imageGen(props.toolOverrides));
    EXPECT_EQ(props.capability, models::Composition::Properties::Capability::think);
    // Actions with a null call must run no callback at all; their effect shows in the three
    // counters below.
    EXPECT_EQ(calls_, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
  // Six taps, yet each signal fires once, so no action sets off the signal of another.
  EXPECT_EQ(camera, 1);
  EXPECT_EQ(files, 1);
  EXPECT_EQ(editImage, 1);
  ASSERT_EQ(events_.size(), 6u);
  EXPECT_EQ(events_[0].name, "preset_selected");
  // The event's "action" property carries the preset's title, not the name of its action.
  EXPECT_EQ(std::get<std::string>(*events_[0].properties.at("action")), "T");

  // Two photo templates: two tiles with their own ids.
  const models::Preset photos{.title = "Photos", .action = Action::photosTemplate};
  Presets::tap(env(), photos);
  // The same preset twice: the second tap's reset must keep the first tile, and each tile needs
  // its own id to be told apart from the other.
  Presets::tap(env(), photos);
  const auto tiles = composer_->composition().templateAttachments();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_NE(tiles[0].localID, tiles[1].localID);
  EXPECT_EQ(tiles[0].source, models::MessageAttachmentSource::templateTile(
                                 models::MessageAttachmentSource::TemplateKind::photos));
}

TEST_F(PresetsTest, TheCompanionTileFollowsTheGateSettingsAndAge) {
  const int thisYear = 2026;
  // The age check is passed in with a fixed current year, so the results do not change with the
  // clock. Born in 1990 gives 36, which passes; born 17 years before gives 17, which must not.
  auto meets = [thisYear](std::int64_t age, std::int64_t year) { return thisYear - year >= age; };
  // The flag has three states: with no value it is unknown whether the companion is nsfw, and kids
  // mode hides such a companion just like one marked nsfw.
  auto companion = [](std::optional<bool> nsfw) { return PresetCompanion{"luna", "Luna", "luna-avatar", nsfw}; };
  static const struct {
    const char* name;
    std::optional<bool> nsfw;
    bool kids, nsfwVoice, characters;
    std::optional<std::int64_t> birthYear;
    bool shown;
  } cases[] = {
      {"adult, nsfw companion", true, false, true, true, 1990, true},
      {"kids mode, nsfw", true, true, true, true, 1990, false},
      {"kids mode, unknown", std::nullopt, true, true, true, 1990, false},
      {"kids mode, safe", false, true, true, true, 1990, true},
      {"17 years old, nsfw", true, false, true, true, thisYear - 17, false},
      {"no birth year, nsfw", true, false, true, true, std::nullopt, false},
      {"no birth year, safe", false, false, true, true, std::nullopt, true},
      {"nsfw voice off", true, false, false, true, 1990, false},
      {"companions off", false, false, true, false, 1990, false},
  };
  // The gate stays on for the whole table, so each result depends on the settings alone. Kids
  // mode, age and the voice setting hide only companions not marked as safe, while turning
  // characters off hides even a safe one.
  gates_ = {"ios_show_avatar_presets"};
  for (const auto& c : cases) {
    settings_ = {.lastConversationAvatar = companion(c.nsfw),
                 .enableCharacters = c.characters,
                 .enableKidsMode = c.kids,
                 .enableNSFWVoice = c.nsfwVoice,
                 .birthYear = c.birthYear,
                 .birthYearMeetsMinimumAge = meets};
    EXPECT_EQ(Presets::companionTile(env()).has_value(), c.shown) << c.name;
  }
  settings_.lastConversationAvatar.reset();
  EXPECT_FALSE(Presets::companionTile(env()));
  // A safe companion that would be shown, so that the empty result after clearing the gates is due
  // to the gate.
  settings_.lastConversationAvatar = companion(false);
  gates_.clear();
  EXPECT_FALSE(Presets::companionTile(env()));

  // Loading shows while progress lies strictly between the ends: 0.4 counts, 0 and 1 do not. Both
  // leading flags must hold as well.
  EXPECT_TRUE(Presets::companionLoading(true, true, 0.4, true));
  EXPECT_FALSE(Presets::companionLoading(true, true, 1, true));
  EXPECT_FALSE(Presets::companionLoading(true, true, 0, true));
  EXPECT_FALSE(Presets::companionLoading(true, false, 0.4, true));
  EXPECT_FALSE(Presets::companionLoading(false, true, 0.4, true));
}

TEST_F(PresetsTest, TheRowIsDrawnInEachLookAndATileTapRunsItsPreset) {
  // Declared before the apps in the loop, which borrow the measurer, so it outlives them.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  ui::RenderOptions options;
  if (auto made = ui::FreeTypeTextMeasurer::create()) {
    fonts = std::move(made).value();
    options.fonts = fonts.get();
  }
  gates_ = {"ios_show_avatar_presets"};
  settings_.lastConversationAvatar = PresetCompanion{"luna", "Luna", "luna-avatar", false};
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    ui::TestApp app(ui::TestAppOptions{.screen = look.size, .traits = look.traits, .measurer = fonts.get()});
    app.setRoot(VStack({Spacer(), PresetsView(env()).padding(ui::Edge::bottom, 80)})
                    .background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground))));
    app.advance(0.1);
    const ui::View* row = app.find(ui::byId("presetsView"));
    const ui::View* companion = app.find(ui::byId("companionPreset:luna"));
    const ui::View* first = app.find(ui::byId("preset:Talk to Nolu"));
    const ui::View* second = app.find(ui::byId("preset:Create Images"));
    ASSERT_TRUE(row && companion && first && second) << look.name;
    // The companion tile leads, the tiles follow in list order on one line.
    const ui::Rect c = app.frameInWindow(*companion), a = app.frameInWindow(*first), b = app.frameInWindow(*second);
    // Half a point of tolerance lets the companion tile touch the first preset without failing on
    // rounding.
    EXPECT_LT(c.minX() + c.size.width, a.minX() + 0.5) << look.name;
    EXPECT_LT(a.minX() + a.size.width, b.minX()) << look.name;
    EXPECT_NEAR(a.midY(), b.midY(), 0.5) << look.name;
    EXPECT_LE(app.frameInWindow(*row).size.height, 120) << look.name;
    EXPECT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (std::string("presets_row_") + look.name + ".png"),
                                           options));
    // The look makes no difference to what a tap does, so one look is enough. The first preset
    // starts the voice conversation, recorded as "voice".
    if (look.name == std::string("phone_light")) {
      calls_.clear();
      ASSERT_TRUE(app.tap(*first));
      app.advance(0.1);
      EXPECT_EQ(calls_, std::vector<std::string>{"voice"});
    }
  }
}

TEST_F(PresetsTest, TheImageCreationIconTurnsIntoTheFeedsPreviewsATurnLater) {
  // The loop, the subject and then the app: the environment holds plain pointers to the first two,
  // so they must be declared before the app and outlive it.
  runtime::MainLoop loop{clock_};
  runtime::CurrentValueSubject<std::optional<std::vector<imagegen::FeedPreviewURL>>> previews{std::nullopt};
  auto e = env();
  e.initialFeedPreviewURLs = &previews;
  e.loop = &loop;
  // Stands in for a real player with a plain black node whose identifier carries the url, so the
  // test can find which video was asked for.
  e.makeVideoPlayer = [](const std::string& url) { return ColorNode(ui::Color::black()).accessibilityIdentifier("video:" + url); };
  ui::TestApp app(ui::TestAppOptions{.loop = &loop});
  app.setRoot(VStack({Spacer(), PresetsView(e)}));
  app.advance(0.1);
  auto picture = std::make_shared<appui::UIPlatformImage>(ui::Image::named("feed-1", {64, 96}));
  // One picture and one video, so both kinds of preview are built.
  const std::vector<imagegen::FeedPreviewURL> two{{"a", imagegen::FeedPreviewURL::Image{picture}},
                                                 {"b", imagegen::FeedPreviewURL::Video{"file:///feed/b.mp4"}}};
  previews.send(two);
  EXPECT_EQ(app.find(ui::byId("presetPreviews")), nullptr) << "absent first, for one turn";
  // Gives the loop the turn it needs and the change of views time to finish before looking again.
  app.advance(0.6);
  ASSERT_NE(app.find(ui::byId("presetPreviews")), nullptr);
  EXPECT_NE(app.find(ui::byId("video:file:///feed/b.mp4")), nullptr);
  // Only the image-creation preset follows the feed.
  EXPECT_EQ(app.findAll(ui::byId("presetPreviews")).size(), 1u);
  EXPECT_NE(app.find(ui::byId("presetIcon:zorb-camera")), nullptr);
  // Two cards: turned -10 and +10 degrees, moved (-4, 2.5) and (4, -2.5), the first faded.
  static const struct {
    std::size_t index;
    double degrees, x, y;
    bool faded;
  } cards[] = {{0, -10, -4, 2.5, true}, {1, 10, 4, -2.5, false}, {2, 30, 12, -7.5, false}};
  // Each step adds 20 degrees, 8 across and -5 down to the first card's -10, -4 and 2.5. Index 2
  // thus gives 30, 12 and -7.5, and only index 0 is faded.
  for (const auto& c : cards) {
    const auto place = PresetPreviewPlacement::of(c.index);
    EXPECT_DOUBLE_EQ(place.degrees, c.degrees);
    EXPECT_DOUBLE_EQ(place.x, c.x);
    EXPECT_DOUBLE_EQ(place.y, c.y);
    EXPECT_EQ(place.faded, c.faded);
  }

  // An empty list brings the icon back.
  previews.send(std::vector<imagegen::FeedPreviewURL>{});
  app.advance(0.6);
  EXPECT_EQ(app.find(ui::byId("presetPreviews")), nullptr);
  EXPECT_NE(app.find(ui::byId("presetIcon:zorb-make-image")), nullptr);
}

}  // namespace
}  // namespace zorb::input
