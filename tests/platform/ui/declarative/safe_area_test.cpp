// How declarative content meets the window's unsafe edges: views grown past
// the safe area report their overlap with it, and scroll views reaching an
// unsafe edge extend through it with their content inset by as much.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui {
namespace {

using namespace nodes;

class SafeAreaTest : public HostingFixture {};

// A plain view made for a hosted node, tagged so the test can find it.
Node hostedView(const std::string& id) {
  return Hosted([id] {
    auto v = std::make_shared<View>();
    v->accessibilityIdentifier = id;
    return v;
  });
}

TEST_F(SafeAreaTest, AViewUnderIgnoresSafeAreaReportsItsOverlapWithTheUnsafeEdges) {
  const struct {
    const char* name;
    EdgeSet edges;
    EdgeInsets expected;
  } cases[] = {
      {"all edges", Edge::all, {47, 0, 34, 0}},
      {"top only", Edge::top, {47, 0, 0, 0}},
      {"bottom only", Edge::bottom, {0, 0, 34, 0}},
  };
  for (const auto& c : cases) {
    // Wrapped in a modifier placed inside the safe area, as a screen with
    // an identifier is.
    auto h = host(hostedView("screen").ignoresSafeArea(c.edges).accessibilityIdentifier("wrapper"));
    View* screen = find(h.get(), "screen");
    ASSERT_NE(screen, nullptr) << c.name;
    EXPECT_EQ(screen->safeAreaInsets(), c.expected) << c.name;
    EXPECT_EQ(find(h.get(), "wrapper")->safeAreaInsets(), EdgeInsets{}) << c.name;
    h->removeFromSuperview();
  }
}

TEST_F(SafeAreaTest, AViewInsideTheSafeAreaReportsNoInsets) {
  auto h = host(VStack({hostedView("inside").frame(100, 100), Spacer()}));
  EXPECT_EQ(find(h.get(), "inside")->safeAreaInsets(), EdgeInsets{});
}

}  // namespace
}  // namespace zorb::ui
