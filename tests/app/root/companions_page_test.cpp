// The companions page of the assembled app against the development backend,
// as a person uses it: signed in with Google and no birth year given yet,
// the grid on the Companions tab shows every configured companion, the 18+
// one with them; its tile asks for the birth year first, and an adult's
// year starts the companion and is kept on the person's profile.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/managers/user_settings.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class CompanionsPageTest : public testing::RunningAppFixture {
 protected:
  std::optional<std::string> selectedCompanion() {
    auto main = app_->mainScreen().mainViewModel();
    if (!main || !main->conversationsManager()) return std::nullopt;
    return main->conversationsManager()->list().selectedCompanionID().value();
  }
};

TEST_F(CompanionsPageTest, TheAdultCompanionShowsAndAsksTheBirthYearBeforeItStarts) {
  ASSERT_TRUE(signInWithGoogle());
  shell::UserManager* users = app_->userManager();
  ASSERT_NE(users, nullptr);
  ASSERT_FALSE(users->knownBirthYear()) << "the development backend's account has no birth date";
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s))
      << whatTakes(ui::byId("companion-mirel"));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-bad_tolbek")))
      << "an unknown age lists the 18+ companion; " << whatTakes(ui::byId("companion-bad_tolbek"));

  // The birth-year sheet comes before anything starts; its wheel stands at 2000.
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("age.continue")) != nullptr; }))
      << "the 18+ companion asks the birth year first";
  EXPECT_NE(selectedCompanion(), std::optional<std::string>("bad_tolbek"));
  ASSERT_TRUE(tapWhenShown(ui::byId("age.continue")));
  EXPECT_TRUE(waitUntil([&] { return selectedCompanion() == std::optional<std::string>("bad_tolbek"); }, 60s))
      << "an adult's year starts the companion";
  EXPECT_EQ(users->knownBirthYear(), std::optional<int>(2000));
  const auto profile = users->get(shell::settings::cachedUserProfile);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->birthYear, std::optional<std::int64_t>(2000)) << "the year is kept on the profile";
}

}  // namespace
}  // namespace zorb::root
