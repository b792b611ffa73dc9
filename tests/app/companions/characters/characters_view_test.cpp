// The companion scene as the companions page shows it: presentation by the
// main screen's flag and the share sheet, the chat screen's notice, the
// screenshot context, the idle timer and the pager's overlay frame; the
// Capture control's haptic and event; the control column's sheets.
#include "app/companions/characters/characters_view.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/user/appearance_settings.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/companions/characters/character_fixture.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;
using testing::CompanionWorld;

// Holds one companion scene with inputs a test can drive. The subjects play the main screen's
// flags, and the callbacks record what the view does in notices, contexts, events and haptics.
// deps keeps raw pointers to these members and its lambdas capture this, so a Scene has to stay
// where it was built. Tests change world and deps first, then call show(), then send flags and
// advance the app's time.
struct Scene {
  Scene() {
    voice::VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.defaults = world.defaults.get();
    voice = std::make_unique<voice::VoiceManager>(world.engine.loop, s);
    AvatarViewModel* model = &world.makeModel();
    deps.isCharacterPresented = &presented;
    deps.isFullscreenModeEnabled = &fullscreen;
    deps.isFittingModeEnabled = &fitting;
    deps.isVoiceSettingsPresented = &voiceSettings;
    deps.disableHorizontalPaging = &paging;
    deps.pagerManager = pager;
    deps.selectedCompanionID = [this] { return world.selected; };
    deps.showCharactersChanged = &showCharactersChanged;
    deps.voiceManager = voice.get();
    deps.avatarViewModel = [model] { return model; };
    deps.userManager = world.users.get();
    deps.engineView = [] { return ColorNode(ui::Color::white()).accessibilityIdentifier("test.engine"); };
    deps.idleTimer = &idleTimer;
    // Hands the content back unchanged, so recording doesn't alter the view tree. With mirel
    // selected in the voice context it logs "mirel voice"; an unset id is logged as "-".
    deps.screenshotTracking = [this](ui::Node content, std::optional<std::string> id, std::string context) {
      contexts.push_back(id.value_or("-") + " " + context);
      return content;
    };
    deps.voiceSettings = [] { return Text("Voice settings").accessibilityIdentifier("test.voiceSettings"); };
    deps.analytics = [this](const std::string& name, const telemetry::AnalyticsProperties& p) {
      events.push_back({name, p});
    };
    deps.lightImpact = [this] { ++haptics; };
    forwarded = showCharactersChanged.sink([this](bool shown) { notices.push_back(shown); });
    world.selected = "mirel";
  }
  // The view gets a copy of deps made here, so a callback replaced after this call would not reach
  // it. The flags still do, because the copy points at the same subjects.
  void show() {
    app.setRoot(CharactersView(std::make_shared<CharactersViewDependencies>(deps)));
    app.advance(0.1);
  }
  bool has(const std::string& id) { return app.find(ui::byId(id)) != nullptr; }

  // Declaration order matters: voice is built on the world's loop and defaults, so the world comes
  // first and outlives it. app comes last and is destroyed first, while the subjects, the idle
  // timer and the recorders the view uses still exist.
  CompanionWorld world;
  std::unique_ptr<voice::VoiceManager> voice;
  runtime::CurrentValueSubject<bool> presented{false}, fullscreen{false}, fitting{false}, voiceSettings{false},
      paging{false};
  runtime::PassthroughSubject<bool> showCharactersChanged;
  std::shared_ptr<appui::HorizontalPagerManager> pager = std::make_shared<appui::HorizontalPagerManager>();
  device::IdleTimer idleTimer;
  CharactersViewDependencies deps;
  std::vector<bool> notices;
  std::vector<std::string> contexts;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> events;
  int haptics = 0;
  runtime::Cancellable forwarded;
  ui::TestApp app;
};

TEST(CharactersViewTest, TheSceneFollowsThePresentedFlagAndGivesWayToTheShareSheet) {
  Scene scene;
  scene.show();
  EXPECT_TRUE(scene.has("characters.clear"));
  EXPECT_FALSE(scene.idleTimer.isDisabled());
  EXPECT_EQ(scene.contexts.back(), "mirel voice");

  scene.presented.send(true);
  scene.presented.send(true);  // repeated: the chat screen hears it once
  scene.app.advance(0.1);
  EXPECT_EQ(scene.notices, std::vector<bool>{true});
  EXPECT_TRUE(scene.has("test.engine"));
  EXPECT_TRUE(scene.has("relationshipMeter"));
  EXPECT_TRUE(scene.idleTimer.isDisabled());
  // The overlay frame: the content's frame moved 50 right and 200 up.
  ASSERT_TRUE(scene.pager->characterOverlayFrame.has_value());
  // The expected frame is measured from the laid-out content, so the check doesn't depend on the
  // window size. A content origin of (0, 0) would give an overlay origin of (50, -200) with the
  // same size.
  const ui::Rect content = scene.app.frameInWindow(*scene.app.find(ui::byId("characters")));
  EXPECT_DOUBLE_EQ(scene.pager->characterOverlayFrame->origin.x, content.origin.x + 50);
  EXPECT_DOUBLE_EQ(scene.pager->characterOverlayFrame->origin.y, content.origin.y - 200);
  EXPECT_DOUBLE_EQ(scene.pager->characterOverlayFrame->size.width, content.size.width);
  EXPECT_DOUBLE_EQ(scene.pager->characterOverlayFrame->size.height, content.size.height);

  // presented stays true here; the share switch alone takes the scene down. The idle timer and the
  // overlay frame must be released as well, or the screen would stay awake and the pager would
  // keep a frame for a scene that is gone.
  scene.voice->switches().showCharacterShareSheet().send(true);
  scene.app.advance(0.1);
  EXPECT_TRUE(scene.has("characters.clear"));
  EXPECT_FALSE(scene.has("test.engine"));
  EXPECT_EQ(scene.contexts.back(), "mirel share");
  EXPECT_FALSE(scene.idleTimer.isDisabled());
  EXPECT_FALSE(scene.pager->characterOverlayFrame.has_value());

  scene.voice->switches().showCharacterShareSheet().send(false);
  scene.app.advance(0.1);
  EXPECT_TRUE(scene.has("test.engine"));
  EXPECT_EQ(scene.contexts.back(), "mirel voice");
  scene.presented.send(false);
  scene.app.advance(0.1);
  // Two notices in total: opening and closing the share sheet in between sent none.
  EXPECT_EQ(scene.notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(scene.has("characters.clear"));
}

// Until the scene shows, the view draws nothing and a touch on it reaches
// what lies beneath, even with the page's full-screen tap around it; once
// the scene shows, the tap is the scene's.
TEST(CharactersViewTest, NothingShownLetsTouchesThroughToTheViewsBeneath) {
  Scene scene;
  int beneath = 0;
  int scene_taps = 0;
  scene.app.setRoot(ZStack({Button("Beneath", [&] { ++beneath; }).frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300).accessibilityIdentifier("beneath"),
                            CharactersView(std::make_shared<CharactersViewDependencies>(scene.deps))
                                .onTapGesture([&] { ++scene_taps; })}));
  scene.app.advance(0.1);
  ASSERT_TRUE(scene.has("characters.clear"));
  ui::View* under = scene.app.find(ui::byId("beneath"));
  ASSERT_NE(under, nullptr);
  // The button's frame is read once and used for both taps, so they land on the same point and the
  // difference in who receives them comes from the presented flag.
  const ui::Rect f = scene.app.frameInWindow(*under);
  scene.app.tap(ui::Point{f.midX(), f.midY()});
  scene.app.advance(0.5);
  EXPECT_EQ(beneath, 1) << "the empty layer kept the touch";
  EXPECT_EQ(scene_taps, 0);

  scene.presented.send(true);
  scene.app.advance(0.1);
  ASSERT_TRUE(scene.has("test.engine"));
  scene.app.tap(ui::Point{f.midX(), f.midY()});
  scene.app.advance(0.5);
  EXPECT_EQ(scene_taps, 1) << "the shown scene takes its tap";
  // Still 1 from the first tap: the shown scene takes the touch and doesn't pass it on as well.
  EXPECT_EQ(beneath, 1);
}

TEST(CharactersViewTest, OnlyMirelAndDomricShowTheMeterAndNoModelShowsNothing) {
  const struct {
    const char* companion;
    bool meter;
  } cases[] = {{"mirel", true}, {"domric", true}, {"tolbek", false}, {"bad_tolbek", false}};
  // The Scene of one case is destroyed before the next is built, so two never live at once. The
  // companion and the flag are set before show(), which also covers a view already presented when
  // it first appears.
  for (const auto& c : cases) {
    Scene scene;
    scene.world.selected = c.companion;
    scene.presented.send(true);
    scene.show();
    EXPECT_TRUE(scene.has("test.engine")) << c.companion;
    EXPECT_EQ(scene.has("relationshipMeter"), c.meter) << c.companion;
  }
  Scene bare;
  // presented is true, so the empty layer here comes from the missing model and not from the flag.
  bare.deps.avatarViewModel = [] { return nullptr; };
  bare.presented.send(true);
  bare.show();
  EXPECT_TRUE(bare.has("characters.clear"));
}

// The haptic and the event are independent: with the setting off and domric selected, the haptic
// count is 0 but the event is still sent. With no companion selected the event carries "none" in
// place of an id.
TEST(CharactersViewTest, CaptureBuzzesByTheSettingAndNamesTheCompanion) {
  const struct {
    bool hapticSetting;
    std::optional<std::string> selected;
    int haptics;
    const char* avatarId;
  } cases[] = {{true, "mirel", 1, "mirel"}, {false, "domric", 0, "domric"}, {true, std::nullopt, 1, "none"}};
  for (const auto& c : cases) {
    Scene scene;
    scene.world.users->set(chat::keys::hapticFeedbackGeneral, c.hapticSetting);
    scene.world.selected = c.selected;
    scene.presented.send(true);
    scene.show();
    ASSERT_TRUE(scene.app.tap(*scene.app.find(ui::byId("control.capture"))));
    scene.app.advance(0.5);
    EXPECT_EQ(scene.haptics, c.haptics);
    ASSERT_EQ(scene.events.size(), 1u);
    EXPECT_EQ(scene.events[0].first, "avatar_share_tapped");
    EXPECT_EQ(scene.events[0].second.at("avatar_id"), telemetry::AnalyticsValue(std::string(c.avatarId)));
    // The column closes after a capture.
    EXPECT_EQ(scene.app.find(ui::byText("Capture")), nullptr);
  }
}

TEST(CharactersViewTest, TheSpeakerControlTogglesTheSessionsDeafenFlag) {
  Scene scene;
  scene.presented.send(true);
  scene.show();
  ASSERT_TRUE(scene.app.tap(*scene.app.find(ui::byId("toolbar.toggle"))));
  scene.app.advance(0.5);
  ASSERT_TRUE(scene.app.tap(*scene.app.find(ui::byId("control.speaker"))));
  scene.app.advance(0.5);
  // Read from the voice session's own switches, so the check covers the shared state and not just
  // the icon. The control changes its identifier while deafened, so the tap that undoes it has to
  // look up control.speaker-muted.
  EXPECT_TRUE(scene.voice->switches().deafen().value());
  EXPECT_TRUE(scene.has("control.speaker-muted"));
  ASSERT_TRUE(scene.app.tap(*scene.app.find(ui::byId("control.speaker-muted"))));
  scene.app.advance(0.5);
  EXPECT_FALSE(scene.voice->switches().deafen().value());
}

TEST(CharactersViewTest, VoiceSettingsOpenFromTheControlAndFromTheMainScreen) {
  {
    // One engine at a time in a process.
    Scene scene;
    scene.presented.send(true);
    scene.show();
    EXPECT_FALSE(scene.has("test.voiceSettings"));
    scene.voiceSettings.send(true);
    scene.app.advance(1);
    EXPECT_TRUE(scene.has("test.voiceSettings"));
  }
  // The test never sends the voiceSettings flag in this Scene, so the sheet has to come from
  // tapping the control.
  Scene tapped;
  tapped.presented.send(true);
  tapped.show();
  ASSERT_TRUE(tapped.app.tap(*tapped.app.find(ui::byId("toolbar.toggle"))));
  tapped.app.advance(0.5);
  ASSERT_TRUE(tapped.app.tap(*tapped.app.find(ui::byId("control.settings"))));
  tapped.app.advance(1);
  EXPECT_TRUE(tapped.has("test.voiceSettings"));
  EXPECT_EQ(tapped.app.find(ui::byText("Capture")), nullptr);
}

TEST(CharactersViewTest, TheAppearanceEditorSheetFollowsTheFittingFlag) {
  {
    // Without an appearance controller the sheet opens empty.
    Scene scene;
    scene.presented.send(true);
    scene.show();
    scene.fitting.send(true);
    scene.app.advance(1);
    EXPECT_TRUE(scene.has("toolbar.emptyEditor"));
  }

  // With an editor: it shows, and its arrival is reported once.
  ui::TestApp app;
  int appeared = 0;
  CharacterToolbarModel toolbar;
  toolbar.appearanceEditor = [] { return Text("Editor").accessibilityIdentifier("test.editor"); };
  toolbar.editorAppeared = [&] { ++appeared; };
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    auto open = ctx.state<bool>(false);
    CharacterToolbarModel m = toolbar;
    m.isFittingModeEnabled = ui::Binding<bool>([open] { return open.get(); }, [open](bool on) { open.set(on); });
    // The flag starts false and is set once the toolbar has appeared, so the sheet opens by a
    // change of the flag. The count of 1 afterwards means the update this causes doesn't report
    // the editor again.
    return CharacterVoiceControlsToolbar(m).onAppear([open] { open.set(true); });
  }));
  app.advance(1);
  EXPECT_NE(app.find(ui::byId("test.editor")), nullptr);
  EXPECT_EQ(appeared, 1);
}

}  // namespace
}  // namespace zorb::companions
