// The image tab's toast on virtual time: display times per kind, hiding by
// text, the image rate-limit window, the delayed loading notice and the
// drag rules.
#include "app/imagegen/library/image_tab_toasts.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

using Kind = LumoraToastMessage::Kind;

LumoraToastMessage toast(std::optional<Kind> kind, std::string text, std::optional<double> duration = std::nullopt) {
  return {.kind = kind, .message = std::move(text), .overrideShowDuration = duration};
}

// The toasts are declared after the clock they refer to, so they are destroyed before it.
struct ToastsTest : ::testing::Test {
  ui::ManualTimeline clock;
  ImageTabToasts toasts{clock};
  std::string shown() const { return toasts.errorMessage() ? toasts.errorMessage()->message : "-"; }
  // Sends at an absolute time.
  void sendAt(double t, const std::optional<LumoraToastMessage>& m) {
    // The clock moves by the difference, so times within a test must not go backwards.
    clock.advance(t - clock.now());
    toasts.receive(m);
  }
};

TEST_F(ToastsTest, EachKindHidesAfterItsDisplayTime) {
  static const struct {
    std::optional<Kind> kind;
    std::optional<double> override;
    double seconds;
  } cases[] = {
      {std::nullopt, std::nullopt, 6}, {std::nullopt, 10, 10},     {Kind::quickFailure, std::nullopt, 3},
      {Kind::success, std::nullopt, 2}, {Kind::rateLimitVideo, std::nullopt, 15},
  };
  // Each case gets its own clock and toast, so no check left from one case can hide the next one's
  // message. Reading 0.01 s before and then at the limit pins the display time from both sides.
  for (const auto& c : cases) {
    ui::ManualTimeline t;
    ImageTabToasts local(t);
    local.receive(toast(c.kind, "m", c.override));
    t.advance(c.seconds - 0.01);
    EXPECT_TRUE(local.errorMessage()) << c.seconds;
    t.advance(0.01);
    EXPECT_FALSE(local.errorMessage()) << c.seconds;
  }
}

// Each message schedules its own check 6 s later, and a newer message does not cancel it. The
// check compares texts, so the second "Same", sent at 5, is hidden at 6 after a single second.
TEST_F(ToastsTest, AnEarlierCheckHidesALaterToastOnlyWithTheSameText) {
  sendAt(0, toast(std::nullopt, "Same"));
  sendAt(5, toast(std::nullopt, "Same"));
  clock.advance(1);  // t = 6: the first check finds the same text
  EXPECT_EQ(shown(), "-");

  // The check left over from t = 5 comes due at 11, while "First" is showing, and leaves it alone
  // because the text differs.
  sendAt(10, toast(std::nullopt, "First"));
  sendAt(15, toast(std::nullopt, "Second"));
  clock.advance(1);  // t = 16: the first check finds another text
  EXPECT_EQ(shown(), "Second");
  clock.advance(5);  // t = 21
  EXPECT_EQ(shown(), "-");
}

// The notice at 0 silences the one at 5. The notice at 25 is shown without starting a new quiet
// spell, since 26 is shown too. The one at 26 does start one: 46, 20 s later, is dropped and 47 is
// shown.
TEST_F(ToastsTest, ImageRateLimitWindow) {
  static const struct {
    double at;
    bool shows;
  } steps[] = {{0, true}, {5, false}, {25, true}, {26, true}, {46, false}, {47, true}};
  for (const auto& s : steps) {
    // Clearing first means that a toast seen after the send belongs to this step and is not an
    // earlier one still on display.
    toasts.receive(std::nullopt);
    sendAt(s.at, toast(Kind::rateLimitImage, "Image limit reached."));
    EXPECT_EQ(shown() != "-", s.shows) << "at " << s.at;
  }
  // Video rate-limit notices are never dropped.
  for (double at : {60.0, 61.0}) {
    toasts.receive(std::nullopt);
    sendAt(at, toast(Kind::rateLimitVideo, "Video limit reached."));
    EXPECT_EQ(shown(), "Video limit reached.");
  }
}

// The display time counts from receipt, not from the late appearance: 0.3 + 9.69 + 0.01 = 10 s, so
// the notice is visible for 9.7 s.
TEST_F(ToastsTest, LoadingNoticeComesLateButHidesOnTime) {
  sendAt(0, toast(Kind::loadingMediaPost, "Loading..."));
  EXPECT_EQ(shown(), "-");
  clock.advance(0.3);
  EXPECT_EQ(shown(), "Loading...");
  clock.advance(9.69);
  EXPECT_EQ(shown(), "Loading...");
  clock.advance(0.01);
  EXPECT_EQ(shown(), "-");
}

TEST_F(ToastsTest, DragFollowsDownResistsUpAndDismissesPast25) {
  toasts.receive(toast(std::nullopt, "m"));
  // Downward drags move the toast one to one, while upward ones move it by a tenth, so -100
  // becomes -10. Letting go after an upward drag returns it to 0 and keeps the message.
  toasts.dragChanged(40);
  EXPECT_EQ(toasts.dragOffset(), 40);
  toasts.dragChanged(-100);
  EXPECT_EQ(toasts.dragOffset(), -10);
  toasts.dragEnded(-100);
  EXPECT_EQ(toasts.dragOffset(), 0);
  toasts.dragEnded(25);
  EXPECT_EQ(shown(), "m") << "25 points springs back";
  toasts.dragEnded(26);
  EXPECT_EQ(shown(), "-");
  EXPECT_EQ(toasts.dragOffset(), 26) << "leaves from where it was let go";
  // A dropped rate-limit notice still resets the offset.
  toasts.receive(toast(Kind::rateLimitImage, "r"));
  // Gives the repeated notice an offset to clear. The clock has not moved since the first one, so
  // the repeat falls in its quiet spell and is dropped.
  toasts.dragChanged(12);
  toasts.receive(toast(Kind::rateLimitImage, "r"));
  EXPECT_EQ(toasts.dragOffset(), 0);
}

// The toast goes out of scope with its delayed notice still pending. Running the clock dry
// afterwards would reach a callback that still used the destroyed object.
TEST_F(ToastsTest, ChecksDoNothingOnceTheOwnerIsGone) {
  {
    ImageTabToasts gone(clock);
    gone.receive(toast(Kind::loadingMediaPost, "Loading..."));
  }
  clock.runUntilIdle();
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace zorb::imagegen

namespace zorb::imagegen {
namespace {

TEST(ImageTabToastsChannelTest, FollowsTheEnginesChannelWhileListening) {
  ui::ManualTimeline clock;
  ImageTabToasts toasts(clock);
  runtime::PassthroughSubject<std::optional<LumoraToastMessage>> channel;
  {
    // Listening lasts as long as the returned subscription, so the inner scope decides when it
    // ends. An empty value on the channel clears the toast.
    auto subscription = toasts.listen(channel);
    channel.send(LumoraToastMessage{.message = "Connection timed out."});
    ASSERT_TRUE(toasts.errorMessage());
    channel.send(std::nullopt);
    EXPECT_FALSE(toasts.errorMessage());
  }
  // The toast was already cleared inside the scope, so anything showing after this send could only
  // be this message.
  channel.send(LumoraToastMessage{.message = "unheard"});
  EXPECT_FALSE(toasts.errorMessage()) << "a message sent while not listening is never shown";
}

}  // namespace
}  // namespace zorb::imagegen
