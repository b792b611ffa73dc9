/*
 * Checks which view controller the lookup picks as front-most and which window it picks as key.
 * Two small containers let a test set the inner controller by assigning a pointer, and the window
 * cases run as a table of scene lists, each with its expected window. Results are compared by
 * address, so the lookup must return the very object it was given.
 */
#include "app/shell/sidebar/window_lookup.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::sidebar {
namespace {

// The member keeps the child alive while the override hands out a bare pointer; a null member
// means an empty stack.
class Navigation : public ui::ViewController, public NavigationContainer {
 public:
  std::shared_ptr<ui::ViewController> top;
  ui::ViewController* topViewController() const override { return top.get(); }
};

class Tabs : public ui::ViewController, public TabContainer {
 public:
  std::shared_ptr<ui::ViewController> selected;
  ui::ViewController* selectedViewController() const override { return selected.get(); }
};

TEST(WindowLookupTest, AnEmptyNavigationStackYieldsTheNavigationController) {
  Navigation navigation;
  EXPECT_EQ(&topMostViewController(navigation), &navigation);
  Tabs tabs;
  EXPECT_EQ(&topMostViewController(tabs), &tabs);
}

TEST(WindowLookupTest, APresentedControllerWinsAtEveryLevel) {
  ui::TestApp app;
  auto tabs = std::make_shared<Tabs>();
  auto navigation = std::make_shared<Navigation>();
  auto page = std::make_shared<ui::ViewController>();
  navigation->top = page;
  tabs->selected = navigation;
  tabs->addChild(navigation);
  navigation->addChild(page);
  app.setRoot(tabs);
  tabs->viewShared()->addSubview(navigation->viewShared());
  navigation->viewShared()->addSubview(page->viewShared());
  EXPECT_EQ(&topMostViewController(*tabs), page.get());
  auto sheet = std::make_shared<ui::ViewController>();
  // The navigation controller now has both a top page and a presented sheet. The answer moves from
  // the page to the sheet, so a presentation found halfway down the tree beats the contained
  // child.
  navigation->present(sheet, false);
  ASSERT_NE(navigation->presentedViewController(), nullptr);
  EXPECT_EQ(&topMostViewController(*tabs), sheet.get());
}

TEST(WindowLookupTest, TheKeyWindowOfTheFirstActiveWindowScene) {
  ui::TestApp first;
  ui::TestApp second;
  ui::Window* a = &first.window();
  ui::Window* b = &second.window();
  using State = SceneActivationState;
  // In the first row the key window is second in its scene's list, so list order does not decide.
  // The fourth row skips an active scene of another type, and the fifth yields null instead of
  // falling back to an ordinary window.
  const struct {
    std::vector<ConnectedScene> scenes;
    ui::Window* key;
  } cases[] = {
      {{{SceneType::window, State::foregroundActive, {a, b}, b}}, b},
      {{{SceneType::window, State::background, {a}, a}}, nullptr},
      {{{SceneType::window, State::foregroundInactive, {a}, a}}, nullptr},
      {{{SceneType::other, State::foregroundActive, {a}, a}, {SceneType::window, State::foregroundActive, {b}, b}}, b},
      {{{SceneType::window, State::foregroundActive, {a}, nullptr}}, nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(currentKeyWindow(c.scenes), c.key);
  std::vector<ConnectedScene> mixed = {{SceneType::other, State::foregroundActive, {}, nullptr},
                                       {SceneType::window, State::background, {}, nullptr}};
  // The filter looks at the type alone: a background scene without windows stays in. The result
  // points into the argument, which must outlive it.
  ASSERT_EQ(connectedWindowScenes(mixed).size(), 1u);
  EXPECT_EQ(connectedWindowScenes(mixed)[0], &mixed[1]);
}

}  // namespace
}  // namespace zorb::sidebar
