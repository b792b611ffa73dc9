// The image page's prompt bar in the assembled app against the development
// backend and its flag values, as a person meets it: the speak tip on the
// opening of the image page the remote values name, counted and kept to
// one showing in the person's stored settings; the field, tapped,
// hiding the chat's education tip; and Return, as the desktop window
// delivers it, submitting the prompt as the send button does.
#include <gtest/gtest.h>

#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/root/image_engine.h"
#include "app/shell/managers/education_manager.h"
#include "platform/ui/views/text_input.h"
#include "platform/window/key_press.h"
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
  EXPECT_EQ(users.get(chat::keys::lumoraOpenedFeedCount), 0);
  EXPECT_FALSE(users.get(chat::keys::lumoraHasShownSpeakTip));
  ASSERT_TRUE(openImagePage());
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("imageInput.speakTip")) != nullptr; }))
      << "no speak tip\n" << hands_->dump();
  // The opening is counted and the showing stored, so no later opening
  // shows the tip again.
  EXPECT_GE(users.get(chat::keys::lumoraOpenedFeedCount), 1);
  EXPECT_TRUE(users.get(chat::keys::lumoraHasShownSpeakTip));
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

TEST_F(ImageInputServicesTest, ReturnInThePromptSubmitsItInsteadOfBreakingTheLine) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(openImagePage());
  tapWhenShown(ui::byText("Continue"), std::chrono::seconds(3));  // the tab's introduction, on the first visit
  ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.field")));
  ui::View* field = shown(ui::byId("imageInput.field"));
  ASSERT_NE(field, nullptr);
  ui::Window* window = field->window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitUntil([&] { return window->firstResponder() == field; })) << "the prompt took no focus";
  ASSERT_TRUE(ui::WindowDriver(*window).type("a heron at dawn"));
  const int before = feed_->promptsReceived();
  constexpr unsigned kReturnKey = 0xff0d;  // GDK's Return
  const auto returnKey = window::keyPressFor(kReturnKey, 0);
  ASSERT_TRUE(returnKey);
  window::deliverKey(*window, *returnKey);
  EXPECT_TRUE(waitUntil([&] { return feed_->promptsReceived() > before; }))
      << "Return submitted nothing; the prompt reads \"" << dynamic_cast<ui::TextInput&>(*field).text() << "\"";
  ui::View* after = shown(ui::byId("imageInput.field"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(dynamic_cast<ui::TextInput&>(*after).text().find('\n'), std::string::npos) << "Return broke the line";
}

}  // namespace
}  // namespace zorb::root
