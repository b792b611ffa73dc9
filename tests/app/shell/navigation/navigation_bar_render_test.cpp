// The top bar drawn in every look (phone and tablet, light and dark) for its
// main states: the classic segments with their badges at rest and mid-swipe,
// the glass tabs from system 26, the anonymous bar with and without a
// temporary chat, and the compose slot's buttons. Pictures land in the
// build folder; the checks are on frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_screen_fixture.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::shell::navigation {
namespace {

struct Look {
  const char* suffix;
  bool dark;
  ui::Size size;
};
constexpr Look kLooks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
                           {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};

class NavigationBarRenderTest : public testing::MainScreenFixture {
 protected:
  void SetUp() override {
    auto made = ui::FreeTypeTextMeasurer::create();
    if (made) fonts = std::move(*made);
    render.fonts = fonts.get();
    std::filesystem::create_directories(dir);
    users->set(chat::keys::appOpenCount, std::int64_t{6});
  }

  // The bar over a plain screen in `look`; `glass` draws it for system 26
  // with the glass gate on.
  void show(const Look& look, bool signedIn, bool glass) {
    model = makeModel();
    model->companionsSwitch().setEnableAvatars(true);
    credentials.send(signedIn ? std::optional(session::Credentials::authed({})) : std::nullopt);
    NavigationBarDependencies d;
    d.mainViewModel = model;
    d.navigationBarViewModel = barModel;
    d.credentials = &credentials;
    d.isTemporaryChat = &temporary;
    d.checkGate = [this, glass](const std::string& g) {
      return (glass && g == "ios_26_glass_navigation_bar_enabled") || flags.checkGate(g);
    };
    if (glass) d.systemVersion = ui::SystemVersion{26, 0};
    bar = NavigationBarViewController::create(std::move(d));
    ui::TestAppOptions o;
    o.screen = look.size;
    const bool tablet = look.size.width >= 600;
    o.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    o.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
    o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    o.measurer = fonts.get();
    o.loop = &loop;
    app = std::make_unique<ui::TestApp>(o);
    app->setRoot(bar);
    settle();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) app->advance(0.3);
  }
  void draw(const std::string& name, const Look& look) {
    app->window().layoutIfNeeded();
    ASSERT_TRUE(ui::ViewRenderer::writePng(app->window(), dir / ("bar-" + name + "-" + look.suffix + ".png"), render));
  }
  ui::Rect frameOf(const ui::ViewQuery& query) {
    const ui::View* v = app->find(query);
    EXPECT_NE(v, nullptr);
    return v ? app->frameInWindow(*v) : ui::Rect{};
  }

  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  ui::RenderOptions render;
  std::shared_ptr<MainViewModel> model;
  std::shared_ptr<chat::NavigationBarViewModel> barModel = std::make_shared<chat::NavigationBarViewModel>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials{std::nullopt};
  runtime::CurrentValueSubject<bool> temporary{false};
  std::shared_ptr<NavigationBarViewController> bar;
  std::unique_ptr<ui::TestApp> app;
};

TEST_F(NavigationBarRenderTest, ClassicSegmentsWithBadgesAtRestAndMidSwipe) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.suffix);
    show(look, true, false);
    draw("classic", look);
    const ui::Rect ask = frameOf(ui::byText("Ask"));
    const ui::Rect lumora = frameOf(ui::byText("Lumora"));
    EXPECT_GE(ask.minY(), look.size.width >= 600 ? 24 : 47) << "under the status bar";
    EXPECT_LT(ask.maxX(), lumora.minX()) << "Ask, then Lumora";
    EXPECT_NEAR((ask.midX() + lumora.maxX()) / 2, look.size.width / 2, look.size.width / 4) << "the strip is centred";
    EXPECT_EQ(app->findAll(ui::byId("pulsingBadge")).size(), 2u) << "Lumora and Companions badges before their pages";

    model->sidebarsManager()->rightbarShownPercent.send(0.5);
    settle();
    draw("classic-swipe", look);
    EXPECT_DOUBLE_EQ(bar->snapshot().position, 1.5);
  }
}

TEST_F(NavigationBarRenderTest, GlassTabsPutThePillUnderTheShownPage) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.suffix);
    show(look, true, true);
    model->sidebarsManager()->rightbarShownPercent.send(1);
    settle();
    draw("glass", look);
    const ui::Rect pill = frameOf(ui::byId("glassSegmentIndicator"));
    const ui::Rect lumora = frameOf(ui::byText("Lumora"));
    EXPECT_NEAR(pill.midX(), lumora.midX(), 2) << "the pill lies under Lumora";
    EXPECT_GE(pill.width(), lumora.width()) << "the pill holds the label and its padding";
    EXPECT_EQ(app->findAll(ui::byId("pulsingBadge")).size(), 3u) << "every tab lays out its dot, shown or not";

    model->sidebarsManager()->rightbarShownPercent.send(0.5);
    settle();
    draw("glass-swipe", look);
    const ui::Rect between = frameOf(ui::byId("glassSegmentIndicator"));
    const ui::Rect ask = frameOf(ui::byText("Ask"));
    EXPECT_GT(between.midX(), ask.midX());
    EXPECT_LT(between.midX(), lumora.midX());
  }
}

TEST_F(NavigationBarRenderTest, AnonymousBarAndTheComposeSlot) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.suffix);
    show(look, false, false);
    draw("anonymous", look);
    const ui::Rect title = frameOf(ui::byText("Zorb"));
    const ui::Rect signIn = frameOf(ui::byAccessibilityLabel("Sign in"));
    EXPECT_NEAR(title.midX(), look.size.width / 2, 2) << "the title is centred";
    EXPECT_GT(signIn.minX(), look.size.width / 2) << "sign-in at the trailing edge";
    EXPECT_LT(frameOf(ui::byAccessibilityLabel("New conversation")).maxX(), look.size.width / 4);

    temporary.send(true);
    settle();
    draw("anonymous-temporary", look);
    EXPECT_NE(app->find(ui::byText("Private Chat")), nullptr);
    temporary.send(false);

    show(look, true, false);
    const ui::Rect ghost = frameOf(ui::byAccessibilityLabel("New temporary conversation"));
    EXPECT_GT(ghost.maxX(), look.size.width - 60) << "the compose slot stands at the trailing edge";
    store->list().selectCompanion("mirel");
    store->list().announceSelectedConversation(store->list().selectedConversation());
    setFlags(voiceFlags(foundation::Json{{"ios_text_companions", true}}));
    bar->refresh();
    settle();
    draw("companion-chat", look);
    const ui::Rect close = frameOf(ui::byAccessibilityLabel("Close Companion"));
    EXPECT_GT(close.maxX(), look.size.width - 60) << "closing a companion's chat stands at the trailing edge";
    store->list().selectCompanion(std::nullopt);
    setFlags(foundation::Json::object());
  }
}

}  // namespace
}  // namespace zorb::shell::navigation
