// The app's settings handed in through its options, with nothing of them in
// the process environment, reach the parts that use them: the image page's
// camera (whether the device has one, the camera permission's status and
// what its prompt answers), which a person opens behind "Open Camera", and
// the device's photo library.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/conversation/container/chat_view_controller.h"
#include "platform/permissions/permission_store.h"
#include "platform/ui/views/image_picker_controller.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using permissions::Permission;
using permissions::PermissionStatus;

struct CameraCase {
  const char* name;
  bool cameraAvailable;
  PermissionStatus status;
  bool grantOnPrompt;
  bool cameraOpens;
};

void PrintTo(const CameraCase& c, std::ostream* out) { *out << c.name; }

// Each setting against the first case: the status, the prompt's answer and
// the device's camera each decide whether the camera opens.
const CameraCase kCameraCases[] = {
    {"Granted", true, PermissionStatus::granted, true, true},
    {"Denied", true, PermissionStatus::denied, true, false},
    {"PromptGrants", true, PermissionStatus::undetermined, true, true},
    {"PromptDenies", true, PermissionStatus::undetermined, false, false},
    {"NoCamera", false, PermissionStatus::granted, true, false},
};

class AppSettingsTest : public testing::RunningAppFixture, public ::testing::WithParamInterface<CameraCase> {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    // The camera button opens its popover, whose "Open Camera" opens the camera.
    values["feature_gates"]["ios_lumora_enable_camera_popover"] = true;
  }
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults&) override {
    const CameraCase& c = GetParam();
    const auto camera = static_cast<std::size_t>(Permission::camera);
    options.settings.cameraAvailable = c.cameraAvailable;
    options.settings.permissions.statuses[camera] = c.status;
    options.settings.permissions.grantOnPrompt[camera] = c.grantOnPrompt;
    options.settings.photoLibrary = photoLibrary();
  }

  std::filesystem::path photoLibrary() const { return dir_.path() / "device-photos"; }

  // The camera the image page presents, or null.
  ui::ImagePickerController* presentedCamera() const {
    auto* chat = app_->chatScreen();
    ui::ViewController* feed = chat ? chat->lumoraFeedViewController() : nullptr;
    for (ui::ViewController* c = feed ? feed->presentedViewController() : nullptr; c; c = c->presentedViewController()) {
      if (auto* camera = dynamic_cast<ui::ImagePickerController*>(c)) return camera;
    }
    return nullptr;
  }
};

TEST_P(AppSettingsTest, TheSettingsGivenToTheAppReachTheImagePagesCameraAndThePhotoLibrary) {
  ASSERT_EQ(std::getenv("ZORB_CAMERA_AVAILABLE"), nullptr);
  ASSERT_EQ(std::getenv("ZORB_PERMISSION_CAMERA"), nullptr);
  ASSERT_EQ(std::getenv("ZORB_PHOTO_LIBRARY"), nullptr);
  EXPECT_EQ(app_->imageEngine().photoLibrary().folder(), photoLibrary());

  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.camera")));
  ASSERT_TRUE(tapWhenShown(ui::byText("Open Camera")));

  if (GetParam().cameraOpens) {
    EXPECT_TRUE(waitUntil([&] { return presentedCamera() != nullptr; })) << "no camera was presented";
  } else {
    // The permission's prompt answers through the loop: the camera would
    // come within moments of the tap.
    EXPECT_FALSE(waitUntil([&] { return presentedCamera() != nullptr; }, 2s)) << "the camera was presented";
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, AppSettingsTest, ::testing::ValuesIn(kCameraCases),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

// The variables the settings read beyond plain text: a time zone's leading
// ':', the camera's "0", the permissions' words, and what is left at its
// default when unset, empty or unreadable.
TEST(AppSettingsFromEnvironmentTest, EachVariableIsReadIntoItsSetting) {
  const auto camera = static_cast<std::size_t>(Permission::camera);
  const auto speech = static_cast<std::size_t>(Permission::speechRecognition);
  const auto microphone = static_cast<std::size_t>(Permission::microphone);
  const struct {
    std::vector<std::pair<const char*, const char*>> variables;
    std::function<void(const ZorbAppSettings&)> check;
  } cases[] = {
      {{}, [&](const ZorbAppSettings& s) {
         EXPECT_EQ(s.timeZone, "");
         EXPECT_TRUE(s.cameraAvailable);
         EXPECT_EQ(s.permissions.statuses[camera], PermissionStatus::undetermined);
         EXPECT_TRUE(s.permissions.grantOnPrompt[camera]);
         EXPECT_EQ(s.javaScriptBundles, "");
         EXPECT_EQ(s.companionService, "");
         EXPECT_EQ(s.companionBundle, "");
       }},
      {{{"TZ", ":Europe/Paris"}, {"ZORB_CAMERA_AVAILABLE", "0"}}, [](const ZorbAppSettings& s) {
         EXPECT_EQ(s.timeZone, "Europe/Paris");
         EXPECT_FALSE(s.cameraAvailable);
       }},
      {{{"TZ", "Asia/Tokyo"}, {"ZORB_CAMERA_AVAILABLE", "1"}}, [](const ZorbAppSettings& s) {
         EXPECT_EQ(s.timeZone, "Asia/Tokyo");
         EXPECT_TRUE(s.cameraAvailable);
       }},
      {{{"ZORB_PERMISSION_CAMERA", "denied"},
        {"ZORB_PERMISSION_CAMERA_ANSWER", "deny"},
        {"ZORB_PERMISSION_SPEECH", "restricted"},
        {"ZORB_PERMISSION_MICROPHONE", "yes"},
        {"ZORB_PERMISSION_MICROPHONE_ANSWER", "no"}},
       [&](const ZorbAppSettings& s) {
         EXPECT_EQ(s.permissions.statuses[camera], PermissionStatus::denied);
         EXPECT_FALSE(s.permissions.grantOnPrompt[camera]);
         EXPECT_EQ(s.permissions.statuses[speech], PermissionStatus::restricted);
         EXPECT_EQ(s.permissions.statuses[microphone], PermissionStatus::undetermined);
         EXPECT_TRUE(s.permissions.grantOnPrompt[microphone]);
       }},
      {{{"ZORB_JS_DIR", "/opt/js"},
        {"ZORB_COMPANION_SERVICE", "http://127.0.0.1:9/"},
        {"ZORB_COMPANION_BUNDLE", ""},
        {"ZORB_FEATURE_FLAGS_OVERRIDES", "/etc/overrides.json"},
        {"ZORB_NTP_POOL", "pool.ntp.example"}},
       [](const ZorbAppSettings& s) {
         EXPECT_EQ(s.javaScriptBundles, "/opt/js");
         EXPECT_EQ(s.companionService, "http://127.0.0.1:9/");
         EXPECT_EQ(s.companionBundle, "");
         EXPECT_EQ(s.featureFlags.overridePath, "/etc/overrides.json");
         EXPECT_EQ(s.ntpPool, "pool.ntp.example");
       }},
  };
  // Each case on an environment holding none of the variables but its own.
  for (const auto& c : cases) {
    for (const auto& other : cases) {
      for (const auto& [name, value] : other.variables) ::unsetenv(name);
    }
    for (const auto& [name, value] : c.variables) ::setenv(name, value, 1);
    c.check(ZorbAppSettings::fromEnvironment());
  }
}

}  // namespace
}  // namespace zorb::root
