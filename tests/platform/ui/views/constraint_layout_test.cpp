/*
 * Solves small constraint systems and compares the resulting frames with values worked out by
 * hand. Each test builds a view tree, activates its constraints and then runs a layout pass,
 * because frames, content size and layout issues are read only after that pass. The cases cover
 * safe area pins, competing label sizes, contradictory heights, scroll content and the keyboard
 * guide.
 */
#include <gtest/gtest.h>

#include "platform/ui/views/label.h"
#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// Returns a view that is already in the parent's tree and has its autoresizing translation off, so
// its frame comes from the caller's constraints alone and they can be activated against the parent
// at once.
std::shared_ptr<View> constrained(const std::shared_ptr<View>& parent) {
  auto v = View::make();
  v->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent->addSubview(v);
  return v;
}

TEST(ConstraintLayoutTest, PinsToSafeAreaWithConstantsMultipliersAndCentring) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto root = View::make(window->bounds());
  window->addSubview(root);
  auto header = constrained(root);
  auto badge = constrained(root);
  auto safe = root->safeAreaLayoutGuide();
  // The header spans 16 to 390 - 16 = 374, so it is 358 wide and 358 x 0.25 = 89.5 high. The badge
  // is centred on 195, which puts its left edge at 175, and its top is 47 + 89.5 + 8 = 144.5. Its
  // bottom, 184.5, is well inside the safe limit of 844 - 34 = 810, so the inequality holds
  // without moving it.
  LayoutConstraint::activate({
      header->topAnchor().constraintEqualTo(safe->topAnchor()),
      header->leadingAnchor().constraintEqualTo(safe->leadingAnchor(), 16),
      header->trailingAnchor().constraintEqualTo(safe->trailingAnchor(), -16),
      header->heightAnchor().constraintEqualTo(header->widthAnchor(), 0.25, 0),
      badge->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
      badge->topAnchor().constraintEqualTo(header->bottomAnchor(), 8),
      badge->widthAnchor().constraintEqualToConstant(40),
      badge->heightAnchor().constraintEqualToConstant(40),
      badge->bottomAnchor().constraintLessThanOrEqualTo(safe->bottomAnchor()),
  });
  window->layoutIfNeeded();
  EXPECT_EQ(header->frame(), (Rect{16, 47, 358, 89.5}));
  EXPECT_EQ(badge->frame(), (Rect{175, 144.5, 40, 40}));
  EXPECT_TRUE(root->layoutIssues().empty());
}

TEST(ConstraintLayoutTest, IntrinsicSizeHuggingCompressionAndConflicts) {
  auto root = View::make({0, 0, 200, 100});
  auto left = std::make_shared<Label>();
  auto right = std::make_shared<Label>();
  for (auto& l : {left, right}) {
    l->setFont(Font::systemFont(10));
    l->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(l);
  }
  left->setText("aaaaaaaaaaaaaaaaaaaaaaaaa");  // 125 wide
  right->setText("bbbbbbbbbbbbbbbbbbbb");      // 100 wide
  // Together the labels want 225 points in a root 200 wide. Raising the right one's resistance
  // above the left one's makes the left give up the missing 25.
  right->setContentCompressionResistancePriority(760, LayoutAxis::horizontal);
  std::vector<std::shared_ptr<LayoutConstraint>> placing{
      left->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
      right->leadingAnchor().constraintEqualTo(left->trailingAnchor()),
      right->trailingAnchor().constraintLessThanOrEqualTo(root->trailingAnchor()),
      left->topAnchor().constraintEqualTo(root->topAnchor()),
      right->topAnchor().constraintEqualTo(root->topAnchor()),
  };
  LayoutConstraint::activate(placing);
  auto conflict = left->heightAnchor().constraintEqualToConstant(30);
  // The label itself has no name here; the identifier supplies the "left" that the reported issue
  // is searched for.
  conflict->identifier = "left";
  auto required = left->heightAnchor().constraintEqualToConstant(20);
  // Both heights cannot hold. The one listed first, 20, is kept, and the other is reported as the
  // single issue.
  LayoutConstraint::activate({required, conflict});
  root->layoutIfNeeded();
  EXPECT_EQ(right->frame().width(), 100);       // higher resistance keeps its size
  EXPECT_EQ(left->frame().width(), 100);        // the other is compressed
  EXPECT_EQ(left->frame().height(), 20);
  EXPECT_EQ(right->frame().height(), 12);       // hugging its text
  ASSERT_EQ(root->layoutIssues().size(), 1u);
  EXPECT_NE(root->layoutIssues()[0].find("left.height == 30"), std::string::npos);

  // With no constraint left active, the next pass clears what the last found.
  placing.push_back(required);
  // The height constraints join the list because a contradictory pair left active would be
  // reported again.
  placing.push_back(conflict);
  LayoutConstraint::deactivate(placing);
  // Issues are refreshed by a layout pass, so one is requested explicitly before reading them.
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_TRUE(root->layoutIssues().empty());
}

TEST(ConstraintLayoutTest, ScrollContentSizeComesFromConstraintsToItsEdges) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 390, 600});
  auto content = constrained(scroll);
  // The four edge pins tie the content's size to the scrollable area, giving 390 x 2000. The width
  // comes from the frame guide, which keeps it equal to the visible width, so nothing scrolls
  // sideways.
  LayoutConstraint::activate({
      content->topAnchor().constraintEqualTo(scroll->topAnchor()),
      content->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
      content->trailingAnchor().constraintEqualTo(scroll->trailingAnchor()),
      content->bottomAnchor().constraintEqualTo(scroll->bottomAnchor()),
      content->widthAnchor().constraintEqualTo(scroll->frameLayoutGuide()->widthAnchor()),
      content->heightAnchor().constraintEqualToConstant(2000),
  });
  // Scrolled before the first layout to show that the offset does not leak into the solved frame:
  // the content still starts at 0, not at -300 or 300.
  scroll->setContentOffset({0, 300});
  scroll->layoutIfNeeded();
  EXPECT_EQ(scroll->contentSize(), (Size{390, 2000}));
  EXPECT_EQ(content->frame(), (Rect{0, 0, 390, 2000}));
}

// A bar deep in the window, hanging from its container's keyboard guide,
// rises with the keyboard and comes down with it, with nothing else laid
// out on the way.
TEST(ConstraintLayoutTest, ADeepViewOnTheKeyboardGuideFollowsTheKeyboard) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto root = View::make(window->bounds());
  window->addSubview(root);
  auto page = View::make(root->bounds());
  root->addSubview(page);
  auto container = View::make(page->bounds());
  page->addSubview(container);
  auto bar = constrained(container);
  LayoutConstraint::activate({
      bar->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
      bar->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
      bar->heightAnchor().constraintEqualToConstant(50),
      bar->bottomAnchor().constraintEqualTo(container->keyboardLayoutGuide()->topAnchor()),
  });
  window->layoutIfNeeded();
  // The guide's top rests on the safe area's bottom while no keyboard shows: 844 - 34 = 810, less
  // the bar's 50, is 760.
  EXPECT_EQ(bar->frame(), (Rect{0, 760, 390, 50})) << "above the home indicator";
  // The keyboard's height counts from the window's bottom edge and is not added to the safe inset:
  // 844 - 336 - 50 = 458. The test marks no view as needing layout, so showing the keyboard has to
  // do that itself.
  window->showKeyboard(336, 0);
  window->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), (Rect{0, 458, 390, 50})) << "on the keyboard";
  window->hideKeyboard(0);
  window->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), (Rect{0, 760, 390, 50}));
}

}  // namespace
}  // namespace zorb::ui
