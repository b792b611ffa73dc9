/*
 * Exercises the development backend's scripted side: fault texts, canned replies and base64. A
 * fault travels inside a prompt as a bracketed tag; faultTextInPrompt extracts its text and
 * parseFault turns such text into a kind, status code, message and count. The reply tests compare
 * what scriptReply streams chunk by chunk with the full response in its last chunk, so the two
 * can't drift apart.
 */
#include "tools/devbackend/call_plan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/scripted_assistant.h"

namespace zorb::devbackend {
namespace {

TEST(Faults, TextsParseOrAreRejected) {
  // A number after @ becomes `after`, and 2 is expected where none is given. The message keeps its
  // own colons: "status:8:slow: down@0" yields "slow: down" and 0. Status 0 is OK, hence no fault,
  // and 17 lies past the last gRPC code, 16.
  static const struct {
    std::string_view text;
    bool ok;
    Fault::Kind kind;
    grpc::StatusCode code;
    std::string_view message;
    std::size_t after;
  } cases[] = {
      {"status:14:busy", true, Fault::Kind::status, grpc::StatusCode::UNAVAILABLE, "busy", 2},
      {"status:8:slow: down@0", true, Fault::Kind::status, grpc::StatusCode::RESOURCE_EXHAUSTED,
       "slow: down", 0},
      {"trailers-only:16", true, Fault::Kind::trailersOnly, grpc::StatusCode::UNAUTHENTICATED, "", 2},
      {"stall@3", true, Fault::Kind::stall, grpc::StatusCode::UNKNOWN, "", 3},
      {"garbage", true, Fault::Kind::garbage, grpc::StatusCode::UNKNOWN, "", 2},
      {"drop@3", true, Fault::Kind::drop, grpc::StatusCode::UNAVAILABLE, "stream dropped", 3},
      {"empty@0", true, Fault::Kind::empty, grpc::StatusCode::UNKNOWN, "", 0},
      {"status:0:fine", false, {}, {}, "", 0},
      {"status:17:x", false, {}, {}, "", 0},
      {"status:x", false, {}, {}, "", 0},
      {"stall@-1", false, {}, {}, "", 0},
      {"explode", false, {}, {}, "", 0},
  };
  for (const auto& c : cases) {
    auto f = parseFault(c.text);
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    // Rejected texts hold no Fault to read, so the remaining columns of their rows go uncompared.
    if (!f) continue;
    EXPECT_EQ(f->kind, c.kind) << c.text;
    EXPECT_EQ(f->code, c.code) << c.text;
    EXPECT_EQ(f->message, c.message) << c.text;
    EXPECT_EQ(f->after, c.after) << c.text;
  }
  EXPECT_EQ(faultTextInPrompt("please [fault:stall@1] now"), "stall@1");
  EXPECT_FALSE(faultTextInPrompt("no fault [fault:unclosed"));
  // A fault for another call rides in the prompt under its own name, apart
  // from the prompt's own.
  const char* both = "read [fault:drop] it [read-aloud:status:13:no voice@3]";
  EXPECT_EQ(faultTextInPrompt(both), "drop");
  EXPECT_EQ(faultTextInPrompt(both, "read-aloud"), "status:13:no voice@3");
  EXPECT_FALSE(faultTextInPrompt("read it [fault:drop]", "read-aloud"));
  // Protobuf skips unknown fields, so arbitrary bytes can still parse; these have to fail for this
  // message type.
  zorb_api::AddResponseResponse m;
  EXPECT_FALSE(m.ParseFromString(undecodableBytes()));
}

TEST(ScriptedAssistant, KeywordsChooseRichReplies) {
  // "TABLE" shows that a keyword counts in capitals too, and the last row, without a keyword, gets
  // its prompt echoed back.
  static const struct {
    const char* prompt;
    const char* expected;
  } cases[] = {{"make a TABLE", "|---|---|---|"},
               {"show code", "```cpp\n"},
               {"some latex", "$$\n\\int"},
               {"do the math", "$E = mc^2$"},
               {"cite sources", "[x1][x2]"},
               {"a quote please", "\n> Measure twice"},
               {"draw a chart", "```chartjs\n{"},
               {"remind me daily", "```ordatask\n{\"name\""},
               {"write an artifact", "<ordaArtifact artifact_id=\"notes-1\""},
               {"hi there", "Hello! You said: hi there"}};
  for (const auto& c : cases) {
    EXPECT_NE(replyText(c.prompt).find(c.expected), std::string::npos) << c.prompt;
  }
  EXPECT_GT(replyText("a long one").size(), 10000u);
  EXPECT_GE(replyText("a mixed reply").size(), 30u * 1024);
}

TEST(ScriptedAssistant, StreamStartsWithUserTurnAndEndsWithTheWholeAnswer) {
  Turn turn{"conv-1", "think and suggest, cite", "u1", "m1", "", "model"};
  auto chunks = scriptReply(turn);
  // Stops the test here, since front() and back() on an empty vector are undefined.
  ASSERT_GT(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().user_response().message(), turn.prompt);
  const auto& last = chunks.back().model_response();
  std::string answer, thinking;
  bool sawSources = false, sawSuggestions = false;
  for (const auto& c : chunks) {
    // Thinking and answer tokens share one stream, so each is sorted by its flag before the two
    // texts are compared with the final response.
    if (c.has_token()) (c.is_thinking() ? thinking : answer) += c.token();
    sawSources |= c.has_web_search_results();
    sawSuggestions |= c.has_follow_up_suggestions();
  }
  EXPECT_EQ(answer, last.message());
  EXPECT_EQ(thinking, last.thinking_trace());
  EXPECT_TRUE(sawSources);
  EXPECT_TRUE(sawSuggestions);
  EXPECT_EQ(last.parent_response_id(), "u1");
}

TEST(ScriptedAssistant, CitationsPostsAndUsersComeWithTheirCards) {
  Turn turn{"conv-1", "citations, posts and users", "u1", "m1", "", "model"};
  const std::string text = replyText(turn.prompt);
  EXPECT_NE(text.find("<zorb:render card_id=\"cite-2\""), std::string::npos);
  EXPECT_NE(text.find("<zorb:richcontent id=\"posts-1\""), std::string::npos);
  std::vector<std::string> streamed;
  for (const auto& c : scriptReply(turn)) {
    if (c.has_card_attachment()) streamed.push_back(c.card_attachment().json_data());
  }
  ASSERT_EQ(streamed.size(), 4u);
  // Held in a named variable because `stored` refers into its last chunk and would dangle if taken
  // from a temporary. This is a second run of the same turn, so the cards must also come out
  // identical each time.
  const auto chunks = scriptReply(turn);
  const auto& stored = chunks.back().model_response().card_attachments_json();
  EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.end()), streamed) << "history holds the same cards";
  for (const std::string& json : streamed) {
    // With exceptions off, bad JSON gives a discarded value that is no object, so the test fails
    // with the card's text instead of throwing.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    EXPECT_TRUE(parsed.is_object() && parsed.contains("cardType")) << json;
  }
}

TEST(Base64, RoundTripsAndRejectsBadText) {
  // Lengths 0 to 3 cover each padding case, and the explicit length 4 keeps the leading NUL in the
  // last string.
  for (std::string s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                        std::string("\0\xff\x10\x20", 4)}) {
    EXPECT_EQ(base64Decode(base64Encode(s)), s);
  }
  // "abc" isn't a full group of four characters; "ab!=" is, but holds one outside the alphabet.
  EXPECT_FALSE(base64Decode("abc"));
  EXPECT_FALSE(base64Decode("ab!="));
}

}  // namespace
}  // namespace zorb::devbackend
