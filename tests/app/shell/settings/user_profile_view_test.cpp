/*
 * Checks how a profile picture is redrawn and how the profile view shows a user, uploads a picked
 * photo and opens the user's link. The fixture joins a signed-in backend, a settings store in a
 * temporary folder and a user manager on a virtual-time loop, and hands the view what it needs as
 * services. Links, events, log lines and alerts go into one list, so a test can check their order
 * as well as their text.
 */
#include "app/shell/settings/user_profile_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/shell/settings/profile_picture.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::settings {
namespace {

std::string photo(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  // Sets the alpha byte of each pixel, at offsets 3, 7, 11 and so on, which makes the image
  // opaque.
  for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
  auto png = ui::encodePng(pixels);
  return std::string(png->begin(), png->end());
}

// The width becomes 400 and the height follows, rounded up: 300 by 301 gives 401.33 and so 402,
// 1200 by 900 gives 300.
TEST(ProfilePictureTest, PhotosAreRedrawn400WideAndBadOnesRefused) {
  static const struct {
    int width, height;
    int expectedHeight;  // 0: refused
  } cases[] = {{1200, 900, 300}, {300, 301, 402}, {400, 400, 400}, {8193, 1, 0}};
  for (const auto& c : cases) {
    auto png = profilePicturePng(photo(c.width, c.height));
    ASSERT_EQ(png.ok(), c.expectedHeight != 0) << c.width << "x" << c.height;
    if (!png) continue;
    // The span only points into png's string, which must live until decoding ends.
    auto decoded = ui::decodePixels(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->width, 400);
    EXPECT_EQ(decoded->height, c.expectedHeight) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(profilePicturePng("not a picture").ok());
  EXPECT_FALSE(profilePicturePng("").ok());
}

class UserProfileViewTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signInWithGoogle(*backend_, "ada-token");
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use store_
    // unchecked.
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies d;
    d.loop = &loop_;
    // A raw pointer: store_ keeps ownership and, declared before manager_, is destroyed after it.
    d.store = store_.get();
    d.backend = [this] { return backend_; };
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager_ = chat::UserManager::create(std::move(d));
    auto s = std::make_shared<UserProfileServices>();
    s->loop = &loop_;
    s->userManager = manager_;
    s->backend = [this] { return backend_; };
    // Answers at once with nextPhoto_, so a test sets that before it taps the picture.
    s->pickPhoto = [this](std::function<void(std::optional<std::string>)> picked) { picked(nextPhoto_); };
    s->openURL = [this](const std::string& url) { calls_.push_back("open " + url); };
    s->event = [this](const std::string& name, const foundation::Json&) { calls_.push_back(name); };
    s->logError = [this](const std::string& line) { calls_.push_back("log " + line); };
    s->presentError = [this](const std::string& text) { calls_.push_back("alert " + text); };
    services_ = s;
  }
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<chat::UserManager> manager_;
  std::shared_ptr<const UserProfileServices> services_;
  std::optional<std::string> nextPhoto_;
  std::vector<std::string> calls_;
};

TEST_F(UserProfileViewTest, APickedPhotoIsUploadedAndAnUnreadableOneIsNot) {
  models::UserProfile profile;
  profile.givenName = "Ada";
  ui::TestApp app({.loop = &loop_});
  app.setRoot(UserProfileView(services_, profile, /*showOnlyAvatar=*/true));
  app.advance(0.5);
  EXPECT_EQ(app.find(ui::byText("Ada")), nullptr) << "picture only";

  nextPhoto_ = "not a picture";
  app.tap(*app.find(ui::byId("settings.profile.picture")));
  // A bad photo yields an alert and then a log line, and the manager's profile keeps no image.
  ASSERT_TRUE(waitFor(app, [&] { return calls_.size() == 2; }));
  EXPECT_EQ(calls_[0].rfind("alert ", 0), 0u);
  EXPECT_EQ(calls_[1].rfind("log Error loading image data for pfp: ", 0), 0u);
  EXPECT_FALSE(manager_->profile().profileImage);

  nextPhoto_ = photo(1200, 900);
  app.tap(*app.find(ui::byId("settings.profile.picture")));
  ASSERT_TRUE(waitFor(app, [&] { return manager_->profile().profileImage.has_value(); }));
  // Asks the backend again, to show that the picture reached the account and not just the manager.
  // The manager holds the bare key while the account's value ends with it, hence the suffix test.
  auto stored = backend::testing::run(backend_->account().getUser());
  ASSERT_TRUE(stored.ok());
  const std::string key = *manager_->profile().profileImage;
  ASSERT_TRUE(stored->profileImage);
  EXPECT_TRUE(stored->profileImage->ends_with(key)) << *stored->profileImage << " holds the uploaded " << key;
  // Still the two calls of the failed attempt: a successful upload adds no alert, log line or
  // event.
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(UserProfileViewTest, TheSecondLineIsTheVaneHandleElseTheEmail) {
  models::UserProfile profile;
  profile.givenName = "Ada";
  profile.familyName = "Lovelace";
  profile.email = "ada@example.com";
  profile.vaneUsername = "ada";
  int edits = 0;
  ui::TestApp app({.loop = &loop_});
  app.setRoot(UserProfileView(services_, profile, false, [&] { ++edits; }));
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byText("Ada Lovelace")), nullptr);
  EXPECT_EQ(app.find(ui::byText("ada@example.com")), nullptr);
  app.tap(*app.find(ui::byId("settings.profile.vane")));
  // The link opens before the event is recorded, and the handle takes the place of the email.
  EXPECT_EQ(calls_, (std::vector<std::string>{"open https://vane.example/ada", "settings_view_vane_profile"}));
  app.tap(*app.find(ui::byId("settings.profile.picture")));
  EXPECT_EQ(edits, 1) << "with an action the picture opens no picker";

  profile.vaneUsername.reset();
  app.setRoot(UserProfileView(services_, profile, false, [] {}));
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byText("ada@example.com")), nullptr);
  EXPECT_EQ(app.find(ui::byId("settings.profile.vane")), nullptr);
}

}  // namespace
}  // namespace zorb::shell::settings
