#include "app/companions/screens/avatar_outfit_picker.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;
using Background = AvatarAppearance::Background;

AvatarAppearanceMockupCollection catalogue() {
  AvatarAppearanceMockupCollection c;
  c.outfits = {{{.id = "casual"}, "Casual", "c"}, {{.id = "dress"}, "Dress", "d"}, {{.id = "sport"}, "Sport", "s"},
               {{.id = "winter"}, "Winter", "w"}};
  c.hairStyles = {{{.id = "long"}, "Long", "l"}};
  c.hairColors = {{.id = "auburn", .uiColor = {20, 70, 60, 1}}, {.id = "black", .uiColor = {0, 0, 10, 1}}};
  c.backgrounds = {{Background::asset("default"), "None", "x"}, {Background::asset("beach"), "Beach", "b"}};
  return c;
}

struct Taps {
  std::vector<std::string> seen;
  OutfitPickerActions actions() {
    return {[this](OutfitTab t) { seen.push_back("tab " + outfitTabTitle(t)); },
            [this](const AvatarAppearance::Outfit& o) { seen.push_back("outfit " + o.id); },
            [this](const AvatarAppearance::HairStyle& h) { seen.push_back("hair " + h.id); },
            [this](const AvatarAppearance::HairColor& c) { seen.push_back("colour " + c.id); },
            [this](const AvatarAppearance::Background& b) { seen.push_back("stage " + b.id()); }};
  }
};

TEST(AvatarOutfitPickerTest, TilesStandInThreeColumnsAndTapsReachTheModelUnlessBusy) {
  for (bool busy : {false, true}) {
    ui::TestApp app;
    Taps taps;
    OutfitPickerState state{AvatarOutfitPickerViewModel::availableTabs(catalogue()), OutfitTab::outfit, catalogue(),
                            AvatarAppearance{.outfit = AvatarAppearance::Outfit{.id = "dress"}}, busy};
    app.setRoot(AvatarOutfitPickerContent(state, taps.actions()).frame(std::nullopt, 390));
    app.layout();
    auto* casual = app.find(ui::byId("tile-casual"));
    auto* dress = app.find(ui::byId("tile-dress"));
    auto* winter = app.find(ui::byId("tile-winter"));
    ASSERT_TRUE(casual && dress && winter);
    const auto a = app.frameInWindow(*casual), b = app.frameInWindow(*dress), d = app.frameInWindow(*winter);
    EXPECT_NEAR(a.size.width, b.size.width, 0.5);
    EXPECT_GE(a.size.width, 94);
    EXPECT_NEAR(b.origin.x - (a.origin.x + a.size.width), 24, 0.5);  // column spacing
    EXPECT_NEAR(d.origin.x, a.origin.x, 0.5);                        // the fourth tile starts a row
    EXPECT_GT(d.origin.y, a.origin.y + a.size.height);
    app.tap(*dress);
    app.tap(*app.find(ui::byId("tab-Hair")));
    app.advance(0.6);
    if (busy) {
      EXPECT_EQ(taps.seen, std::vector<std::string>{"tab Hair"}) << "the tab bar stays enabled";
    } else {
      EXPECT_EQ(taps.seen, (std::vector<std::string>{"outfit dress", "tab Hair"}));
    }
  }
}

TEST(AvatarOutfitPickerTest, ATappedTileIsScrolledToTheTopBeforeItsChangeLands) {
  ui::TestApp app;
  Taps taps;
  auto many = catalogue();
  many.outfits.clear();
  for (int i = 0; i < 12; ++i) {
    const std::string id = "outfit" + std::to_string(i);
    many.outfits.push_back({{.id = id}, id, id});
  }
  OutfitPickerState state{AvatarOutfitPickerViewModel::availableTabs(many), OutfitTab::outfit, many, std::nullopt,
                          false};
  app.setRoot(AvatarOutfitPickerContent(state, taps.actions()).frame(std::nullopt, 320));
  app.layout();
  auto* first = app.find(ui::byId("tile-outfit0"));
  auto* fourth = app.find(ui::byId("tile-outfit3"));  // the second row
  ASSERT_TRUE(first && fourth);
  const double top = app.frameInWindow(*first).origin.y;
  const auto before = app.frameInWindow(*fourth);
  ASSERT_GT(before.origin.y, top);
  app.tap(ui::Point{before.midX(), before.minY() + 20});  // its picture's top, inside the sheet
  app.advance(1);
  EXPECT_NEAR(app.frameInWindow(*fourth).origin.y, top, 1) << "the tapped tile's row rests where the first did";
  EXPECT_EQ(taps.seen, std::vector<std::string>{"outfit outfit3"});
}

TEST(AvatarOutfitPickerTest, TheUnderlineSlidesFromTheOldTabToTheNew) {
  ui::TestApp app;
  auto& host = app.setRoot(Component([](ui::BuildContext& ctx) {
    auto tab = ctx.state<OutfitTab>(OutfitTab::outfit);
    OutfitPickerState state{AvatarOutfitPickerViewModel::availableTabs(catalogue()), tab.get(), catalogue(),
                            std::nullopt, false};
    OutfitPickerActions actions;
    actions.selectTab = [tab](OutfitTab t) { ui::withAnimation(ui::Animation{ui::Animation::Curve::linear, 0.4}, [&] { tab.set(t); }); };
    return AvatarOutfitPickerContent(state, actions).frame(std::nullopt, 390);
  }));
  host.hostingView().animationMode = ui::AnimationMode::stepped;
  app.layout();
  app.advance(0.1);
  auto centreOf = [&](const char* id) { return app.frameInWindow(*app.find(ui::byId(id))).midX(); };
  ASSERT_NE(app.find(ui::byId("tab-underline")), nullptr);
  const double outfit = centreOf("tab-Outfit"), stage = centreOf("tab-Stage");
  EXPECT_NEAR(centreOf("tab-underline"), outfit, 0.5);
  EXPECT_EQ(app.frameInWindow(*app.find(ui::byId("tab-underline"))).size, (ui::Size{16, 2}));
  app.tap(*app.find(ui::byId("tab-Stage")));
  app.advance(0.2);
  const double midway = centreOf("tab-underline");
  EXPECT_GT(midway, outfit + 1);
  EXPECT_LT(midway, stage - 1);
  app.advance(0.5);
  EXPECT_NEAR(centreOf("tab-underline"), stage, 0.5);
  EXPECT_EQ(app.findAll(ui::byId("tab-underline")).size(), 1u) << "one underline, moved, not one per tab";
}

TEST(AvatarOutfitPickerTest, TheHairTabPutsTheSwatchesAboveTheStyles) {
  ui::TestApp app;
  Taps taps;
  OutfitPickerState state{AvatarOutfitPickerViewModel::availableTabs(catalogue()), OutfitTab::hair, catalogue(), {},
                          false};
  app.setRoot(AvatarOutfitPickerContent(state, taps.actions()).frame(std::nullopt, 390));
  app.layout();
  auto* swatch = app.find(ui::byId("swatch-black"));
  auto* style = app.find(ui::byId("tile-long"));
  ASSERT_TRUE(swatch && style);
  EXPECT_LT(app.frameInWindow(*swatch).origin.y, app.frameInWindow(*style).origin.y);
  app.tap(*swatch);
  app.advance(0.6);
  EXPECT_EQ(taps.seen, std::vector<std::string>{"colour black"});
}

TEST(AvatarOutfitPickerTest, SheetHeightsAndSwatchColours) {
  EXPECT_EQ(outfitPickerDetentHeight(true), 320);
  EXPECT_EQ(outfitPickerDetentHeight(false), 390);
  static const struct {
    ColorHSV hsv;
    double r, g, b;
  } cases[] = {
      {{0, 100, 100, 1}, 1, 0, 0}, {{120, 100, 50, 1}, 0, 0.5, 0}, {{240, 50, 100, 1}, 0.5, 0.5, 1},
      {{0, 0, 10, 1}, 0.1, 0.1, 0.1}, {{360, 100, 100, 1}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const ui::Color colour = hairSwatchColor(c.hsv);
    EXPECT_NEAR(colour.red(), c.r, 1e-9) << c.hsv.h;
    EXPECT_NEAR(colour.green(), c.g, 1e-9) << c.hsv.h;
    EXPECT_NEAR(colour.blue(), c.b, 1e-9) << c.hsv.h;
  }
}

}  // namespace
}  // namespace zorb::companions
