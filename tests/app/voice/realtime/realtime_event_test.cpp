// The realtime event envelope and the records inside it: wire forms, absent,
// null and unknown keys, wrong types, event type names, nested enumerations,
// dates, follow-ups, equality, the log form and reading `delta` by kind.
#include "app/voice/realtime/realtime_event.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/iso8601.h"

namespace zorb::voice {
namespace {

using foundation::Json;
using EventType = RealtimeEvent::EventType;

Json jsonOf(const RealtimeEvent& e) {
  auto text = encodeRealtimeEvent(e);
  EXPECT_TRUE(text) << text.error().describe();
  return foundation::parseJson(*text)->value;
}

// Key order carries no meaning.
nlohmann::json unordered(const Json& j) { return nlohmann::json::parse(j.dump()); }

RealtimeEvent decoded(const std::string& frame) {
  auto e = decodeRealtimeEvent(frame);
  EXPECT_TRUE(e) << frame << ": " << (e ? "" : e.error().describe());
  return e ? *e : RealtimeEvent{};
}

TEST(RealtimeEvent, EveryTypeHasItsWireNameAndUnknownNamesFail) {
  static const struct {
    EventType type;
    const char* wire;
  } cases[] = {
      {EventType::session_update, "session.update"},
      {EventType::session_updated, "session.updated"},
      {EventType::input_audio_buffer_append, "input_audio_buffer.append"},
      {EventType::input_audio_buffer_committed, "input_audio_buffer.committed"},
      {EventType::input_audio_buffer_speech_started, "input_audio_buffer.speech_started"},
      {EventType::input_audio_buffer_speech_stopped, "input_audio_buffer.speech_stopped"},
      {EventType::input_image_update, "input_image.update"},
      {EventType::input_context_update, "input_context.update"},
      {EventType::conversation_created, "conversation.created"},
      {EventType::conversation_item_create, "conversation.item.create"},
      {EventType::conversation_item_transcription_completed, "conversation.item.input_audio_transcription.completed"},
      {EventType::response_create, "response.create"},
      {EventType::response_created, "response.created"},
      {EventType::response_content_part_added, "response.content_part.added"},
      {EventType::response_output_item_added, "response.output_item.added"},
      {EventType::response_text_delta, "response.text.delta"},
      {EventType::response_text_done, "response.text.done"},
      {EventType::response_audio_transcript_delta, "response.audio_transcript.delta"},
      {EventType::response_audio_transcript_done, "response.audio_transcript.done"},
      {EventType::response_audio_delta, "response.audio.delta"},
      {EventType::response_search_result, "response.search.result"},
      {EventType::response_zorb_output, "response.zorb.output"},
      {EventType::response_function_call_arguments_delta, "response.function_call_arguments.delta"},
      {EventType::response_function_call_arguments_done, "response.function_call_arguments.done"},
      {EventType::response_audio_delta_playback_completed, "response.audio.delta.playback_completed"},
      {EventType::response_audio_done, "response.audio.done"},
      {EventType::response_done, "response.done"},
      {EventType::response_server_error, "response.server_error"},
      {EventType::ping, "ping"},
      {EventType::pong, "pong"},
      {EventType::error, "error"},
  };
  ASSERT_EQ(std::size(cases), 31u);
  for (const auto& c : cases) {
    EXPECT_EQ(wireName(c.type), c.wire);
    EXPECT_EQ(eventTypeFromWireName(c.wire), c.type);
    EXPECT_EQ(decoded(std::string(R"({"type":")") + c.wire + "\"}").type, c.type);
    RealtimeEvent e;
    e.type = c.type;
    EXPECT_EQ(jsonOf(e), (Json{{"type", c.wire}}));
  }
  for (const char* unknown : {"session.Update", "SESSION.UPDATE", "response.audio", "", "ping "}) {
    EXPECT_FALSE(decodeRealtimeEvent(std::string(R"({"type":")") + unknown + "\"}")) << unknown;
  }
}

TEST(RealtimeEvent, AnEventMadeWithOnlyATypeCarriesItsCreationTime) {
  runtime::VirtualClock clock(runtime::Clock::WallTime(std::chrono::milliseconds(1735689600123) + std::chrono::microseconds(999)));
  const RealtimeEvent e = RealtimeEvent::create(EventType::response_create, clock);
  EXPECT_EQ(jsonOf(e), (Json{{"type", "response.create"}, {"timestamp", 1735689600123}}));
  RealtimeEvent given;
  given.timestamp = 5;
  given.stamp(clock);
  EXPECT_EQ(given.timestamp, 5);
}

TEST(RealtimeEvent, EachFieldHasItsWireForm) {
  runtime::VirtualClock clock;
  RealtimeEvent e = RealtimeEvent::create(EventType::response_server_error, clock);
  e.event_id = "evt";
  e.audio = "AAA=";
  e.image = "/9j/";
  e.text = "t";
  e.conversation = RealtimeConversation{"conv"};
  e.response = RealtimeResponse{"resp", RealtimeObject::RESPONSE, RealtimeStatus::IN_PROGRESS};
  e.response_id = "resp";
  e.transcript = "hi";
  e.delta = RealtimeEvent::DeltaValue::fromString("word ");
  e.rid = "r1";
  e.latency = "12";
  e.ts = 7;
  e.error = "boom";
  e.errorCode = 503;
  e.start_time = 1.25;
  e.code = "timeout";
  e.message = "too slow";
  e.call_id = "bbox";
  e.arguments = "{}";
  e.ping_timestamp = 99;
  e.status = RealtimeStatus::COMPLETED;
  e.search_decision = false;
  e.card_attachment = "{\"id\":\"c\"}";
  const Json j = jsonOf(e);
  EXPECT_EQ(j["event_id"], "evt");
  EXPECT_EQ(j["conversation"], (Json{{"id", "conv"}}));
  EXPECT_EQ(j["response"], (Json{{"id", "resp"}, {"object", "realtime.response"}, {"status", "in_progress"}}));
  EXPECT_EQ(j["delta"], "word ");
  EXPECT_EQ(j["errorCode"], 503);
  EXPECT_EQ(j["start_time"], 1.25);
  EXPECT_EQ(j["status"], "completed");
  EXPECT_EQ(j["search_decision"], false);
  EXPECT_EQ(j.size(), 25u);
  EXPECT_EQ(decoded(j.dump()), e);
}

TEST(RealtimeEvent, NullAndAbsentKeysAreAbsentAndUnknownKeysAreIgnored) {
  const RealtimeEvent e = decoded(
      R"({"type":"ping","timestamp":null,"rid":null,"vane_posts":null,"extra":{"deep":[1,2]},"Type":"pong"})");
  EXPECT_EQ(e.type, EventType::ping);
  EXPECT_FALSE(e.timestamp);
  EXPECT_FALSE(e.rid);
  EXPECT_FALSE(e.vane_posts);
  // Without a type it still reads, and a decoded event is never stamped.
  const RealtimeEvent untyped = decoded(R"({"transcript":"hello"})");
  EXPECT_FALSE(untyped.type);
  EXPECT_FALSE(untyped.timestamp);
}

TEST(RealtimeEvent, AWrongTypeAnywhereFailsTheWholeEvent) {
  static const char* const frames[] = {
      R"({"type":"ping","timestamp":"1"})",
      R"({"type":"response.server_error","errorCode":1.5})",
      R"({"type":"response.search.result","search_decision":"true"})",
      R"({"type":"response.search.result","search_decision":1})",
      R"({"type":"ping","timestamp":1e30})",
      R"({"type":"ping","ts":9223372036854775808})",
      R"({"type":"response.audio_transcript.delta","start_time":"0.5"})",
      R"({"type":"conversation.created","conversation":"c"})",
      R"({"type":"conversation.created","conversation":{"id":7}})",
      R"({"type":"response.created","response":{"id":"r","object":"realtime.session"}})",
      R"({"type":"response.created","response":{"status":"cancelled"}})",
      R"({"type":"conversation.item.create","item":{"role":"system"}})",
      R"({"type":"conversation.item.create","item":{"content":[{"type":"input_image"}]}})",
      R"({"type":"conversation.item.input_audio_transcription.completed","status":"failed"})",
      R"({"type":"session.update","session":{"playback_speed":"fast"}})",
      R"({"type":"session.update","session":{"turn_detection":{"type":1}}})",
      R"({"type":"response.zorb.output","follow_ups":{}})",
      R"({"type":"response.search.result","web_results":[{"title":"no url"}]})",
      R"({"type":[],"rid":"r"})",
      R"(["type","ping"])",
      R"("ping")",
      R"(null)",
      R"({"type":"ping")",
      R"({"type":"ping"} trailing)",
      "",
  };
  for (const char* frame : frames) EXPECT_FALSE(decodeRealtimeEvent(frame)) << frame;
  EXPECT_FALSE(decodeRealtimeEvent(std::string(600, '[') + std::string(600, ']')));
  EXPECT_FALSE(decodeRealtimeEvent(R"({"type":"ping","text":")" + std::string("\xff\xfe") + "\"}"));
}

TEST(RealtimeEvent, ADeltaThatIsNeitherTextNorBytesFailsWithItsMessage) {
  for (const char* frame : {R"({"type":"response.audio.delta","delta":3})", R"({"type":"response.text.delta","delta":{}})"}) {
    auto e = decodeRealtimeEvent(frame);
    ASSERT_FALSE(e) << frame;
    EXPECT_NE(e.error().message().find("Failed to decode `delta` as either String or Data."), std::string::npos);
  }
}

TEST(RealtimeEvent, DeltaIsReadByKindOfEvent) {
  static const struct {
    const char* frame;
    std::optional<std::string> text;
    std::optional<foundation::Data> bytes;
  } cases[] = {
      // A word of base64 letters stays a word in a transcript.
      {R"({"type":"response.audio_transcript.delta","delta":"Okay"})", "Okay", std::nullopt},
      {R"({"type":"response.audio_transcript.delta","delta":"Sure thing"})", "Sure thing", std::nullopt},
      {R"({"type":"response.function_call_arguments.delta","delta":"abcd"})", "abcd", std::nullopt},
      {R"({"delta":"Okay"})", "Okay", std::nullopt},
      // Audio is bytes; audio that is not base64 stays text for the handler to skip.
      {R"({"type":"response.audio.delta","delta":"AAEC"})", std::nullopt, foundation::Data{0, 1, 2}},
      {R"({"type":"response.audio.delta","delta":"not audio"})", "not audio", std::nullopt},
  };
  for (const auto& c : cases) {
    const RealtimeEvent e = decoded(c.frame);
    ASSERT_TRUE(e.delta) << c.frame;
    EXPECT_EQ(e.delta->stringValue() ? std::optional<std::string>(*e.delta->stringValue()) : std::nullopt, c.text)
        << c.frame;
    EXPECT_EQ(e.delta->dataValue() ? std::optional<foundation::Data>(*e.delta->dataValue()) : std::nullopt, c.bytes)
        << c.frame;
  }
  RealtimeEvent audio;
  audio.delta = RealtimeEvent::DeltaValue::fromData({0, 1, 2});
  EXPECT_EQ(jsonOf(audio)["delta"], "AAEC");
}

TEST(RealtimeEvent, SessionsCarryServerVadUnlessDecodedWithoutIt) {
  RealtimeSession session;
  session.playback_speed = 1.25;
  RealtimeEvent update;
  update.session = session;
  EXPECT_EQ(unordered(jsonOf(update)["session"]),
            unordered(Json{{"playback_speed", 1.25}, {"turn_detection", {{"type", "server_vad"}}}}));
  EXPECT_FALSE(decoded(R"({"session":{"voice":"ara"}})").session->turn_detection);
  EXPECT_EQ(decoded(R"({"session":{"turn_detection":{}}})").session->turn_detection->type, std::nullopt);

  // Copies share the turn detection object.
  RealtimeEvent copy = update;
  EXPECT_EQ(copy.session->turn_detection.get(), update.session->turn_detection.get());

  RealtimeSession wrong;
  wrong.playback_speed = std::numeric_limits<double>::infinity();
  RealtimeEvent bad;
  bad.session = wrong;
  EXPECT_FALSE(encodeRealtimeEvent(bad));
}

TEST(RealtimeEvent, ItemsAndContentPartsHaveTheirWireForms) {
  RealtimeItem typed{.type = RealtimeItem::ItemType::MESSAGE,
                     .content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::TEXT, .text = "hi"}}};
  RealtimeEvent e;
  e.item = typed;
  EXPECT_EQ(jsonOf(e)["item"], (Json{{"type", "message"}, {"content", Json::array({{{"type", "input_text"}, {"text", "hi"}}})}}));

  RealtimeEvent reset;
  reset.item = RealtimeItem{.content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::RESET}}};
  EXPECT_EQ(jsonOf(reset)["item"]["content"][0], (Json{{"type", "reset"}}));

  RealtimeEvent prompt;
  prompt.item = RealtimeItem{.content = std::vector<RealtimeContent>{
                                 {.type = RealtimeContent::InputType::SCROLL,
                                  .text = "cats",
                                  .requestId = "req-1",
                                  .properties = LumoraProperties{.imageModelName = "image_fast"}}}};
  const Json part = jsonOf(prompt)["item"]["content"][0];
  EXPECT_EQ(part["requestId"], "req-1");
  EXPECT_EQ(part["properties"], (Json{{"flags", Json::object()},
                                      {"is_image_edit", false},
                                      {"skip_upsampler", false},
                                      {"is_initial", false},
                                      {"image_model_name", "image_fast"},
                                      {"enable_nsfw", false},
                                      {"is_kids_mode", false}}));
  EXPECT_EQ(decoded(jsonOf(prompt).dump()), prompt);

  const RealtimeEvent item = decoded(
      R"({"item":{"id":"i","object":"realtime.item","type":"message","status":"in_progress","role":"assistant",
          "content":[{"type":"input_audio","transcript":"t","audio":"AA=="},{"type":"input_video"},{"type":"update_session"}]}})");
  EXPECT_EQ(item.item->role, RealtimeItem::ItemRole::ASSISTANT);
  EXPECT_EQ(item.item->object, RealtimeObject::ITEM);
  EXPECT_EQ(item.item->content->at(1).type, RealtimeContent::InputType::VIDEO);
  EXPECT_FALSE(decoded(R"({"conversation":{}})").conversation->id);
}

TEST(RealtimeEvent, PostsReadAndWriteIsoDatesAndNeedTheirRequiredKeys) {
  const RealtimeEvent e = decoded(R"({"type":"response.search.result","search_decision":true,"vane_posts":[
      {"userhandle":"zorb","name":"Zorb","text":"hi","create_time":"2024-05-01T12:30:00Z",
       "profile_image_url":"https://p","post_id":"42","favorite_count":3}],
      "web_results":[{"url":"https://a.example","title":"A"}]})");
  ASSERT_EQ(e.vane_posts->size(), 1u);
  const VanePost& post = e.vane_posts->at(0);
  EXPECT_EQ(post.create_time, *foundation::parseIso8601("2024-05-01T12:30:00Z"));
  EXPECT_FALSE(post.view_count);
  EXPECT_FALSE(post.community_note);
  EXPECT_EQ(e.web_results->at(0).title, "A");
  // Written as they are read, so that an event read back is the same.
  EXPECT_EQ(jsonOf(e)["vane_posts"][0]["create_time"], "2024-05-01T12:30:00Z");
  EXPECT_EQ(decoded(jsonOf(e).dump()), e);

  const std::string base = R"("userhandle":"z","name":"Z","text":"t","profile_image_url":"p","post_id":"1")";
  static const char* const broken[] = {
      R"("create_time":"2024-05-01T12:30:00Z")",                              // no favorite_count
      R"("create_time":"2024-05-01T12:30:00Z","favorite_count":null)",        // null required
      R"("create_time":"2024-05-01T12:30:00.5Z","favorite_count":1)",         // fractional seconds
      R"("create_time":1714566600,"favorite_count":1)",                       // not ISO text
      R"("create_time":"2024-05-01T12:30:00Z","favorite_count":1,"view_count":"9")",
  };
  for (const char* fields : broken) {
    EXPECT_FALSE(decodeRealtimeEvent(R"({"vane_posts":[{)" + base + "," + fields + "}]}")) << fields;
  }
  // One bad post loses the whole event, the good ones with it.
  EXPECT_FALSE(decodeRealtimeEvent(R"({"vane_posts":[{)" + base +
                                   R"(,"create_time":"2024-05-01T12:30:00Z","favorite_count":1},{"name":"x"}]})"));
}

TEST(RealtimeEvent, FollowUpsNeedBothKeysAndCompareByValue) {
  const RealtimeEvent e =
      decoded(R"({"type":"response.zorb.output","follow_ups":[{"label":"More","properties":{"followUpType":"voice"}}]})");
  ASSERT_EQ(e.follow_ups->size(), 1u);
  EXPECT_EQ(e.follow_ups->at(0)->label, "More");
  EXPECT_EQ(e.follow_ups->at(0)->properties->followUpType, "voice");
  for (const char* broken : {R"({"follow_ups":[{"label":"More"}]})", R"({"follow_ups":[{"label":"More","properties":{}}]})",
                             R"({"follow_ups":[{"properties":{"followUpType":"voice"}}]})", R"({"follow_ups":[null]})"}) {
    EXPECT_FALSE(decodeRealtimeEvent(broken)) << broken;
  }
  const FollowUpSuggestion a("More", std::make_shared<FollowUpProperties>("voice"));
  const FollowUpSuggestion b("More", std::make_shared<FollowUpProperties>("voice"));
  const FollowUpSuggestion c("More", std::make_shared<FollowUpProperties>("chat"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Copies of an event share the suggestion objects.
  RealtimeEvent copy = e;
  EXPECT_EQ(copy.follow_ups->at(0).get(), e.follow_ups->at(0).get());
  EXPECT_EQ(jsonOf(e)["follow_ups"], (Json::array({{{"properties", {{"followUpType", "voice"}}}, {"label", "More"}}})));
}

TEST(RealtimeEvent, EventsCompareFieldByField) {
  const std::string frame = R"({"type":"response.zorb.output","response_id":"r","follow_ups":[{"label":"L","properties":{"followUpType":"t"}}]})";
  EXPECT_EQ(decoded(frame), decoded(frame));
  RealtimeEvent changed = decoded(frame);
  changed.follow_ups->at(0) = std::make_shared<FollowUpSuggestion>("Other", std::make_shared<FollowUpProperties>("t"));
  EXPECT_NE(changed, decoded(frame));
  RealtimeEvent noId = decoded(frame);
  noId.response_id.reset();
  EXPECT_NE(noId, decoded(frame));
}

TEST(RealtimeEvent, TheLogFormListsPresentFieldsInItsOrderWithoutTheSession) {
  RealtimeEvent e;
  e.timestamp = 17;
  e.search_decision = true;
  e.type = EventType::response_search_result;
  e.event_id = "evt";
  e.session = RealtimeSession{};
  e.delta = RealtimeEvent::DeltaValue::fromData({1, 2, 3});
  e.start_time = 2;
  e.conversation = RealtimeConversation{"c"};
  EXPECT_EQ(e.description(),
            "RealtimeEvent(event_id: evt, type: response_search_result, conversation: RealtimeConversation(id: \"c\"), "
            "delta: data(3 bytes), start_time: 2.0, search_decision: true, timestamp: 17)");
  EXPECT_EQ(RealtimeEvent{}.description(), "RealtimeEvent()");
}

}  // namespace
}  // namespace zorb::voice
