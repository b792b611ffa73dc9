/*
 * Checks the counters that decide when to ask the user for feedback. Counts and the "shown" mark
 * live in a settings file, so they outlast the counters object. Passing a threshold stores the
 * mark at once but shows the popup later, from the main loop, which is why the tests run the loop
 * before they look at `shown_`.
 */
#include "app/imagegen/engine/lumora_feedback_counters.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

class LumoraFeedbackCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("feedback-counters-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    reopen();
  }
  void TearDown() override {
    // The counters hold a reference to the settings, so they go first.
    counters_.reset();
    settings_.reset();
    fs::remove_all(folder_);
  }
  // Stands for an app restart: both objects are dropped before the same file is opened again, so
  // the counts can only come from disk.
  void reopen() {
    counters_.reset();
    settings_.reset();
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened.ok());
    settings_ = std::move(*opened);
    // Parameters are read through a callback, so a test can change `params_` after the counters
    // exist.
    counters_ = std::make_unique<LumoraFeedbackCounters>(loop_, *settings_, [this] { return params_; },
                                                         [this] { ++shown_; });
  }

  fs::path folder_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<LumoraFeedbackCounters> counters_;
  FeedbackPopupParameters params_{.canShow = true};
  int shown_ = 0;
};

// With 200 images and 2 videos both counts sit exactly at their limits; the third video passes
// one, and one is enough.
TEST_F(LumoraFeedbackCountersTest, ThePopupComesOnceAfterAThresholdIsPassed) {
  counters_->addImagesGenerated(200);
  counters_->incrementVideosGenerated();
  counters_->incrementVideosGenerated();
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 0);  // equal counts do not trigger

  counters_->incrementVideosGenerated();
  EXPECT_TRUE(settings_->boolValue(LumoraFeedbackCounters::kShownKey));  // stored before it shows
  EXPECT_EQ(shown_, 0);
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 1);

  counters_->addImagesGenerated(50);
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 1);
}

TEST_F(LumoraFeedbackCountersTest, CountsSurviveARestartAndTheSwitchGatesThePopup) {
  params_.canShow = false;
  counters_->addImagesGenerated(300);
  counters_->incrementVideosGenerated();
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 0);

  reopen();
  EXPECT_EQ(counters_->lumoraTotalImagesGenerated.value(), 300);
  EXPECT_EQ(counters_->lumoraTotalVideosGenerated.value(), 1);
  // The popup was not used up while the switch was off: at 301 images the next count brings it.
  params_.canShow = true;
  counters_->addImagesGenerated(1);
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 1);
}

TEST_F(LumoraFeedbackCountersTest, APopupPendingWhenTheCountersGoIsDropped) {
  // One past the limit of 200, so the popup is queued; destroying the counters before the loop
  // runs must cancel it.
  counters_->addImagesGenerated(201);
  counters_.reset();
  loop_.runUntilIdle();
  EXPECT_EQ(shown_, 0);
}

}  // namespace
}  // namespace zorb::imagegen
