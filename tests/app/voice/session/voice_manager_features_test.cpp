// The voice session's end and what rides on a call, on the virtual clock
// with scripted sockets: the end report, cards, follow-ups and bad input,
// the bounding-box overlay, camera frames, settings changes, interruptions,
// companions and their capture mode, and the Live Activity; the bounding-box
// parser and the haptics.
#include "app/voice/session/voice_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/voice/realtime/speech_activity_attributes.h"
#include "platform/activities/activity_record.h"
#include "tests/app/voice/session/voice_manager_fixture.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using telemetry::AllowedTracker;
using testing::FakeCamera;
using testing::VoiceManagerTest;
using websocket::WebSocketEvent;

// The one transcribed user line and the reply that never gets any text make the end report read 1
// user message, 0 zorb messages and no_response true. Both endSession() calls go to the same
// manager, so the closing check also covers ending a session that is already over.
TEST_F(VoiceManagerTest, EndSessionReportsAndDisconnects) {
  connectAndReady();
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hello"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  server(R"({"type":"response.search.result","response_id":"r-1"})");  // an empty reply
  // The index is taken before the session ends, so the close count below is read from this
  // session's socket whatever becomes the latest one afterwards.
  const std::size_t socket = sockets.count() - 1;
  voice->endSession();
  loop.runUntilIdle();
  auto ended = events("voice_mode_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*ended[0].properties["user_messages_count"]), 1);
  // "r-1" was created and then finished with a search result only. A reply without text counts as
  // no reply, which is also why no_response is true.
  EXPECT_EQ(std::get<std::int64_t>(*ended[0].properties["zorb_messages_count"]), 0);
  EXPECT_EQ(std::get<bool>(*ended[0].properties["no_response"]), true);
  EXPECT_TRUE(voice->conversation().messages().empty());
  EXPECT_FALSE(voice->status().isConnected().value());
  EXPECT_FALSE(voice->audio().speechStreamer().isStreaming.value());
  EXPECT_EQ(sockets.at(socket)->closes.size(), 1u);
  // Expected once, although this test makes no call on the camera.
  EXPECT_EQ(events("voice_mode_camera_tapped").size(), 1u);
  // The message texts go to product analytics only.
  for (const auto& e : analytics) {
    // Events that carry no "text" property are passed over; only those with message text are held
    // to the single tracker.
    if (e.properties.count("text")) {
      EXPECT_EQ(e.trackers, telemetry::Trackers{AllowedTracker::mixpanel}) << e.name;
    }
  }
  // A stray end reports nothing more.
  voice->endSession();
  EXPECT_EQ(events("voice_mode_ended").size(), 1u);
}

// Calls the report directly with two hand-made messages, without a session, so that each latency
// can be worked out from the times given. The first gap is 40 - 28 = 12 seconds, up to the second
// message's respondedAt. The ending gap is 15 seconds, from the second message's own time to now.
TEST_F(VoiceManagerTest, SessionReportFindsUnansweredTurns) {
  make();
  // Gives a time that many seconds before the virtual now. The clock is not moved in this test, so
  // the ages are still exact when the report reads them.
  const auto at = [&](double secondsAgo) { return foundation::Date::fromUnixSeconds(foundation::Date::now(clock).timeIntervalSince1970() - secondsAgo); };
  ZorbSpeechMessage first = ZorbSpeechMessage::spokenText("one", std::nullopt, at(40));
  first.respondedAt = at(40);
  // 300 characters are more than the report keeps; the text in the event is expected to be cut to
  // 255.
  ZorbSpeechMessage second = ZorbSpeechMessage::spokenText(std::string(300, 'x'), std::nullopt, at(15));
  second.respondedAt = at(28);
  voice->analytics().reportSessionMessages({first, second}, voice->conversationId());
  auto noAnswer = events("voice_mode_no_answer");
  ASSERT_EQ(noAnswer.size(), 3u);  // between the two, then the ending one (twice: with and without text)
  EXPECT_NEAR(std::get<double>(*noAnswer[0].properties["latency"]), 12, 1e-6);
  EXPECT_NEAR(std::get<double>(*noAnswer[1].properties["latency"]), 15, 1e-6);
  EXPECT_EQ(std::get<std::string>(*noAnswer[1].properties["text"]).size(), 255u);
  EXPECT_EQ(noAnswer[1].trackers, telemetry::Trackers{AllowedTracker::mixpanel});
  // A single message never counts as unanswered.
  analytics.clear();
  voice->analytics().reportSessionMessages({first}, voice->conversationId());
  EXPECT_TRUE(events("voice_mode_no_answer").empty());
}

// Sends good and bad frames into one open reply, "r-1", and checks after each group what was kept.
// The reply needs its transcript delta first, because the checks read the cards from the last
// message of the conversation.
TEST_F(VoiceManagerTest, CardsFollowUpsAndBadInput) {
  connectAndReady();
  std::vector<std::shared_ptr<FollowUpSuggestion>> followUps;
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Look");
  const std::string card = R"({"id":"c1","cardType":"citation_card","url":"https://example.com"})";
  // The card travels as a string of JSON inside the JSON frame, not as a nested object. Building
  // the frame with dump() does the escaping, and lets "{not json" arrive as a well-formed frame
  // with a broken card in it.
  const auto output = [&](const std::string& json) {
    server(nlohmann::json{{"type", "response.zorb.output"}, {"response_id", "r-1"}, {"card_attachment", json}}.dump());
  };
  output(card);
  // The same card id a second time is skipped with a log line, so the list stays at one card. The
  // broken card after it adds nothing either and leaves its own log line.
  output(card);
  output("{not json");
  ASSERT_TRUE(voice->conversation().messages().back().zorbCards);
  EXPECT_EQ(voice->conversation().messages().back().zorbCards->size(), 1u);
  // rfind with position 0 can match only at the start of the line, so this is a "starts with"
  // test; the rest of the message is free to change.
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("Skip adding ZorbCard", 0) == 0; }));
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("Failed to create card", 0) == 0; }));
  server(R"({"type":"response.zorb.output","response_id":"r-1","follow_ups":[{"label":"More?","properties":{"followUpType":"x"}}]})");
  EXPECT_EQ(voice->status().followUpSuggestions().value().size(), 1u);

  // Events of another response, missing fields, undecodable frames and odd audio change nothing.
  const auto before = voice->conversation().messages();
  transcriptDelta("r-other", "ghost");
  server(R"({"type":"response.audio_transcript.delta","response_id":"r-1"})");
  server(R"({"type":"response.created"})");
  server(R"({"type":"no.such.type"})");
  server("not json at all");
  // "abc" is three bytes, which do not divide into 16-bit samples. The frame also names the
  // current response, so it is not turned away for belonging to another one.
  server(nlohmann::json{{"type", "response.audio.delta"}, {"response_id", "r-1"}, {"rid", "odd"}, {"delta", foundation::base64Encode(std::string("abc"))}}.dump());
  EXPECT_EQ(voice->conversation().messages(), before);
  // The odd frame brought the rid "odd", and it must not show up here as the last request id.
  EXPECT_EQ(voice->reply().lastRequestId(), "r-1");

  // "timeout" closes voice mode.
  server(R"({"type":"error","code":"timeout","message":"idle"})");
  // The counter is raised by the fixture's closeAudioMode service, so this shows that the manager
  // asked its host to close, exactly once.
  EXPECT_EQ(closedAudioMode, 1);
  EXPECT_EQ(events("voice_mode_error").size(), 1u);
}

// The cards already attached are those of the running session: the same
// card in the next session is attached again.
TEST_F(VoiceManagerTest, ACardOfAnEarlierSessionIsAttachedInTheNextOne) {
  const std::string card = R"({"id":"c1","cardType":"citation_card","url":"https://example.com"})";
  // Plays one whole reply with the same card under a new response id. A failed ASSERT inside a
  // lambda leaves only the lambda, so the test would still go on to the next session.
  const auto reply = [&](const std::string& response) {
    server(nlohmann::json{{"type", "response.created"}, {"response", {{"id", response}}}}.dump());
    transcriptDelta(response, "Look");
    server(nlohmann::json{{"type", "response.zorb.output"}, {"response_id", response}, {"card_attachment", card}}.dump());
    ASSERT_FALSE(voice->conversation().messages().empty());
    const auto& cards = voice->conversation().messages().back().zorbCards;
    ASSERT_TRUE(cards) << "no card on the reply of " << response;
    EXPECT_EQ(cards->size(), 1u);
  };
  connectAndReady();
  reply("r-1");
  voice->endSession();
  loop.runUntilIdle();
  // Leaves only the second session's lines in the log, so the last check speaks for that session
  // alone.
  logs.clear();
  connectAndReady();
  reply("r-2");
  // A card count of one would not by itself show that the card went through without the duplicate
  // rule; the missing skip line does.
  EXPECT_FALSE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("Skip adding ZorbCard", 0) == 0; }));
}

// Both the gate and the stored setting are on before the session starts. Two deltas with identical
// text then differ only in their call id, and just the one named "bbox" is drawn.
TEST_F(VoiceManagerTest, BoundingBoxesReachTheOverlayWhenEnabled) {
  gates.insert("voice_mode_objects_highlighting_enabled");
  defaults->set("objectsHighlightingEnabled", true);
  connectAndReady();
  std::vector<UnitRect> boxes;
  auto sub = voice->status().drawBoundingBox().sink([&](const UnitRect& r) { boxes.push_back(r); });
  // The raw string uses the delimiter j because the text itself contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  server(R"j({"type":"response.function_call_arguments.delta","call_id":"bbox","delta":"BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60])"})j");
  server(R"j({"type":"response.function_call_arguments.delta","call_id":"other","delta":"BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60])"})j");
  ASSERT_EQ(boxes.size(), 1u);
  // The box arrives as left, top, right and bottom in hundredths: x is 10 / 100 = 0.1, and the
  // height is (60 - 20) / 100 = 0.4.
  EXPECT_NEAR(boxes[0].x, 0.1, 1e-6);
  EXPECT_NEAR(boxes[0].height, 0.4, 1e-6);
}

TEST_F(VoiceManagerTest, CameraFramesGoOutOnlyWhileTheCameraIsOn) {
  connectAndReady();
  FakeCamera camera;
  camera.frame = foundation::Data{0xFF, 0xD8, 0xFF, 0xD9};
  voice->camera().setCameraModel(&camera);
  // No explicit value, with the camera off, switches it on; the later calls with no value also
  // start from a camera that is off.
  voice->camera().setCameraEnabled(std::nullopt);
  loop.advance(150ms);
  EXPECT_TRUE(camera.running);
  EXPECT_TRUE(voice->switches().enableCamera().value());
  auto visions = sent("session.update");
  // Turning the camera on is also told to the server, through a session update that enables
  // vision.
  EXPECT_EQ(visions.back()["session"]["enable_vision"], true);
  loop.advance(2s);
  // The count is kept so that the check after switching off can demand the very same number,
  // whatever the exact frame interval is.
  const std::size_t frames = sent("input_image.update").size();
  EXPECT_GE(frames, 2u);
  EXPECT_EQ(sent("input_image.update").back()["image"], foundation::base64Encode(*camera.frame));
  // Once the camera is off, no tick sends a picture.
  voice->camera().setCameraEnabled(false);
  loop.advance(3s);
  EXPECT_EQ(sent("input_image.update").size(), frames);
  EXPECT_FALSE(camera.running);
  // Nor does any tick wait to find no frame: both timers are off.
  EXPECT_FALSE(voice->camera().hasFrameTimer());
  EXPECT_FALSE(voice->camera().hasVisionTimer());

  // Denied access asks for the sheet only while the camera is off.
  camera.auth = VoiceCamera::Authorization::denied;
  voice->camera().setCameraEnabled(std::nullopt);
  EXPECT_TRUE(camera.sheet);
  camera.auth = VoiceCamera::Authorization::restricted;
  // FakeCamera only ever sets this flag to true, so it has to be cleared by hand before the
  // restricted case can show that no sheet is presented.
  camera.sheet = false;
  voice->camera().setCameraEnabled(std::nullopt);
  EXPECT_FALSE(camera.sheet);
}

TEST_F(VoiceManagerTest, UnsetOrUnusableSpeedIsSentAsTheDefaultSpeed) {
  // A fresh install has no stored speed; the server hears 1.0, as the
  // settings screens show, never 0.
  defaults->remove("voiceSpeed");
  connectAndReady();
  EXPECT_EQ(sent("session.update").front()["session"]["playback_speed"], 1.0);
  for (const std::optional<double> stored : {std::optional<double>(0.0), std::optional<double>(-2.0), std::optional<double>()}) {
    SCOPED_TRACE(stored ? std::to_string(*stored) : "removed");
    // Each round first moves to a valid 1.5 and lets it go out. Otherwise the last update could
    // still hold the 1.0 of the round before, and the check would pass without anything having
    // been sent.
    defaults->set("voiceSpeed", 1.5);
    loop.runUntilIdle();
    if (stored) defaults->set("voiceSpeed", *stored);
    else defaults->remove("voiceSpeed");
    loop.runUntilIdle();
    EXPECT_EQ(sent("session.update").back()["session"]["playback_speed"], 1.0);
  }
}

// Changes one stored setting at a time and reads the newest session update. A partial update
// carries the changed field and leaves out others, such as the instructions; a change of voice
// brings the instructions back. The loop has to run after each change before the update can be
// read.
TEST_F(VoiceManagerTest, SettingChangesSendTheirPartialUpdates) {
  gates.insert("voice_mode_objects_highlighting_enabled");
  connectAndReady();
  // Looks up the newest update on every call, so each check sees the result of the change just
  // before it.
  const auto lastUpdate = [&] { return sent("session.update").back()["session"]; };
  defaults->set("voiceSpeed", 1.5);
  loop.runUntilIdle();
  EXPECT_EQ(lastUpdate()["playback_speed"], 1.5);
  EXPECT_FALSE(lastUpdate().contains("instructions"));
  EXPECT_EQ(lastUpdate()["keep_context"], false);
  defaults->set("enableAdvancedListening", true);
  loop.runUntilIdle();
  EXPECT_EQ(lastUpdate()["enable_advanced_listening"], true);
  EXPECT_FALSE(lastUpdate().contains("playback_speed"));
  // Highlighting on with the camera off: boxes stay off, the server hears the setting.
  defaults->set("objectsHighlightingEnabled", true);
  loop.runUntilIdle();
  EXPECT_FALSE(voice->switches().objectHighlightingEnabled().value());
  EXPECT_EQ(lastUpdate()["enable_vlm_bbox"], true);
  // A new voice sends the whole session again.
  defaults->set("voiceModeSelectedVoice", std::string("Rex"));
  loop.runUntilIdle();
  // The setting stores the voice's name, "Rex", while the server is sent the id that kConfig gives
  // for that name.
  EXPECT_EQ(lastUpdate()["voice"], "v-rex");
  EXPECT_TRUE(lastUpdate().contains("instructions"));
  std::vector<std::string> types;
  for (const auto& e : events("voice_mode_changed_setting")) types.push_back(std::get<std::string>(*e.properties.at("type")));
  // Only speed and advanced listening are reported as changed settings. The highlighting and voice
  // changes made above are not in this list.
  EXPECT_EQ(types, (std::vector<std::string>{"speed", "advanced_listening"}));
}

// Follows an interruption through to the restart of the conversation, which the manager asks for
// by calling finishVoiceConversation and beginAudioConversation. The fixture only records those
// calls.
TEST_F(VoiceManagerTest, InterruptionsRestartTheMediaOnceThroughTheThrottle) {
  connectAndReady();
  const audio::AudioEngine* before = &voice->audio().audioEngine();
  audioSession.interrupt(audio::AudioSession::Interruption::began);
  EXPECT_TRUE(voice->status().mediaInterruptedSubject().value());
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(200ms);
  // A second end 200 ms after the first falls within the throttle, so both together must give one
  // finish and one begin.
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(2s);
  EXPECT_EQ(finishedVoice, 1);
  EXPECT_EQ(begunVoice, std::vector<std::string>{"mediaServicesReset"});
  EXPECT_FALSE(voice->status().mediaInterruptedSubject().value());
  // A different engine object shows that the audio was rebuilt and not just resumed.
  EXPECT_NE(&voice->audio().audioEngine(), before);
  // An interruption that ends after its session was replaced restarts nothing.
  audioSession.interrupt(audio::AudioSession::Interruption::began);
  voice->endSession();
  // The session that saw this interruption begin is gone by now, so even after two seconds the
  // list of begun conversations keeps its single entry.
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(2s);
  EXPECT_EQ(begunVoice.size(), 1u);
}

// The steps run in order on one manager, and each builds on the one before. Until the first flag
// update the companions count as enabled although the gate is off; from then on the gate decides.
// The companion objects are built once and stay, even while the feature is switched off.
TEST_F(VoiceManagerTest, CompanionsAreBuiltOnceAndAvailableByGate) {
  struct Step {
    const char* name;
    bool gateOn;
    bool flagUpdate;
    bool enabled;
  } steps[] = {
      {"fresh install, gate off", false, false, true},
      {"first flag update, gate off", false, true, false},
      {"gate on", true, true, true},
      {"gate off again", false, true, false},
  };
  companionsAvailable = true;
  make();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.gateOn) {
      gates.insert("ios_avatars_enabled");
    } else {
      gates.erase("ios_avatars_enabled");
    }
    // Changing the gate set alone tells the manager nothing; it hears of a change through this
    // publisher.
    if (s.flagUpdate) flagsUpdated.send(std::monostate{});
    EXPECT_EQ(voice->status().enableAvatars().value(), s.enabled);
    EXPECT_NE(voice->companions().companions(), nullptr);
    EXPECT_EQ(companionsBuilt, 1);
  }
  EXPECT_TRUE(defaults->boolValue("HasFirstConfigurationUpdate"));
  // A later start after an update with the gate off builds none.
  voice.reset();
  companionsBuilt = 0;
  make();
  EXPECT_FALSE(voice->status().enableAvatars().value());
  EXPECT_EQ(voice->companions().companions(), nullptr);
  EXPECT_EQ(companionsBuilt, 0);
}

// Plays a full exchange with a companion selected and compares the calls made on it, in order,
// with the events sent. RecordingCompanions writes down the calls; the transcript is read from the
// manager's own companion part.
TEST_F(VoiceManagerTest, CompanionCallFollowsTheRealtimeEvents) {
  companionsAvailable = true;
  companion = "luna";
  connectAndReady();
  // The companion's own session configuration, with the context kept.
  const auto updates = sent("session.update");
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back()["session"].value("voice", ""), "companion-voice");
  EXPECT_EQ(companionCalls.front(), "start");
  // Drops what the start of the session recorded, so that the expected list begins with the first
  // speech event.
  companionCalls.clear();
  server(R"({"type":"input_audio_buffer.speech_started"})");
  server(R"({"type":"input_audio_buffer.speech_stopped"})");
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hi luna"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Hello");
  audioDelta("r-1", "rid-1");
  // The arguments are JSON text inside a JSON string. The companion gets them unescaped, as
  // {"score":3}.
  server(R"({"type":"response.function_call_arguments.done","call_id":"c-1","arguments":"{\"score\":3}"})");
  server(R"({"type":"response.function_call_arguments.done","arguments":"{\"score\":4}"})");  // no call id
  server(R"({"type":"response.audio.done","response_id":"r-1"})");
  loop.runUntilIdle();
  // Speech starting gives "speaking" and "timer", speech stopping gives "silent" and "timer". The
  // function call without a call id leaves no entry, so only the score of 3 appears.
  const std::vector<std::string> expected{"speaking", "timer",        "silent",          "timer",           "user: hi luna",
                                          "assistant: Hello", "timer", "call: {\"score\":3}", "finish r-1"};
  std::vector<std::string> calls;
  // Interrupts are taken out before the comparison, so their number and position are left open.
  // The check after it still requires at least one.
  for (const auto& c : companionCalls) {
    if (c != "interrupt") calls.push_back(c);
  }
  EXPECT_EQ(calls, expected);
  EXPECT_NE(std::find(companionCalls.begin(), companionCalls.end(), "interrupt"), companionCalls.end());

  const auto transcript = voice->companions().companionTranscript();
  ASSERT_EQ(transcript.size(), 2u);
  EXPECT_EQ(transcript[0].role, "user");
  EXPECT_EQ(transcript[0].content, "hi luna");
  EXPECT_EQ(transcript[1].role, "companion");
  // The expected value is the message's creation time in seconds times 1000, cut to a whole number
  // in the same way.
  EXPECT_EQ(transcript[0].timestamp,
            static_cast<std::int64_t>(voice->conversation().messages()[0].createdAt.timeIntervalSince1970() * 1000));
  EXPECT_GT(transcript[0].timestamp, 1'600'000'000'000);  // milliseconds, not seconds
  voice->endSession();
  // Stopping the character is the last thing the companion hears, and it has happened by the time
  // endSession() returns.
  EXPECT_EQ(companionCalls.back(), "stop");
}

TEST_F(VoiceManagerTest, ACompanionsReplyGoesToItsAnimationAlsoWithTheAudioMadeAfterAReset) {
  // Speech ids the character's animation was handed.
  struct Animation : SpeechAnimationPipeline {
    std::vector<std::string> speeches;
    std::vector<runtime::AsyncStream<SpeechAnimationEvent>::Continuation> feeds;
    void processAudioDelta(std::string speechID, std::vector<float>, std::int64_t) override {
      speeches.push_back(std::move(speechID));
    }
    runtime::AsyncStream<SpeechAnimationEvent> conversationEventStream() override {
      auto [stream, feed] = runtime::AsyncStream<SpeechAnimationEvent>::make();
      // The feed is kept in a vector that lives as long as the animation. Nothing is sent through
      // it, so the session sees a stream without events.
      feeds.push_back(feed);
      // A name from a structured binding is not moved implicitly on return, so the move has to be
      // written out.
      return std::move(stream);
    }
  } animation;
  companionState.animation = &animation;
  companionsAvailable = true;
  companion = "luna";
  connectAndReady();
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  audioDelta("r-1", "rid-1");
  // The animation is given the response id as its speech id, not the rid of the audio frame.
  EXPECT_EQ(animation.speeches, std::vector<std::string>{"r-1"});
  // The media services reset: new audio objects, the same character.
  const audio::AudioEngine* before = &voice->audio().audioEngine();
  audioSession.interrupt(audio::AudioSession::Interruption::began);
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(2s);
  // An ASSERT, because the rest proves something about a reset only if the engine really was
  // replaced.
  ASSERT_NE(&voice->audio().audioEngine(), before);
  server(R"({"type":"response.created","response":{"id":"r-2"}})");
  audioDelta("r-2", "rid-2");
  EXPECT_EQ(animation.speeches, (std::vector<std::string>{"r-1", "r-2"}));
  // The session goes before the animation it borrows.
  voice.reset();
}

// Each case gives the recorder's state and what must follow from it. A missing, unready or already
// sharing recorder is turned down before the call ends, so the session stays active. A recorder
// that fails while starting does so after the call has ended: "recorder fails" has ended true and
// sheet false.
TEST_F(VoiceManagerTest, CaptureModeEndsTheCallThenOpensTheShareSheet) {
  struct Case {
    const char* name;
    bool available;
    bool shareMode, engineReady;
    std::optional<std::string> error;
    bool ended, sheet;
    const char* log;
  } cases[] = {
      {"no recorder", false, false, true, std::nullopt, false, false,
       "Trying to switch to capture mode but ReviewController is nil"},
      {"engine not ready", true, false, false, std::nullopt, false, false,
       "Failed to start capture mode: ReviewController cannot start"},
      {"already sharing", true, true, true, std::nullopt, false, false,
       "Failed to start capture mode: ReviewController cannot start"},
      {"recorder fails", true, false, true, std::string("no frames"), true, false, "Failed to start capture mode: no frames"},
      {"shares", true, false, true, std::nullopt, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old manager goes first, so that anything it records on its way out is cleared with the
    // lists below and cannot count for the new case.
    voice.reset();
    logs.clear();
    analytics.clear();
    companionCalls.clear();
    companionsAvailable = c.available;
    // Three values for four members: the animation falls back to its default of none.
    companionState = {c.shareMode, c.engineReady, c.error};
    companion = "luna";
    connectAndReady();
    voice->companions().switchToCaptureMode();
    loop.runUntilIdle();
    EXPECT_EQ(events("voice_mode_ended").size(), c.ended ? 1u : 0u);
    EXPECT_EQ(voice->isActiveSession(), !c.ended);
    EXPECT_EQ(voice->switches().showCharacterShareSheet().value(), c.sheet);
    if (c.log) {
      EXPECT_NE(std::find(logs.begin(), logs.end(), c.log), logs.end());
    }
    // The intro is skipped in every case where the call ended, including the one where the
    // recorder then failed.
    if (c.ended) {
      EXPECT_NE(std::find(companionCalls.begin(), companionCalls.end(), "skip intro"), companionCalls.end());
    }
  }
}

TEST_F(VoiceManagerTest, ReadySessionRequestsTheLiveActivityAndItsEndEndsIt) {
  // Has to be set before start(), because make() reads it once when it fills in the services.
  withActivities = true;
  start();
  // The steps of connectAndReady() are done one by one here, to look at the activities between the
  // open connection and the ready session.
  deliver(WebSocketEvent::Connected{});
  // Counts only records marked active, so one that has ended but is still listed does not count as
  // running.
  const auto running = [this] {
    std::vector<activities::ActivityRecord> out;
    for (const auto& a : activityCenter.activities(SpeechActivityAttributes::kActivityType)) {
      if (a.active) out.push_back(a);
    }
    return out;
  };
  EXPECT_TRUE(running().empty());
  server(R"({"type":"session.updated"})");
  ASSERT_EQ(running().size(), 1u);
  server(R"({"type":"session.updated"})");  // ready once
  EXPECT_EQ(running().size(), 1u);
  voice->switches().muted().send(true);
  loop.runUntilIdle();
  EXPECT_EQ(running().at(0).contentState.value("muted", false), true);
  voice->endSession();
  // The loop is not run after endSession(), so the activity must have ended by the time that call
  // returns.
  EXPECT_TRUE(running().empty());
}

TEST(BoundingBoxTest, ParsesTheFirstCallOrNothing) {
  struct Case {
    const char* text;
    std::optional<UnitRect> rect;
  };
  // The input holds left, top, right and bottom in hundredths; the result holds origin and size.
  // [10, 20, 30, 60] gives x 0.1, y 0.2, width (30 - 10) / 100 = 0.2 and height 0.4. Equal edges
  // give a size of zero, and values above 100 are not clipped. Negative numbers, a right edge left
  // of the left one, an entity that is empty or has a comma, and a space after the bracket or
  // before a comma give nothing.
  const std::vector<Case> cases = {
      {"see BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60]) there", UnitRect{0.1, 0.2, 0.2, 0.4}},
      {"BBoxFunctionCall(entity=cup,bounding_box=[10,20,10,60])", UnitRect{0.1, 0.2, 0, 0.4}},
      {"BBoxFunctionCall(entity=cup, bounding_box=[150, 0, 150, 0])", UnitRect{1.5, 0, 0, 0}},
      {"BBoxFunctionCall(entity=cup, bounding_box=[ 10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[10 , 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=, bounding_box=[10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=a,b, bounding_box=[10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[-10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[30, 20, 10, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[1.2.3, 20, 30, 60])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto rect = parseBoundingBox(c.text);
    // Stops the test on a mismatch, so past the next line both rectangles are known to be there.
    ASSERT_EQ(rect.has_value(), c.rect.has_value());
    if (!rect) continue;
    EXPECT_NEAR(rect->x, c.rect->x, 1e-6);
    EXPECT_NEAR(rect->y, c.rect->y, 1e-6);
    EXPECT_NEAR(rect->width, c.rect->width, 1e-6);
    EXPECT_NEAR(rect->height, c.rect->height, 1e-6);
  }
}

TEST(HapticsTest, TapSequenceAndTimeOfDay) {
  const HapticPattern one = tapSequence(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].relativeTime, 0.01);
  EXPECT_FLOAT_EQ(one[0].intensity, 0.15f);
  std::vector<HapticPattern> played;
  // Built with false as its first argument, the manager passes no pattern on to the recorder, even
  // for a sequence of 11 taps.
  HapticManager none(false, [&](const HapticPattern& p) { played.push_back(p); });
  none.playTapSequence(11);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(timeOfDaySentence(22), "It's currently evening.");
  // Noon has no sentence: the result is an empty string, not a neutral phrase.
  EXPECT_EQ(timeOfDaySentence(12), "");
  EXPECT_EQ(timeOfDaySentence(4), "It's the middle of the night.");
  EXPECT_EQ(timeOfDaySentence(8), "It's currently early in the morning.");
}

}  // namespace
}  // namespace zorb::voice
