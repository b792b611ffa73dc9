// A hosted view measured by its owner answers the proposals of the
// declarative layout as given, an absent axis included.
#include <gtest/gtest.h>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

TEST(HostedSizeTest, TheOwnersMeasureReceivesTheProposalAndSizesTheView) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);

  std::vector<ProposedSize> proposals;
  std::shared_ptr<View> made;
  // The view is recorded as it is made, to be examined after layout. The measure echoes the
  // proposed width, or 50 when there is none, and answers 30 high: a proposed width of 390 gives
  // 390 x 30.
  Node hosted = Hosted([&] { return made = View::make(); }, {},
                       [&](const ProposedSize& p, View&) -> std::optional<Size> {
                         proposals.push_back(p);
                         return Size{p.width.value_or(50), 30};
                       });
  // fixedSize(false, true) withholds the height alone, so the width still reaches the measure.
  auto host = std::make_shared<HostingView>(
      VStack({.alignment = HorizontalAlignment::leading, .spacing = 0}, {hosted.fixedSize(false, true), Spacer()}));
  host->setFrame(window->bounds());
  root->view()->addSubview(host);
  window->layoutIfNeeded();

  ASSERT_TRUE(made);
  EXPECT_EQ(made->frame().size, (Size{390, 30}));
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(proposals.empty());
  for (const ProposedSize& p : proposals) EXPECT_FALSE(p.height) << "a view fixed vertically is asked its ideal height";
  // One proposal of 390 is enough, since the layout may ask with other widths too; an absent width
  // compares unequal.
  EXPECT_TRUE(std::any_of(proposals.begin(), proposals.end(), [](const ProposedSize& p) { return p.width == 390; }));
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
