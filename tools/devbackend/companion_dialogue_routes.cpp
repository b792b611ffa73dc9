/*
 * Answers two chat-completion routes by fixed matching rules, with no model behind them. A request
 * passes the session, method and JSON checks in the wrapper built by `serveCompanionDialogue`,
 * then reaches one of two answer functions. Each settles on the text of the current turn, lets a
 * fault marker in it end the call early, matches the lower-cased turn against what can be chosen,
 * and wraps the outcome with `completion`. Nothing is remembered between calls, so the same body
 * gives the same answer.
 */
#include "tools/devbackend/companion_dialogue_routes.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {
namespace {

using nlohmann::json;

// The unsigned char parameter matters: std::tolower is undefined for the negative values that
// bytes above 127 take as a signed char.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Walks backwards, so the newest user message wins. One whose content is not a string, such as a
// list of parts, is passed over for an earlier one; without a match the turn is empty.
std::string lastUserTurn(const json& request) {
  auto messages = request.find("messages");
  if (messages == request.end() || !messages->is_array()) return {};
  for (auto it = messages->rbegin(); it != messages->rend(); ++it) {
    if (it->is_object() && it->value("role", "") == "user" && (*it)["content"].is_string())
      return (*it)["content"].get<std::string>();
  }
  return {};
}

bool has(const std::string& text, std::string_view marker) { return text.find(marker) != std::string::npos; }

// The reply's outer form; `message` is the choice's message.
json completion(const std::string& turn, json message, std::string finishReason) {
  json reply{{"id", "chatcmpl-dev"},
             {"object", "chat.completion"},
             {"created", 1700000000},
             {"model", "zorb-dev"},
             {"choices", json::array({{{"index", 0}, {"message", std::move(message)}, {"finish_reason", finishReason}}})}};
  // Handled here and not in `fault`, because the rest of the reply stays as scripted.
  if (has(turn, "[fault:nocreated]")) reply.erase("created");
  return reply;
}

// An empty result means the caller goes on with its normal answer. Markers are tested in this
// order and the first hit wins. Callers pass the turn before lower-casing it, so a marker counts
// only in exactly this spelling.
std::optional<CompanionDialogueReply> fault(const std::string& turn) {
  if (has(turn, "[fault:500]")) return CompanionDialogueReply{500, R"({"error":"internal"})"};
  if (has(turn, "[fault:201]")) return CompanionDialogueReply{201, R"({"created":true})"};
  if (has(turn, "[fault:204]")) return CompanionDialogueReply{204, ""};
  if (has(turn, "[fault:notjson]")) return CompanionDialogueReply{200, "<html>not json</html>"};
  if (has(turn, "[fault:nocontent]"))
    return CompanionDialogueReply{200, completion(turn, {{"role", "assistant"}}, "stop").dump()};
  return std::nullopt;
}

// The arguments travel as a string that itself holds JSON, as the chat completions format has it,
// hence the dump inside the object.
json toolCall(const std::string& id, const std::string& name, const json& arguments) {
  return {{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
}


// Whether the turn names an offered value: the value itself, its word before
// an "_" ("spin" for "spin_1"), or for "1" to "4" the words of a count.
bool saidNames(const std::string& said, const std::string& value) {
  // An empty string is found in every text, so an empty value would match any turn.
  if (value.empty()) return false;
  // Only the value is lowered here; `said` must already be lower case.
  const std::string v = lower(value);
  if (has(said, v)) return true;
  // For "spin_1" the cut is at 4 and "spin" is searched. A value starting with "_" is left out, as
  // its empty first word would match everything.
  if (auto cut = v.find('_'); cut != std::string::npos && cut > 0 && has(said, v.substr(0, cut))) return true;
  static const std::map<std::string, std::vector<std::string>> kCounts{
      {"1", {"once"}}, {"2", {"twice", "two times"}}, {"3", {"three times", "thrice"}}, {"4", {"four times"}}};
  if (auto words = kCounts.find(v); words != kCounts.end()) {
    for (const std::string& word : words->second)
      if (has(said, word)) return true;
  }
  return false;
}

// "hideBackground" as "hide background".
std::string spokenName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

CompanionDialogueReply answerActionDetection(const json& request) {
  const std::string turn = lastUserTurn(request);
  if (auto failed = fault(turn)) return *failed;
  const std::string said = lower(turn);
  std::optional<json> chosen;
  auto tools = request.find("tools");
  if (tools != request.end() && tools->is_array()) {
    for (const json& tool : *tools) {
      // Tools are tried in the order offered, and the first one named ends the search.
      if (!tool.is_object() || !tool["function"].is_object()) continue;
      const json& function = tool["function"];
      if (!function["name"].is_string()) continue;
      json arguments = json::object();
      bool named = false;
      const json& properties = function["parameters"]["properties"];
      // Set by any argument with a list of values, even an empty list; such a tool can then no
      // longer be chosen by its name.
      bool offersValues = false;
      if (properties.is_object()) {
        for (const auto& [argument, property] : properties.items()) {
          if (!property.is_object() || !property["enum"].is_array()) continue;
          offersValues = true;
          for (const json& value : property["enum"]) {
            if (value.is_string() && saidNames(said, value.get<std::string>())) {
              // The value goes out as offered, so "twice" sends the string "2". A count is
              // recorded even though it does not choose the tool: "spin twice" can carry both the
              // move and its count.
              arguments[argument] = value;
              // Counts alone do not choose a tool.
              named = named || argument != "repeat_count";
              break;
            }
          }
        }
      }
      // A tool without values is chosen by its name.
      if (!offersValues) named = has(said, spokenName(function["name"].get<std::string>()));
      if (named) {
        chosen = json{{"name", function["name"]}, {"arguments", arguments}};
        break;
      }
    }
  }
  if (!chosen) {
    return {200, completion(turn, {{"role", "assistant"}, {"content", "No action."}}, "stop").dump()};
  }
  json arguments = (*chosen)["arguments"];
  // The marker adds a real number beside the chosen values, which are strings.
  if (has(turn, "[fault:numeric]")) arguments["times"] = 3;
  json calls = json::array({toolCall("call_1", (*chosen)["name"], arguments)});
  // Reached only when a tool was chosen, since the plain text answer returns earlier. The second
  // name is not looked up among the offered tools.
  if (has(turn, "[fault:twocalls]")) calls.push_back(toolCall("call_2", "second_tool", json::object()));
  return {200, completion(turn, {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", calls}}, "tool_calls").dump()};
}

CompanionDialogueReply answerBackgroundChange(const json& request) {
  // The app asks a fixed question as the user and puts the conversation
  // into the system message, a "user: " line per user turn: the last of
  // those is the turn that may name a new place.
  std::string turn = lastUserTurn(request);
  // Every system message is visited, so a later one with a "user: " line replaces what an earlier
  // one gave. With no such line the last user message stands.
  if (auto messages = request.find("messages"); messages != request.end() && messages->is_array()) {
    for (const json& message : *messages) {
      if (!message.is_object() || message.value("role", "") != "system" || !message["content"].is_string()) continue;
      const std::string system = message["content"].get<std::string>();
      if (std::size_t at = system.rfind("user: "); at != std::string::npos) {
        const std::size_t end = system.find('\n', at);
        // 6 is the length of "user: ". In "user: hi\n" the marker is at 0 and the line end at 8,
        // leaving 2 characters, "hi"; a last line without a line end is taken to the end of the
        // text.
        turn = system.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
      }
    }
  }
  // Checked after the turn is settled, so markers work from the conversation's line and not just
  // from the fixed question.
  if (auto failed = fault(turn)) return *failed;
  struct Place {
    const char* name;
    const char* picture;
    const char* sound;
  };
  static constexpr std::array<Place, 8> kPlaces{{
      {"beach", "a sunny beach with soft waves", "waves rolling on the shore and seagulls"},
      {"park", "a green park with old trees", "birds singing in the trees"},
      {"library", "a quiet library with tall shelves", "quiet pages turning and a clock ticking"},
      {"forest", "a misty forest at dawn", "wind in the leaves and a distant stream"},
      {"mountain", "snowy mountains under a blue sky", "high mountain wind"},
      {"cafe", "a cosy cafe with warm lights", "soft chatter and cups clinking"},
      {"city", "a city street at night", "distant traffic and city hum"},
      {"space", "a space station above the earth", "a deep calm hum of machines"},
  }};
  const std::string said = lower(turn);
  json decision{{"environment_change", false}, {"environment_prompt", ""}, {"ambient_sound_prompt", ""}};
  std::size_t latest = 0;
  for (const Place& place : kPlaces) {
    const std::size_t at = said.rfind(place.name);
    // Position in the turn decides, not the table's order. In "from the forest to the beach" the
    // beach is found first, at 23, and the forest at 9 is then skipped.
    if (at == std::string::npos || (decision["environment_change"] == true && at < latest)) continue;
    latest = at;
    decision = json{{"environment_change", true},
                    {"place", place.name},
                    {"environment_prompt", place.picture},
                    {"ambient_sound_prompt", place.sound}};
  }
  // The decision is text inside a Markdown fence, so a client has to strip the fence before
  // parsing it.
  std::string content = "```json\n" + decision.dump() + "\n```";
  return {200, completion(turn, {{"role", "assistant"}, {"content", content}}, "stop").dump()};
}

void serveCompanionDialogue(DevWebServer& web, const AccountRegistry& accounts) {
  auto guarded = [&accounts](CompanionDialogueReply (*answer)(const json&)) {
    // `answer` is captured by value because it is a parameter of the outer lambda, which has
    // returned by the time a request comes in.
    return [&accounts, answer](const DevWebServer::Request& request) -> DevWebServer::Response {
      rpc::Headers headers;
      if (auto cookie = request.headers.find("cookie"); cookie != request.headers.end())
        headers["cookie"].push_back(cookie->second);
      std::optional<std::string> session = sessionCookieOf(headers);
      std::optional<AccountRegistry::SessionState> state = session ? accounts.session(*session) : std::nullopt;
      // Sign-in is checked before the method and body, so a GET without a session gets 401, not
      // 405. A session still waiting for its second factor counts as signed out.
      if (!state || state->deleted || state->secondFactorPending)
        return {401, "application/json", R"({"error":"unauthorized"})", {}};
      if (request.method != "POST") return {405, "application/json", R"({"error":"POST only"})", {}};
      // With exceptions off, bad JSON comes back as a discarded value. Valid JSON that is not an
      // object is refused too, since the answers look up members by key.
      json body = json::parse(request.body, nullptr, false);
      if (body.is_discarded() || !body.is_object()) return {400, "application/json", R"({"error":"bad request"})", {}};
      CompanionDialogueReply reply = answer(body);
      return {reply.status, "application/json", std::move(reply.body), {}};
    };
  };
  web.route("/http/avatars/chat/completions", guarded(&answerActionDetection));
  web.route("/http/avatars/fast/chat/completions", guarded(&answerBackgroundChange));
}

}  // namespace zorb::devbackend
