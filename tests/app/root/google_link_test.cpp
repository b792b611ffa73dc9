// Links the app is opened with go to the Google sign-in SDK first: its own
// redirect is taken there and goes no further; any other link is routed by
// the app.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/startup/scene_delegate.h"
#include "platform/ui/views/window_scene.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class GoogleLinkTest : public testing::RunningAppFixture {};

TEST_F(GoogleLinkTest, TheGoogleRedirectGoesToTheSdkAndOtherLinksToTheApp) {
  ASSERT_TRUE(signInWithGoogle());
  std::vector<std::string> opened;
  auto watch = app_->opened().sink([&](const std::string& line) { opened.push_back(line); });
  const std::string redirect = "com.googleusercontent.apps.1234-abcd:/oauth2redirect?code=4%2F0A&state=xyz";
  app_->scene().openURLContexts({{redirect}});
  app_->scene().openURLContexts({{"orda-zorb://lumora"}});
  ASSERT_TRUE(waitUntil([&] { return !opened.empty(); })) << "the app's own link was not routed";
  EXPECT_EQ(google_->handledURLs(), std::vector<std::string>{redirect});
  // Only the app's link opened anything.
  EXPECT_EQ(opened.size(), 1u) << opened.front();
}

}  // namespace
}  // namespace zorb::root
