#include "tools/devbackend/research_trace_replies.h"

#include <cctype>
#include <string>

namespace zorb::devbackend {

namespace {

using Chunk = zorb_api::AddResponseResponse;

bool traceMentions(const std::string& prompt, const std::string& word) {
  std::string lower = prompt;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

Chunk& addTraceChunk(std::vector<Chunk>& out, const Turn& turn) {
  out.emplace_back();
  out.back().set_response_id(turn.modelResponseId);
  return out.back();
}

void tagged(std::vector<Chunk>& out, const Turn& turn, const char* tag, int stepID, const std::string& token) {
  Chunk& c = addTraceChunk(out, turn);
  c.set_message_tag(tag);
  c.set_message_step_id(stepID);
  c.set_token(token);
}

void webResults(std::vector<Chunk>& out, const Turn& turn, int stepID) {
  Chunk& c = addTraceChunk(out, turn);
  c.set_message_tag("raw_function_result");
  c.set_message_step_id(stepID);
  const char* hosts[] = {"www.history.example", "museum.example", "www.history.example", "weaving.example",
                         "archive.example", "lyon.example"};
  for (const char* host : hosts) {
    auto* r = c.mutable_web_search_results()->add_results();
    r->set_url(std::string("https://") + host + "/loom");
    r->set_title(std::string("Looms at ") + host);
    r->set_preview("How the punched-card loom came to be.");
  }
}

void tracePosts(std::vector<Chunk>& out, const Turn& turn, int stepID) {
  Chunk& c = addTraceChunk(out, turn);
  c.set_message_tag("raw_function_result");
  c.set_message_step_id(stepID);
  const std::pair<const char*, const char*> entries[] = {{"ada", "The engine weaves algebraic patterns."},
                                                         {"charles", "The difference engine, revisited."}};
  std::int64_t seconds = 1741064767;
  int id = 70;
  for (const auto& [username, text] : entries) {
    auto* post = c.mutable_vane_search_results()->add_results();
    post->set_username(username);
    post->set_name(username);
    post->set_text(text);
    post->set_post_id(std::to_string(id++));
    post->mutable_create_time()->set_seconds(seconds);
    seconds += 3600;
    post->set_profile_image_url(turn.mediaBaseURL + "/profiles/" + username + "_normal.png");
  }
}

std::string traceToolCard(const std::string& id, const std::string& name, const std::string& args) {
  return "<orda:tool_usage_card><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id><orda:tool_name>" + name +
         "</orda:tool_name><orda:tool_args>" + args + "</orda:tool_args></orda:tool_usage_card>";
}

// A function-calling reply's tool calls, as thinking tokens tagged as cards:
// two searches (one tool), a browsed page, a post search and a card cut off
// in the middle.
void toolCalls(std::vector<Chunk>& out, const Turn& turn) {
  const std::string cards[] = {
      traceToolCard("call-1", "web_search", R"({"query":"jacquard loom"})"),
      traceToolCard("call-2", "browse_page", R"({"url":"https://museum.example/textiles"})"),
      traceToolCard("call-3", "web_search", R"({"query":"punched cards 1804"})"),
      traceToolCard("call-4", "x_search", R"({"query":"jacquard"})"),
      "<orda:tool_usage_card><orda:tool_usage_card_id>call-5</orda:tool_usage_card_id><orda:tool_na"};
  for (const auto& card : cards) {
    Chunk& c = addTraceChunk(out, turn);
    c.set_message_tag("tool_usage_card");
    c.set_is_thinking(true);
    c.set_token(card);
  }
}

}  // namespace

std::vector<Chunk> researchTraceChunks(const Turn& turn) {
  std::vector<Chunk> out;
  if (traceMentions(turn.cue(), "toolcalls")) toolCalls(out, turn);
  if (!traceMentions(turn.cue(), "researchtrace")) return out;
  tagged(out, turn, "header", 1, "Searching for loom history");
  tagged(out, turn, "summary", 1,
         "- Looking for early punched-card looms\n- <b>Two sources</b>\n- <i>disagree</i>\n\n"
         "- Looking for early punched-card looms");
  tagged(out, turn, "decision", 2, R"({"action":"brave_search","action_input":{"query":"jacquard loom history"}})");
  webResults(out, turn, 2);
  tagged(out, turn, "decision", 3,
         R"({"action":"browse_page","action_input":{"url":"https://www.museum.example/textiles","query":"first looms"}})");
  tagged(out, turn, "summary", 3, "- The museum dates the first loom to 1804");
  tagged(out, turn, "header", 4, "Asking around");
  tagged(out, turn, "decision", 4, R"({"action":"vane_search","action_input":{"query":"jacquard"}})");
  tracePosts(out, turn, 4);
  tagged(out, turn, "decision", 5, R"({"action":"vane_user_timeline","action_input":{"username":"ada"}})");
  tracePosts(out, turn, 5);
  tagged(out, turn, "decision", 6,
         R"({"action":"fetch_vane_post_context","action_input":{"username":"ada","post_id":"70"}})");
  tagged(out, turn, "decision", 7, R"({"action":"dance","action_input":{}})");
  return out;
}

}  // namespace zorb::devbackend
