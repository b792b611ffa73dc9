// The lightbox's actions bar: what each control reports, the like icon, the
// mode mapping of the make-video control, progress and its gates, and the
// layout of the strip.
#include "app/imagegen/viewer/lightbox_actions_view.h"

#include <gtest/gtest.h>

#include <set>

namespace zorb::imagegen {
namespace {

// Every delegate call becomes one short string, arguments included. A single comparison of the
// list then checks which calls were made, with what values and in what order.
class Recorder : public LightboxActionsViewDelegate {
 public:
  void actionsViewDidChangeLike(bool liked, bool automatic) override {
    events.push_back(std::string("like ") + (liked ? "on" : "off") + (automatic ? " auto" : ""));
  }
  void actionsViewDidTapSave() override { events.push_back("save"); }
  void actionsViewDidTapShare() override { events.push_back("share"); }
  void actionsViewDidRequestVideo(const std::optional<std::string>& mode) override {
    // A dash marks a request without a mode, so that it cannot be mistaken for one with an empty
    // mode.
    events.push_back("video " + mode.value_or("-"));
  }
  void actionsViewDidRequestVideoPrompt(bool isSpeech) override {
    events.push_back(std::string("prompt ") + (isSpeech ? "speech" : "text"));
  }
  void actionsViewDidTapTextToSpeech() override { events.push_back("tts"); }
  std::vector<std::string> events;
};

class ActionsBarTest : public ::testing::Test {
 protected:
  // Gates must be set before this is called, as the tests below do. The bar is laid out at once,
  // 390 by 56, so its frames can be read straight away.
  std::shared_ptr<LightboxActionsView> make() {
    LumoraImage item;
    item.imageURL = "https://assets.zorb.dev/u/1/pic.jpg";
    auto bar = std::make_shared<LightboxActionsView>(
        item, LightboxActionsContext{{.timeline = &clock_}, [this](std::string_view g) { return gates_.count(std::string(g)) > 0; }});
    bar->delegate = recorder_;
    bar->setFrame({0, 0, 390, 56});
    bar->layoutIfNeeded();
    return bar;
  }
  std::string likeIcon(const LightboxActionsView& bar) {
    const auto& image = bar.claimButton()->iconImageView()->image();
    // A missing image gives an empty name, so a comparison fails cleanly instead of reading
    // through null.
    return image ? image->name() : "";
  }
  ui::ManualTimeline clock_;
  // Without this gate the make-video control is not in the bar at all, as the last test shows.
  std::set<std::string> gates_{"ios_show_delvar_button"};
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(ActionsBarTest, ControlsReportToTheDelegate) {
  auto bar = make();
  bar->claimButton()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(likeIcon(*bar), "zorb-like-filled");
  bar->claimButton()->sendActions(ui::ControlEvent::touchUpInside);
  bar->saveButton()->sendActions(ui::ControlEvent::touchUpInside);
  // The tap marks the bar as saved by itself; the recorder only notes the call and changes
  // nothing.
  EXPECT_TRUE(bar->isSaved());
  bar->shareButton()->sendActions(ui::ControlEvent::touchUpInside);
  bar->ttsButton()->sendActions(ui::ControlEvent::touchUpInside);
  // The two direct taps carry no mode: the first asks for a video with none, the second for the
  // text prompt.
  bar->didTapVideo();
  bar->didTapVideoPrompt();
  // The two custom modes open a prompt instead of starting a video. The match is exact in case, so
  // "Custom_Video_Prompt" is passed on like any other mode.
  const struct {
    const char* mode;
    const char* event;
  } modes[] = {{"custom_video_prompt_speech", "prompt speech"},
               {"custom_video_prompt", "prompt text"},
               {"Custom_Video_Prompt", "video Custom_Video_Prompt"},
               {"fun", "video fun"}};
  std::vector<std::string> expected{"like on", "like off", "save", "share", "tts", "video -", "prompt text"};
  for (const auto& m : modes) {
    bar->customizeVideoButton()->animateButton()->onModeSelected(m.mode);
    expected.push_back(m.event);
  }
  // The variant with a menu has its own callback and must end in the same mapping.
  bar->customizeVideoButton()->animateWithMenuButton()->onModeSelected("spicy");
  expected.push_back("video spicy");
  EXPECT_EQ(recorder_->events, expected);
}

TEST_F(ActionsBarTest, TheLikeIconFollowsTheStateWithOrWithoutADelegate) {
  auto bar = make();
  // With nobody listening, the tap still has to change the state and the icon; neither may depend
  // on the delegate call.
  bar->delegate.reset();
  bar->didTapLike();
  EXPECT_TRUE(bar->isLiked());
  EXPECT_EQ(likeIcon(*bar), "zorb-like-filled");
  bar->setLiked(false);
  EXPECT_EQ(likeIcon(*bar), "zorb-like");
  bar->configure(true, true);
  EXPECT_EQ(likeIcon(*bar), "zorb-like-filled");
  EXPECT_TRUE(recorder_->events.empty());
  EXPECT_TRUE(bar->saveButton()->activityIndicator()->isHidden());  // saving is shown by the owner only
}

TEST_F(ActionsBarTest, ProgressWithholdsTheMenuWhileAVideoIsMadeAndOffersARedoAtTheEnd) {
  // Only 0 and exactly 100 count as not generating: 99.99 still withholds the menu, so there is no
  // rounding up. The redo is offered at 100 alone. In the last row the gate brings the menu back
  // at 50 but does not bring the redo.
  const struct {
    double progress;
    bool allowDuringGeneration;
    bool menu;
    bool redo;
  } cases[] = {
      {0, false, true, false},     {0.01, false, false, false}, {99.9, false, false, false},
      {99.99, false, false, false}, {100, false, true, true},    {50, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    // The gate stays in the set for the following rounds, so a row that needs it absent has to
    // come before this one.
    if (c.allowDuringGeneration) gates_.insert("ios_lumora_allow_video_gen_during_generation");
    // A new bar for each row, so no progress carries over from the row before.
    auto bar = make();
    bar->updateVideoGenerationProgress(true, c.progress);
    EXPECT_EQ(bar->customizeVideoButton()->allowMenuButton, c.menu);
    EXPECT_EQ(bar->customizeVideoButton()->isReanimate, c.redo);
    // The flag has to reach the inner button as well as the control around it.
    EXPECT_EQ(bar->customizeVideoButton()->animateButton()->isReanimate, c.redo);
  }
}

TEST_F(ActionsBarTest, GatesDecideTheMakeVideoControlAndTheStripIsLaidOut) {
  // The duration gate alone shows nothing: the label goes with the control and needs both gates.
  const struct {
    std::set<std::string> gates;
    bool control, label;
  } cases[] = {
      {{}, false, false},
      {{"ios_show_video_gen_duration"}, false, false},
      {{"ios_show_delvar_button"}, true, false},
      {{"ios_show_delvar_button", "ios_show_video_gen_duration"}, true, true},
  };
  for (const auto& c : cases) {
    gates_ = c.gates;
    auto bar = make();
    // A control that is switched off is not added to the bar, as opposed to being added and
    // hidden, so its superview is checked.
    EXPECT_EQ(bar->customizeVideoButton()->superview() == bar.get(), c.control);
    EXPECT_EQ(bar->videoGenDurationLabel()->superview() == bar.get(), c.label);
  }
  // gates_ still holds the last row, so this bar has both the control and the label.
  auto bar = make();
  const std::shared_ptr<ui::View> buttons[] = {bar->claimButton(), bar->saveButton(), bar->shareButton(),
                                               bar->ttsButton()};
  for (int i = 0; i < 4; ++i) {
    // The buttons are 40 wide with gaps of 8, a step of 48, so the fourth starts at 8 + 144 = 152.
    // A height of 40 with 8 above and below fills the bar's 56.
    EXPECT_EQ(buttons[i]->frame(), (ui::Rect{8.0 + 48 * i, 8, 40, 40})) << i;
  }
  // The speech button is hidden but keeps its place and its frame in the strip.
  EXPECT_TRUE(bar->ttsButton()->isHidden());
  const ui::Rect control = bar->customizeVideoButton()->frame();
  // The control is tied to the right edge, ending at 382, and is centred in the height of 56.
  EXPECT_DOUBLE_EQ(control.maxX(), 390 - 8);
  EXPECT_DOUBLE_EQ(control.midY(), 28);
  // An empty rectangle could meet both checks above, so the width is checked too.
  EXPECT_GT(control.width(), 0);
}

}  // namespace
}  // namespace zorb::imagegen
