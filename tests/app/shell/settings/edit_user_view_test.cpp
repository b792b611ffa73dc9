/*
 * Tests the edit-user form alone and then within its page. The form keeps the profile it was made
 * from and compares the edited fields with it to decide whether anything changed, whether the
 * names are acceptable, and which parts must be sent. The page test saves a new name on a test
 * backend and checks the server's copy, the two callbacks and the requests the server received, to
 * prove that an untouched birth year is not sent.
 */
#include "app/shell/settings/edit_user_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

// An absent name (nullopt) and an empty one ("") are different inputs for the form, so both can be
// expressed here.
models::UserProfile profile(std::optional<std::string> given, std::optional<std::string> family,
                            std::optional<std::int64_t> year) {
  models::UserProfile p;
  p.givenName = std::move(given);
  p.familyName = std::move(family);
  p.birthYear = year;
  return p;
}

// Names pass when they are unchanged or when neither is empty. A family name that was already ""
// stays valid, but an absent one shown as "" counts as changed and fails. The comparison uses the
// raw text: "Ada " differs from "Ada", and two spaces pass as a name. With no profile the form
// always counts as changed.
TEST(EditUserFormTest, ChangesAndNameChecksFollowTheProfile) {
  static const struct {
    const char* name;
    std::optional<models::UserProfile> profile;
    std::string given, family;
    std::optional<int> year;
    bool changes, valid, sendsNames, sendsYear;
  } cases[] = {
      {"untouched", profile("Ada", "L", 1990), "Ada", "L", 1990, false, true, false, false},
      {"no birth year, none picked", profile("Ada", "L", std::nullopt), "Ada", "L", std::nullopt, false, true, false,
       false},
      {"year picked", profile("Ada", "L", std::nullopt), "Ada", "L", 2001, true, true, false, true},
      {"year changed", profile("Ada", "L", 1990), "Ada", "L", 1991, true, true, false, true},
      {"name changed", profile("Ada", "L", 1990), "Ada ", "L", 1990, true, true, true, false},
      {"absent family name left empty", profile("Ada", std::nullopt, 1990), "Ada", "", 1990, true, false, true, false},
      {"empty family name stays empty", profile("Ada", "", 1990), "Ada", "", 1990, false, true, false, false},
      {"blank name passes", profile("Ada", "L", 1990), "  ", "L", 1990, true, true, true, false},
      {"no profile", std::nullopt, "", "", std::nullopt, true, false, true, false},
  };
  for (const auto& c : cases) {
    // The form is made from the profile first and edited after, as on the page; the profile
    // remains the baseline for the checks below.
    EditUserForm f = EditUserForm::from(c.profile);
    f.givenName = c.given;
    f.familyName = c.family;
    f.birthYear = c.year;
    EXPECT_EQ(f.hasChanges(), c.changes) << c.name;
    EXPECT_EQ(f.validateNames(), c.valid) << c.name;
    EXPECT_EQ(f.namesChanged(), c.sendsNames) << c.name;
    EXPECT_EQ(f.birthYearChanged(), c.sendsYear) << c.name;
  }
  EXPECT_EQ(trimmedName(" \tAda \t"), "Ada");
  // Only spaces and tabs are trimmed; a line break stays.
  EXPECT_EQ(trimmedName("Ada\n"), "Ada\n");
  EXPECT_EQ(trimmedName("   "), "");
}

class EditUserViewTest : public backend::testing::BackendFixture {
 protected:
  // Polls with both simulated and real time, since closing the page depends on a reply from the
  // server.
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {  // up to about ten seconds of real time
      app.advance(0.05);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
};

TEST_F(EditUserViewTest, SavingANameSendsOnlyTheNameAndCloses) {
  auto backend = makeBackend();
  signInWithGoogle(*backend, "ada-token");
  auto before = backend::testing::run(backend->account().getUser());
  ASSERT_TRUE(before.ok());
  auto services = std::make_shared<EditUserServices>();
  services->loop = &loop_;
  // Holds its own shared pointer, so the backend lives as long as the services do.
  services->backend = [backend] { return backend; };
  int refreshes = 0;
  services->refreshUserProfile = [&] { ++refreshes; };
  // A fixed year keeps the page independent of the date on which the test runs.
  services->currentYear = 2026;
  int dismissed = 0;
  // Declared after the two counters, so the app and its page are destroyed before the variables
  // that the callbacks refer to.
  ui::TestApp app({.loop = &loop_});
  // Puts a counter in place of the page's dismiss action, so closing can be observed without a
  // presenting screen.
  app.setRoot(EditUserView(services, before.value())
                  .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([&] { ++dismissed; })));
  app.advance(1);
  ui::View* given = app.find(ui::byId("editUser.givenName"));
  ASSERT_NE(given, nullptr);
  ASSERT_TRUE(app.tap(*given));
  // The text goes in at the end of the field, hence the expected name is the old one plus "x".
  ASSERT_TRUE(app.type("x"));
  app.advance(0.2);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("editUser.save"))));
  ASSERT_TRUE(waitFor(app, [&] { return dismissed == 1; }));
  EXPECT_EQ(refreshes, 1);
  auto after = backend::testing::run(backend->account().getUser());
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after.value().givenName.value_or(""), before.value().givenName.value_or("") + "x");
  EXPECT_EQ(after.value().birthYear, before.value().birthYear) << "no year was picked";
  // An equal birth year does not show that none was sent, because sending the same year again
  // would look alike. The request paths settle it.
  bool sentBirthDate = false;
  for (const std::string& path : server_.receivedPaths()) sentBirthDate = sentBirthDate || path.find("SetBirthDate") != std::string::npos;
  EXPECT_FALSE(sentBirthDate);
}

}  // namespace
}  // namespace zorb::shell::settings
