// RealtimeEvent: the JSON envelope of everything that travels over the
// realtime voice websocket, one object per text frame, both ways: a flat
// record of optional fields whose `type` names the kind of event.
//
// JSON: each present field under its own name ("errorCode" is the one
// camel-case key); absent fields are left out. Reading: a missing key or null
// is absent, unknown keys are ignored, and a present value of the wrong JSON
// type, a `type` outside the 31 wire names, or a nested record that fails its
// own rules fails the whole event; nothing of a failed frame is kept. Dates
// (a post's "create_time") are ISO 8601 text. A decoded event's `timestamp`
// is what the frame says, never the current time.
//
// `delta` is kept as the text the frame holds, except for
// "response.audio.delta", whose delta is base64 audio and reads as bytes (or
// as text when it is not valid base64, which the audio handler skips); a
// transcript word made only of base64 letters therefore stays a word.
//
// Plain value; the turn detection of `session` and the suggestions of
// `follow_ups` are shared by copies. Any thread.
//
//   RealtimeEvent ping = RealtimeEvent::create(RealtimeEvent::EventType::pong, clock);
//   ping.ping_timestamp = received.timestamp;
//   Result<std::string> frame = encodeRealtimeEvent(ping);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/webpage.h"
#include "app/voice/realtime/realtime_follow_up_suggestion.h"
#include "app/voice/realtime/realtime_conversation.h"
#include "app/voice/realtime/realtime_item.h"
#include "app/voice/realtime/realtime_response.h"
#include "app/voice/realtime/realtime_session.h"
#include "app/voice/realtime/realtime_status.h"
#include "app/voice/realtime/vane_post.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/result.h"

namespace zorb::voice {

struct RealtimeEvent {
  enum class EventType : std::uint8_t {
    session_update,
    session_updated,
    input_audio_buffer_append,
    input_audio_buffer_committed,
    input_audio_buffer_speech_started,
    input_audio_buffer_speech_stopped,
    input_image_update,
    input_context_update,
    conversation_created,
    conversation_item_create,
    conversation_item_transcription_completed,
    response_create,
    response_created,
    response_content_part_added,
    response_output_item_added,
    response_text_delta,
    response_text_done,
    response_audio_transcript_delta,
    response_audio_transcript_done,
    response_audio_delta,
    response_search_result,
    response_zorb_output,
    response_function_call_arguments_delta,
    response_function_call_arguments_done,
    response_audio_delta_playback_completed,
    response_audio_done,
    response_done,
    response_server_error,
    ping,
    pong,
    error,
  };

  // One increment: text, or bytes (base64 in JSON).
  class DeltaValue {
   public:
    static DeltaValue fromString(std::string text) { return DeltaValue(std::move(text)); }
    static DeltaValue fromData(foundation::Data bytes) { return DeltaValue(std::move(bytes)); }

    // The text, when this is a text increment.
    const std::string* stringValue() const { return std::get_if<std::string>(&value_); }
    // The bytes, when this is a byte increment.
    const foundation::Data* dataValue() const { return std::get_if<foundation::Data>(&value_); }

    friend bool operator==(const DeltaValue&, const DeltaValue&) = default;

   private:
    explicit DeltaValue(std::variant<std::string, foundation::Data> v) : value_(std::move(v)) {}
    std::variant<std::string, foundation::Data> value_;
  };

  std::optional<std::string> event_id;
  std::optional<std::string> audio;
  std::optional<std::string> image;
  std::optional<std::string> text;
  std::optional<RealtimeConversation> conversation;
  std::optional<EventType> type;
  std::optional<RealtimeSession> session;
  std::optional<RealtimeItem> item;
  std::optional<RealtimeResponse> response;
  std::optional<std::string> response_id;
  std::optional<std::string> transcript;
  std::optional<DeltaValue> delta;
  std::optional<std::string> rid;
  std::optional<std::string> latency;
  std::optional<std::int64_t> ts;
  std::optional<std::string> error;
  std::optional<std::int64_t> errorCode;
  std::optional<double> start_time;
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<std::string> call_id;
  std::optional<std::string> arguments;
  std::optional<std::int64_t> ping_timestamp;
  std::optional<RealtimeStatus> status;
  std::optional<bool> search_decision;
  std::optional<std::vector<VanePost>> vane_posts;
  std::optional<std::vector<models::Webpage>> web_results;
  std::optional<std::vector<std::shared_ptr<FollowUpSuggestion>>> follow_ups;
  std::optional<std::string> card_attachment;
  std::optional<std::int64_t> timestamp;

  // An event of `type` stamped with the clock's wall time, in whole
  // milliseconds since 1970 (truncated), as every event the app sends is.
  static RealtimeEvent create(EventType type, const runtime::Clock& clock);
  // Sets `timestamp` from the clock when it is absent.
  void stamp(const runtime::Clock& clock);

  static RealtimeEvent decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  // The log form: "RealtimeEvent(" + "key: value" for each present field but
  // `session`, joined by ", " + ")".
  std::string description() const;

  friend bool operator==(const RealtimeEvent& a, const RealtimeEvent& b);
};

// The wire name of a kind ("response.audio.delta") and the kind of a wire
// name (exact, case-sensitive).
std::string_view wireName(RealtimeEvent::EventType type);
std::optional<RealtimeEvent::EventType> eventTypeFromWireName(std::string_view name);
// The case name ("response_audio_delta").
std::string_view caseName(RealtimeEvent::EventType type);

// One frame's bytes to an event; the error names the first failure.
Result<RealtimeEvent> decodeRealtimeEvent(std::string_view frame);
// An event to the text of one frame; fails on values JSON cannot hold.
Result<std::string> encodeRealtimeEvent(const RealtimeEvent& event);

}  // namespace zorb::voice
