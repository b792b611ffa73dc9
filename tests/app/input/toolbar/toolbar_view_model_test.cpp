/*
 * Exercises the toolbar view model without any interface, passing null for both constructor
 * arguments. It separates three ways of telling others about a change. The action signals reach
 * those already listening and keep nothing; the size and frame subjects hand their latest value to
 * a new subscriber; the published flags notify on each write, even one that changes nothing. A
 * small log turns the signals into a list of names, so that a test can compare all that fired at
 * once.
 */
#include "app/input/toolbar/toolbar_view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorb::input {
namespace {

using models::CompositionAction;

// Records which of the seven signals fired, by name.
struct SignalLog {
  // The sinks keep a pointer to this log, so it must stay where it was built and not be copied or
  // moved.
  explicit SignalLog(ToolbarViewModel& toolbar) {
    const std::pair<const char*, ToolbarViewModel::Signal*> signals[] = {
        {"editMessage", &toolbar.editMessage},       {"makeImage", &toolbar.makeImage},
        {"editImage", &toolbar.editImage},           {"makeApp", &toolbar.makeApp},
        {"presentCamera", &toolbar.presentCamera},   {"presentPhotosPicker", &toolbar.presentPhotosPicker},
        {"presentFiles", &toolbar.presentFiles}};
    for (const auto& [name, signal] : signals) {
      std::string n = name;
      signal->sink([this, n](std::monostate) { fired.push_back(n); }).store(subscriptions);
    }
  }
  std::vector<std::string> fired;
  // Declared after the list and so destroyed before it, which ends the subscriptions while the
  // list they write to still exists.
  runtime::CancellableSet subscriptions;
};

TEST(ToolbarViewModelTest, EachActionSignalsExactlyItsOwnSubject) {
  static const struct {
    CompositionAction action;
    const char* subject;
  } cases[] = {{CompositionAction::makeImage, "makeImage"},     {CompositionAction::editImage, "editImage"},
               {CompositionAction::makeApp, "makeApp"},         {CompositionAction::camera, "presentCamera"},
               {CompositionAction::photos, "presentPhotosPicker"}, {CompositionAction::files, "presentFiles"}};
  for (const auto& c : cases) {
    ToolbarViewModel toolbar(nullptr, nullptr);
    SignalLog log(toolbar);
    toolbar.perform(c.action);
    // Comparing the whole list catches a wrong subject, a second firing and any extra signal,
    // including editMessage, which none of these actions may raise.
    EXPECT_EQ(log.fired, std::vector<std::string>{c.subject}) << models::rawValue(c.action);
  }
}

TEST(ToolbarViewModelTest, ASignalSentBeforeAnyoneListensIsLost) {
  ToolbarViewModel toolbar(nullptr, nullptr);
  toolbar.perform(CompositionAction::camera);
  // The log subscribes after the camera signal has gone out. If signals kept their last value,
  // presentCamera would appear in it.
  SignalLog log(toolbar);
  EXPECT_TRUE(log.fired.empty());
}

TEST(ToolbarViewModelTest, SizesAreNoneUntilMeasuredThenTheLatestReachesNewSubscribers) {
  ToolbarViewModel toolbar(nullptr, nullptr);
  const runtime::CurrentValueSubject<std::optional<ui::Size>>* sizes[] = {
      &toolbar.toolbarContentSize, &toolbar.toolbarVoiceChatInputSize, &toolbar.toolbarImageControlsSize};
  for (const auto* subject : sizes) {
    std::vector<std::optional<ui::Size>> seen;
    auto first = subject->sink([&](const std::optional<ui::Size>& s) { seen.push_back(s); });
    subject->send(ui::Size{390, 60});
    subject->send(ui::Size{390, 80});
    std::optional<ui::Size> late;
    auto second = subject->sink([&](const std::optional<ui::Size>& s) { late = s; });
    // The three values are the empty one delivered on subscribing, then 390 by 60 and 390 by 80.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0]);
    EXPECT_EQ(late, (ui::Size{390, 80}));
  }
  // Starts with a real rectangle on purpose: the check below can pass only if subscribing
  // delivered an empty value that overwrote it.
  std::optional<ui::Rect> frame = ui::Rect{1, 1, 1, 1};
  auto sub = toolbar.toolbarContentFrame.sink([&](const std::optional<ui::Rect>& f) { frame = f; });
  EXPECT_FALSE(frame);
}

TEST(ToolbarViewModelTest, AFreshToolbarStartsClosedEnabledAndWithoutPlayer) {
  ToolbarViewModel toolbar(nullptr, nullptr);
  EXPECT_FALSE(toolbar.isPresentingSupplementary());
  EXPECT_FALSE(toolbar.isDisabled());
  EXPECT_FALSE(toolbar.isModelSelectorPresented.value());
  EXPECT_FALSE(toolbar.modelSelectorNamespaceID());
  EXPECT_EQ(toolbar.toolbarCornerRadius, 24);
  EXPECT_TRUE(toolbar.toolbarAllowHitTest.empty());
  // Stops the test here on null, because the checks after it dereference the manager.
  ASSERT_TRUE(toolbar.textToSpeechManager);
  EXPECT_FALSE(toolbar.textToSpeechManager->currentPlayer.value());
  EXPECT_EQ(toolbar.textToSpeechManager->textToSpeechBarHeight.value(), 0);
}

TEST(ToolbarViewModelTest, PublishedFlagsNotifyObserversAndTheirPublishersOnEveryWrite) {
  ToolbarViewModel toolbar(nullptr, nullptr);
  int changes = 0;
  toolbar.changeSignal().subscribe([&] { ++changes; });
  std::vector<bool> supplementary;
  auto sub = toolbar.isPresentingSupplementaryPublisher().sink([&](bool v) { supplementary.push_back(v); });
  toolbar.setPresentingSupplementary(true);
  toolbar.setPresentingSupplementary(true);
  toolbar.setDisabled(true);
  // The first false is the current value delivered on subscribing. The second true is an equal
  // write and is still published.
  EXPECT_EQ(supplementary, (std::vector<bool>{false, true, true}));
  // Two writes to the supplementary flag and one to the disabled flag: the change signal covers
  // both, while the publisher above carries its own flag alone.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(toolbar.isDisabled());
}

TEST(ToolbarViewModelTest, TheChatLayerClearsTheModelButtonNamespaceThroughItsInterface) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  toolbar->setModelSelectorNamespaceID("model-selector-ns");
  std::shared_ptr<chat::ToolbarViewModel> narrow = toolbar;
  // Written through the full type and read through the narrow one, then the other way round, so
  // both must reach the same stored value.
  EXPECT_EQ(narrow->modelSelectorNamespaceID(), "model-selector-ns");
  narrow->setModelSelectorNamespaceID(std::nullopt);
  EXPECT_FALSE(toolbar->modelSelectorNamespaceID());
}

}  // namespace
}  // namespace zorb::input
