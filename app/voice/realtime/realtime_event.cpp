#include "app/voice/realtime/realtime_event.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::voice {

using EventType = RealtimeEvent::EventType;

namespace {

struct TypeNames {
  EventType type;
  std::string_view wire;
  std::string_view caseName;
};

constexpr std::array<TypeNames, 31> kTypeNames = {{
    {EventType::session_update, "session.update", "session_update"},
    {EventType::session_updated, "session.updated", "session_updated"},
    {EventType::input_audio_buffer_append, "input_audio_buffer.append", "input_audio_buffer_append"},
    {EventType::input_audio_buffer_committed, "input_audio_buffer.committed", "input_audio_buffer_committed"},
    {EventType::input_audio_buffer_speech_started, "input_audio_buffer.speech_started",
     "input_audio_buffer_speech_started"},
    {EventType::input_audio_buffer_speech_stopped, "input_audio_buffer.speech_stopped",
     "input_audio_buffer_speech_stopped"},
    {EventType::input_image_update, "input_image.update", "input_image_update"},
    {EventType::input_context_update, "input_context.update", "input_context_update"},
    {EventType::conversation_created, "conversation.created", "conversation_created"},
    {EventType::conversation_item_create, "conversation.item.create", "conversation_item_create"},
    {EventType::conversation_item_transcription_completed, "conversation.item.input_audio_transcription.completed",
     "conversation_item_transcription_completed"},
    {EventType::response_create, "response.create", "response_create"},
    {EventType::response_created, "response.created", "response_created"},
    {EventType::response_content_part_added, "response.content_part.added", "response_content_part_added"},
    {EventType::response_output_item_added, "response.output_item.added", "response_output_item_added"},
    {EventType::response_text_delta, "response.text.delta", "response_text_delta"},
    {EventType::response_text_done, "response.text.done", "response_text_done"},
    {EventType::response_audio_transcript_delta, "response.audio_transcript.delta", "response_audio_transcript_delta"},
    {EventType::response_audio_transcript_done, "response.audio_transcript.done", "response_audio_transcript_done"},
    {EventType::response_audio_delta, "response.audio.delta", "response_audio_delta"},
    {EventType::response_search_result, "response.search.result", "response_search_result"},
    {EventType::response_zorb_output, "response.zorb.output", "response_zorb_output"},
    {EventType::response_function_call_arguments_delta, "response.function_call_arguments.delta",
     "response_function_call_arguments_delta"},
    {EventType::response_function_call_arguments_done, "response.function_call_arguments.done",
     "response_function_call_arguments_done"},
    {EventType::response_audio_delta_playback_completed, "response.audio.delta.playback_completed",
     "response_audio_delta_playback_completed"},
    {EventType::response_audio_done, "response.audio.done", "response_audio_done"},
    {EventType::response_done, "response.done", "response_done"},
    {EventType::response_server_error, "response.server_error", "response_server_error"},
    {EventType::ping, "ping", "ping"},
    {EventType::pong, "pong", "pong"},
    {EventType::error, "error", "error"},
}};

constexpr const char* kDeltaMismatch = "Failed to decode `delta` as either String or Data.";

}  // namespace

}  // namespace zorb::voice

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeEvent::EventType> {
  static constexpr auto kValues = [] {
    std::array<std::pair<zorb::voice::RealtimeEvent::EventType, std::string_view>, 31> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = {zorb::voice::kTypeNames[i].type, zorb::voice::kTypeNames[i].wire};
    return values;
  }();
};

namespace zorb::voice {

std::string_view wireName(EventType type) { return kTypeNames[static_cast<std::size_t>(type)].wire; }

std::string_view caseName(EventType type) { return kTypeNames[static_cast<std::size_t>(type)].caseName; }

std::optional<EventType> eventTypeFromWireName(std::string_view name) {
  for (const auto& t : kTypeNames) {
    if (t.wire == name) return t.type;
  }
  return std::nullopt;
}

RealtimeEvent RealtimeEvent::create(EventType type, const runtime::Clock& clock) {
  RealtimeEvent e;
  e.type = type;
  e.stamp(clock);
  return e;
}

void RealtimeEvent::stamp(const runtime::Clock& clock) {
  if (timestamp) return;
  timestamp = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
}

RealtimeEvent RealtimeEvent::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  RealtimeEvent e;
  e.event_id = d.optional<std::string>("event_id");
  e.audio = d.optional<std::string>("audio");
  e.image = d.optional<std::string>("image");
  e.text = d.optional<std::string>("text");
  e.conversation = d.optional<RealtimeConversation>("conversation");
  e.type = d.optional<EventType>("type");
  e.session = d.optional<RealtimeSession>("session");
  e.item = d.optional<RealtimeItem>("item");
  e.response = d.optional<RealtimeResponse>("response");
  e.response_id = d.optional<std::string>("response_id");
  e.transcript = d.optional<std::string>("transcript");
  if (!d.failed() && !d.isAbsentOrNull("delta")) {
    const foundation::Json& value = d.at("delta")->json();
    if (!value.is_string()) {
      d.fail("delta", foundation::CodingErrorKind::kTypeMismatch, kDeltaMismatch);
    } else {
      const std::string& text = value.get_ref<const std::string&>();
      std::optional<foundation::Data> bytes;
      if (e.type == EventType::response_audio_delta) bytes = foundation::base64Decode(text);
      e.delta = bytes ? DeltaValue::fromData(std::move(*bytes)) : DeltaValue::fromString(text);
    }
  }
  e.rid = d.optional<std::string>("rid");
  e.latency = d.optional<std::string>("latency");
  e.ts = d.optional<std::int64_t>("ts");
  e.error = d.optional<std::string>("error");
  e.errorCode = d.optional<std::int64_t>("errorCode");
  e.start_time = d.optional<double>("start_time");
  e.code = d.optional<std::string>("code");
  e.message = d.optional<std::string>("message");
  e.call_id = d.optional<std::string>("call_id");
  e.arguments = d.optional<std::string>("arguments");
  e.ping_timestamp = d.optional<std::int64_t>("ping_timestamp");
  e.status = d.optional<RealtimeStatus>("status");
  e.search_decision = d.optional<bool>("search_decision");
  e.vane_posts = d.optional<std::vector<VanePost>>("vane_posts");
  e.web_results = d.optional<std::vector<models::Webpage>>("web_results");
  e.follow_ups = d.optional<std::vector<std::shared_ptr<FollowUpSuggestion>>>("follow_ups");
  e.card_attachment = d.optional<std::string>("card_attachment");
  e.timestamp = d.optional<std::int64_t>("timestamp");
  return e;
}

void RealtimeEvent::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("event_id", event_id);
  e.setIfPresent("audio", audio);
  e.setIfPresent("image", image);
  e.setIfPresent("text", text);
  e.setIfPresent("conversation", conversation);
  e.setIfPresent("type", type);
  e.setIfPresent("session", session);
  e.setIfPresent("item", item);
  e.setIfPresent("response", response);
  e.setIfPresent("response_id", response_id);
  e.setIfPresent("transcript", transcript);
  if (delta) {
    if (const std::string* s = delta->stringValue()) {
      e.set("delta", *s);
    } else {
      e.set("delta", foundation::base64Encode(*delta->dataValue()));
    }
  }
  e.setIfPresent("rid", rid);
  e.setIfPresent("latency", latency);
  e.setIfPresent("ts", ts);
  e.setIfPresent("error", error);
  e.setIfPresent("errorCode", errorCode);
  e.setIfPresent("start_time", start_time);
  e.setIfPresent("code", code);
  e.setIfPresent("message", message);
  e.setIfPresent("call_id", call_id);
  e.setIfPresent("arguments", arguments);
  e.setIfPresent("ping_timestamp", ping_timestamp);
  e.setIfPresent("status", status);
  e.setIfPresent("search_decision", search_decision);
  e.setIfPresent("vane_posts", vane_posts);
  e.setIfPresent("web_results", web_results);
  e.setIfPresent("follow_ups", follow_ups);
  e.setIfPresent("card_attachment", card_attachment);
  e.setIfPresent("timestamp", timestamp);
}

bool operator==(const RealtimeEvent& a, const RealtimeEvent& b) {
  auto sameFollowUps = [](const auto& x, const auto& y) {
    if (x.has_value() != y.has_value()) return false;
    if (!x) return true;
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      const auto& p = (*x)[i];
      const auto& q = (*y)[i];
      if (!p || !q ? p != q : !(*p == *q)) return false;
    }
    return true;
  };
  return a.event_id == b.event_id && a.audio == b.audio && a.image == b.image && a.text == b.text &&
         a.conversation == b.conversation && a.type == b.type && a.session == b.session && a.item == b.item &&
         a.response == b.response && a.response_id == b.response_id && a.transcript == b.transcript &&
         a.delta == b.delta && a.rid == b.rid && a.latency == b.latency && a.ts == b.ts && a.error == b.error &&
         a.errorCode == b.errorCode && a.start_time == b.start_time && a.code == b.code && a.message == b.message &&
         a.call_id == b.call_id && a.arguments == b.arguments && a.ping_timestamp == b.ping_timestamp &&
         a.status == b.status && a.search_decision == b.search_decision && a.vane_posts == b.vane_posts &&
         a.web_results == b.web_results && sameFollowUps(a.follow_ups, b.follow_ups) &&
         a.card_attachment == b.card_attachment && a.timestamp == b.timestamp;
}

Result<RealtimeEvent> decodeRealtimeEvent(std::string_view frame) {
  static const foundation::JsonDecoder decoder({.dates = foundation::DateCoding::kIso8601});
  return decoder.decode<RealtimeEvent>(frame);
}

Result<std::string> encodeRealtimeEvent(const RealtimeEvent& event) {
  static const foundation::JsonEncoder encoder({.dates = foundation::DateCoding::kIso8601});
  return encoder.encode(event);
}

}  // namespace zorb::voice
