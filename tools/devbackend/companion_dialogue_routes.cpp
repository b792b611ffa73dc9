#include "tools/devbackend/companion_dialogue_routes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {
namespace {

using nlohmann::json;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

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
  if (has(turn, "[fault:nocreated]")) reply.erase("created");
  return reply;
}

std::optional<CompanionDialogueReply> fault(const std::string& turn) {
  if (has(turn, "[fault:500]")) return CompanionDialogueReply{500, R"({"error":"internal"})"};
  if (has(turn, "[fault:201]")) return CompanionDialogueReply{201, R"({"created":true})"};
  if (has(turn, "[fault:204]")) return CompanionDialogueReply{204, ""};
  if (has(turn, "[fault:notjson]")) return CompanionDialogueReply{200, "<html>not json</html>"};
  if (has(turn, "[fault:nocontent]"))
    return CompanionDialogueReply{200, completion(turn, {{"role", "assistant"}}, "stop").dump()};
  return std::nullopt;
}

json toolCall(const std::string& id, const std::string& name, const json& arguments) {
  return {{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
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
      if (!tool.is_object() || !tool["function"].is_object()) continue;
      const json& function = tool["function"];
      json arguments = json::object();
      bool named = false;
      const json& properties = function["parameters"]["properties"];
      if (!properties.is_object()) continue;
      for (const auto& [argument, property] : properties.items()) {
        if (!property.is_object() || !property["enum"].is_array()) continue;
        for (const json& value : property["enum"]) {
          if (value.is_string() && !value.get<std::string>().empty() && has(said, lower(value.get<std::string>()))) {
            arguments[argument] = value;
            named = true;
            break;
          }
        }
      }
      if (named && function["name"].is_string()) {
        chosen = json{{"name", function["name"]}, {"arguments", arguments}};
        break;
      }
    }
  }
  if (!chosen) {
    return {200, completion(turn, {{"role", "assistant"}, {"content", "No action."}}, "stop").dump()};
  }
  json arguments = (*chosen)["arguments"];
  if (has(turn, "[fault:numeric]")) arguments["times"] = 3;
  json calls = json::array({toolCall("call_1", (*chosen)["name"], arguments)});
  if (has(turn, "[fault:twocalls]")) calls.push_back(toolCall("call_2", "second_tool", json::object()));
  return {200, completion(turn, {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", calls}}, "tool_calls").dump()};
}

CompanionDialogueReply answerBackgroundChange(const json& request) {
  const std::string turn = lastUserTurn(request);
  if (auto failed = fault(turn)) return *failed;
  static constexpr std::array<std::pair<const char*, const char*>, 8> kPlaces{{
      {"beach", "a sunny beach with soft waves"},
      {"park", "a green park with old trees"},
      {"library", "a quiet library with tall shelves"},
      {"forest", "a misty forest at dawn"},
      {"mountain", "snowy mountains under a blue sky"},
      {"cafe", "a cosy cafe with warm lights"},
      {"city", "a city street at night"},
      {"space", "a space station above the earth"},
  }};
  const std::string said = lower(turn);
  json decision{{"change", false}};
  for (const auto& [place, description] : kPlaces) {
    if (has(said, place)) {
      decision = json{{"change", true}, {"place", place}, {"description", description}};
      break;
    }
  }
  std::string content = "```json\n" + decision.dump() + "\n```";
  return {200, completion(turn, {{"role", "assistant"}, {"content", content}}, "stop").dump()};
}

void serveCompanionDialogue(DevWebServer& web, const AccountRegistry& accounts) {
  auto guarded = [&accounts](CompanionDialogueReply (*answer)(const json&)) {
    return [&accounts, answer](const DevWebServer::Request& request) -> DevWebServer::Response {
      rpc::Headers headers;
      if (auto cookie = request.headers.find("cookie"); cookie != request.headers.end())
        headers["cookie"].push_back(cookie->second);
      std::optional<std::string> session = sessionCookieOf(headers);
      std::optional<AccountRegistry::SessionState> state = session ? accounts.session(*session) : std::nullopt;
      if (!state || state->deleted || state->secondFactorPending)
        return {401, "application/json", R"({"error":"unauthorized"})", {}};
      if (request.method != "POST") return {405, "application/json", R"({"error":"POST only"})", {}};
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
