// A long conversation of a signed-in person's history, used as a person
// uses it in the assembled app: the sidebar's row shows it in the
// transcript at its end, with the last reply's actions clear of the
// composer; flicked back to its first turn, the jump-to-bottom button takes
// the transcript to its end again, and takes no touch beside itself. And a
// long message, whose bubble keeps above its reply.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "platform/ui/views/scroll_view.h"
#include "tests/app/root/running_app_fixture.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

constexpr int kTurns = 12;

class LongConversationTest : public testing::RunningAppFixture {
 protected:
  devbackend::DevBackend::Options backendOptions() const override {
    return {.tokenInterval = 0ms, .longConversationTurns = kTurns};
  }
  bool keepsLog() const override { return true; }

  // Signed in, the person opens the conversation from the sidebar's row;
  // its last turn shows.
  ::testing::AssertionResult openedFromTheSidebar() {
    if (!signInWithGoogle()) return ::testing::AssertionFailure() << "the sign-in did not end";
    if (!tapWhenShown(ui::byAccessibilityLabel("Open sidebar"))) return ::testing::AssertionFailure() << "no sidebar";
    if (!tapWhenShown(ui::byText(devbackend::kLongConversationTitle))) {
      return ::testing::AssertionFailure() << "no row for the conversation\n" << hands_->dump();
    }
    const std::string lastPrompt = devbackend::LongConversationSeeder::prompt(kTurns - 1);
    if (!waitUntil([&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; })) {
      return ::testing::AssertionFailure() << "the transcript does not show the opened conversation\n" << hands_->dump();
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(LongConversationTest, OpenedFromTheSidebarItShowsItsEndPagesBackAndJumpsDown) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText(devbackend::kLongConversationTitle))) << hands_->dump();

  // The last turn shows, and its reply's Regenerate button lies above the
  // composer, whose input bar (in a window over the chat's) covers the
  // transcript's end.
  const std::string lastPrompt = devbackend::LongConversationSeeder::prompt(kTurns - 1);
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; }))
      << "the transcript does not show the opened conversation\n" << hands_->dump();
  std::string frames;
  auto clearOfComposer = [&] {
    ui::View* regenerate = hands_->findVisible(ui::byAccessibilityLabel("Regenerate"));
    ui::View* composer = shown(ui::byId("textField"));
    if (!regenerate || !composer) return false;
    const ui::Rect button = hands_->frameInWindow(*regenerate);
    const ui::Rect field = ui::WindowDriver(*composer->window()).frameInWindow(*composer);
    frames = "Regenerate ends at " + std::to_string(button.maxY()) + ", the composer starts at " +
             std::to_string(field.minY());
    return button.maxY() <= field.minY();
  };
  EXPECT_TRUE(waitUntil(clearOfComposer, 5s)) << "the last reply's actions lie under the composer: " << frames;
  EXPECT_EQ(app_->conversations()->list().selectedConversation().messages.size(), 2u * kTurns);
  // Fetched once: the row's tap and the chat page coming back both ask for
  // it, and the second asks while the first still loads.
  const auto id = app_->conversations()->list().selectedConversation().conversationID;
  ASSERT_TRUE(id);
  const std::string log = logText();
  const std::string loading = "Loading conversation " + *id + " all at once";
  std::size_t loads = 0;
  for (auto at = log.find(loading); at != std::string::npos; at = log.find(loading, at + 1)) ++loads;
  EXPECT_EQ(loads, 1u) << "the conversation was fetched " << loads << " times";

  // Flicked down until the first turn shows, then the button at the end.
  const std::string firstPrompt = devbackend::LongConversationSeeder::prompt(0);
  auto firstShown = [&] { return hands_->findVisible(ui::byText(firstPrompt)) != nullptr; };
  for (int flick = 0; flick < 50 && !firstShown(); ++flick) {
    hands_->drag(ui::Point{195, 250}, ui::Point{0, 844}, 0.2);
    waitUntil(firstShown, 100ms);
  }
  ASSERT_TRUE(firstShown()) << "paging did not reach the first turn";
  EXPECT_FALSE(hands_->findVisible(ui::byText(lastPrompt)));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Jump down"), 5s)) << "no jump-to-bottom button: " << whatTakes(ui::byAccessibilityLabel("Jump down"));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; }, 5s))
      << "the button did not take the transcript to its end";
}

// The jump-to-bottom button takes the touches on itself alone: just beside
// it and just below it, in the room it keeps around itself, a touch reaches
// the transcript the person sees there.
TEST_F(LongConversationTest, TouchesBesideTheJumpDownButtonReachTheTranscript) {
  ASSERT_TRUE(openedFromTheSidebar());
  settle(1);
  hands_->drag(ui::Point{195, 250}, ui::Point{0, 600}, 0.2);
  ui::View* jump = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (jump = shown(ui::byAccessibilityLabel("Jump down"))) != nullptr; }, 5s))
      << "no jump-to-bottom button: " << whatTakes(ui::byAccessibilityLabel("Jump down"));
  auto* transcript = dynamic_cast<ui::ScrollView*>(hands_->findVisible(ui::byType("ScrollView")));
  ASSERT_NE(transcript, nullptr) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return !transcript->isDecelerating(); }, 8s));
  settle(1);

  const ui::Rect button = ui::WindowDriver(*jump->window()).frameInWindow(*jump);
  const struct {
    const char* where;
    ui::Point at;
  } beside[] = {{"before it", {button.minX() - 8, button.midY()}},
                {"after it", {button.maxX() + 8, button.midY()}},
                {"below it", {button.midX(), button.maxY() + 3}}};
  for (const auto& b : beside) {
    ui::Window* front = app_->windows().windowAt(b.at);
    ui::View* hit = front ? front->hitTest(b.at) : nullptr;
    std::string taker;
    for (ui::View* v = hit; v; v = v->superview()) taker += " < " + v->className() + "#" + v->accessibilityIdentifier();
    EXPECT_TRUE(hit && hit->isDescendant(transcript)) << b.where << " (" << b.at.x << "," << b.at.y
                                                       << ") the touch goes to" << taker;
  }
}

// A drag that starts on a formula of a reply scrolls the transcript: the
// formula's own sideways scroller, which has nothing to scroll, leaves it.
TEST_F(LongConversationTest, ADragStartedOnAFormulaScrollsTheTranscript) {
  ASSERT_TRUE(openedFromTheSidebar());
  ui::View* formula = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (formula = hands_->findVisible(ui::byType("LatexBlockView"))) != nullptr; }, 5s))
      << hands_->dump();
  auto* transcript = dynamic_cast<ui::ScrollView*>(hands_->findVisible(ui::byType("ScrollView")));
  ASSERT_NE(transcript, nullptr) << hands_->dump();
  settle(1);
  const ui::Rect place = hands_->frameInWindow(*formula);
  const double before = transcript->contentOffset().y;
  hands_->drag(ui::Point{place.midX(), place.midY()}, ui::Point{0, 200}, 0.3);
  EXPECT_TRUE(waitUntil([&] { return transcript->contentOffset().y < before - 100; }, 3s))
      << "the transcript stayed at " << transcript->contentOffset().y << " under a drag from the formula at ("
      << place.midX() << ", " << place.midY() << ")";
}

// A tap on the jump-to-bottom button while the transcript still glides
// from a flick: the glide stops where it is, and the transcript comes to
// rest at its end rather than drifting back to where the flick was headed.
TEST_F(LongConversationTest, JumpDownDuringAFlickComesToRestAtTheEnd) {
  ASSERT_TRUE(openedFromTheSidebar());
  const std::string lastPrompt = devbackend::LongConversationSeeder::prompt(kTurns - 1);
  auto lastShown = [&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; };
  settle(1);

  // A quick flick back towards the first turn, which leaves the transcript
  // gliding for a few seconds.
  hands_->drag(ui::Point{195, 250}, ui::Point{0, 500}, 0.08);
  auto* transcript = dynamic_cast<ui::ScrollView*>(hands_->findVisible(ui::byType("ScrollView")));
  ASSERT_NE(transcript, nullptr) << hands_->dump();
  ASSERT_TRUE(transcript->isDecelerating()) << "the flick left no glide";
  ui::View* jump = nullptr;
  waitUntil([&] { return (jump = shown(ui::byAccessibilityLabel("Jump down"))) != nullptr; }, 2s);
  ASSERT_NE(jump, nullptr) << "no jump-to-bottom button: " << whatTakes(ui::byAccessibilityLabel("Jump down"));
  ASSERT_TRUE(transcript->isDecelerating()) << "the glide ended before the button showed";
  ui::WindowDriver(*jump->window()).tap(*jump);

  // The glide over (without a stop it runs on for seconds), the offset
  // stands at the end.
  auto end = [&] {
    return transcript->contentSize().height + transcript->adjustedContentInset().bottom - transcript->bounds().height();
  };
  EXPECT_TRUE(waitUntil([&] { return !transcript->isDecelerating() && std::abs(transcript->contentOffset().y - end()) < 1; },
                        8s))
      << "the transcript came to rest at " << transcript->contentOffset().y << ", its end is at " << end();
  EXPECT_TRUE(lastShown()) << "the last turn does not show";
}

// A message of 5,000 characters asking for a drawing: its bubble stands
// above the reply, whose artifact card shows under it, in the live send
// and once the conversation is opened again from the sidebar.
class LongMessageTest : public testing::RunningAppFixture {
 protected:
  // Where the message's bubble ends and the reply starts, in the window;
  // none while either is not in the transcript.
  std::optional<std::pair<ui::Rect, ui::Rect>> bubbleAndReply() {
    for (ui::Window* w : app_->windows().windows()) w->layoutIfNeeded();
    ui::View* bubble = hands_->find(ui::byType("UserMessageBubbleView"));
    ui::View* reply = hands_->find(ui::byType("ZorbMessageCell"));
    if (!bubble || !reply || !hands_->find(ui::byType("ArtifactView"))) return std::nullopt;
    return std::pair{hands_->frameInWindow(*bubble), hands_->frameInWindow(*reply)};
  }
  ::testing::AssertionResult apart() {
    auto frames = bubbleAndReply();
    if (!frames) return ::testing::AssertionFailure() << "no bubble and reply with its card\n" << hands_->dump();
    const auto& [bubble, reply] = *frames;
    if (bubble.maxY() <= reply.minY()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the bubble (y " << bubble.minY() << ", height " << bubble.height()
                                         << ") runs over the reply (y " << reply.minY() << ")";
  }
};

TEST_F(LongMessageTest, ItsBubbleStaysAboveItsArtifactReplyLiveAndReopened) {
  ASSERT_TRUE(signInWithGoogle());
  std::string text = "Make a drawing please.";
  for (int word = 0; text.size() < 5000; ++word) text += " word" + std::to_string(word % 10);
  text.resize(5000);
  ASSERT_TRUE(send(text));
  EXPECT_TRUE(waitUntil([&] { return bubbleAndReply().has_value(); }, 10s)) << hands_->dump();
  settle(1);
  EXPECT_TRUE(apart()) << "live";

  const std::string title = app_->conversations()->list().selectedConversation().title;
  ASSERT_FALSE(title.empty());
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText("New Conversation"))) << hands_->dump();
  EXPECT_TRUE(waitUntil([&] { return !bubbleAndReply().has_value(); }, 10s));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText(title))) << hands_->dump();
  EXPECT_TRUE(waitUntil([&] { return bubbleAndReply().has_value(); }, 10s)) << hands_->dump();
  settle(1);
  EXPECT_TRUE(apart()) << "reopened";
}

}  // namespace
}  // namespace zorb::root
