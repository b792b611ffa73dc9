/*
 * Checks who sees the terms line under the input bar and what the disclaimer's button does. The
 * terms need both authless credentials and an empty conversation.
 */
#include "app/input/toolbar_footer_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using C = CredentialsKind;

TEST(ToolbarFooterViewTest, OnlyAnonymousUsersInAnEmptyConversationSeeTheTerms) {
  static const struct {
    C credentials;
    bool empty;
    bool shown;
  } cases[] = {{C::none, true, false},   {C::authed, true, false}, {C::authless, true, true},
               {C::authless, false, false}, {C::authed, false, false}};
  for (const auto& c : cases) {
    // The predicate and the drawn view are held to the same expected value, so neither can change
    // without the other.
    EXPECT_EQ(footerVisible(c.credentials, c.empty), c.shown);
    ui::TestApp app;
    app.setRoot(ToolbarFooterView(c.credentials, c.empty));
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byText("Terms")) != nullptr, c.shown);
  }
}

TEST(ToolbarFooterViewTest, ContinueRunsThePresentersActionThenCloses) {
  std::vector<std::string> calls;
  ui::TestApp app;
  app.setRoot(DisclaimerView([&] { calls.push_back("continue"); }, [&] { calls.push_back("dismiss"); }));
  app.advance(0.1);
  ASSERT_NE(app.find(ui::byText("Talk to Zorb")), nullptr);
  const ui::View* button = app.find(ui::byId("continue"));
  ASSERT_NE(button, nullptr);
  const auto frame = app.frameInWindow(*button);
  app.tap({frame.midX(), frame.midY()});
  app.advance(0.5);
  // The order matters: the presenter's action has to run before the sheet closes, and a single tap
  // runs each once.
  EXPECT_EQ(calls, (std::vector<std::string>{"continue", "dismiss"}));
}

}  // namespace
}  // namespace zorb::input
