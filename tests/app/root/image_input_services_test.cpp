// The image page's prompt bar in the assembled app against the development
// backend and its flag values, as a person meets it: the speak tip on the
// opening of the image page the remote values name, counted and kept to
// one showing in the person's stored settings; and the field, tapped,
// hiding the chat's education tip.
#include <gtest/gtest.h>

#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/root/image_engine.h"
#include "app/shell/managers/education_manager.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class ImageInputServicesTest : public testing::RunningAppFixture {
 protected:
  // The speak tip from the first opening of the image page.
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_lumora_should_show_speak_tip"] = true;
    values["feature_gates"]["ios_lumora_should_show_upload_tip"] = true;
    values["dynamic_configs"]["lumora"]["ios_lumora_should_show_speak_tip_after_feed_opened_n_times"] = 1;
    values["dynamic_configs"]["lumora"]["ios_lumora_should_show_upload_tip_after_feed_opened_n_times"] = 5;
  }
  ::testing::AssertionResult openImagePage() {
    if (!tapWhenShown(ui::byText("Lumora"))) return ::testing::AssertionFailure() << "no image tab\n" << hands_->dump();
    if (!waitUntil([&] { return shown(ui::byId("imageInput.field")) != nullptr; })) {
      return ::testing::AssertionFailure() << "no image prompt field; " << whatTakes(ui::byId("imageInput.field"));
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ImageInputServicesTest, TheSpeakTipShowsOnTheConfiguredOpeningOfTheImagePageAndIsKeptToOneShowing) {
  ASSERT_TRUE(signInWithGoogle());
  chat::UserManager& users = *app_->userManager();
  EXPECT_EQ(users.get(chat::settings::lumoraOpenedFeedCount), 0);
  EXPECT_FALSE(users.get(chat::settings::lumoraHasShownSpeakTip));
  ASSERT_TRUE(openImagePage());
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("imageInput.speakTip")) != nullptr; }))
      << "no speak tip\n" << hands_->dump();
  // The opening is counted and the showing stored, so no later opening
  // shows the tip again.
  EXPECT_GE(users.get(chat::settings::lumoraOpenedFeedCount), 1);
  EXPECT_TRUE(users.get(chat::settings::lumoraHasShownSpeakTip));
}

TEST_F(ImageInputServicesTest, TappingTheImagePromptFieldHidesTheEducationTip) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(openImagePage());
  auto education = app_->imageEngine().education();
  ASSERT_NE(education, nullptr) << "the chat page made no education manager";
  education->showEducation.send(std::string(shell::EducationManager::kVoiceModeEducation));
  ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.field")));
  EXPECT_TRUE(waitUntil([&] { return !education->showEducation.value().has_value(); }))
      << "the education tip stays while the image prompt is typed";
}

}  // namespace
}  // namespace zorb::root
