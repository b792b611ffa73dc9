/*
 * Checks that alerts go up on a later turn of the main loop while share sheets go up within the
 * call, and that a failed task is both logged and shown. Each test builds its own loop and window.
 * The window's system() records alerts and shares, and the test plays the user by choosing an
 * action or finishing a share.
 */
#include "app/ui/alert_presenter.h"

#include <gtest/gtest.h>

#include "app/ui/task_with_error_presenting.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

// The window is null until a test sets it. The callback reads the member at each call, so a window
// set later is found. It holds this object's address, so an instance must not be copied or moved.
struct Presenting {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::shared_ptr<ui::Window> window;
  AlertPresenter alerts{loop, [this] { return window; }};
};

// Lays the window out at once, so the root view already has its size when a share sheet is
// anchored to its middle.
std::shared_ptr<ui::Window> windowWithRoot(ui::ManualTimeline& timeline, ui::TraitCollection traits) {
  auto window = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline, traits);
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->layoutIfNeeded();
  return window;
}

TEST(AlertPresenterTest, AnErrorAlertComesLaterOnTheMainLoopWithOneOkAndNeedsAWindow) {
  Presenting p;
  ui::ManualTimeline timeline;
  p.alerts.presentErrorAlert("");
  p.loop.runUntilIdle();  // no window yet: nothing, and no failure
  p.window = windowWithRoot(timeline, ui::TraitCollection::phone());
  // The earlier request was dropped, not kept for later: with this one, exactly one alert is up.
  // An empty message still makes an alert.
  p.alerts.presentErrorAlert("");
  EXPECT_TRUE(p.window->system().alerts.empty()) << "not inside the call";
  p.loop.runUntilIdle();
  ASSERT_EQ(p.window->system().alerts.size(), 1u);
  const auto& alert = p.window->system().alerts[0];
  EXPECT_EQ(alert.title, "Error");
  EXPECT_EQ(alert.message, "");
  ASSERT_EQ(alert.actions.size(), 1u);
  EXPECT_EQ(alert.actions[0].title, "Ok");
  EXPECT_TRUE(p.window->system().chooseAlertAction(0, "Ok"));

  int chosen = 0;
  p.alerts.presentAlert("Delete chat?", std::nullopt,
                        {{"Delete", ui::AlertActionStyle::destructive, [&] { ++chosen; }},
                         {"Cancel", ui::AlertActionStyle::cancel, {}}});
  p.loop.runUntilIdle();
  // The answered alert stays in the record, so the new one has index 1.
  ASSERT_EQ(p.window->system().alerts.size(), 2u);
  EXPECT_EQ(p.window->system().alerts[1].actions[1].title, "Cancel");
  p.window->system().chooseAlertAction(1, "Delete");
  EXPECT_EQ(chosen, 1);
}

TEST(AlertPresenterTest, TheShareSheetIsAnchoredMidViewWithoutArrowOnlyOnTabletsAndReportsACompletedActivityOnce) {
  for (bool pad : {false, true}) {
    Presenting p;
    ui::ManualTimeline timeline;
    p.window = windowWithRoot(timeline, pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone());
    std::vector<std::string> chosen;
    p.alerts.presentShareSheet({"https://zorb.app/s/1"}, [&](const std::string& type) { chosen.push_back(type); });
    p.alerts.presentShareSheet({"second"}, [&](const std::string& type) { chosen.push_back(type); });
    // Both sheets are up without running the loop.
    auto& shares = p.window->system().shares;
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].items, std::vector<std::string>{"https://zorb.app/s/1"});
    if (pad) {
      // The middle of a 390 by 844 window is 195, 422; the anchor is a point without size.
      EXPECT_EQ(shares[0].popoverSourceRect, (ui::Rect{195, 422, 0, 0}));
      EXPECT_FALSE(shares[0].popoverHasArrow);
    } else {
      EXPECT_FALSE(shares[0].popoverSourceRect);
    }
    // One share is completed and the other cancelled, so the single entry in the list has to come
    // from the first.
    p.window->system().finishShare(0, true, "com.apple.UIKit.activity.Mail");
    p.window->system().finishShare(1, false);
    EXPECT_EQ(chosen, std::vector<std::string>{"com.apple.UIKit.activity.Mail"}) << "cancel reports nothing";
  }
}

TEST(AlertPresenterTest, ALinkWithAPreviewSharesItsAddressForEveryActivity) {
  // The address stays the same whatever the activity; title and icon travel apart from it, in the
  // link metadata.
  URLWithImagePreviewItemSource source("https://zorb.app/s/2", ui::Image::named("icon", {60, 60}), "Chat title");
  EXPECT_EQ(source.placeholderItem(), "https://zorb.app/s/2");
  EXPECT_EQ(source.item("com.apple.UIKit.activity.Message"), "https://zorb.app/s/2");
  auto metadata = source.linkMetadata();
  EXPECT_EQ(metadata.title, "Chat title");
  EXPECT_EQ(metadata.icon.name(), "icon");
}

runtime::Task<Result<void>> succeed() { co_return Result<void>(); }
runtime::Task<Result<void>> fail() { co_return Error("rpc", "Chat not found", 5); }

TEST(AlertPresenterTest, AFailedOperationIsLoggedOnceAndAlertedWhileASuccessIsNeither) {
  Presenting p;
  ui::ManualTimeline timeline;
  p.window = windowWithRoot(timeline, ui::TraitCollection::phone());
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines;
  // The presenting bundles where the alert goes, how an error becomes readable text and where the
  // log line goes.
  ErrorPresenting presenting{&p.alerts, [](const Error& e) { return "Readable: " + e.message(); },
                             [&](std::string_view line, telemetry::LogLevel level) { lines.emplace_back(line, level); }};
  runtime::spawnDetached(p.loop, taskWithErrorPresenting(succeed(), presenting));
  p.loop.runUntilIdle();
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(p.window->system().alerts.empty());
  runtime::spawnDetached(p.loop, taskWithErrorPresenting(fail(), presenting));
  // One run is enough for both the task and the alert it queues on the same loop.
  p.loop.runUntilIdle();
  ASSERT_EQ(lines.size(), 1u);
  // Finding the text at position 0 makes this a prefix check; the rest of the line is left open.
  EXPECT_EQ(lines[0].first.rfind("taskWithErrorPresenting: ", 0), 0u);
  EXPECT_EQ(lines[0].second, telemetry::LogLevel::error);
  ASSERT_EQ(p.window->system().alerts.size(), 1u);
  EXPECT_EQ(p.window->system().alerts[0].message, "Readable: Chat not found");
}

}  // namespace
}  // namespace zorb::appui
