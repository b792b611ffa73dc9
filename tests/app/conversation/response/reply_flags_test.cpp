/*
 * Checks how a reply's state, error and content decide what is shown for it. The two table tests
 * build a reply per row and pass it through one helper, which updates a ReplyViewState, feeds the
 * resulting fields to ReplyFlags::compute and then asks for the main block, the action bar flag
 * and the error texts. The flags are therefore tested on values the view state really produces,
 * not on hand-set ones. The last test keeps a single ReplyViewState through several updates and
 * checks its return value, its error and what it sends to the research subject.
 */
#include <gtest/gtest.h>

#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_errors.h"
#include "app/conversation/response/reply_flags.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/rpc/code.h"

namespace zorb::conversation::reply {
namespace {

using State = models::Message::State;

// Stores the rpc code as the error's integer code under the rpc domain. Errors built directly with
// the domain "stream" in the tests below carry no rpc code, so only their message can matter.
Error rpcError(rpc::Code code, std::string message) {
  return Error(chat::kRpcErrorDomain, std::move(message), static_cast<int>(code));
}

models::Conversation conversationWith(const models::Message& reply, bool siblings) {
  models::Message prompt;
  prompt.localID = "p";
  prompt.message = "Draw me a fox";
  std::vector<models::Message> messages{prompt, reply};
  if (siblings) {
    // The copy keeps the reply's parent "p" and gets its own id, which makes it a second version
    // of the same answer. Inserting at index 1 gives the order p, r0, r, so the tested reply stays
    // last.
    models::Message other = reply;
    other.localID = "r0";
    messages.insert(messages.begin() + 1, other);
  }
  return models::Conversation({}, messages, {});
}

struct Outcome {
  ReplyMainBlock block;
  bool showsActions;
  std::vector<std::string> texts;
};

Outcome run(const models::Message& reply, bool siblings) {
  const auto conversation = conversationWith(reply, siblings);
  runtime::CurrentValueSubject<std::string> research("");
  ReplyViewState state;
  state.update(reply, research);
  // Points into state, so state must stay alive and must not be updated again until errorTexts has
  // been read. It is null when the reply did not fail.
  const Error* error = state.messageError ? &*state.messageError : nullptr;
  const ReplyFlags flags = ReplyFlags::compute({.messageError = error,
                                                .messageState = state.messageState,
                                                .showExplicitRetryButton = state.showExplicitRetryButton,
                                                .hasDisplayedText = !state.displayedZorbMessageContent.empty(),
                                                .hasThinkingMessage = state.thinkingMessage.has_value(),
                                                .hasPlumbexItems = !state.plumbexItems.empty(),
                                                .finishedDueToSwitchToVoice = reply.finishedDueToSwitchToVoice,
                                                .generatedImages = &reply.generatedImages,
                                                .conversation = &conversation,
                                                .messageID = reply.localID});
  Outcome out{chooseMainBlock(flags, state, reply), flags.showsActions, {}};
  // Called with a null error for replies that did not fail; the rows without an error expect an
  // empty list from it.
  for (const auto& t : flags.errorTexts(error)) out.texts.push_back(t.text);
  return out;
}

TEST(ReplyFlagsTest, ErrorsChooseTheMainBlockTheBarAndTheTextsUnderTheReply) {
  // Has the same code as the next error and differs only in its message. Both lead to the
  // rateLimit block, but only the storage message adds kUploadFailureText.
  const Error storage = rpcError(rpc::Code::resourceExhausted, "User exceeds their storage");
  const Error slowDown = rpcError(rpc::Code::resourceExhausted, "Too many messages");
  const Error timeout = rpcError(rpc::Code::deadlineExceeded, "");
  const Error moderated = rpcError(rpc::Code::internal, "Content Moderated");
  const Error other = Error("stream", "The stream broke");
  // Timeout words are matched with their case: this lower-case message is expected to appear as it
  // is, not as kTimeoutText.
  const Error lowerCase = Error("stream", "streamclosed by peer");
  // Meets two conditions at once, the unavailable code and a timeout word in the message, so both
  // texts are expected, the offline one first.
  const Error offlineTimeout = rpcError(rpc::Code::unavailable, "deadlineExceeded upstream");
  const Error offline = rpcError(rpc::Code::unavailable, "no route");
  const Error unconfirmed = rpcError(rpc::Code::permissionDenied, "unconfirmed-email");
  const Error tooLarge = chat::AssetsManagerError::fileSizeTooLarge(10, 20).error();
  static const struct {
    const char* name;
    std::optional<Error> error;
    // Text that arrived before the end. With "Half an answer" the reply keeps its content block
    // and its bar and the error goes underneath; with an empty text the error decides the main
    // block.
    const char* text;
    // The two timeout rows differ only here: alone, the empty reply gets retryOnError and no bar;
    // beside another version it gets noResponse and the bar.
    bool siblings;
    ReplyMainBlock block;
    bool showsActions;
    std::vector<std::string> texts;
  } cases[] = {
      {"storage quota", storage, "", false, ReplyMainBlock::rateLimit, false, {kUploadFailureText}},
      {"rate limit", slowDown, "", false, ReplyMainBlock::rateLimit, false, {}},
      {"timeout, no content", timeout, "", false, ReplyMainBlock::retryOnError, false, {kTimeoutText}},
      {"timeout with a sibling", timeout, "", true, ReplyMainBlock::noResponse, true, {kTimeoutText}},
      {"moderated", moderated, "", false, ReplyMainBlock::nothing, false, {kContentModeratedText}},
      {"other error, no content", other, "", false, ReplyMainBlock::retryOnError, false, {"The stream broke"}},
      {"other error after text", other, "Half an answer", false, ReplyMainBlock::content, true, {"The stream broke"}},
      {"timeout words in another case", lowerCase, "x", false, ReplyMainBlock::content, true, {"streamclosed by peer"}},
      {"offline and timed out", offlineTimeout, "x", false, ReplyMainBlock::content, true, {kOfflineText, kTimeoutText}},
      {"offline", offline, "", false, ReplyMainBlock::retryOnError, false, {kOfflineText}},
      {"unconfirmed e-mail", unconfirmed, "", false, ReplyMainBlock::emailVerification, false, {}},
      {"file too large", tooLarge, "", false, ReplyMainBlock::fileSizeLimit, false, {}},
      {"finished", std::nullopt, "Done", false, ReplyMainBlock::content, true, {}},
  };
  for (const auto& c : cases) {
    models::Message reply;
    reply.localID = "r";
    reply.parentLocalID = "p";
    reply.sender = models::Sender::zorb;
    reply.message = c.text;
    // A row without an error stands for a reply that finished normally.
    reply.state = c.error ? State::failed(*c.error) : State::finished();
    const Outcome out = run(reply, c.siblings);
    EXPECT_EQ(out.block, c.block) << c.name;
    EXPECT_EQ(out.showsActions, c.showsActions) << c.name;
    EXPECT_EQ(out.texts, c.texts) << c.name;
  }
}

// The voice notice needs both the voice cut and the finished state. The same cut reply while
// streaming or after cancelling still shows its images, and of those two only the cancelled one
// has the bar.
TEST(ReplyFlagsTest, StatesWithoutErrorsChooseLoadingNoResponseImagesOrTheVoiceNotice) {
  static const struct {
    const char* name;
    State state;
    bool images;
    bool voiceCut;
    bool siblings;
    ReplyMainBlock block;
    bool showsActions;
  } cases[] = {
      {"loading", State::loading(), false, false, false, ReplyMainBlock::loading, false},
      {"cancelled empty, no versions", State::cancelled(), false, false, false, ReplyMainBlock::bigRetry, false},
      {"cancelled empty with a version", State::cancelled(), false, false, true, ReplyMainBlock::noResponse, true},
      {"finished images", State::finished(), true, false, false, ReplyMainBlock::generatedImages, true},
      {"voice cut, finished", State::finished(), true, true, false, ReplyMainBlock::voiceModeNotice, false},
      {"voice cut, still streaming", State::inProgress(), true, true, false, ReplyMainBlock::generatedImages, false},
      {"voice cut, cancelled", State::cancelled(), true, true, false, ReplyMainBlock::generatedImages, true},
  };
  for (const auto& c : cases) {
    models::Message reply;
    reply.localID = "r";
    reply.parentLocalID = "p";
    reply.sender = models::Sender::zorb;
    reply.state = c.state;
    reply.finishedDueToSwitchToVoice = c.voiceCut;
    // The image is only 40 percent done, yet the finished row still expects the generatedImages
    // block, so the block does not wait for complete pictures.
    if (c.images) reply.generatedImages = {{.id = "a", .url = "u", .progress = 0.4}};
    const Outcome out = run(reply, c.siblings);
    EXPECT_EQ(out.block, c.block) << c.name;
    EXPECT_EQ(out.showsActions, c.showsActions) << c.name;
    EXPECT_TRUE(out.texts.empty()) << c.name;
  }
}

TEST(ReplyViewStateTest, UpdatesOnlyWhatChangedAndKeepsTheErrorOfTheLastFailure) {
  runtime::CurrentValueSubject<std::string> research("");
  std::vector<std::string> sent;
  // The subject hands its current value to a new subscriber at once, which is why the expected
  // list begins with "". After that, only the change to "Searching" adds an entry, though update
  // runs four more times.
  auto sub = research.sink([&](const std::string& s) { sent.push_back(s); });
  models::Message m;
  m.localID = "r";
  m.state = State::loading();
  ReplyViewState s;
  EXPECT_TRUE(s.update(m, research));
  EXPECT_FALSE(s.finishedThinking) << "loading without text";
  EXPECT_FALSE(s.update(m, research)) << "the same message changes nothing";
  m.plumbexAssistantString = "Searching";
  m.message = "Hello";
  EXPECT_TRUE(s.update(m, research));
  EXPECT_TRUE(s.normalMessageExists);
  EXPECT_TRUE(s.finishedThinking);
  m.state = State::failed(Error("x", "broke"));
  s.update(m, research);
  ASSERT_TRUE(s.messageError);
  EXPECT_EQ(s.messageError->message(), "broke");
  m.state = State::finished();
  s.update(m, research);
  // Leaving the failed state clears the error, so a reply that fails and then finishes shows none.
  EXPECT_FALSE(s.messageError);
  EXPECT_EQ(sent, (std::vector<std::string>{"", "Searching"}));
}

}  // namespace
}  // namespace zorb::conversation::reply
