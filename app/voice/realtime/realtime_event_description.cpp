// The log form of realtime events and of the records they carry.
#include <charconv>
#include <cmath>

#include "app/voice/realtime/realtime_event.h"
#include "platform/foundation/json_coding.h"

namespace zorb::voice {

namespace {

std::string number(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc{} ? end : buffer);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

template <class T>
std::string optionalText(const std::optional<T>& value, std::string (*render)(const T&)) {
  return value ? render(*value) : "nil";
}

std::string renderString(const std::string& s) { return inQuotes(s); }

template <class E>
std::string enumName(E value) {
  return std::string(foundation::rawValueOf(value));
}

std::string render(const RealtimeConversation& c) { return "RealtimeConversation(id: " + optionalText(c.id, renderString) + ")"; }

std::string render(const RealtimeResponse& r) {
  return "RealtimeResponse(id: " + optionalText(r.id, renderString) +
         ", object: " + (r.object ? enumName(*r.object) : "nil") +
         ", status: " + (r.status ? enumName(*r.status) : "nil") + ")";
}

std::string render(const RealtimeContent& c) {
  return "RealtimeContent(type: " + (c.type ? enumName(*c.type) : std::string("nil")) +
         ", transcript: " + optionalText(c.transcript, renderString) +
         ", audio: " + (c.audio ? std::to_string(c.audio->size()) + " characters" : "nil") +
         ", text: " + optionalText(c.text, renderString) + ", requestId: " + optionalText(c.requestId, renderString) +
         ", properties: " + (c.properties ? "LumoraProperties(...)" : "nil") + ")";
}

std::string render(const RealtimeItem& i) {
  std::string content = "nil";
  if (i.content) {
    content = "[";
    for (std::size_t k = 0; k < i.content->size(); ++k) content += (k ? ", " : "") + render((*i.content)[k]);
    content += "]";
  }
  return "RealtimeItem(id: " + optionalText(i.id, renderString) +
         ", object: " + (i.object ? enumName(*i.object) : "nil") + ", type: " + (i.type ? enumName(*i.type) : "nil") +
         ", status: " + (i.status ? enumName(*i.status) : "nil") + ", role: " + (i.role ? enumName(*i.role) : "nil") +
         ", content: " + content + ")";
}

std::string render(const VanePost& p) {
  return "VanePost(userhandle: " + inQuotes(p.userhandle) + ", post_id: " + inQuotes(p.post_id) +
         ", favorite_count: " + std::to_string(p.favorite_count) + ")";
}

std::string render(const models::Webpage& w) {
  return "Webpage(url: " + inQuotes(w.url) + ", title: " + optionalText(w.title, renderString) + ")";
}

std::string render(const std::shared_ptr<FollowUpSuggestion>& s) {
  if (!s) return "nil";
  return "FollowUpSuggestion(label: " + inQuotes(s->label) +
         ", followUpType: " + inQuotes(s->properties ? s->properties->followUpType : std::string()) + ")";
}

template <class T>
std::string renderList(const std::vector<T>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + render(values[i]);
  return out + "]";
}

std::string render(const RealtimeEvent::DeltaValue& d) {
  if (const std::string* s = d.stringValue()) return "string(" + inQuotes(*s) + ")";
  return "data(" + std::to_string(d.dataValue()->size()) + " bytes)";
}

}  // namespace

std::string RealtimeEvent::description() const {
  std::vector<std::string> parts;
  auto add = [&](const char* key, std::string value) { parts.push_back(std::string(key) + ": " + std::move(value)); };
  if (event_id) add("event_id", *event_id);
  if (type) add("type", std::string(caseName(*type)));
  if (text) add("text", *text);
  if (audio) add("audio", *audio);
  if (image) add("image", *image);
  if (conversation) add("conversation", render(*conversation));
  if (item) add("item", render(*item));
  if (response) add("response", render(*response));
  if (response_id) add("response_id", *response_id);
  if (transcript) add("transcript", *transcript);
  if (delta) add("delta", render(*delta));
  if (rid) add("rid", *rid);
  if (latency) add("latency", *latency);
  if (ts) add("ts", std::to_string(*ts));
  if (error) add("error", *error);
  if (errorCode) add("errorCode", std::to_string(*errorCode));
  if (start_time) add("start_time", number(*start_time));
  if (code) add("code", *code);
  if (message) add("message", *message);
  if (call_id) add("call_id", *call_id);
  if (arguments) add("arguments", *arguments);
  if (ping_timestamp) add("ping_timestamp", std::to_string(*ping_timestamp));
  if (status) add("status", enumName(*status));
  if (search_decision) add("search_decision", *search_decision ? "true" : "false");
  if (vane_posts) add("vane_posts", renderList(*vane_posts));
  if (web_results) add("web_results", renderList(*web_results));
  if (follow_ups) add("follow_ups", renderList(*follow_ups));
  if (card_attachment) add("card_attachment", *card_attachment);
  if (timestamp) add("timestamp", std::to_string(*timestamp));
  std::string out = "RealtimeEvent(";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + ")";
}

}  // namespace zorb::voice
