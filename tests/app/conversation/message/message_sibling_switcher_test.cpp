// The version switcher's counter and arrows by position, the level of a
// message in its tree, the arrow's haptic rule, and the entry animation.
#include "app/conversation/message/message_sibling_switcher.h"

#include <gtest/gtest.h>

#include "app/conversation/message/message_animation_wrapper.h"
#include "app/conversation/message/message_services.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::message {
namespace {

using namespace ui::nodes;

// An id that is not in the level counts as the first entry, so "missing" in a level of two shows 1
// of 2 with only the forward arrow active. An empty level has a count of 0 and must leave both
// arrows off.
TEST(SiblingPosition, CounterAndArrowsByPosition) {
  static const struct {
    std::vector<std::string> level;
    const char* id;
    std::size_t shownIndex, count;
    bool back, forward;
  } cases[] = {
      {{"a", "b", "c"}, "a", 1, 3, false, true},
      {{"a", "b", "c"}, "b", 2, 3, true, true},
      {{"a", "b", "c"}, "c", 3, 3, true, false},
      {{"a", "b"}, "missing", 1, 2, false, true},
      {{"a"}, "a", 1, 1, false, false},
      {{}, "a", 1, 0, false, false},
  };
  for (const auto& c : cases) {
    const SiblingPosition p = SiblingPosition::of(c.level, c.id);
    // The index counts from zero, while the table holds the number the user sees.
    EXPECT_EQ(p.index + 1, c.shownIndex) << c.id;
    EXPECT_EQ(p.count, c.count) << c.id;
    EXPECT_EQ(p.backEnabled(), c.back) << c.id;
    EXPECT_EQ(p.forwardEnabled(), c.forward) << c.id;
  }
}

// An empty parent makes a root; created is in Unix seconds.
models::Message msg(std::string id, std::string parent, double created) {
  models::Message m;
  m.localID = std::move(id);
  m.parentLocalID = std::move(parent);
  m.createTime = models::Date::fromUnixSeconds(created);
  return m;
}

TEST(MessageLevel, TheMessageWithItsSiblingsOrAlone) {
  // The tree has root p with children a and b, and "only" as the single child of a. The ids a and
  // b must give the same list, whichever of them is asked for.
  const models::Conversation c({.createTime = models::Date{}},
                               {msg("p", "", 1), msg("a", "p", 2), msg("b", "p", 3), msg("only", "a", 4)},
                               models::Date{});
  EXPECT_EQ(messageLevel(c, "a"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(messageLevel(c, "b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(messageLevel(c, "only"), (std::vector<std::string>{"only"}));
  EXPECT_EQ(messageLevel(c, "p"), (std::vector<std::string>{"p"})) << "a root has no parent entry";
  // An id the conversation does not hold comes back alone, so the switcher gets a level of one
  // with no active arrow.
  EXPECT_EQ(messageLevel(c, "unknown"), (std::vector<std::string>{"unknown"}));
}

class SwitcherViewTest : public ::testing::Test {
 protected:
  // Services are filled in before the view is mounted; each light impact adds to impacts_, which
  // is never reset within a test.
  void mount(std::vector<std::string> level, std::string id) {
    services_->userManager = userManager_;
    services_->lightImpact = [this] { ++impacts_; };
    app_.setRoot(MessageSiblingSwitcher(std::move(level), std::move(id), 8, 2).environmentObject(services_));
    app_.advance(0.1);
  }
  std::string counter() {
    std::string out;
    // Searches only below the counter view and joins the labels in the order found, so the text
    // reads as one string even if several labels draw it.
    for (ui::View* v : app_.findAll(ui::byType("Label"), app_.find(ui::byId("MessageSiblingSwitcher.counter")))) {
      out += ui::shownText(*v);
    }
    return out;
  }
  // The lowest opacity on the arrow's views: how faint it is drawn.
  double alphaOf(const std::string& id) {
    const ui::View* arrow = app_.find(ui::byId(id));
    // Starts from the arrow's own opacity and then looks at the views below it, since the fading
    // may sit on any of them.
    double alpha = arrow->alpha();
    for (const ui::View* v : app_.findAll([](const ui::View&) { return true; }, arrow)) alpha = std::min(alpha, v->alpha());
    return alpha;
  }

  ui::TestApp app_;
  std::shared_ptr<MessageServices> services_ = std::make_shared<MessageServices>();
  std::shared_ptr<chat::UserStateSource> userManager_ = std::make_shared<chat::UserStateSource>();
  int impacts_ = 0;
};

TEST_F(SwitcherViewTest, LastVersionShowsThreeOfThreeWithAnInactiveForwardArrow) {
  mount({"a", "b", "c"}, "c");
  EXPECT_EQ(counter(), "3/3");
  EXPECT_DOUBLE_EQ(alphaOf("MessageSiblingSwitcher.forward"), 0.25);
  EXPECT_DOUBLE_EQ(alphaOf("MessageSiblingSwitcher.back"), 1.0);
  // The tap goes to the faint arrow itself: it must be inert, not merely drawn faint.
  app_.tap(*app_.find(ui::byId("MessageSiblingSwitcher.forward")));
  app_.advance(0.6);
  EXPECT_EQ(impacts_, 0) << "an inactive arrow does nothing";
}

// Starting at b, both arrows are active. Forward stays active whether or not the first tap moved
// the position, so only the setting can hold back the second impact.
TEST_F(SwitcherViewTest, AnActiveArrowPlaysOneTapOnlyWhenHapticsAreOn) {
  mount({"a", "b", "c"}, "b");
  EXPECT_EQ(counter(), "2/3");
  app_.tap(*app_.find(ui::byId("MessageSiblingSwitcher.back")));
  app_.advance(0.6);
  EXPECT_EQ(impacts_, 1);
  // The view is not mounted again, so the change must take effect on a switcher already on screen.
  userManager_->hapticFeedbackGeneral = false;
  app_.tap(*app_.find(ui::byId("MessageSiblingSwitcher.forward")));
  app_.advance(0.6);
  EXPECT_EQ(impacts_, 1);
}

// Records the flag on each build of the content. With animation the record must be false, then
// true; without it the content is visible from the first build.
TEST(MessageAnimationWrapper, AnimatedContentStartsHiddenAndTurnsVisibleOnce) {
  for (const bool animate : {true, false}) {
    ui::TestApp app;
    std::vector<bool> built;
    app.setRoot(MessageAnimationWrapper(animate, 0.5, 0.1, [&](bool visible) {
      built.push_back(visible);
      return Text("Hi").opacity(visible ? 1 : 0);
    }));
    app.advance(1.0);
    // Fatal, because front() and back() need at least one entry.
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.front(), !animate);
    EXPECT_TRUE(built.back());
    EXPECT_LE(built.size(), 2u) << "the flag changes once";
    // Checks the opacity on the view itself, so a flag that turned true without reaching the
    // screen would still fail.
    EXPECT_NEAR(app.find(ui::byText("Hi"))->alpha(), 1.0, 1e-6);
  }
}

}  // namespace
}  // namespace zorb::conversation::message
