// The multi-agent card and its rows in a test app on the manual timeline:
// labels, status and minutes as tables, then the header-only card, the
// finished card, the paced reveal of the rows and the rows' intro.
#include "app/conversation/reasoning/zorb_brontal_agents_view.h"

#include <gtest/gtest.h>

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

using models::Date;
using MessageState = models::Message::State;

// Plain calls with no app or view, so a failure here points at the rule and not at timing or
// layout. The label number is the index as passed, padded to two digits (2 gives 02, 12 stays 12),
// and an agent's own name replaces it altogether.
TEST(BrontalRulesTest, LabelsStatusAndMinutes) {
  EXPECT_EQ(brontalAgentLabel({"a"}, 2), "AGENT 02");
  EXPECT_EQ(brontalAgentLabel({"a"}, 12), "AGENT 12");
  EXPECT_EQ(brontalAgentLabel({"a", "Scout"}, 0), "Scout");

  // Loading and in progress share one text, so the card reads the same before and after the first
  // output arrives.
  const struct {
    MessageState state;
    const char* text;
  } states[] = {{MessageState::loading(), "RUNNING"},
                {MessageState::inProgress(), "RUNNING"},
                {MessageState::failed(Error("x", "y")), "FAILED"},
                {MessageState::cancelled(), "CANCELLED"},
                {MessageState::finished(), "DONE"}};
  for (const auto& c : states) EXPECT_EQ(brontalStatusText(c.state), c.text);

  const Date now = Date::fromReferenceSeconds(1000);
  // Whole minutes are cut off, not rounded: 7 * 60 + 30 is 450 s, or 7.5 minutes, and reads 7. A
  // date already past is held at 0, 61 s takes the singular, and 1e300 is capped so that it still
  // prints as a plain whole number.
  const struct {
    double ahead;
    const char* text;
  } minutes[] = {{59, "~0 mins remaining"}, {61, "~1 min remaining"}, {7 * 60 + 30, "~7 mins remaining"},
                 {-600, "~0 mins remaining"}, {1e300, "~1000000000000000 mins remaining"}};
  for (const auto& c : minutes) {
    EXPECT_EQ(brontalMinutesRemainingText(brontalMinutesRemaining(Date::fromReferenceSeconds(1000 + c.ahead), now)),
              c.text)
        << c.ahead;
  }
}

// Two time sources are in play: clock_ answers what the date is, while app_ has its own timeline
// for delays and animations. Stepping one does not move the other. clock_ is declared before app_
// and so is destroyed after it, since the shown views hold services that point to it.
class BrontalCardTest : public ::testing::Test {
 protected:
  BrontalCardTest() {
    services_->clock = &clock_;
    services_->brontalTitle = [] { return std::string("Vornet"); };
  }

  // The set lives in the fixture, outside the card, so the record of finished intros outlasts a
  // card that is built again.
  ui::Binding<std::set<std::string>> ids() {
    return {[this] { return ids_; }, [this](std::set<std::string> s) { ids_ = std::move(s); }};
  }
  void show(ZorbBrontalAgentsState state, bool finished, MessageState message) {
    auto node = ui::nodes::ScrollView(ZorbBrontalAgentsView(ids(), std::move(state), finished, std::move(message)))
                    .environmentObject(services_);
    // A second call reuses the host, so the card is updated in place. A test that wants a card
    // built from scratch sets host_ to null first.
    if (!host_) {
      host_ = &app_.setRoot(node);
    } else {
      host_->setRoot(node);
    }
    app_.layout();
  }
  void step(double seconds) {
    // The 1e-9 absorbs the rounding in the repeated sum of 0.05. Without it a step could run one
    // tick too many, which matters where a check sits just before a row is due.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      app_.advance(0.05);
      app_.layout();
    }
  }
  // A row shows one grid or the other depending on its stage, so the sum counts rows whatever
  // stage they are in.
  std::size_t rows() { return app_.findAll(ui::byId("BrontalIntroGrid")).size() + app_.findAll(ui::byId("BrontalProgressGrid")).size(); }

  static ZorbBrontalAgentsState agents(int count, double progress = 0) {
    ZorbBrontalAgentsState s;
    for (int i = 0; i < count; ++i) s.agents.push_back({"agent" + std::to_string(i), std::nullopt, progress});
    return s;
  }

  runtime::VirtualClock clock_;
  ui::TestApp app_;
  ui::HostingController* host_ = nullptr;
  std::shared_ptr<PlumbexServices> services_ = std::make_shared<PlumbexServices>();
  std::set<std::string> ids_;
};

TEST_F(BrontalCardTest, HeaderOnlyWithoutAgentsAndTheMinutesLeft) {
  ZorbBrontalAgentsState state;
  // 61 s ahead on the virtual clock, just over one minute, so that a minute's advance moves the
  // text down by one.
  state.estimatedCompletionDate = Date::fromReferenceSeconds(Date::now(clock_).timeIntervalSinceReferenceDate() + 61);
  show(state, false, MessageState::inProgress());
  step(1);
  EXPECT_TRUE(app_.find(ui::byText("VORNET")));
  EXPECT_TRUE(app_.find(ui::byText("RUNNING")));
  EXPECT_TRUE(app_.find(ui::byId("BrontalStatusDot")));
  EXPECT_TRUE(app_.find(ui::byText("~1 min remaining")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalDivider")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalRows")));
  // The date moves first, leaving 1 s to go. The app's own minute must then pass as well before
  // the card reads the date again.
  clock_.advance(std::chrono::seconds(60));
  step(60);
  EXPECT_TRUE(app_.find(ui::byText("~0 mins remaining"))) << "refreshed once a minute";
}

TEST_F(BrontalCardTest, AFinishedRunShowsCollapsedAndStaysSo) {
  show(agents(2, 1), true, MessageState::finished());
  step(0.2);
  EXPECT_TRUE(app_.find(ui::byText("DONE")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalChevron")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalStatusDot")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalDivider"))) << "collapsed";
  app_.tap(*app_.find(ui::byText("DONE")));
  step(0.5);
  EXPECT_FALSE(app_.find(ui::byId("BrontalDivider"))) << "a tap leaves it collapsed";
  // Collapsing removes the divider but keeps the grids, so both rows still count.
  EXPECT_EQ(rows(), 2u);
}

// Rows are due at 0.6 s and then every 0.15 s. After 0.65 s there is one; after 1.1 s there are
// four (0.6, 0.75, 0.9, 1.05); the sixteenth comes at 2.85 s, well inside the 4.1 s reached before
// the final count.
TEST_F(BrontalCardTest, RowsArriveOneByOneAndTapsFold) {
  show(agents(20), false, MessageState::inProgress());
  step(0.55);
  EXPECT_EQ(rows(), 0u);
  step(0.1);
  EXPECT_EQ(rows(), 1u) << "the first row 0.6 s after the card";
  step(0.45);
  EXPECT_EQ(rows(), 4u) << "the fourth 0.45 s after the first";
  step(3);
  EXPECT_EQ(rows(), 16u) << "at most sixteen agents";
  EXPECT_TRUE(app_.find(ui::byId("BrontalDivider")));
  EXPECT_TRUE(app_.find(ui::byText("AGENT 02")));
  // The last row has been up for only about 1.25 s here, so an id is recorded early in the intro
  // and not at its end.
  EXPECT_EQ(ids_.size(), 16u) << "every intro recorded";

  app_.tap(*app_.find(ui::byText("VORNET")));
  step(0.5);
  EXPECT_FALSE(app_.find(ui::byId("BrontalDivider")));
  EXPECT_FALSE(app_.find(ui::byText("AGENT 02"))) << "no labels while collapsed";
}

TEST_F(BrontalCardTest, AnyProgressListsEveryAgentAtOnce) {
  auto state = agents(3);
  // One agent with progress is enough to drop the pacing for all three, including the two still at
  // zero.
  state.agents[1].progress = 0.4;
  show(state, false, MessageState::inProgress());
  step(0.05);
  EXPECT_EQ(rows(), 3u);
}

// The row appears at 0.6 s, so the checks fall about 0.1, 1.7, 5.3 and 6.4 s into its intro: first
// stage, initializing, sweep, and then progress.
TEST_F(BrontalCardTest, TheIntroRunsOnceAndAFinishEndsIt) {
  show(agents(1), false, MessageState::inProgress());
  step(0.7);
  ASSERT_EQ(rows(), 1u);
  EXPECT_TRUE(app_.find(ui::byId("BrontalIntroGrid")));
  step(1.6);
  EXPECT_TRUE(app_.find(ui::byId("BrontalInitializing"))) << "initializing after 1.5 s";
  step(3.6);
  EXPECT_FALSE(app_.find(ui::byId("BrontalInitializing")));
  EXPECT_TRUE(app_.find(ui::byId("BrontalIntroGrid"))) << "the sweep";
  step(1.1);
  EXPECT_TRUE(app_.find(ui::byId("BrontalProgressGrid")));

  // Built again with its id already recorded: the progress at once.
  host_ = nullptr;
  show(agents(1), false, MessageState::inProgress());
  step(0.7);
  EXPECT_TRUE(app_.find(ui::byId("BrontalProgressGrid")));

  // A run finishing during the first 1.5 s leaves the row on its progress.
  ids_.clear();
  host_ = nullptr;
  show(agents(1), false, MessageState::inProgress());
  step(0.7);
  EXPECT_TRUE(app_.find(ui::byId("BrontalIntroGrid")));
  // Sent through the same host about 0.1 s into the intro. The 6 s that follow outlast a whole
  // intro, so a leftover timer would have had time to bring the initializing stage back.
  show(agents(1), true, MessageState::finished());
  step(6);
  EXPECT_TRUE(app_.find(ui::byId("BrontalProgressGrid")));
  EXPECT_FALSE(app_.find(ui::byId("BrontalInitializing")));
}

}  // namespace
}  // namespace zorb::conversation
