/*
 * Checks a button model that loads a value and hands it to a press action. Appearing or pressing
 * starts a load, whose completion takes either a value or an error. A value is kept and answers
 * later presses, while an error leaves nothing behind, so the next press loads again. The fixture
 * stores the completions, which lets a test look at the model while a load is still open.
 */
#include "app/ui/await_button_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorb::appui {
namespace {

// A button model whose loads the test completes by hand.
struct AwaitFixture {
  // The callbacks capture this fixture's address, so it must not be copied or moved once built.
  explicit AwaitFixture(bool onlyLoadOnPress)
      : model(AwaitButtonModel<std::string>::make({
            .onlyLoadOnPress = onlyLoadOnPress,
            .loadingAction = [this](AwaitButtonModel<std::string>::Completion done) { loads.push_back(std::move(done)); },
            .pressAction = [this](const std::string& v) { pressed.push_back(v); },
            .presentErrorAlert = [this](const std::string& m) { alerts.push_back(m); },
        })) {}

  std::vector<AwaitButtonModel<std::string>::Completion> loads;
  std::vector<std::string> pressed;
  std::vector<std::string> alerts;
  // Declared last, so the vectors its callbacks write to are built before it and destroyed after
  // it.
  std::shared_ptr<AwaitButtonModel<std::string>> model;
};

// Presses during a load are not queued: three of them share one load and give one call of the
// press action. Once the value is kept, a press is answered within the call and never enters the
// loading state.
TEST(AwaitButtonModelTest, LoadOnPressAnswersTheWaitingPressOnceThenAtOnce) {
  AwaitFixture f(/*onlyLoadOnPress=*/true);
  f.model->appear();
  EXPECT_TRUE(f.loads.empty());

  f.model->press();
  f.model->press();
  f.model->press();
  EXPECT_TRUE(f.model->isLoading());
  ASSERT_EQ(f.loads.size(), 1u);  // quick presses start one load

  f.loads[0](std::string("https://zorb.example/s/1"));
  EXPECT_FALSE(f.model->isLoading());
  EXPECT_EQ(f.pressed, std::vector<std::string>{"https://zorb.example/s/1"});

  f.model->press();
  EXPECT_EQ(f.pressed.size(), 2u);
  EXPECT_EQ(f.loads.size(), 1u);
  EXPECT_FALSE(f.model->isLoading());
}

// Loading means that a press is waiting, not that a load is running, so a press can turn it on in
// the middle of a load begun at appearance.
TEST(AwaitButtonModelTest, AppearTimeLoadIsSilentUntilAPressWaits) {
  AwaitFixture early(/*onlyLoadOnPress=*/false);
  early.model->appear();
  ASSERT_EQ(early.loads.size(), 1u);
  EXPECT_FALSE(early.model->isLoading());  // prefetching shows nothing
  early.model->press();                    // press before the value: loading, no second load
  EXPECT_TRUE(early.model->isLoading());
  EXPECT_EQ(early.loads.size(), 1u);
  early.loads[0](std::string("v"));
  EXPECT_EQ(early.pressed.size(), 1u);

  AwaitFixture late(/*onlyLoadOnPress=*/false);
  late.model->appear();
  late.loads[0](std::string("v"));
  EXPECT_TRUE(late.pressed.empty());  // only stored
  late.model->press();
  EXPECT_EQ(late.pressed.size(), 1u);
  EXPECT_FALSE(late.model->isLoading());
}

TEST(AwaitButtonModelTest, FailuresClearLoadingAlertUnlessCancelledAndAllowRetry) {
  static const struct {
    const char* message;
    bool alerted;
  } cases[] = {
      {"request canceled by client", false},
      {"permission denied", true},
  };
  for (const auto& c : cases) {
    AwaitFixture f(/*onlyLoadOnPress=*/true);
    f.model->press();
    f.loads[0](Error("rpc", c.message));
    EXPECT_FALSE(f.model->isLoading()) << c.message;
    // The message decides: a cancelled request ends quietly, other failures are shown.
    EXPECT_EQ(f.alerts.size(), c.alerted ? 1u : 0u) << c.message;
    // The waiting press is dropped with the failure and must not run without a value.
    EXPECT_TRUE(f.pressed.empty());
    f.model->press();  // no value kept: loads again
    EXPECT_EQ(f.loads.size(), 2u) << c.message;
  }
}

TEST(AwaitButtonModelTest, CompletionAfterTheModelIsGoneIsDropped) {
  AwaitFixture f(/*onlyLoadOnPress=*/true);
  f.model->press();
  // This copy outlives the model. It must not own the model, or the reset below would leave it
  // alive and the late value would reach `pressed`.
  auto done = f.loads[0];
  f.model.reset();
  done(std::string("late"));
  EXPECT_TRUE(f.pressed.empty());
}

}  // namespace
}  // namespace zorb::appui
