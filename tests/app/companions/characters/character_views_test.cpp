// The companion's call views drawn headless: the engine host's cover, the
// control column closed and open with its automatic close, the outfit badge,
// full-screen mode and the meter, with pictures under the build folder
// (light and dark, phone and tablet) for people to look at.
#include "app/companions/characters/character_views.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/companions/characters/relationship_meter.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;

// The engine's picture in these tests: a stage with a standing figure.
ui::Node puppet() {
  return ZStack({LinearGradient(std::vector<ui::Color>{ui::Color{0.35, 0.45, 0.7}, ui::Color{0.85, 0.6, 0.55}},
                                ui::UnitPoint::top(), ui::UnitPoint::bottom()),
                 VStack({Circle().fill(ui::Color{0.95, 0.8, 0.7}).frame(70, 70),
                         Capsule().fill(ui::Color{0.3, 0.2, 0.5}).frame(110, 260)})
                     .offset(0, 60)})
      .ignoresSafeArea();
}

// The opacity the view is drawn with: its own and its ancestors'.
double drawnAlpha(const ui::View* v) {
  // Multiplies up the chain, so a view at 0.3 inside opaque parents gives 0.3, and a hidden
  // ancestor gives 0 whatever the view's own value. A null view gives 1.
  double alpha = 1;
  for (; v; v = v->superview()) alpha *= v->alpha();
  return alpha;
}

// Mounts the content with an engine view whose readiness the test can switch. setReady is filled
// in while the component builds, so it can be called once the constructor is done. The component
// captures this, so a Screen must stay where it was created.
struct Screen {
  explicit Screen(CharactersContent content, ui::TestAppOptions options = {}) : app(options) {
    app.setRoot(Component([this, content](ui::BuildContext& ctx) {
      auto ready = ctx.state<bool>(false);
      setReady = [ready](bool value) { ready.set(value); };
      // A fresh copy for each build, because the engine slot is overwritten; whatever engine the
      // caller passed is not used.
      CharactersContent c = content;
      c.engine = UnityEngineView(ready.get(), puppet());
      return CharactersMainContentView(c);
    }));
    app.layout();
  }
  ui::View* part(const std::string& id) { return app.find(ui::byId(id)); }
  // A missing part is recorded as a failure with its id, and the empty rectangle lets the test go
  // on instead of dereferencing null.
  ui::Rect frame(const std::string& id) {
    ui::View* v = part(id);
    EXPECT_NE(v, nullptr) << id;
    return v ? app.frameInWindow(*v) : ui::Rect{};
  }
  ui::TestApp app;
  std::function<void(bool)> setReady;
};

// The engine is left empty because Screen supplies it. Passing nullopt as the score gives a
// companion without a meter.
CharactersContent content(int newItems = 0, bool fullscreen = false, std::optional<std::int64_t> score = 60) {
  CharactersContent c{EmptyNode(), score, fullscreen, {}};
  c.toolbar.hasOutfits = true;
  c.toolbar.newItemsCount = newItems;
  return c;
}

TEST(CharacterViewsTest, TheEngineViewAppearsUnderACoverThatFadesOut) {
  Screen screen(content());
  EXPECT_EQ(screen.part("engineView.content"), nullptr);
  EXPECT_DOUBLE_EQ(drawnAlpha(screen.part("engineView.cover")), 1);
  const ui::Rect cover = screen.frame("engineView.cover");
  EXPECT_DOUBLE_EQ(cover.minY(), 0);  // under the status bar and the home indicator
  EXPECT_DOUBLE_EQ(cover.maxY(), 844);
  screen.setReady(true);
  // Long enough for the fade to end. The cover stays in the tree and only becomes invisible,
  // whereas the content below exists only while the engine is ready.
  screen.app.advance(1);
  EXPECT_NE(screen.part("engineView.content"), nullptr);
  EXPECT_FALSE(screen.app.isVisible(*screen.part("engineView.cover")));
  screen.setReady(false);
  screen.app.advance(1);
  EXPECT_EQ(screen.part("engineView.content"), nullptr);
}

// An engine picture that fills by its aspect ratio asks for more than the
// screen: it is cut to the screen, and the column keeps its place.
TEST(CharacterViewsTest, ALargerEnginePictureLeavesTheColumnInPlace) {
  CharactersContent c = content();
  // Larger than the 390 by 844 screen in both directions, so it would push the column away if its
  // size took part in the layout.
  c.engine = UnityEngineView(true, Rectangle().frame(400, 1000).accessibilityIdentifier("picture"));
  ui::TestApp app;
  app.setRoot(CharactersMainContentView(c));
  app.layout();
  ui::View* capture = app.find(ui::byId("control.capture.icon"));
  ui::View* engine = app.find(ui::byId("engineView.content"));
  ASSERT_TRUE(capture && engine);
  EXPECT_DOUBLE_EQ(app.frameInWindow(*capture).minY(), 47 + kCharacterToolbarTop);
  // The picture may keep its full size; what is seen is decided by the nearest ancestor that
  // clips, so that one is measured.
  ui::View* cut = engine->superview();
  while (cut && !cut->clipsToBounds()) cut = cut->superview();
  ASSERT_NE(cut, nullptr) << "the picture is cut";
  const ui::Rect e = app.frameInWindow(*cut);
  EXPECT_DOUBLE_EQ(e.minY(), 0);
  EXPECT_DOUBLE_EQ(e.maxY(), 844);
}

TEST(CharacterViewsTest, TheColumnOpensShowsAllControlsAndClosesItself) {
  Screen screen(content());
  // Closed: capture, outfit and the open control, 40 points, 12 from the trailing edge.
  EXPECT_EQ(screen.part("control.speaker"), nullptr);
  EXPECT_EQ(screen.part("toolbar.backdrop"), nullptr);
  const ui::Rect capture = screen.frame("control.capture.icon");
  EXPECT_DOUBLE_EQ(capture.size.width, kCharacterControlDiameter);
  EXPECT_DOUBLE_EQ(capture.size.height, kCharacterControlDiameter);
  EXPECT_DOUBLE_EQ(capture.maxX(), 390 - kCharacterToolbarTrailing);
  EXPECT_DOUBLE_EQ(capture.minY(), 47 + kCharacterToolbarTop);
  EXPECT_DOUBLE_EQ(screen.frame("control.outfit.icon").minY(), capture.maxY() + 12);

  ASSERT_TRUE(screen.app.tap(*screen.part("toolbar.toggle")));
  screen.app.advance(0.5);
  EXPECT_NE(screen.part("control.speaker"), nullptr);
  EXPECT_NE(screen.part("control.settings"), nullptr);
  EXPECT_NE(screen.part("toolbar.backdrop"), nullptr);
  EXPECT_NE(screen.app.find(ui::byText("Close")), nullptr);
  EXPECT_NE(screen.app.find(ui::byText("Capture")), nullptr);
  // The labels that come with opening must not move the icons: the trailing edge is the same as in
  // the closed column.
  EXPECT_DOUBLE_EQ(screen.frame("control.capture.icon").maxX(), 390 - kCharacterToolbarTrailing);
  // 4.5 s after the tap the column is still open, and the next step takes it to 6 s, so the two
  // checks bracket the 5 s close.
  screen.app.advance(4);
  EXPECT_NE(screen.part("control.speaker"), nullptr);
  screen.app.advance(1.5);
  EXPECT_EQ(screen.part("control.speaker"), nullptr);  // closed 5 s after opening
  EXPECT_EQ(screen.app.find(ui::byText("Capture")), nullptr);

  // Closing early with the backdrop cancels the timer with the text.
  ASSERT_TRUE(screen.app.tap(*screen.part("toolbar.toggle")));
  screen.app.advance(0.5);
  // A point near the leading side, away from the column, so the tap lands on the backdrop.
  screen.app.tap(ui::Point{40, 400});
  screen.app.advance(0.5);
  EXPECT_EQ(screen.part("toolbar.backdrop"), nullptr);
}

TEST(CharacterViewsTest, TheOutfitBadgeCountsNewItemsUntilTapped) {
  int opened = 0;
  CharactersContent c = content(3);
  c.toolbar.openOutfits = [&] { ++opened; };
  Screen screen(c);
  ui::View* badge = screen.part("control.outfit.badge");
  ASSERT_NE(badge, nullptr);
  EXPECT_NE(screen.app.find(ui::byText("3")), nullptr);
  const ui::Rect b = screen.app.frameInWindow(*badge);
  EXPECT_DOUBLE_EQ(b.size.width, 16);
  // The badge sits in the icon's top trailing corner, sharing both edges with it.
  EXPECT_DOUBLE_EQ(b.maxX(), screen.frame("control.outfit.icon").maxX());
  EXPECT_DOUBLE_EQ(b.minY(), screen.frame("control.outfit.icon").minY());
  ASSERT_TRUE(screen.app.tap(*screen.part("control.outfit")));
  screen.app.advance(0.5);
  EXPECT_EQ(opened, 1);
  // The content still says 3 new items, so it is the tap that removes the badge and not a new
  // count.
  EXPECT_EQ(screen.part("control.outfit.badge"), nullptr);

  CharactersContent none = content();
  none.toolbar.hasOutfits = false;
  Screen bare(none);
  EXPECT_EQ(bare.part("control.outfit"), nullptr);
}

// The catalogues arrive after the column showed: the Outfit control comes
// with its count.
TEST(CharacterViewsTest, TheOutfitBadgeShowsWhenTheCatalogueArrivesLate) {
  ui::TestApp app;
  std::function<void(bool)> arrive;
  // Count and control switch together inside one mounted view: the first build has 0 items and no
  // control, and the rebuild after arrive(true) has 4. Mounting a second screen would not test
  // this, since its first build would already know the count.
  app.setRoot(Component([&arrive](ui::BuildContext& ctx) {
    auto arrived = ctx.state<bool>(false);
    arrive = [arrived](bool value) { arrived.set(value); };
    CharactersContent c = content(arrived.get() ? 4 : 0);
    c.toolbar.hasOutfits = arrived.get();
    return CharactersMainContentView(c);
  }));
  app.layout();
  EXPECT_EQ(app.find(ui::byId("control.outfit")), nullptr);
  arrive(true);
  app.advance(0.5);
  ASSERT_NE(app.find(ui::byId("control.outfit")), nullptr);
  EXPECT_NE(app.find(ui::byId("control.outfit.badge")), nullptr);
  EXPECT_NE(app.find(ui::byText("4")), nullptr);
}

TEST(CharacterViewsTest, FullScreenHidesTheChromeButKeepsItsPlaceAndTheMeterIsForTwoCompanions) {
  Screen full(content(0, true));
  full.app.advance(1);
  ASSERT_NE(full.part("toolbar"), nullptr);
  // Hidden here means not drawn: the control is still found, and the frame check below shows that
  // it keeps its place in the layout.
  EXPECT_FALSE(full.app.isVisible(*full.part("control.capture")));
  EXPECT_FALSE(full.app.isVisible(*full.part("characters.shade")));
  EXPECT_DOUBLE_EQ(full.frame("control.capture.icon").maxX(), 390 - kCharacterToolbarTrailing);
  Screen shaded(content());
  EXPECT_TRUE(shaded.app.isVisible(*shaded.part("characters.shade")));
  EXPECT_DOUBLE_EQ(shaded.frame("characters.shade").size.height, kCharacterShadeHeight);
  EXPECT_DOUBLE_EQ(shaded.frame("characters.shade").minY(), 0);
  // The meter at the trailing edge, centred in the height above its 100-point bottom padding.
  shaded.app.advance(1);
  const ui::Rect screen = shaded.frame("characters");
  const ui::Rect meter = shaded.frame("relationshipMeter");
  // (Centres: until a change shows it the meter is drawn slightly shrunk.)
  EXPECT_NEAR(meter.midX(), screen.maxX() - 5 - kRelationshipMeterWidth / 2, 0.01);
  // The bottom padding moves the centre up by half its height: for a screen from 0 to 844 this is
  // (844 - 100) / 2 = 372 instead of 422.
  EXPECT_NEAR(meter.midY(), (screen.minY() + screen.maxY() - 100) / 2, 0.5);
  Screen pelko(content(0, false, std::nullopt));
  EXPECT_EQ(pelko.part("relationshipMeter"), nullptr);
}

TEST(CharacterViewsTest, AButtonsStates) {
  for (bool enabled : {true, false}) {
    ui::TestApp app;
    // The third value is the optional badge text. An empty string is still a value and gives a
    // badge, while nullopt, as in the icon test below, means none. The first value also forms the
    // view ids, here "control.speaker".
    CharacterVoiceControl control{"speaker", "Speaker", std::string(), true, true};
    control.isEnabled = enabled;
    app.setRoot(CharacterVoiceControlButton(control));
    app.layout();
    EXPECT_DOUBLE_EQ(drawnAlpha(app.find(ui::byId("control.speaker"))), enabled ? 1 : 0.3);
    // An empty badge text still shows the badge circle.
    EXPECT_NE(app.find(ui::byId("control.speaker.badge")), nullptr);
    EXPECT_NE(app.find(ui::byText("Speaker")), nullptr);
  }
}

// The call bar's microphone and camera are asset icons: each keeps its own
// size inside the 48-point circle instead of filling it to the edge.
TEST(CharacterViewsTest, AnAssetIconSitsInsideItsCircle) {
  for (const char* name : {"zorb-mic", "zorb-mic-muted", "zorb-video-camera"}) {
    SCOPED_TRACE(name);
    ui::TestApp app;
    CharacterVoiceControl control{name, "", std::nullopt, false, false, 48};
    app.setRoot(CharacterVoiceControlButton(control));
    app.layout();
    ui::View* circle = app.find(ui::byId(std::string("control.") + name + ".icon"));
    ASSERT_NE(circle, nullptr);
    // Searched inside the circle only, so the image measured is the one that belongs to this
    // control.
    ui::View* glyph = app.find(ui::byType("ImageView"), circle);
    ASSERT_NE(glyph, nullptr);
    const ui::Rect outer = app.frameInWindow(*circle);
    const ui::Rect inner = app.frameInWindow(*glyph);
    EXPECT_NEAR(outer.width(), 48, 0.01);
    // Half the circle's 48 points, which leaves 12 on each side when centred.
    EXPECT_NEAR(inner.width(), 24, 0.01);
    EXPECT_NEAR(inner.height(), 24, 0.01);
    EXPECT_NEAR(inner.midX(), outer.midX(), 0.01);
    EXPECT_NEAR(inner.midY(), outer.midY(), 0.01);
  }
}

TEST(CharacterViewsTest, PicturesInLightAndDarkOnPhoneAndTablet) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  // The options hold a raw pointer, so fonts must live until the last picture is written. If no
  // measurer could be created, the pictures are drawn without it.
  if (fonts) options.fonts = fonts->get();
  const std::filesystem::path dir = ZORB_RENDER_DIR;
  std::filesystem::create_directories(dir);
  struct State {
    const char* name;
    CharactersContent content;
    // Opening is the view's own state and not part of the content, so the test has to tap the
    // toggle to get there.
    bool open;
  } states[] = {{"closed", content(), false},
                {"open", content(), true},
                {"badge", content(4), false},
                {"fullscreen", content(0, true), false}};
  for (bool dark : {false, true}) {
    for (bool tablet : {false, true}) {
      ui::TestAppOptions look;
      look.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      // Only the tablet sets a size; the phone keeps the default screen.
      if (tablet) look.screen = {1024, 1366};
      look.traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      for (const State& state : states) {
        Screen screen(state.content, look);
        screen.setReady(true);
        screen.app.advance(1);
        if (state.open) {
          screen.app.tap(*screen.part("toolbar.toggle"));
          screen.app.advance(0.5);
        }
        // The trailing distance is the same on both devices: on the tablet the edge is expected at
        // 1024 less the trailing constant.
        EXPECT_DOUBLE_EQ(screen.frame("control.capture.icon").maxX(), look.screen.width - kCharacterToolbarTrailing);
        const std::string name = std::string("companion_call_") + state.name + (dark ? "_dark" : "_light") +
                                 (tablet ? "_tablet" : "_phone") + ".png";
        // Four states in two styles on two devices give 16 files, such as
        // companion_call_open_dark_tablet.png. The pictures are not compared with anything; the
        // test fails on the position above or when a file cannot be written.
        auto written = ui::ViewRenderer::writePng(screen.app.window(), dir / name, options);
        ASSERT_TRUE(written.ok()) << written.error().describe();
      }
    }
  }
}

}  // namespace
}  // namespace zorb::companions
