/*
 * Checks which box stands under a reply that failed or was cancelled, and the wording taken from
 * its error. A message's state, its text and its number of siblings go to choose, which names a
 * Row; make turns the same inputs into a view or into null. The first test runs both over one
 * table, so the decision and the built view can't drift apart. The others check the two texts
 * derived from an error, and taps on the retry button with and without a living host.
 */
#include "app/conversation/cells/reply/zorb_message_error_view.h"

#include <gtest/gtest.h>

#include "app/chat/assets_manager_error.h"
#include "app/conversation/cells/reply/message_error_texts.h"
#include "app/conversation/cells/reply/rate_limit_view.h"
#include "app/conversation/cells/reply/retry_button.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"

namespace zorb::conversation {
namespace {

using Row = ZorbMessageErrorView::Row;

// rpc codes
constexpr int kUnknown = 2, kInvalidArgument = 3, kDeadline = 4, kExhausted = 8, kUnavailable = 14;

// Every message shares one id and sender, so a case differs only in state, text and siblings.
// Empty text stands for a reply that produced no content.
models::Message reply(models::Message::State state, std::string text = {}) {
  models::Message m;
  m.localID = "r1";
  m.sender = models::Sender::zorb;
  m.message = std::move(text);
  m.state = std::move(state);
  return m;
}

models::Message failed(Error e, std::string text = {}) { return reply(models::Message::State::failed(std::move(e)), std::move(text)); }

// The same code can lead to different rows, so the message text matters too: code 8 gives
// rateLimit for "Too many messages" but uploadFailed for the storage quota. Siblings and content
// matter for the general failure: "Internal hiccup" gives retry when alone and empty, but failed
// with two siblings or with partial text.
TEST(ZorbMessageErrorViewTest, FirstMatchingRowPicksTheBox) {
  // Kept in a variable because the expected description is computed from this same error rather
  // than spelled out.
  const Error tooLarge = chat::AssetsManagerError::fileSizeTooLarge(100, 200).error();
  const struct {
    const char* name;
    models::Message message;
    int siblings;
    Row row;
    std::optional<std::string> text;  // the dimmed line or the description under the button
  } cases[] = {
      {"message limit", failed(Error("rpc", "Too many messages", kExhausted)), 1, Row::rateLimit, std::nullopt},
      {"storage quota is an upload failure", failed(Error("rpc", "User exceeds their storage quota", kExhausted)), 1,
       Row::uploadFailed, ZorbMessageErrorView::kUploadFailed},
      {"offline", failed(Error("connection", "unavailable: not connected", kUnavailable)), 1, Row::offline,
       ZorbMessageErrorView::kOffline},
      {"moderated", failed(Error("rpc", "Content Moderated", kInvalidArgument), "partial"), 1, Row::moderated,
       ZorbMessageErrorView::kModerated},
      {"deadline", failed(Error("rpc", "", kDeadline)), 1, Row::timedOut, ZorbMessageErrorView::kTimedOut},
      {"stream closed", failed(Error("stream", "StreamClosed")), 1, Row::timedOut, ZorbMessageErrorView::kTimedOut},
      {"upload refused", failed(Error("rpc", "Cannot be uploaded", kInvalidArgument)), 1, Row::uploadFailed,
       ZorbMessageErrorView::kUploadFailed},
      {"file too large", failed(tooLarge), 1, Row::edit, errorReadableDescription(tooLarge)},
      {"other failure without content", failed(Error("rpc", "Internal hiccup", 13)), 1, Row::retry, "Internal hiccup"},
      {"unknown failure", failed(Error("rpc", "", kUnknown)), 1, Row::retry, "unknown"},
      {"failure without content among siblings", failed(Error("rpc", "Internal hiccup", 13)), 2, Row::failed,
       "Internal hiccup"},
      {"failure with content", failed(Error("rpc", "Internal hiccup", 13), "Half an answer"), 1, Row::failed,
       "Internal hiccup"},
      {"cancelled without content", reply(models::Message::State::cancelled()), 1, Row::cancelledRetry, std::nullopt},
      {"cancelled among siblings", reply(models::Message::State::cancelled()), 2, Row::none, std::nullopt},
      {"cancelled with content", reply(models::Message::State::cancelled(), "Some"), 1, Row::none, std::nullopt},
      {"finished", reply(models::Message::State::finished(), "Done"), 1, Row::none, std::nullopt},
      {"loading", reply(models::Message::State::loading()), 1, Row::none, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZorbMessageErrorView::choose(c.message, c.siblings), c.row);
    auto box = ZorbMessageErrorView::make(c.message, c.siblings, std::nullopt, {});
    // Null is the answer for Row::none and for no other row.
    EXPECT_EQ(box == nullptr, c.row == Row::none);
    if (c.row == Row::rateLimit) {
      EXPECT_NE(dynamic_cast<RateLimitView*>(box.get()), nullptr);
    }
    // Casting a null box gives null, so the Row::none cases end here along with any box that is no
    // ErrorView.
    auto* error = dynamic_cast<ErrorView*>(box.get());
    if (!error) continue;
    // The heading may be absent, but if present it must have exactly this text.
    EXPECT_FALSE(error->errorOccurredLabel() && error->errorOccurredLabel()->text() != "An error occurred");
    // A case without text demands that the label is missing, not merely empty, as with
    // cancelledRetry.
    if (c.text) {
      ASSERT_NE(error->messageLabel(), nullptr);
      EXPECT_EQ(error->messageLabel()->text(), *c.text);
    } else {
      EXPECT_EQ(error->messageLabel(), nullptr);
    }
    const bool hasButton = c.row == Row::edit || c.row == Row::retry || c.row == Row::cancelledRetry;
    // An assertion rather than an expectation, because the button is dereferenced below.
    ASSERT_EQ(error->retryButton() != nullptr, hasButton);
    if (!hasButton) continue;
    const auto& button = error->retryButton()->buttonConfiguration;
    EXPECT_EQ(button.title, c.row == Row::edit ? "Edit" : "Retry");
    EXPECT_EQ(button.icon, c.row == Row::edit ? "pencil" : "arrow.clockwise");
    // The big form belongs to a cancelled reply; a failed one gets the ordinary Retry button.
    EXPECT_EQ(button.isBigRetryButton, c.row == Row::cancelledRetry);
  }
}

// The display message puts the code's name before an rpc error's text, while the readable one
// leaves it out: code 8 with "Slow down" gives "resourceExhausted: Slow down" and "Slow down".
// With no text the code's name stands alone, except for code 2, which displays "Connection
// Failed.". Errors of the other domains here keep their text unchanged, and two known rpc texts
// get a friendlier readable sentence.
TEST(ZorbMessageErrorViewTest, DisplayMessagesOfRemoteFailures) {
  static const struct {
    Error error;
    const char* display;
    const char* readable;
  } cases[] = {
      {Error("rpc", "", kUnknown), "Connection Failed.", "unknown"},
      {Error("rpc", "Slow down", kExhausted), "resourceExhausted: Slow down", "Slow down"},
      {Error("rpc", "", kDeadline), "deadlineExceeded", "deadlineExceeded"},
      {Error("connection", "unavailable: offline", kUnavailable), "unavailable: offline", "unavailable: offline"},
      {Error("files", "Disk full"), "Disk full", "Disk full"},
      {Error("rpc", "client is not connected", kUnavailable), "unavailable: client is not connected",
       "Internet connection appears to be offline."},
      {Error("rpc", "failed to decode response message of type zorb_api.AddResponseResponse (3 bytes)", 13),
       "internalError: failed to decode response message of type zorb_api.AddResponseResponse (3 bytes)",
       "Failed to get response."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorDisplayMessage(c.error), c.display);
    EXPECT_EQ(errorReadableDescription(c.error), c.readable);
  }
  EXPECT_TRUE(isUnavailableConnectError(Error("rpc", "", kUnavailable)));
  // Code 14 isn't enough by itself; the error's domain counts as well.
  EXPECT_FALSE(isUnavailableConnectError(Error("files", "", kUnavailable)));
}

// No expectation follows the taps: the test passes if both return normally.
TEST(ZorbMessageErrorViewTest, ButtonsDoNothingOnceTheScreenIsGone) {
  ui::TestApp app;
  auto host = std::make_shared<testing::MessageCellTestHost>();
  auto box = ZorbMessageErrorView::make(failed(Error("rpc", "Internal hiccup", 13)), 1, std::nullopt, host);
  auto* error = dynamic_cast<ErrorView*>(box.get());
  ASSERT_NE(error, nullptr);
  // Without a chat view model, and then without the screen, a tap is dropped.
  error->retryButton()->handleTap();
  // Drops the test's own hold on the host while the box lives on, so the button has to cope with a
  // host that went away after it was built.
  host.reset();
  error->retryButton()->handleTap();
}

}  // namespace
}  // namespace zorb::conversation
