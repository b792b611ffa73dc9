/*
 * Translates the dialogue service's messages between C++ structs and JSON. The toJson overloads
 * build the JSON from the inside out, and encodeRequest prints the result. In the other direction
 * small checked readers take values out of a parsed document and throw DecodeFailure at the first
 * mismatch; the public decoders catch it and return an Error, so a reply is either decoded whole
 * or refused. The last functions work on text taken from a decoded reply, such as tool arguments,
 * and on errors.
 */
#include "app/companions/characters/zorb_api_types.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/json_text.h"

namespace zorb::companions {
namespace {

using nlohmann::json;

// A decoding failure, naming the key path.
struct DecodeFailure {
  // Does not derive from std::exception, so a handler for the JSON library's exceptions does not
  // catch it. A new entry point that calls the readers below needs its own catch for this type.
  std::string message;
};

Error decodingError(const std::string& message) { return Error("ZorbDecoding", message); }

// An explicit null counts as missing. Callers pass the value through objectAt first: find reports
// nothing on a value that is not an object, and the error would then name a missing key instead of
// the wrong type. The reference points into the parsed document and is valid only as long as that
// is.
const json& required(const json& object, const char* key, const std::string& path) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) throw DecodeFailure{"missing key " + path + "." + key};
  return *it;
}

// Gives null both for an absent key and for an explicit null, so the two look the same to callers.
// A value of the wrong type is still returned and fails in the reader applied to it.
const json* optional(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const json& objectAt(const json& value, const std::string& path) {
  if (!value.is_object()) throw DecodeFailure{"expected an object at " + path};
  return value;
}

std::string text(const json& value, const std::string& path) {
  if (!value.is_string()) throw DecodeFailure{"expected a string at " + path};
  return value.get<std::string>();
}

std::int64_t integer(const json& value, const std::string& path) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      throw DecodeFailure{"integer out of range at " + path};
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  throw DecodeFailure{"expected an integer at " + path};
}

const json& array(const json& value, const std::string& path) {
  if (!value.is_array()) throw DecodeFailure{"expected an array at " + path};
  return value;
}

// One entry that is not a string fails the whole list. The path ends in "[]" without the position,
// so the error does not tell which entry it was.
std::vector<std::string> texts(const json& value, const std::string& path) {
  std::vector<std::string> out;
  for (const json& item : array(value, path)) out.push_back(text(item, path + "[]"));
  return out;
}

// Both fields must be present and not null. Reply messages have looser rules and are read in
// readChoice instead.
ZorbMessage readMessage(const json& value, const std::string& path) {
  const json& o = objectAt(value, path);
  return {text(required(o, "role", path), path + ".role"), text(required(o, "content", path), path + ".content")};
}

ZorbToolCall readToolCall(const json& value, const std::string& path) {
  const json& o = objectAt(value, path);
  ZorbToolCall call;
  call.id = text(required(o, "id", path), path + ".id");
  call.type = text(required(o, "type", path), path + ".type");
  const std::string fpath = path + ".function";
  const json& f = objectAt(required(o, "function", path), fpath);
  call.function.name = text(required(f, "name", fpath), fpath + ".name");
  // The arguments must be a string that itself contains JSON; an object in this place is refused.
  // The string is kept as received and is parsed later by parseToolArguments.
  call.function.arguments = text(required(f, "arguments", fpath), fpath + ".arguments");
  return call;
}

ZorbChoice readChoice(const json& value, const std::string& path) {
  const json& o = objectAt(value, path);
  ZorbChoice choice;
  choice.index = integer(required(o, "index", path), path + ".index");
  const std::string mpath = path + ".message";
  const json& m = objectAt(required(o, "message", path), mpath);
  choice.message.role = text(required(m, "role", mpath), mpath + ".role");
  // Content may be absent or null, as in a reply that only calls a tool; the field then stays
  // unset, which sendRequest tests before sending text.
  if (const json* content = optional(m, "content")) choice.message.content = text(*content, mpath + ".content");
  // An absent list leaves the field unset, while "[]" gives a list that is set but empty. Code
  // using it has to test for both, as sendRequest does.
  if (const json* calls = optional(m, "tool_calls")) {
    std::vector<ZorbToolCall> list;
    for (const json& call : array(*calls, mpath + ".tool_calls")) list.push_back(readToolCall(call, mpath + ".tool_calls[]"));
    choice.message.tool_calls = std::move(list);
  }
  // Required like the index: a null here refuses the choice, and with it the reply.
  choice.finish_reason = text(required(o, "finish_reason", path), path + ".finish_reason");
  return choice;
}

// The library turns a braced list of pairs that each start with a string into an object. Optional
// fields are added afterwards, so an unset one leaves its key out instead of sending null.
json toJson(const ZorbProperty& p) {
  json out{{"type", p.type}, {"description", p.description}};
  if (p.enumValues) out["enum"] = *p.enumValues;
  return out;
}

json toJson(const ZorbTool& tool) {
  // Starts as an explicit object so that a tool without parameters sends "{}"; a default json
  // value would be sent as null.
  json properties = json::object();
  for (const auto& [name, property] : tool.function.parameters.properties) properties[name] = toJson(property);
  json parameters{{"type", tool.function.parameters.type}, {"properties", properties}};
  if (tool.function.parameters.required) parameters["required"] = *tool.function.parameters.required;
  return json{{"type", tool.type},
              {"function",
               {{"name", tool.function.name}, {"description", tool.function.description}, {"parameters", parameters}}}};
}

json toJson(const ZorbSchemaProperty& p) {
  json out{{"type", p.type}};
  if (p.description) out["description"] = *p.description;
  if (p.enumValues) out["enum"] = *p.enumValues;
  // The test is for presence, not for the value, so a minimum of 0 is still written.
  if (p.minimum) out["minimum"] = *p.minimum;
  if (p.maximum) out["maximum"] = *p.maximum;
  return out;
}

// Nests two levels: "json_schema" holds the name and the optional "strict" flag, and its "schema"
// holds the type and properties. Without a schema only the format's type is sent.
json toJson(const ZorbResponseFormat& format) {
  json out{{"type", format.type}};
  if (format.json_schema) {
    const ZorbSchema& s = format.json_schema->schema;
    json properties = json::object();
    for (const auto& [name, property] : s.properties) properties[name] = toJson(property);
    json schema{{"type", s.type}, {"properties", properties}};
    if (s.required) schema["required"] = *s.required;
    // Tests whether the setting is present, so one explicitly set to false is still sent.
    if (s.additionalProperties) schema["additionalProperties"] = *s.additionalProperties;
    json js{{"name", format.json_schema->name}, {"schema", schema}};
    if (format.json_schema->strict) js["strict"] = *format.json_schema->strict;
    out["json_schema"] = js;
  }
  return out;
}

}  // namespace

json toJson(const ZorbMessage& message) { return json{{"role", message.role}, {"content", message.content}}; }

json toJson(const ZorbRequest& request) {
  // Explicit arrays, so that an empty list is sent as "[]" and not as null. Both keys are written
  // even when there is nothing in them, unlike the optional ones below.
  json messages = json::array();
  for (const ZorbMessage& m : request.messages) messages.push_back(toJson(m));
  json tools = json::array();
  for (const ZorbTool& t : request.tools) tools.push_back(toJson(t));
  json out{{"messages", messages}, {"model", request.model}, {"tools", tools}};
  if (request.tool_choice) out["tool_choice"] = *request.tool_choice;
  if (request.response_format) out["response_format"] = toJson(*request.response_format);
  return out;
}

// Exceptions of the JSON library end here as an Error, which sendRequest reports as an
// encodingError event without sending anything.
Result<std::string> encodeRequest(const ZorbRequest& request) {
  try {
    return foundation::printedJson(toJson(request));
  } catch (const json::exception& e) {
    return Error("ZorbEncoding", e.what());
  }
}

Result<ZorbMessage> decodeMessage(const json& value) {
  try {
    return readMessage(value, "$");
  } catch (const DecodeFailure& f) {
    return decodingError(f.message);
  }
}

// Reads a request from JSON that is already parsed, with the same strictness as replies: the first
// bad field refuses the whole request. "tools" is required even when the list is empty, which
// matches what toJson writes.
Result<ZorbRequest> decodeRequest(const json& value) {
  try {
    const json& o = objectAt(value, "$");
    ZorbRequest request;
    for (const json& m : array(required(o, "messages", "$"), "$.messages")) request.messages.push_back(readMessage(m, "$.messages[]"));
    request.model = text(required(o, "model", "$"), "$.model");
    for (const json& t : array(required(o, "tools", "$"), "$.tools")) {
      const json& to = objectAt(t, "$.tools[]");
      ZorbTool tool;
      tool.type = text(required(to, "type", "$.tools[]"), "$.tools[].type");
      const json& f = objectAt(required(to, "function", "$.tools[]"), "$.tools[].function");
      tool.function.name = text(required(f, "name", "$.tools[].function"), "$.tools[].function.name");
      tool.function.description = text(required(f, "description", "$.tools[].function"), "$.tools[].function.description");
      const json& p = objectAt(required(f, "parameters", "$.tools[].function"), "$.tools[].function.parameters");
      tool.function.parameters.type = text(required(p, "type", "parameters"), "parameters.type");
      // From here on error paths are shortened: a property "mood" without a type is reported as
      // "missing key mood.type", and one that is no object as "expected an object at
      // parameters.properties.mood".
      for (const auto& [name, prop] : objectAt(required(p, "properties", "parameters"), "parameters.properties").items()) {
        const json& po = objectAt(prop, "parameters.properties." + name);
        ZorbProperty property;
        property.type = text(required(po, "type", name), name + ".type");
        property.description = text(required(po, "description", name), name + ".description");
        if (const json* e = optional(po, "enum")) property.enumValues = texts(*e, name + ".enum");
        tool.function.parameters.properties[name] = std::move(property);
      }
      if (const json* r = optional(p, "required")) tool.function.parameters.required = texts(*r, "parameters.required");
      request.tools.push_back(std::move(tool));
    }
    if (const json* c = optional(o, "tool_choice")) request.tool_choice = text(*c, "$.tool_choice");
    if (const json* f = optional(o, "response_format")) {
      ZorbResponseFormat format;
      format.type = text(required(objectAt(*f, "$.response_format"), "type", "$.response_format"), "$.response_format.type");
      request.response_format = std::move(format);
    }
    return request;
  } catch (const DecodeFailure& f) {
    return decodingError(f.message);
  }
}

// Writes the field names that decodeResponse reads. Unset content or tool calls leave their keys
// out, and a list that is set but empty is written as "[]", so the difference between the two
// survives reading it back.
json toJson(const ZorbResponse& response) {
  json choices = json::array();
  for (const ZorbChoice& c : response.choices) {
    json message{{"role", c.message.role}};
    if (c.message.content) message["content"] = *c.message.content;
    if (c.message.tool_calls) {
      json calls = json::array();
      for (const ZorbToolCall& call : *c.message.tool_calls)
        calls.push_back({{"id", call.id},
                         {"type", call.type},
                         {"function", {{"name", call.function.name}, {"arguments", call.function.arguments}}}});
      message["tool_calls"] = calls;
    }
    choices.push_back({{"index", c.index}, {"message", message}, {"finish_reason", c.finish_reason}});
  }
  return json{{"id", response.id},
              {"object", response.object},
              {"created", response.created},
              {"model", response.model},
              {"choices", choices}};
}

Result<ZorbResponse> decodeResponse(const std::string& body) {
  json value = foundation::parsePlainJsonOrDiscarded(body);
  // Malformed text comes back as a discarded value and not as an exception, so it has to be tested
  // before anything is read from it.
  if (value.is_discarded()) return decodingError("the reply is not JSON");
  try {
    const json& o = objectAt(value, "$");
    ZorbResponse response;
    response.id = text(required(o, "id", "$"), "$.id");
    response.object = text(required(o, "object", "$"), "$.object");
    response.created = integer(required(o, "created", "$"), "$.created");
    response.model = text(required(o, "model", "$"), "$.model");
    // Each choice is checked, although sendRequest uses only the first. A second one without its
    // finish reason fails the reply with "missing key $.choices[].finish_reason".
    for (const json& c : array(required(o, "choices", "$"), "$.choices")) response.choices.push_back(readChoice(c, "$.choices[]"));
    return response;
  } catch (const DecodeFailure& f) {
    return decodingError(f.message);
  }
}

// Parses the JSON carried inside a tool call's arguments string. The result is all or nothing:
// {"mood":"calm"} gives one entry, {"mood":"calm","level":3} gives none because 3 is not a string.
// "{}" gives an empty map, which is a success, so callers must test the optional and not the map's
// size.
std::optional<std::map<std::string, std::string>> parseToolArguments(const std::string& arguments) {
  json value = foundation::parsePlainJsonOrDiscarded(arguments);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [key, item] : value.items()) {
    if (!item.is_string()) return std::nullopt;
    out[key] = item.get<std::string>();
  }
  return out;
}

// Prepares reply text that is expected to be JSON. The two fence tests are independent, so text
// with only one of the markers loses just that one. They match only at the very start and end:
// "```json\n{}\n```" becomes "{}\n", keeping the inner line break.
std::string cleanStructuredContent(std::string content) {
  static constexpr std::string_view kOpening = "```json\n";
  static constexpr std::string_view kClosing = "```";
  if (content.starts_with(kOpening)) content.erase(0, kOpening.size());
  if (content.ends_with(kClosing)) content.erase(content.size() - kClosing.size());
  std::string out;
  out.reserve(content.size());
  // Applies to the whole text, keys as well as values: "rock/pop" becomes "rockandpop". The output
  // can therefore outgrow the size reserved above.
  for (char c : content) {
    if (c == '/') {
      out += "and";
    } else {
      out += c;
    }
  }
  return out;
}

std::string describe(const ZorbError& error) {
  // The starting value covers a kind outside the enumeration. The switch has no default, which
  // lets a compiler warn when a new kind is not handled.
  const char* kind = "networkError";
  switch (error.kind) {
    case ZorbError::Kind::networkError: kind = "networkError"; break;
    case ZorbError::Kind::decodingError: kind = "decodingError"; break;
    case ZorbError::Kind::invalidResponse: kind = "invalidResponse"; break;
    case ZorbError::Kind::encodingError: kind = "encodingError"; break;
    case ZorbError::Kind::noData: kind = "noData"; break;
    case ZorbError::Kind::argumentParsingError: kind = "argumentParsingError"; break;
  }
  // The detail is added in parentheses only when there is one: a failure without it prints as
  // "noData", one with it as "invalidResponse(HTTP 404: Not Found)".
  return error.detail.empty() ? std::string(kind) : std::string(kind) + "(" + error.detail + ")";
}

}  // namespace zorb::companions
