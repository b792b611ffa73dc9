// Voice mode's follow-up row: the autoplay switch, the countdown on the
// virtual clock, switching it off, changed suggestions and companion chips;
// drawn to the build folder's "renders" directory in each look.
#include "app/input/toolbar/auto_play_follow_ups_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/input/review_looks.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/label.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;

// What the host feeds the row; changing it redraws the row.
struct RowInputs : ui::ObservableObject {
  std::vector<VoiceFollowUp> followUps;
  std::vector<CharacterFollowUp> characterFollowUps;
  bool playbackDone = true;
  // Edits first and announces afterwards, so the rebuild reads the new values. Writing a field
  // directly redraws nothing, which is why tests do that only while no app is showing the row.
  void change(const std::function<void(RowInputs&)>& edit) {
    edit(*this);
    objectWillChange();
  }
};

class AutoPlayFollowUpsTest : public ::testing::Test {
 protected:
  // The callbacks read the fixture's fields each time they are called, so a test can change
  // setting_, gateOn_ or companion_ after this. Switching autoplay off in the row writes back into
  // setting_ the same way.
  void SetUp() override {
    env_->loop = &loop_;
    env_->currentFollowUps = [this] { return inputs_->followUps; };
    env_->autoplaySetting = [this] { return setting_; };
    env_->setAutoplaySetting = [this](bool v) { setting_ = v; };
    // Only this one gate name can be on; asking for another name gets false even while gateOn_ is
    // true.
    env_->gate = [this](const std::string& g) { return g == "voice_mode_autoplay_suggestions_enabled" && gateOn_; };
    env_->selectedCompanionID = [this] { return companion_; };
    env_->logEvent = [this](const std::string& name, const telemetry::Trackers& trackers) {
      events_.push_back(name);
      // Runs inside the callback, so each event logged in a test is checked for going to all
      // trackers.
      EXPECT_EQ(trackers, telemetry::allTrackers());
    };
    inputs_->followUps = {{"Tell me more", "autoplay"}, {"Give an example", "autoplay"}, {"Why?", "autoplay"}};
  }

  // The app runs on the fixture's loop, so its advance also moves the countdown. It must be
  // destroyed before the fixture, whose loop and result vectors it points to.
  std::unique_ptr<ui::TestApp> show(ui::Size size = {390, 844}, ui::TraitCollection traits = ui::TraitCollection::phone(),
                                    const ui::TextMeasurer* fonts = nullptr) {
    auto app = std::make_unique<ui::TestApp>(
        ui::TestAppOptions{.screen = size, .traits = traits, .measurer = fonts, .loop = &loop_});
    // The root closure shares ownership of the inputs and the environment, but holds the two
    // result vectors as plain pointers, so chips sent during a test land directly in sent_ and
    // characterSent_.
    auto inputs = inputs_;
    auto env = env_;
    auto* sent = &sent_;
    auto* characterSent = &characterSent_;
    app->setRoot(Component([inputs, env, sent, characterSent](ui::BuildContext& ctx) {
      // Without this the root would not be rebuilt when change() announces, and the row would keep
      // its old suggestions.
      ctx.observe(inputs);
      return VStack({Spacer(), AutoPlayFollowUpsView({.env = env,
                                                      .followUps = inputs->followUps,
                                                      .characterFollowUps = inputs->characterFollowUps,
                                                      .playbackDone = inputs->playbackDone,
                                                      .action = [sent](const VoiceFollowUp& f) { sent->push_back(f); },
                                                      .characterAction =
                                                          [characterSent](const CharacterFollowUp& c) {
                                                            characterSent->push_back(c);
                                                          }})
                                   .padding(ui::Edge::bottom, 120)});
    }));
    // Gives the first build and layout a moment to happen, so tests can look up views at once. It
    // also puts 0.01 s on the countdown before a test's own advances.
    app->advance(0.01);
    return app;
  }
  static bool has(ui::TestApp& app, const std::string& id) { return app.find(ui::byId(id)) != nullptr; }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<AutoPlayFollowUpsEnvironment> env_ = std::make_shared<AutoPlayFollowUpsEnvironment>();
  std::shared_ptr<RowInputs> inputs_ = std::make_shared<RowInputs>();
  // Empty means the user has chosen nothing, and then the gate decides.
  std::optional<bool> setting_;
  bool gateOn_ = true;
  std::optional<std::string> companion_;
  std::vector<std::string> events_;
  std::vector<VoiceFollowUp> sent_;
  std::vector<CharacterFollowUp> characterSent_;
};

TEST_F(AutoPlayFollowUpsTest, TheSettingWinsOverTheGateAndACompanionStopsAutoplay) {
  // Switched on is the setting if there is one, else the gate; enabled also needs that no
  // companion is selected. With setting true and gate false both are true. In the last row the
  // gate switches autoplay on, yet the companion ID, though an empty string, is present and so
  // disables it.
  static const struct {
    std::optional<bool> setting;
    bool gate;
    std::optional<std::string> companion;
    bool switchedOn;
    bool enabled;
  } cases[] = {
      {std::nullopt, true, std::nullopt, true, true},   {std::nullopt, false, std::nullopt, false, false},
      {true, false, std::nullopt, true, true},          {false, true, std::nullopt, false, false},
      {true, true, std::string("mirel"), true, false},  {std::nullopt, true, std::string(""), true, false},
  };
  for (const auto& c : cases) {
    setting_ = c.setting;
    gateOn_ = c.gate;
    companion_ = c.companion;
    EXPECT_EQ(AutoPlay::isSwitchedOn(*env_), c.switchedOn);
    EXPECT_EQ(AutoPlay::isEnabled(*env_), c.enabled);
    // Only the first suggestion, after playback, while enabled.
    EXPECT_EQ(AutoPlay::isArmed(*env_, inputs_->followUps, inputs_->followUps[0], true), c.enabled);
    EXPECT_FALSE(AutoPlay::isArmed(*env_, inputs_->followUps, inputs_->followUps[1], true));
    EXPECT_FALSE(AutoPlay::isArmed(*env_, inputs_->followUps, inputs_->followUps[0], false));
  }
}

TEST_F(AutoPlayFollowUpsTest, TheFirstChipCountsDownThenSendsItselfOnceAndLogsIt) {
  auto app = show();
  EXPECT_TRUE(has(*app, "autoplayOff"));
  EXPECT_TRUE(has(*app, "autoplayChip.armed:Tell me more"));
  EXPECT_TRUE(has(*app, "autoplayChip:Give an example"));
  EXPECT_EQ(app->findAll(ui::byId("autoplayPlay")).size(), 1u);
  // The switch-off button comes first, left of the chips.
  const ui::Rect off = app->frameInWindow(*app->find(ui::byId("autoplayOff")));
  EXPECT_LT(off.maxX(), app->frameInWindow(*app->find(ui::byId("autoplayChip.armed:Tell me more"))).minX());

  // The countdown takes 5 s and the chip then shows as pressed for 0.2 s, so it sends at 5.2 s.
  // The clock stands at 5.11 s after this step and at 5.26 s after the next.
  app->advance(5.1);
  EXPECT_TRUE(sent_.empty()) << "pressed for 0.2 s first";
  app->advance(0.15);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], inputs_->followUps[0]);
  EXPECT_EQ(events_, std::vector<std::string>{"voice_mode_follow_up_autoplayed"});
  // Long enough for another full countdown, so neither the same chip nor the next one may arm
  // after the first has sent itself.
  app->advance(10);
  EXPECT_EQ(sent_.size(), 1u);

  // Taps send at once and log nothing here.
  app->tap(*app->find(ui::byId("autoplayChip:Give an example")));
  app->advance(0.01);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].label, "Give an example");
  // Still the one event from the autoplayed chip.
  EXPECT_EQ(events_.size(), 1u);
}

TEST_F(AutoPlayFollowUpsTest, SwitchingOffMidCountdownSendsNothingAndTheRowLosesItsCountdown) {
  auto app = show();
  app->advance(3);
  app->tap(*app->find(ui::byId("autoplayOff")));
  app->advance(0.01);
  // The choice is stored as false rather than cleared; an empty setting would fall back to the
  // gate, which is still on.
  EXPECT_EQ(setting_, std::optional<bool>(false));
  // Brings the total to about 8 s, well past the 5.2 s at which the chip would have sent itself.
  app->advance(5);
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(has(*app, "autoplayOff"));
  EXPECT_FALSE(has(*app, "autoplayPlay"));
  EXPECT_FALSE(has(*app, "autoplayFill"));
  // The suggestion itself stays and can be tapped, now under the identifier of a chip that is not
  // armed.
  EXPECT_TRUE(has(*app, "autoplayChip:Tell me more"));
}

TEST_F(AutoPlayFollowUpsTest, ReplacedSuggestionsAndLatePlaybackStartTheirOwnCountdown) {
  inputs_->playbackDone = false;
  auto app = show();
  EXPECT_FALSE(has(*app, "autoplayOff"));
  EXPECT_FALSE(has(*app, "autoplayPlay"));
  // Longer than a whole countdown, which shows that time before the end of playback does not
  // count.
  app->advance(6);
  EXPECT_TRUE(sent_.empty());

  // Playback ends: the first chip arms and counts down.
  inputs_->change([](RowInputs& r) { r.playbackDone = true; });
  app->advance(0.01);
  EXPECT_TRUE(has(*app, "autoplayChip.armed:Tell me more"));
  app->advance(3);
  // The session replaces its suggestions: the old first one is not sent.
  inputs_->change([](RowInputs& r) { r.followUps = {{"Something else", "autoplay"}}; });
  // The old chip would have sent at 5.2 s after arming and 5.5 s have now passed, while the new
  // chip has had only 2.5 s.
  app->advance(2.5);
  EXPECT_TRUE(sent_.empty());
  // The new first chip counted from its own appearance.
  app->advance(3);
  // The new chip has now had 5.5 s of its own, past its 5.2 s.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].label, "Something else");
}

TEST_F(AutoPlayFollowUpsTest, CompanionChipsComeFirstNeverCountDownAndHandOverTheWholeSuggestion) {
  companion_ = "mirel";
  inputs_->characterFollowUps = {{"Tell me a secret", "What secret are you keeping?"}};
  auto app = show();
  EXPECT_FALSE(has(*app, "autoplayOff"));
  EXPECT_FALSE(has(*app, "autoplayPlay"));
  const ui::View* character = app->find(ui::byId("characterFollowUp:Tell me a secret"));
  ASSERT_NE(character, nullptr);
  // Compares left edges, so the companion's chip must start before the first ordinary one.
  EXPECT_LT(app->frameInWindow(*character).minX(),
            app->frameInWindow(*app->find(ui::byId("autoplayChip:Tell me more"))).minX());
  app->advance(6);
  EXPECT_TRUE(sent_.empty());
  app->tap(*character);
  app->advance(0.01);
  ASSERT_EQ(characterSent_.size(), 1u);
  // The prompt differs from the label on the chip, so this fails if only the label were handed
  // over.
  EXPECT_EQ(characterSent_[0].prompt, "What secret are you keeping?");
  EXPECT_TRUE(events_.empty());
}

// A row wider than the screen, with the armed chip the least flexible one:
// the row's stack is laid out at its measured width and shares it out chip
// by chip, which must not take width from any chip and wrap its label.
TEST_F(AutoPlayFollowUpsTest, EveryChipHoldsItsLabelOnOneLineInAnOverfullRow) {
  // Wrapping depends on real glyph widths, so the test is skipped where no fonts can be loaded.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) GTEST_SKIP() << "no fonts";
  inputs_->followUps = {{"Tell me more", "autoplay"}, {"Give an example", "autoplay"}, {"Summarise it", "autoplay"}};
  inputs_->characterFollowUps = {{"Tell me a secret", "What secret?"}};
  for (const auto& look : testing::reviewLooks()) {
    SCOPED_TRACE(look.name);
    auto app = show(look.size, look.traits, fonts.value().get());
    app->advance(0.5);  // the row has measured itself and laid out again
    for (const std::string id : {"autoplayChip.armed:Tell me more", "autoplayChip:Give an example",
                                 "autoplayChip:Summarise it", "characterFollowUp:Tell me a secret"}) {
      SCOPED_TRACE(id);
      const ui::View* chip = app->find(ui::byId(id));
      ASSERT_NE(chip, nullptr);
      // The search is limited to this chip's subtree and to views of type Label, which is what
      // makes the cast valid. A null result passes through the cast and is caught by the next
      // line.
      auto* text = static_cast<const ui::Label*>(app->find(ui::byType("Label"), chip));
      ASSERT_NE(text, nullptr);
      // The zero size is used here to ask for the label's natural size on one line, which the
      // laid-out frame is then held against.
      const ui::Size oneLine = text->sizeThatFits({0, 0});
      const ui::Rect frame = app->frameInWindow(*text);
      // A wrapped label would be narrower and about twice as high as this, far outside the half
      // point allowed for rounding.
      EXPECT_GE(frame.width(), oneLine.width - 0.5);
      EXPECT_LE(frame.height(), oneLine.height + 0.5);
      // The capsule holds the label with its padding on both sides.
      const ui::Rect chipFrame = app->frameInWindow(*chip);
      EXPECT_GE(frame.minX() - chipFrame.minX(), 11.5);
      EXPECT_GE(chipFrame.maxX() - frame.maxX(), 11.5);
    }
    // An overfull row starts at its leading edge, its padding in; one that
    // fits sits centred.
    const ui::Rect off = app->frameInWindow(*app->find(ui::byId("autoplayOff")));
    const ui::Rect last = app->frameInWindow(*app->find(ui::byId("autoplayChip:Summarise it")));
    // The row counts as overfull when its last chip plus the 13 points of padding passes the
    // screen's edge. A last chip ending at 500 on a 390 wide phone gives 513, so the row must
    // start at 13. One ending at 800 on a 1024 wide tablet fits, and the left margin must then
    // match the right one, 224.
    if (last.maxX() + 13 > look.size.width) {
      EXPECT_NEAR(off.minX(), 13, 1);
    } else {
      EXPECT_NEAR(off.minX(), look.size.width - last.maxX(), 1);
    }
  }
}

TEST_F(AutoPlayFollowUpsTest, AnEmptyRowHoldsTheSwitchCentredAndTheRowIsDrawnInEachLook) {
  inputs_->followUps.clear();
  {
    // This app ends with the block, so the inputs can be edited below without a redraw.
    auto app = show();
    const ui::View* off = app->find(ui::byId("autoplayOff"));
    ASSERT_NE(off, nullptr);
    // Half of the default 390 point width.
    EXPECT_NEAR(app->frameInWindow(*off).midX(), 195, 1);
  }
  inputs_->followUps = {{"Tell me more", "autoplay"}, {"Give an example", "autoplay"}};
  inputs_->characterFollowUps = {{"Tell me a secret", "What secret?"}};
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) GTEST_SKIP() << "no fonts";
  ui::RenderOptions options;
  // Drawing uses the same fonts that the layout below measures with, so the glyphs match the
  // widths given to their labels.
  options.fonts = fonts.value().get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    auto app = show(look.size, look.traits, fonts.value().get());
    app->advance(2.5);  // half way through the countdown
    // Writes one file for each look, such as voice_follow_ups_phone_dark.png. Only the writing is
    // checked; the pictures are there to be looked at.
    EXPECT_TRUE(ui::ViewRenderer::writePng(app->window(), dir / (std::string("voice_follow_ups_") + look.name + ".png"), options));
  }
}

}  // namespace
}  // namespace zorb::input
