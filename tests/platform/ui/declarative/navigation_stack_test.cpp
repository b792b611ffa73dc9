// The path-driven stack: pushes show the last value's screen, a pushed
// screen's pop returns to the one below with the path shortened, values of
// another type share the path, and a value without a builder shows the
// screen below it (pop then removes it too).
#include "platform/ui/declarative/navigation_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/testing/test_app.h"

namespace zorb::ui::nodes {
namespace {

enum class Page { first, second };
struct Detail {
  int number;
};
struct Unregistered {};

struct Stack {
  TestApp app;
  NavigationPath path;

  Stack() { show(); }
  Binding<NavigationPath> binding() {
    return Binding<NavigationPath>([this] { return path; },
                                   [this](NavigationPath p) {
                                     path = std::move(p);
                                     show();
                                   });
  }
  static Node screen(const std::string& name) {
    return Component([name](BuildContext& ctx) -> Node {
      auto pop = ctx.environment(navigationPop());
      return VStack({Text(name), Button("Back", [pop] {
                                   if (pop) pop();
                                 }).accessibilityIdentifier("back:" + name)});
    });
  }
  void show() {
    NavigationDestinations d;
    d.add<Page>([](const Page& p) { return screen(p == Page::first ? "First" : "Second"); });
    d.add<Detail>([](const Detail& detail) { return screen("Detail " + std::to_string(detail.number)); });
    app.setRoot(NavigationStack(binding(), screen("Root"), d));
    app.advance(0.1);
  }
  bool shows(const std::string& text) { return app.find(byText(text)) != nullptr; }
  void back(const std::string& name) {
    const View* v = app.find(byId("back:" + name));
    ASSERT_NE(v, nullptr) << name;
    app.tap(*v);
    app.advance(0.1);
  }
};

TEST(NavigationStackTest, PushedValuesShowTheirScreensAndPopReturnsOneByOne) {
  Stack s;
  EXPECT_TRUE(s.shows("Root"));
  s.binding().set(s.path.appending(Page::first));
  EXPECT_TRUE(s.shows("First"));
  EXPECT_FALSE(s.shows("Root"));
  s.binding().set(s.path.appending(Detail{7}));
  EXPECT_TRUE(s.shows("Detail 7"));
  EXPECT_FALSE(s.shows("First"));

  s.back("Detail 7");
  EXPECT_EQ(s.path.size(), 1u);
  ASSERT_NE(s.path.last<Page>(), nullptr);
  EXPECT_TRUE(s.shows("First"));
  s.back("First");
  EXPECT_TRUE(s.path.empty());
  EXPECT_TRUE(s.shows("Root"));

  // The root has no pop: its back button does nothing.
  s.back("Root");
  EXPECT_TRUE(s.shows("Root"));
}

TEST(NavigationStackTest, AValueWithoutABuilderShowsTheScreenBelowAndLeavesWithIt) {
  Stack s;
  s.binding().set(s.path.appending(Page::second).appending(Unregistered{}));
  EXPECT_TRUE(s.shows("Second"));
  s.back("Second");
  EXPECT_TRUE(s.path.empty());
  EXPECT_TRUE(s.shows("Root"));

  NavigationPath p;
  p.append(Page::first);
  p.removeLast(5);
  EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace zorb::ui::nodes
