#include "app/ui/background_highlight_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

ui::TraitCollection withStyle(ui::UserInterfaceStyle s) {
  ui::TraitCollection t;
  t.userInterfaceStyle = s;
  return t;
}

ui::VisualEffectView* blurIn(ui::TestApp& app) {
  return dynamic_cast<ui::VisualEffectView*>(app.find(ui::byType("VisualEffectView")));
}

TEST(BackgroundHighlightViewTest, TintFollowsAppearanceAndSwitchRebuildsTheBlur) {
  ui::TestApp app;
  auto& host = app.setRoot(Text("Row").padding().background(BackgroundHighlightView(0.5, 0.1)));
  app.layout();
  auto* light = blurIn(app);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->contentView().backgroundColor, ui::Color(1, 1, 1, 0.5));

  app.window().setWindowTraits(withStyle(ui::UserInterfaceStyle::dark));
  host.setRoot(Text("Row").padding().background(BackgroundHighlightView(0.5, 0.1)));  // re-evaluate
  app.advance(0.1);
  auto* dark = blurIn(app);
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->contentView().backgroundColor, ui::Color(1, 1, 1, 0.1));
  EXPECT_NE(dark, light);
}

TEST(BackgroundHighlightViewTest, ContrastIsThickMaterialInLightWhateverTheAlpha) {
  for (double lightAlpha : {0.04, 0.2}) {
    ui::TestApp app;
    app.setRoot(Text("Prompt").padding().background(BackgroundContrastView(lightAlpha, 0.25)));
    app.layout();
    auto* blur = blurIn(app);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->effect, (ui::VisualEffect{ui::BlurStyle::systemThickMaterial}));
    EXPECT_FALSE(blur->contentView().backgroundColor);
  }
  ui::TestApp dark({.traits = withStyle(ui::UserInterfaceStyle::dark)});
  dark.setRoot(Text("Prompt").padding().background(BackgroundContrastView(0.04, 0.25)));
  dark.layout();
  ASSERT_NE(blurIn(dark), nullptr);
  EXPECT_DOUBLE_EQ(blurIn(dark)->contentView().backgroundColor->alpha(), 0.25);
}

}  // namespace
}  // namespace zorb::appui
