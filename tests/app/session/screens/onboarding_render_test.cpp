// Renders the onboarding screen in each of its states to PNG files under
// the build folder (renders/) on a phone and a tablet, in the dark
// appearance it forces (also under a light system), and checks the layout
// the pictures rely on: the centred column, its width limit, the bottom
// block and the dark button body.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/screens_fixture.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"

#ifndef ZORB_RENDER_DIR
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::session::screens {
namespace {

using testing::ScreensFixture;

struct Device {
  const char* name;
  ui::Size screen;
  ui::EdgeInsets safeArea;
  bool pad;
};

const Device kDevices[] = {
    {"phone", {390, 844}, {47, 0, 34, 0}, false},
    {"tablet", {1024, 1366}, {24, 0, 20, 0}, true},
};

class OnboardingRenderTest : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    dir_ = std::filesystem::path(ZORB_RENDER_DIR) / "onboarding";
    std::filesystem::create_directories(dir_);
    auto made = ui::FreeTypeTextMeasurer::create();
    if (made) fonts_ = std::move(made.value());
    options_.fonts = fonts_.get();
  }
  void show(const Device& device, bool lightSystem) {
    if (!model_) makeModel(true);
    ui::TraitCollection traits = device.pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    traits.userInterfaceStyle = lightSystem ? ui::UserInterfaceStyle::light : ui::UserInterfaceStyle::dark;
    auto& app = makeApp({.screen = device.screen, .safeArea = device.safeArea, .traits = traits, .measurer = fonts_.get()});
    controller_ = std::make_shared<OnboardingViewController>(context_);
    app.setRoot(controller_);
    host_->root = controller_;
    app.advance(0);
  }
  void write(const Device& device, const std::string& state, bool lightSystem = false) {
    const std::string name = std::string(device.name) + "_" + state + (lightSystem ? "_light_system" : "") + ".png";
    auto written = ui::ViewRenderer::writePng(app_->window(), dir_ / name, options_);
    ASSERT_TRUE(written.ok()) << written.error().describe();
    last_ = dir_ / name;
  }
  ui::Rect frame(const std::string& id) { return app_->frameInWindow(*find(id)); }

  std::filesystem::path dir_;
  std::filesystem::path last_;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
  ui::RenderOptions options_;
  std::shared_ptr<OnboardingViewController> controller_;
};

TEST_F(OnboardingRenderTest, EveryStateOnPhoneAndTablet) {
  for (const Device& device : kDevices) {
    SCOPED_TRACE(device.name);
    host_->gates["allow_authless"] = true;
    show(device, false);
    write(device, "start");

    // Layout: the column is centred and at most 500 wide; the bottom block
    // ends 24 above the safe area's bottom; Skip sits in the top trailing
    // corner of the safe area.
    const ui::Rect column = frame("onboarding.column");
    EXPECT_LE(column.width(), 500);
    EXPECT_NEAR(column.midX(), device.screen.width / 2, 0.5);
    const ui::Rect buttons = frame("login.google");
    EXPECT_NEAR(buttons.midX(), device.screen.width / 2, 0.5);
    const ui::Rect terms = frame("onboarding.terms");
    EXPECT_NEAR(terms.maxY(), device.screen.height - device.safeArea.bottom - 24, 1);
    const ui::Rect skip = frame("onboarding.skip");
    EXPECT_NEAR(skip.maxX(), device.screen.width - 20, 1);
    EXPECT_NEAR(skip.minY(), device.safeArea.top + 20, 1);
    const ui::Rect picture = app_->frameInWindow(*app_->find(ui::byType("ImageView"), find("onboarding.picture")));
    EXPECT_LE(picture.minY(), 0);
    EXPECT_GE(picture.maxY(), device.screen.height) << "the picture bleeds under the bars";

    app_->advance(2);
    write(device, "tagline");
    const ui::Rect tagline = frame("onboarding.tagline");
    const ui::Rect logoBlock = frame("onboarding.logoBlock");
    EXPECT_NEAR(tagline.minY(), logoBlock.maxY(), 1) << "the tagline hangs below the logo block";
    EXPECT_NEAR(tagline.midX(), device.screen.width / 2, 0.5);

    app_->tap(*find("login.otherOptions"));
    app_->advance(0.6);
    write(device, "other_options");

    model_->currentLoadingAuthProvider.send(AuthProvider::provider(OAuth2Provider::googleIos));
    app_->advance(0.6);
    write(device, "busy_provider");
    model_->currentLoadingAuthProvider.send(std::nullopt);

    model_->showNotificationsRequest.send(true);
    app_->advance(1.2);
    write(device, "permission_view");
    app_->window().system().chooseAlertAction(app_->window().system().alerts.size() - 1, "Don't Allow");
    app_.reset();

    configs_["traffic_banner_ios_config"] = foundation::Json::parse(
        R"json({"banners":[{"screen":"auth","icon":"exclamationmark.triangle","title":"Sign-in is slower than usual. [Status](https://status.zorb.example)"}]})json");
    show(device, false);
    app_->advance(2);
    write(device, "banner");
    const ui::Rect banner = frame("trafficBanner");
    EXPECT_NEAR(banner.midX(), device.screen.width / 2, 0.5);
    EXPECT_LE(banner.width(), 500 - 40);
    app_.reset();

    configs_.clear();
    host_->link = PendingAccountLink{.environment = "prod", .redirectID = "r-1"};
    show(device, false);
    app_->advance(2);
    write(device, "car_prompt");
    host_->link = {};
    app_.reset();
  }
}

// Under a light system the screen still draws dark: the sign-in buttons
// show their dark body (black with a faint white gradient), not #0A0A0A.
TEST_F(OnboardingRenderTest, DarkEvenUnderALightSystem) {
  const Device& phone = kDevices[0];
  show(phone, /*lightSystem=*/true);
  app_->advance(2);
  options_.scale = 1;
  write(phone, "start", /*lightSystem=*/true);
  auto image = ui::readImageFile(last_);
  ASSERT_TRUE(image.ok());
  const ui::Rect google = frame("login.google");
  const auto px = image->pixels()->at(static_cast<int>(google.minX() + 8), static_cast<int>(google.minY() + 10));
  // The dark body is about 0.09 white over black; the light one 0x0A.
  EXPECT_GE(px[0], 16);
  EXPECT_LE(px[0], 32);
  EXPECT_EQ(controller_->hostingController()->view()->traitCollection().userInterfaceStyle,
            ui::UserInterfaceStyle::dark);
}

}  // namespace
}  // namespace zorb::session::screens
