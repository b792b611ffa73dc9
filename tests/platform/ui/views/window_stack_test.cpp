#include "platform/ui/views/window_stack.h"

#include <gtest/gtest.h>

#include <functional>

namespace zorb::ui {
namespace {

// A view that counts the touches it is handed.
class Pad final : public View {
 public:
  void touchesBegan(const std::vector<Touch*>& touches) override { began += static_cast<int>(touches.size()); }
  void touchesEnded(const std::vector<Touch*>& touches) override { ended += static_cast<int>(touches.size()); }
  int began = 0;
  int ended = 0;
};

// A window holding one pad as large as itself.
struct Layer {
  std::shared_ptr<Window> window;
  std::shared_ptr<Pad> pad = std::make_shared<Pad>();
};

Layer layer(ManualTimeline& clock, Rect padFrame) {
  Layer l{Window::make({390, 844}, {}, clock)};
  l.pad->setFrame(padFrame);
  l.window->addSubview(l.pad);
  return l;
}

TEST(WindowStackTest, TouchesGoToTheFrontmostShownWindowTakingThemAndFollowTheFinger) {
  ManualTimeline clock;
  WindowStack stack;
  Layer panel = layer(clock, {0, 0, 390, 844});
  Layer main = layer(clock, {0, 0, 390, 844});
  stack.add(panel.window, 10);
  stack.add(main.window);
  stack.add(main.window, 20);
  ASSERT_EQ(stack.windows(), (std::vector<Window*>{main.window.get(), panel.window.get()})) << "by level, once each";

  stack.tap({100, 100});
  EXPECT_EQ(panel.pad->began, 1);
  EXPECT_EQ(main.pad->began, 0);

  const struct {
    const char* name;
    std::function<void()> change;
  } passThrough[] = {
      {"hidden", [&] { panel.window->setHidden(true); }},
      {"refusing touches", [&] { panel.window->setUserInteractionEnabled(false); }},
      {"transparent", [&] { panel.window->setAlpha(0); }},
  };
  for (const auto& c : passThrough) {
    SCOPED_TRACE(c.name);
    panel.window->setHidden(false);
    panel.window->setUserInteractionEnabled(true);
    panel.window->setAlpha(1);
    c.change();
    const int before = main.pad->began;
    stack.tap({100, 100});
    EXPECT_EQ(main.pad->began, before + 1);
    EXPECT_EQ(stack.visibleWindows().size(), panel.window->isHidden() || panel.window->alpha() < 0.01 ? 1u : 2u);
  }

  // A finger that landed on the front window ends there, though the window
  // stopped taking touches meanwhile.
  panel.window->setHidden(false);
  panel.window->setUserInteractionEnabled(true);
  panel.window->setAlpha(1);
  stack.touchDown(1, {50, 50});
  panel.window->setUserInteractionEnabled(false);
  stack.touchUp(1, {50, 50});
  EXPECT_EQ(panel.pad->ended, 2);

  stack.remove(panel.window.get());
  EXPECT_EQ(stack.windowAt({50, 50}), main.window.get());
}

}  // namespace
}  // namespace zorb::ui
