/*
 * Follows a simulated window keyboard through KeyboardTrackingViewModel and checks which side its
 * changes are reported on. The first responder decides the side: the composer's text view feeds
 * the observed publisher and flag, another field feeds the other pair. The bottom inset is shared
 * by both. Tests focus a view first, then show or hide the keyboard, and advance the app's clock
 * so that the did-show and did-hide events arrive.
 */
#include "app/input/keyboard_tracking_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/resizable_text_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::input {
namespace {

using Event = appui::KeyboardObserver::Event;

// The window's simulated keyboard, brought up by the composer's text view
// or by another text field.
class KeyboardTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.setRoot(controller_);
    app_.layout();
    controller_->view()->addSubview(composerText_);
    controller_->view()->addSubview(search_);
    composerText_->setFrame({0, 700, 390, 44});
    search_->setFrame({0, 100, 390, 44});
    subs_.push_back(tracking_.infoChangedByObservedKeyboard.sink([this](const auto& i) { observed_.push_back(i.event); }));
    subs_.push_back(tracking_.infoChangedByOtherKeyboard.sink([this](const auto& i) { other_.push_back(i.event); }));
  }
  // Must return void because ASSERT_TRUE does; a failure leaves this helper but not the test that
  // called it.
  void focus(ui::View& v) { ASSERT_TRUE(app_.window().makeFirstResponder(&v)); }

  ui::TestApp app_;
  std::shared_ptr<ui::ViewController> controller_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<appui::ResizableTextView> composerText_ = std::make_shared<appui::ResizableTextView>();
  std::shared_ptr<ui::TextField> search_ = std::make_shared<ui::TextField>();
  // Declared after app_ because its initializer uses the window, and members are built in the
  // order they are declared.
  KeyboardTrackingViewModel tracking_{app_.window()};
  std::vector<Event> observed_, other_;
  // Declared last so that the subscriptions are destroyed first, before the vectors their sinks
  // write to.
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(KeyboardTrackingTest, TheComposersKeyboardGoesToTheObservedSide) {
  focus(*composerText_);  // brings up the keyboard
  app_.window().showKeyboard(300);
  // The flag and the inset are already set before the clock moves; only the did-show event needs
  // the advance that follows.
  EXPECT_TRUE(tracking_.keyboardPresentedByObservedKeyboard.value());
  EXPECT_EQ(tracking_.keyboardAdditionalBottomInset(), 300);
  app_.advance(1);
  EXPECT_TRUE(std::find(observed_.begin(), observed_.end(), Event::didShow) != observed_.end());
  EXPECT_TRUE(other_.empty());
  EXPECT_FALSE(tracking_.keyboardPresentedByOtherKeyboard.value());

  std::vector<std::pair<double, bool>> order;
  // Records the inset seen at each change of the flag. The first pair, {300, true}, is the current
  // value delivered on subscribing, before the keyboard is hidden.
  auto sub = tracking_.keyboardPresentedByObservedKeyboard.sink(
      [&](bool up) { order.emplace_back(tracking_.keyboardAdditionalBottomInset(), up); });
  app_.window().hideKeyboard();
  app_.advance(1);
  // The inset is 0 before the flag turns false; did-hide sends false again.
  EXPECT_EQ(order, (std::vector<std::pair<double, bool>>{{300, true}, {0, false}, {0, false}}));
}

TEST_F(KeyboardTrackingTest, AnotherFieldsKeyboardMovesOnlyTheOtherSideButTheSharedInset) {
  focus(*search_);
  app_.window().showKeyboard(250);
  app_.advance(1);
  EXPECT_TRUE(tracking_.keyboardPresentedByOtherKeyboard.value());
  EXPECT_FALSE(tracking_.keyboardPresentedByObservedKeyboard.value());
  EXPECT_EQ(tracking_.keyboardAdditionalBottomInset(), 250);
  EXPECT_FALSE(other_.empty());
  EXPECT_TRUE(observed_.empty());
}

TEST_F(KeyboardTrackingTest, FrameChangesPassThroughAndAnOffscreenFrameIsNotPresented) {
  focus(*composerText_);
  // Starts from a hidden keyboard with the composer still the field to observe, so a later true
  // could only come from the event handed in below.
  app_.window().hideKeyboard();
  app_.advance(1);
  ASSERT_FALSE(tracking_.keyboardPresentedByObservedKeyboard.value());
  const double height = app_.window().bounds().height();
  // The frame begins at the window's bottom edge, so none of it is visible. Although the event
  // says will-show, neither the flag nor the inset may change.
  KeyboardTrackingViewModel::Info offscreen{.endFrame = {0, height, 390, 300}, .event = Event::willShow};
  tracking_.handleKeyboardChange(offscreen);
  EXPECT_FALSE(tracking_.keyboardPresentedByObservedKeyboard.value());
  EXPECT_EQ(tracking_.keyboardAdditionalBottomInset(), 0);
  app_.window().showKeyboard(300);
  // A frame change with a height of 344 leaves the inset at the 300 set by showKeyboard.
  KeyboardTrackingViewModel::Info emoji{.endFrame = {0, 500, 390, 344}, .event = Event::willChangeFrame};
  tracking_.handleKeyboardChange(emoji);
  EXPECT_EQ(tracking_.keyboardAdditionalBottomInset(), 300);

  // Without a class name to observe, the composer's keyboard is another one.
  tracking_.textFieldClassNameToObserve.reset();
  EXPECT_FALSE(tracking_.isObservedKeyboard());
}

}  // namespace
}  // namespace zorb::input
