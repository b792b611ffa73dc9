// A voice call under way, on the virtual clock with scripted sockets and
// virtual audio devices: replies played and acknowledged buffer by buffer,
// barge-in, transcripts, connection failures, pings, mute and deafen, the
// microphone's audio, and typed turns.
#include "app/voice/session/voice_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/app/voice/session/voice_manager_fixture.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using telemetry::AllowedTracker;
using testing::VoiceManagerTest;
using websocket::WebSocketError;
using websocket::WebSocketEvent;

// The server sends the whole reply before any of it plays, so the checks can follow text,
// acknowledgements and completion one buffer at a time.
TEST_F(VoiceManagerTest, ReplyPlaysAndIsAcknowledgedBufferByBufferThenFinishes) {
  connectAndReady();
  std::vector<ZorbSpeechMessage> received;
  auto sub = voice->messageChannels().receivedZorbMessagePublisher().sink(
      [&](const ZorbSpeechMessage& m) { received.push_back(m); });
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  // The reply counts as unfinished from its creation, before any audio has arrived.
  EXPECT_FALSE(voice->status().playbackDone().value());
  transcriptDelta("r-1", "Hello", 0.3);
  audioDelta("r-1", "a1");
  transcriptDelta("r-1", " there", 0.6);
  audioDelta("r-1", "a2");
  transcriptDelta("r-1", " friend", 0.9);
  audioDelta("r-1", "a3");
  server(R"({"type":"response.audio.done","response_id":"r-1"})");
  // The first piece shows without waiting for playback, so the text runs one piece ahead of the
  // acknowledgements: none gives a count of 1, one gives 2, two give 3.
  EXPECT_EQ(voice->reply().replyTranscript().currentRid(), "a1");
  EXPECT_EQ(voice->reply().replyTranscript().audioTranscriptionCount(), 1);
  EXPECT_EQ(voice->reply().queuedBuffersCount(), 3);

  // Buffer 1 plays: the next piece (a2) shows.
  ASSERT_TRUE(advanceUntilAcks(1));
  EXPECT_EQ(voice->reply().replyTranscript().currentRid(), "a2");
  EXPECT_EQ(voice->reply().replyTranscript().audioTranscriptionCount(), 2);
  EXPECT_FALSE(voice->status().playbackDone().value());
  ASSERT_TRUE(advanceUntilAcks(2));
  EXPECT_EQ(voice->reply().replyTranscript().currentRid(), "a3");
  EXPECT_EQ(voice->reply().replyTranscript().audioTranscriptionCount(), 3);
  EXPECT_FALSE(voice->status().playbackDone().value()) << "finished before its last buffer played";
  ASSERT_TRUE(advanceUntilAcks(3));
  // The audio-done event came long ago, so it is the last buffer's playback that completes the
  // reply.
  EXPECT_TRUE(voice->status().playbackDone().value());
  EXPECT_DOUBLE_EQ(voice->reply().replyTranscript().audioDeltaDurations().back(), 0.2);
  ASSERT_FALSE(voice->conversation().messages().empty());
  EXPECT_TRUE(voice->conversation().messages().back().isFinished);
  EXPECT_EQ(voice->conversation().messages().back().text, "Hello there friend");

  // Each buffer is acknowledged once, in playing order, with its own rid and the id of the reply
  // it belongs to.
  auto acks = sent("response.audio.delta.playback_completed");
  ASSERT_EQ(acks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(acks[i]["rid"], "a" + std::to_string(i + 1));
    EXPECT_EQ(acks[i]["response_id"], "r-1");
  }
  // Without this check the next one could pass with both volumes at zero, that is, with a silent
  // reply.
  EXPECT_GT(audioSession.outputVolume(), 0.0f);
  EXPECT_FLOAT_EQ(voice->audio().speechSynthesizer().mixerOutputVolume(), audioSession.outputVolume());
}

// A reply ends when two things have happened, its last buffer played and the audio-done event
// received; whichever comes second finishes it. The two rounds try both orders.
TEST_F(VoiceManagerTest, OneBufferReplyFinishesWhetherItPlaysBeforeOrAfterAudioDone) {
  for (bool doneFirst : {true, false}) {
    SCOPED_TRACE(doneFirst);
    // Both rounds share one fixture, so the previous call is dropped before a new one connects.
    voice.reset();
    connectAndReady();
    server(R"({"type":"response.created","response":{"id":"r-1"}})");
    transcriptDelta("r-1", "Hi");
    audioDelta("r-1", "a1", 50);
    if (doneFirst) server(R"({"type":"response.audio.done","response_id":"r-1"})");
    ASSERT_TRUE(advanceUntilAcks(1));
    if (!doneFirst) {
      // An empty queue alone is not the end, since more audio could still come until the server
      // says it is done.
      EXPECT_FALSE(voice->status().playbackDone().value());
      server(R"({"type":"response.audio.done","response_id":"r-1"})");
    }
    EXPECT_TRUE(voice->status().playbackDone().value());
    EXPECT_EQ(sent("response.audio.delta.playback_completed").size(), 1u);
  }
}

TEST_F(VoiceManagerTest, UserSpeechInterruptsTheReplyAndLateDeltasAreDropped) {
  connectAndReady();
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "A long answer");
  // No time passes between this buffer and the user's speech, so it is cut off before it can play
  // to its end.
  audioDelta("r-1", "a1", 500);
  server(R"({"type":"input_audio_buffer.speech_started"})");
  // From here no reply is current. The message is closed with the text it had, and the two deltas
  // that follow for r-1 neither lengthen it nor get played.
  EXPECT_FALSE(voice->reply().lastRequestId());
  ASSERT_FALSE(voice->conversation().messages().empty());
  EXPECT_TRUE(voice->conversation().messages().back().isFinished);
  transcriptDelta("r-1", " that goes on");
  audioDelta("r-1", "a2");
  EXPECT_EQ(voice->conversation().messages().back().fullTranscript, "A long answer");
  // Gives a buffer that was wrongly kept the time to play and be acknowledged; without it the
  // empty list would prove little.
  loop.advance(1s);
  EXPECT_TRUE(sent("response.audio.delta.playback_completed").empty());
  EXPECT_EQ(events("voice_mode_user_spoke").size(), 1u);
}

TEST_F(VoiceManagerTest, TranscriptsBuildTheConversation) {
  connectAndReady();
  std::vector<std::string> removed;
  auto sub = voice->messageChannels().removeUserMessagePublisher().sink(
      [&](const ZorbSpeechMessage& m) { removed.push_back(m.text); });
  server(R"({"type":"conversation.created","conversation":{"id":"conv-1"}})");
  server(R"({"type":"conversation.created","conversation":{"id":"conv-2"}})");
  // The first conversation id stays for the call; a second conversation.created does not replace
  // it.
  EXPECT_EQ(voice->conversationId(), "conv-1");
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"first try"})");
  // An unanswered user turn is replaced by the next transcription.
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"second try"})");
  // The replaced turn is announced on the remove channel, so a listener can drop it too, and the
  // conversation still holds one message.
  EXPECT_EQ(removed, std::vector<std::string>{"first try"});
  ASSERT_EQ(voice->conversation().messages().size(), 1u);
  EXPECT_EQ(voice->conversation().messages()[0].text, "second try");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", " three words here", 3.0);
  ASSERT_EQ(voice->conversation().messages().size(), 2u);
  // The reply takes over the time of the user turn it answers, so the two share one createdAt.
  EXPECT_EQ(voice->conversation().messages()[1].createdAt, voice->conversation().messages()[0].createdAt);
  // Three words (the leading space trimmed); hyphens count as separators.
  ASSERT_EQ(voice->reply().replyTranscript().audioDeltaDurations().size(), 3u);
  // 3.0 s over three words would be 1.0 s each, but a word gets at most 0.7 s.
  EXPECT_NEAR(voice->reply().replyTranscript().audioDeltaDurations()[0], std::min(0.7, 3.0 / 3), 1e-9);
  transcriptDelta("r-1", "well-known", 3.4);
  // "well-known" adds two entries to the three already there.
  EXPECT_EQ(voice->reply().replyTranscript().audioDeltaDurations().size(), 5u);
  // The time passed with a delta counts from the start of the reply: 3.4 - 3.0 leaves 0.4 s for
  // two words, 0.2 s each. The base is the full 3.0, not the 2.1 that the three capped words add
  // up to.
  EXPECT_NEAR(voice->reply().replyTranscript().audioDeltaDurations()[4], 0.2, 1e-9);
}

TEST_F(VoiceManagerTest, SmartListeningKeepsTheReplyWhileTheUserTurnIsInProgress) {
  // Set before connecting, so the call has the setting from its start.
  defaults->set("enableAdvancedListening", true);
  connectAndReady();
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hm","status":"in_progress"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Sure");
  // The one message is the user's "hm": while that turn is in progress, the delta adds no reply to
  // the conversation.
  EXPECT_EQ(voice->conversation().messages().size(), 1u);
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hm ok","status":"completed"})");
  transcriptDelta("r-1", " thing");
  ASSERT_EQ(voice->conversation().messages().size(), 2u);
  // The reply's message begins with the first delta after the turn is completed, so "Sure" is not
  // part of it.
  EXPECT_EQ(voice->conversation().messages()[1].fullTranscript, " thing");
}

// Each case feeds one failure to a new call and checks the two states and the error log apart from
// each other, since a failure may set a state without logging an error, as close 1008 does.
TEST_F(VoiceManagerTest, ConnectionFailuresSetCapacityOrRateLimit) {
  struct Case {
    const char* name;
    WebSocketEvent::Value event;
    bool capacity;
    bool rateLimited;
    bool logsError;
  };
  // A 429 means rate limited whether it refuses the upgrade or arrives as a close code, and then
  // capacity stays false. A 503 and a failed name lookup both count as capacity and are logged; a
  // normal close, 1000, sets nothing.
  const std::vector<Case> cases = {
      {"close 1008", WebSocketEvent::Disconnected{"busy", 1008}, true, false, false},
      {"close 1000", WebSocketEvent::Disconnected{"bye", 1000}, false, false, false},
      {"upgrade 429", WebSocketEvent::Failed{WebSocketError::upgradeRefused(429, {{"retry-after", "5"}})}, false, true, false},
      {"upgrade 503", WebSocketEvent::Failed{WebSocketError::upgradeRefused(503, {})}, true, false, true},
      {"close code 429", WebSocketEvent::Failed{WebSocketError::protocol(429, "limited")}, false, true, false},
      {"dns", WebSocketEvent::Failed{WebSocketError::network(WebSocketError::NetworkKind::dns, -2, "no host")}, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new call and empty logs for each case, or the state and error lines of the one before
    // would count here too.
    voice.reset();
    errorLogs.clear();
    analytics.clear();
    start();
    deliver(c.event);
    EXPECT_EQ(voice->status().serversAtCapacitySubject().value(), c.capacity);
    EXPECT_EQ(voice->status().rateLimitedSubject().value(), c.rateLimited);
    const bool errorLine =
        std::any_of(errorLogs.begin(), errorLogs.end(), [](const std::string& l) { return l.rfind("Websocket error: ", 0) == 0; });
    EXPECT_EQ(errorLine, c.logsError);
    if (c.rateLimited) {
      // The reconnect waiting for its delay does not happen.
      const std::size_t count = sockets.count();
      // Well past the 5 s that the refused upgrade asks for in retry-after, so a reconnect still
      // pending would have shown up as a new socket.
      loop.advance(30s);
      EXPECT_EQ(sockets.count(), count);
    }
  }
  // A reconnect that succeeds clears the states and reports its retries.
  voice.reset();
  analytics.clear();
  start();
  // Each 20 s wait lets the pending reconnect start before the next event arrives, so three
  // refusals make the three retries reported below.
  for (int i = 0; i < 3; ++i) {
    deliver(WebSocketEvent::Failed{WebSocketError::upgradeRefused(503, {})});
    loop.advance(20s);
  }
  deliver(WebSocketEvent::Connected{});
  EXPECT_FALSE(voice->status().serversAtCapacitySubject().value());
  auto connected = events("voice_mode_connected");
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*connected[0].properties["retries"]), 3);
}

TEST_F(VoiceManagerTest, PingsAreAnsweredAndTheirAgeSetsPoorConnection) {
  connectAndReady();
  // Now comes from the fixture's clock, so the ages are exact and do not depend on the speed of
  // the machine.
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
  struct Case {
    std::int64_t ageMs;
    bool poor;
  };
  // The limit lies between 1500 and 2500 ms. A negative age is a timestamp ahead of the clock and
  // does not count as poor. An age of nowMs makes the timestamp 0, which is still taken as a real,
  // very old ping. The order makes the flag go on, off and on again.
  for (const Case& c : {Case{2500, true}, Case{1500, false}, Case{-100000000, false}, Case{nowMs, true}}) {
    SCOPED_TRACE(c.ageMs);
    server(nlohmann::json{{"type", "ping"}, {"timestamp", nowMs - c.ageMs}}.dump());
    EXPECT_EQ(voice->status().isPoorConnection().value(), c.poor);
    // The pong returns the timestamp unchanged, even one that is zero or in the future.
    EXPECT_EQ(sent("pong").back()["ping_timestamp"], nowMs - c.ageMs);
  }
}

TEST_F(VoiceManagerTest, MuteAndDeafenDriveTheStreamerAndTheVolume) {
  connectAndReady();
  voice->switches().muted().send(true);
  EXPECT_TRUE(voice->audio().speechStreamer().isMuted.value());
  // The modal opens while the user is muted, and the unmute comes while it is still open. The
  // streamer is muted as long as either holds, so only the modal's close opens the microphone
  // again.
  voice->switches().isPresentingModal().send(true);
  voice->switches().muted().send(false);
  EXPECT_TRUE(voice->audio().speechStreamer().isMuted.value()) << "a modal keeps the microphone muted";
  voice->switches().isPresentingModal().send(false);
  EXPECT_FALSE(voice->audio().speechStreamer().isMuted.value());
  // Four switch changes make two events: the mute and the unmute are reported, the modal's opening
  // and closing are not.
  EXPECT_EQ(events("voice_mode_muted").size(), 2u);

  voice->switches().deafen().send(true);
  // Deafening takes effect at once, with no time advanced, and its end restores the session's
  // volume rather than a fixed level.
  EXPECT_FLOAT_EQ(voice->audio().speechSynthesizer().mixerOutputVolume(), 0.0f);
  voice->switches().deafen().send(false);
  EXPECT_FLOAT_EQ(voice->audio().speechSynthesizer().mixerOutputVolume(), audioSession.outputVolume());
  // Interrupting fades instead.
  server(R"({"type":"input_audio_buffer.speech_started"})");
  EXPECT_TRUE(voice->audio().speechSynthesizer().isFading());
  // The fade needs time on the virtual clock; only after it has run is the volume zero.
  loop.advance(1s);
  EXPECT_FLOAT_EQ(voice->audio().speechSynthesizer().mixerOutputVolume(), 0.0f);
}

TEST_F(VoiceManagerTest, MicrophoneAudioStreamsAsInt16At24kHz) {
  connectAndReady();
  loop.advance(2s);
  auto appends = sent("input_audio_buffer.append");
  ASSERT_FALSE(appends.empty());
  std::size_t bytes = 0;
  for (const auto& a : appends) bytes += foundation::base64Decode(a["audio"].get<std::string>())->size();
  // About two seconds of 16-bit mono at 24 kHz, less what the tap still holds.
  EXPECT_GT(bytes, 60000u);
  // Two seconds at 24000 samples of 2 bytes make 96000 bytes, the most that can have been sent.
  // The lower bound of 60000 is 1.25 s of audio.
  EXPECT_LE(bytes, 96000u);
  voice->companions().setCutScenePlaying(true);
  // No time has passed since the appends were read, so this count is exact at the moment the cut
  // scene starts. Two more seconds must add nothing to it.
  const std::size_t before = appends.size();
  loop.advance(2s);
  EXPECT_EQ(sent("input_audio_buffer.append").size(), before);
}

TEST_F(VoiceManagerTest, ZeroRateMicrophoneIsReportedAndTheCallGoesOn) {
  // Set before connecting, because the microphone is set up during the connection.
  captureRate = 0;
  connectAndReady();
  EXPECT_EQ(voice->status().audioSetupError().value(), ZorbSpeechError::inputFormatZeroSampleRate);
  auto errors = events("voice_mode_error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*errors[0].properties["route"]), "Speaker");
  // The microphone's failure is reported once, with the audio route, and leaves the connection up.
  EXPECT_TRUE(voice->status().isConnected().value());
}

TEST_F(VoiceManagerTest, TypedTurnSendsItemThenResponseAndKeepsTextOutOfSharedAnalytics) {
  connectAndReady();
  voice->textMessages().sendTextMessage("");
  EXPECT_TRUE(sent("conversation.item.create").empty());
  voice->textMessages().sendTextMessage("What is a fox?");
  // Lets the work queued by the send finish before the sockets are read.
  loop.runUntilIdle();
  auto items = sent("conversation.item.create");
  // One item for two calls: the empty text has sent nothing, even now that the loop has run.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["item"]["content"][0]["text"], "What is a fox?");
  EXPECT_EQ(items[0]["item"]["content"][0]["type"], "input_text");
  EXPECT_EQ(sent("response.create").size(), 1u);
  ASSERT_EQ(voice->conversation().messages().size(), 1u);
  EXPECT_TRUE(voice->conversation().messages()[0].isTextInput);
  // The typed text may appear only in an event whose trackers are exactly this one; an event with
  // other trackers must come without it.
  for (const auto& e : events("voice_mode_send_text")) {
    const bool hasText = e.properties.count("text") > 0;
    EXPECT_EQ(hasText, e.trackers == telemetry::Trackers{AllowedTracker::mixpanel});
  }
  // Keeps the loop above from passing on an empty list, and shows that one turn is reported twice.
  EXPECT_EQ(events("voice_mode_send_text").size(), 2u);
}

}  // namespace
}  // namespace zorb::voice
