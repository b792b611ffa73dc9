// The companion dialogue service's wire format: the chat-completions request
// (ZorbRequest) with its tools and response format, the reply (ZorbResponse)
// and the events the client reports (ZorbEvents).
//
// Keys are the member names as written. Writing leaves unset optionals out
// (never null). Reading ignores unknown keys; a required key that is missing,
// null or of another type fails the whole reply; an optional one may be
// missing or null.
//
// Plain values; any thread.
//   ZorbRequest request{.messages = store.recentMessages(6), .model = "zorb-3"};
//   std::string body = encodeRequest(request);
//   Result<ZorbResponse> reply = decodeResponse(body);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/result.h"

namespace zorb::companions {

struct ZorbMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
  friend bool operator==(const ZorbMessage&, const ZorbMessage&) = default;
};

struct ZorbProperty {
  std::string type = "string";
  std::string description;
  std::optional<std::vector<std::string>> enumValues;  // key "enum"
};

struct ZorbParameters {
  std::string type = "object";
  std::map<std::string, ZorbProperty> properties;
  std::optional<std::vector<std::string>> required;
};

struct ZorbFunctionDefinition {
  std::string name;
  std::string description;
  ZorbParameters parameters;
};

struct ZorbTool {
  std::string type = "function";
  ZorbFunctionDefinition function;
};

struct ZorbSchemaProperty {
  std::string type;
  std::optional<std::string> description;
  std::optional<std::vector<std::string>> enumValues;  // key "enum"
  std::optional<std::int64_t> minimum;
  std::optional<std::int64_t> maximum;
};

struct ZorbSchema {
  std::string type = "object";
  std::map<std::string, ZorbSchemaProperty> properties;
  std::optional<std::vector<std::string>> required;
  std::optional<bool> additionalProperties;
};

struct ZorbJSONSchema {
  std::string name;
  ZorbSchema schema;
  std::optional<bool> strict;
};

struct ZorbResponseFormat {
  std::string type;
  std::optional<ZorbJSONSchema> json_schema;
};

struct ZorbRequest {
  std::vector<ZorbMessage> messages;
  std::string model;
  std::vector<ZorbTool> tools;
  std::optional<std::string> tool_choice;
  std::optional<ZorbResponseFormat> response_format;
};

struct ZorbFunctionCall {
  std::string name;
  std::string arguments;  // a JSON text
};

struct ZorbToolCall {
  std::string id;
  std::string type;
  ZorbFunctionCall function;
};

struct ZorbResponseMessage {
  std::string role;
  std::optional<std::string> content;
  std::optional<std::vector<ZorbToolCall>> tool_calls;
};

struct ZorbChoice {
  std::int64_t index = 0;
  ZorbResponseMessage message;
  std::string finish_reason;
};

struct ZorbResponse {
  std::string id;
  std::string object;
  std::int64_t created = 0;
  std::string model;
  std::vector<ZorbChoice> choices;
};

// Why a request failed.
struct ZorbError {
  enum class Kind { networkError, decodingError, invalidResponse, encodingError, noData, argumentParsingError };
  Kind kind;
  // The transport's or decoder's error, or the text of `invalidResponse`.
  std::string detail;
  friend bool operator==(const ZorbError&, const ZorbError&) = default;
};

// "networkError(...)", "decodingError(...)" and so on, for console lines.
std::string describe(const ZorbError& error);

namespace zorb_events {
struct FunctionCall {
  std::string name;
  std::map<std::string, std::string> arguments;
  friend bool operator==(const FunctionCall&, const FunctionCall&) = default;
};
struct StructuredResponse {
  std::string data;  // UTF-8 bytes
  friend bool operator==(const StructuredResponse&, const StructuredResponse&) = default;
};
struct Failure {
  ZorbError error;
  friend bool operator==(const Failure&, const Failure&) = default;
};
}  // namespace zorb_events

using ZorbEvents = std::variant<zorb_events::FunctionCall, zorb_events::StructuredResponse, zorb_events::Failure>;

nlohmann::json toJson(const ZorbMessage& message);
nlohmann::json toJson(const ZorbRequest& request);
// The request as JSON text; an error when it holds text that is not UTF-8.
Result<std::string> encodeRequest(const ZorbRequest& request);
Result<ZorbMessage> decodeMessage(const nlohmann::json& json);
Result<ZorbRequest> decodeRequest(const nlohmann::json& json);
nlohmann::json toJson(const ZorbResponse& response);
Result<ZorbResponse> decodeResponse(const std::string& body);

// A tool call's arguments: a JSON object whose every value is a string.
std::optional<std::map<std::string, std::string>> parseToolArguments(const std::string& arguments);

// A fenced JSON reply made plain: the opening "```json\n" and the closing
// "```" removed, every "/" replaced with "and".
std::string cleanStructuredContent(std::string content);

}  // namespace zorb::companions
