// The development backend's realtime voice peer: the speech it sends and
// hears, every hook and fault, pings, barge-in and bad frames.
#include "tools/devbackend/realtime_voice_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/base64.h"
#include "realtime_voice_peer_fixture.h"
#include "tools/devbackend/reply_text.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/devbackend/voice_audio.h"
#include "voice_peer_client.h"
#include "voice_test_audio.h"

namespace zorb::devbackend {
namespace {

using foundation::Json;
using namespace std::chrono_literals;
using testing::joined;
using testing::overlap;
using testing::RealtimeVoicePeerTest;
using testing::silence;
using testing::tone;
using testing::VoicePeerClient;

// Connects WebSocket clients to the fixture's peer, sends JSON frames and checks what comes back,
// often against the record the peer keeps of its connections. Frames a client has received stay
// available: waitFor with a type finds the first such frame even when it came long ago, and with a
// number it waits for that many. Hooks and faults are set on the peer itself, ahead of the frame
// or connection they are to affect. Spoken replies are compared with speech synthesized in the
// test.
TEST_F(RealtimeVoicePeerTest, ATypedTurnIsAnsweredWithTranscriptAndSpeechThenDoneEventsAndFollowUps) {
  VoicePeerClient client(url());
  startSession(client);
  EXPECT_EQ((*client.waitFor("session.updated"))["session"]["voice"], "ara");
  client.send(typed("hello there"));
  client.send({{"type", "response.create"}});
  const Json* done = client.waitFor("response.done");
  ASSERT_TRUE(done);

  // This frame came before the done event already waited for, so it is found among those received.
  const std::string responseId = (*client.waitFor("response.created"))["response"]["id"];
  EXPECT_EQ((*done)["response"]["id"], responseId);
  std::string transcript;
  // Below any real time, so a first word starting at 0 passes. From then on a start time may
  // repeat but not go back.
  double lastStart = -1;
  for (const Json* d : client.ofType("response.audio_transcript.delta")) {
    EXPECT_EQ((*d)["response_id"], responseId);
    transcript += (*d)["delta"].get<std::string>();
    EXPECT_GE((*d)["start_time"].get<double>(), lastStart);
    lastStart = (*d)["start_time"];
  }
  EXPECT_EQ(transcript, replyText("hello there"));
  // A set drops duplicates, so its size matches the number of audio frames further down only if no
  // two share a rid.
  std::set<std::string> rids;
  std::size_t bytes = 0;
  for (const Json* a : client.ofType("response.audio.delta")) {
    rids.insert((*a)["rid"].get<std::string>());
    const auto audio = foundation::base64Decode((*a)["delta"].get<std::string>());
    ASSERT_TRUE(audio);
    // An odd length would mean that a 16-bit sample was split between two frames.
    EXPECT_EQ(audio->size() % 2, 0u);
    EXPECT_LE(audio->size(), 9600u);  // 200 ms of 16-bit mono at 24 kHz
    bytes += audio->size();
  }
  EXPECT_EQ(rids.size(), client.ofType("response.audio.delta").size());
  auto speech = synthesizeSpeech(replyText("hello there"), 24000);
  ASSERT_TRUE(speech);
  // espeak-ng's length varies by a few milliseconds from one run to the next.
  EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(speech->samples.size() * 2), 0.03 * static_cast<double>(bytes));
  // Start times are in seconds and samples divided by 24000 gives the speech's length, so the last
  // word has to begin before the sound ends.
  EXPECT_LT(lastStart, static_cast<double>(speech->samples.size()) / 24000);

  const auto types = client.types();
  // Index of the first frame of a type. A type that never came gets the total count, which is
  // larger than any index, so the comparison fails when the earlier frame of a pair is missing.
  const auto position = [&](const char* type) { return std::find(types.begin(), types.end(), type) - types.begin(); };
  EXPECT_LT(position("response.created"), position("response.audio.delta"));
  EXPECT_LT(position("response.audio.delta"), position("response.audio_transcript.done"));
  EXPECT_LT(position("response.audio.done"), position("response.zorb.output"));
  EXPECT_LT(position("response.zorb.output"), position("response.done"));
  const Json* output = client.waitFor("response.zorb.output");
  EXPECT_EQ((*output)["follow_ups"].size(), 3u);
  EXPECT_EQ((*output)["follow_ups"][0]["properties"]["followUpType"], "voice");

  const auto record = peer->connections().at(0);
  // The parameters are kept in the order of the address, and url's default query begins with the
  // model.
  EXPECT_EQ(record.query.at(0), (std::pair<std::string, std::optional<std::string>>{"model", "orda"}));
  EXPECT_EQ(record.transcripts, (std::vector<std::string>{"hello there"}));
  // The record holds frames as the text that was sent, so the match is on the exact compact form,
  // without spaces.
  EXPECT_NE(std::find(record.received.begin(), record.received.end(), R"({"type":"response.create"})"), record.received.end());
}

TEST_F(RealtimeVoicePeerTest, ACompanionSessionGetsItsRelationshipToolCalledOnAKeyword) {
  VoicePeerClient client(url());
  startSession(client);
  // The tool list travels as a text that itself contains a JSON array, not as a nested array.
  const std::string tool = R"({"type":"function","name":"romance_meter","parameters":{"properties":{"romance_meter_change":{}}}})";
  client.send({{"type", "session.update"},
               {"session", {{"voice", "ash"}, {"instructions", "You are Domric."}, {"tools", "[" + tool + "]"}}}});
  std::size_t turn = 0;
  // The first sentence has no keyword and leads to no call, while the second raises the meter and
  // the third lowers it. Three turns therefore give two changes.
  for (const char* said : {"what a nice day", "I love you", "you are annoying"}) {
    client.send(typed(said));
    client.send({{"type", "response.create"}});
    // Waits for the first, second and third done event in turn, so a reply has ended before the
    // next sentence is sent.
    ASSERT_TRUE(client.waitFor("response.done", ++turn)) << said;
  }
  std::vector<std::string> changes;
  for (const Json* call : client.ofType("response.function_call_arguments.done")) {
    EXPECT_TRUE((*call)["call_id"].is_string());
    // The arguments are JSON inside a text, so they are parsed a second time.
    changes.push_back(Json::parse((*call)["arguments"].get<std::string>())["romance_meter_change"]);
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"+15", "-10"}));
  const auto record = peer->connections().at(0);
  // startSession sent the first update, and the one with the instructions is the second, at index
  // 1.
  ASSERT_EQ(record.sessionUpdates.size(), 2u);
  EXPECT_EQ(Json::parse(record.sessionUpdates[1])["instructions"], "You are Domric.");
  EXPECT_EQ(Json::parse(record.sessionUpdates[1])["voice"], "ash");

  // Without the tool offered nothing is called.
  VoicePeerClient plain(url());
  startSession(plain);
  plain.send(typed("I love you"));
  plain.send({{"type", "response.create"}});
  ASSERT_TRUE(plain.waitFor("response.done"));
  EXPECT_TRUE(plain.ofType("response.function_call_arguments.done").empty());
}

TEST_F(RealtimeVoicePeerTest, SpeechIsDetectedTranscribedAndAnswered) {
  VoicePeerClient client(url());
  startSession(client);
  const std::string sentence = "tell me a story about the ocean";
  auto speech = synthesizeSpeech(sentence, 24000, 130);
  ASSERT_TRUE(speech);
  // The silence at the end lets the peer notice that the speaker has stopped. No commit or
  // response.create is sent in this test, so the peer takes both steps by itself.
  stream(client, joined({silence(0.3), speech->samples, silence(1.0)}));
  ASSERT_TRUE(client.waitFor("input_audio_buffer.speech_started"));
  ASSERT_TRUE(client.waitFor("input_audio_buffer.speech_stopped"));
  ASSERT_TRUE(client.waitFor("input_audio_buffer.committed"));
  const Json* heard = client.waitFor("conversation.item.input_audio_transcription.completed");
  ASSERT_TRUE(heard);
  EXPECT_EQ((*heard)["status"], "completed");
  const std::string transcript = (*heard)["transcript"];
  // Recognition of synthesized speech is not exact, so an overlap of two is enough. For the same
  // reason the reply is checked against what was heard and not against the sentence.
  EXPECT_GE(overlap(transcript, sentence), 2u) << transcript;
  ASSERT_TRUE(client.waitFor("response.done"));
  EXPECT_EQ(peer->connections().at(0).replies.at(0), replyText(transcript));
}

TEST_F(RealtimeVoicePeerTest, TheTranscriptHookReplacesRecognitionForTheNextUtterance) {
  VoicePeerClient client(url());
  startSession(client);
  peer->setNextTranscript("what is the weather");
  // A tone has no words to recognize, so this transcript can come from the hook alone. It still
  // has to pass as speech, with silence on both sides, for an utterance to exist.
  stream(client, joined({silence(0.2), tone(0.8, -12), silence(0.8)}));
  const Json* heard = client.waitFor("conversation.item.input_audio_transcription.completed");
  ASSERT_TRUE(heard);
  EXPECT_EQ((*heard)["transcript"], "what is the weather");
}

// The reply-speech hook: the next reply's audio deltas carry exactly the
// given samples (as 16-bit), its words spread over them; the reply after is
// espeak-ng's again.
TEST_F(RealtimeVoicePeerTest, TheReplySpeechHookSpeaksTheGivenSamplesOnce) {
  VoicePeerClient client(url());
  startSession(client);
  // 30000 samples are 1.25 seconds at 24 kHz and 60000 bytes as 16-bit audio.
  std::vector<float> given(30000);
  for (std::size_t i = 0; i < given.size(); ++i) given[i] = 0.25f * static_cast<float>(std::sin(i * 0.05));
  peer->speakNextReply(given);
  client.send(typed("hello there"));
  client.send({{"type", "response.create"}});
  ASSERT_TRUE(client.waitFor("response.done"));
  std::string spoken;
  for (const Json* a : client.ofType("response.audio.delta")) {
    const auto audio = foundation::base64Decode((*a)["delta"].get<std::string>());
    ASSERT_TRUE(audio);
    spoken.append(audio->begin(), audio->end());
  }
  // The joined frames have to equal the given samples byte for byte, with nothing added, lost or
  // reordered. Synthesized speech gets a tolerance of 3 percent instead.
  EXPECT_EQ(spoken, pcm16Bytes(given));
  const auto deltas = client.ofType("response.audio_transcript.delta");
  ASSERT_FALSE(deltas.empty());
  EXPECT_LT((*deltas.back())["start_time"].get<double>(), given.size() / 24000.0);

  // The client keeps the first reply's frames, so this count marks where the second reply's begin,
  // and the sum below starts there.
  const std::size_t before = client.ofType("response.audio.delta").size();
  client.send(typed("hello there"));
  client.send({{"type", "response.create"}});
  ASSERT_TRUE(client.waitFor("response.done", 2));
  std::size_t bytes = 0;
  const auto all = client.ofType("response.audio.delta");
  for (std::size_t i = before; i < all.size(); ++i) bytes += foundation::base64Decode((*all[i])["delta"].get<std::string>())->size();
  auto speech = synthesizeSpeech(replyText("hello there"), 24000);
  ASSERT_TRUE(speech);
  EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(speech->samples.size() * 2), 0.03 * static_cast<double>(bytes));
}

TEST_F(RealtimeVoicePeerTest, SpeechDuringAReplyCancelsTheRestOfIt) {
  // Replaces the fixture's peer before anyone connects. At 60 ms a frame the reply is still being
  // sent when the client starts to speak; at the fixture's usual 2 ms it could be over.
  start({.frameInterval = 60ms});
  VoicePeerClient client(url());
  startSession(client);
  client.send(typed("tell me something please"));
  client.send({{"type", "response.create"}});
  // Two audio frames show that the reply is under way, so the speech that follows interrupts it
  // and does not come before it.
  ASSERT_TRUE(client.waitFor("response.audio.delta", 2));
  peer->setNextTranscript("stop");
  stream(client, joined({tone(0.5, -12), silence(0.7)}));
  ASSERT_TRUE(client.waitFor("input_audio_buffer.speech_started"));
  // Without a number waitFor gives the earliest response.created, which belongs to the reply that
  // was interrupted.
  const std::string first = (*client.waitFor("response.created"))["response"]["id"];
  // The next reply is the only one that finishes.
  const Json* done = client.waitFor("response.done");
  ASSERT_TRUE(done);
  EXPECT_NE((*done)["response"]["id"], first);
  // The condition is never true, so this reads frames for the full 300 ms and gives a late done
  // event of the cancelled reply time to appear.
  client.runUntil([] { return false; }, 300ms);
  EXPECT_EQ(client.ofType("response.done").size(), 1u);
}

TEST_F(RealtimeVoicePeerTest, HooksSendWhatTheScriptedAssistantNeverSays) {
  VoicePeerClient client(url());
  startSession(client);
  // Both attachments are set before the turn is requested, since they go with the next reply.
  peer->attachSearchResultsToNextReply(
      R"([{"userhandle":"zorb","name":"Zorb","text":"hi","create_time":"2024-05-01T12:30:00Z","profile_image_url":"https://p","post_id":"1","favorite_count":2}])",
      R"([{"url":"https://a.example","title":"A"}])");
  peer->attachCardToNextReply(R"({"id":"card-1","type":"weather"})");
  client.send(typed("weather"));
  client.send({{"type", "response.create"}});
  const Json* search = client.waitFor("response.search.result");
  ASSERT_TRUE(search);
  EXPECT_EQ((*search)["search_decision"], true);
  EXPECT_EQ((*search)["vane_posts"][0]["post_id"], "1");
  EXPECT_EQ((*search)["web_results"][0]["url"], "https://a.example");
  const Json* output = client.waitFor("response.zorb.output");
  ASSERT_TRUE(output);
  // The card comes back as the same text that was given, not as a JSON object.
  EXPECT_EQ((*output)["card_attachment"], R"({"id":"card-1","type":"weather"})");

  // These five are sent with no reply running. The bounding box arrives as an arguments delta and
  // the function call as an arguments done event, so waiting by type tells them apart.
  peer->sendBoundingBox("BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 40])");
  peer->sendFunctionCall("call-7", R"({"move":"e4"})");
  peer->sendServerError(503, "overloaded");
  peer->sendError("timeout", "The session timed out.");
  peer->sendStalePing(30s);
  const Json* bbox = client.waitFor("response.function_call_arguments.delta");
  ASSERT_TRUE(bbox);
  EXPECT_EQ((*bbox)["call_id"], "bbox");
  const Json* call = client.waitFor("response.function_call_arguments.done");
  ASSERT_TRUE(call);
  EXPECT_EQ((*call)["call_id"], "call-7");
  EXPECT_EQ((*call)["arguments"], R"({"move":"e4"})");
  const Json* serverError = client.waitFor("response.server_error");
  ASSERT_TRUE(serverError);
  EXPECT_EQ((*serverError)["errorCode"], 503);
  const Json* error = client.waitFor("error");
  ASSERT_TRUE(error);
  EXPECT_EQ((*error)["code"], "timeout");
  EXPECT_TRUE((*error)["event_id"].is_string());
  // Takes the first ping of the connection, so the test counts on no regular ping having come
  // before the stale one.
  const Json* ping = client.waitFor("ping");
  ASSERT_TRUE(ping);
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Timestamps are milliseconds since the epoch. A ping dated 30 seconds back has an age of about
  // 30000, and 5000 either way allows for a slow run.
  EXPECT_NEAR(static_cast<double>(now - (*ping)["timestamp"].get<std::int64_t>()), 30000, 5000);
}

TEST_F(RealtimeVoicePeerTest, ThePeerPingsAndRecordsPongs) {
  start({.pingInterval = 100ms});
  VoicePeerClient client(url());
  // Only connects and sends no session.update, so pings have to come without a session being set
  // up.
  ASSERT_TRUE(client.connect());
  const Json* ping = client.waitFor("ping", 2);
  ASSERT_TRUE(ping);
  client.send({{"type", "pong"}, {"ping_timestamp", (*ping)["timestamp"]}});
  // The pong reaches the peer some time after send returns, so the wait is on the peer's record,
  // for at most 5 seconds.
  ASSERT_TRUE(peer->waitFor([](const auto& c) { return !c.empty() && !c[0].pongs.empty(); }, 5s));
  EXPECT_EQ(peer->connections().at(0).pongs.at(0), (*ping)["timestamp"].get<std::int64_t>());
}

TEST_F(RealtimeVoicePeerTest, HeldPingsLeaveAStalePingStandingUntilTheyResume) {
  start({.pingInterval = 5ms});
  VoicePeerClient client(url());
  startSession(client);
  // Proves that regular pings were flowing before they are held. With the stale one, that makes
  // the minimum of three expected below.
  ASSERT_TRUE(client.waitFor("ping", 2));
  peer->holdPings(true);
  peer->sendStalePing(30s);
  // A whole typed turn spans many ping intervals.
  client.send(typed("hello there"));
  client.send({{"type", "response.create"}});
  ASSERT_TRUE(client.waitFor("response.done"));
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  const auto pings = client.ofType("ping");
  ASSERT_GE(pings.size(), 3u);
  // A regular ping would have an age near 0. The stale one starts at 30000, so the limit of 25000
  // separates the two clearly.
  EXPECT_GT(nowMs() - (*pings.back())["timestamp"].get<std::int64_t>(), 25000) << "a regular ping followed the stale one";

  peer->holdPings(false);
  // One more than were counted while pings were held, so this is a ping sent after them.
  const Json* fresh = client.waitFor("ping", pings.size() + 1);
  ASSERT_TRUE(fresh);
  EXPECT_LT(nowMs() - (*fresh)["timestamp"].get<std::int64_t>(), 5000);
}

TEST_F(RealtimeVoicePeerTest, RefusedUpgradesAnswerWithTheirStatus) {
  peer->setFaults({.refuseRateLimited = true});
  VoicePeerClient limited(url());
  // connect gives true for a refused upgrade too; the refusal and its status are found in failure.
  ASSERT_TRUE(limited.connect());
  ASSERT_TRUE(limited.failure());
  EXPECT_EQ(limited.failure()->httpStatus, 429);
  const auto& headers = limited.failure()->headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>{"Retry-After", "30"}), headers.end());

  // Passes a whole new set of faults, in which the rate limit is back at its default, so the
  // answer is now 503 and not 429.
  peer->setFaults({.refuseUnavailable = true});
  VoicePeerClient unavailable(url());
  ASSERT_TRUE(unavailable.connect());
  ASSERT_TRUE(unavailable.failure());
  EXPECT_EQ(unavailable.failure()->httpStatus, 503);
  // Neither refused upgrade left a connection in the peer's record.
  EXPECT_TRUE(peer->connections().empty());
}

TEST_F(RealtimeVoicePeerTest, PolicyCloseAndDropMidReplyEndConnections) {
  peer->setFaults({.closePolicyAfterConnect = true});
  VoicePeerClient closed(url());
  ASSERT_TRUE(closed.connect());
  ASSERT_TRUE(closed.runUntil([&] { return closed.closeCode().has_value(); }));
  // 1008 is the WebSocket close code for a policy violation.
  EXPECT_EQ(closed.closeCode(), 1008);

  peer->setFaults({.dropMidReply = true});
  VoicePeerClient dropped(url());
  startSession(dropped);
  dropped.send(typed("hello"));
  dropped.send({{"type", "response.create"}});
  // A dropped connection shows as a network failure, where the policy close above gave a close
  // code.
  ASSERT_TRUE(dropped.runUntil([&] { return dropped.failure().has_value(); }));
  EXPECT_EQ(dropped.failure()->kind, websocket::WebSocketError::Kind::network);
  EXPECT_TRUE(dropped.ofType("response.done").empty());
  // The reply had been announced, so the drop fell within it and not before it.
  EXPECT_FALSE(dropped.ofType("response.created").empty());
}

TEST_F(RealtimeVoicePeerTest, SlowFramesArePacedApart) {
  peer->setFaults({.slowFrames = 40ms});
  VoicePeerClient client(url());
  startSession(client);
  client.send(typed("hi"));
  client.send({{"type", "response.create"}});
  ASSERT_TRUE(client.waitFor("response.done"));
  const auto& times = client.arrivals();
  const auto types = client.types();
  // Arrival times and types run in parallel, so an index found in one is used in the other.
  const auto first = std::find(types.begin(), types.end(), "response.created") - types.begin();
  const auto elapsed = times.back() - times[static_cast<std::size_t>(first)];
  // Counts the gaps after response.created. With 10 frames and that one at index 2 there are 7,
  // which at 40 ms and nine tenths asks for at least 252 ms.
  const auto frames = times.size() - static_cast<std::size_t>(first) - 1;
  EXPECT_GE(elapsed, 40ms * static_cast<long>(frames) * 9 / 10);
}

TEST_F(RealtimeVoicePeerTest, BadFramesGetAnErrorAndTheConnectionGoesOn) {
  VoicePeerClient client(url());
  startSession(client);
  // Four kinds of bad frame follow: text that is no JSON, JSON that is no object, audio that is no
  // base64, and an unknown type.
  client.sendText("not json");
  client.sendText("[1,2]");
  client.send({{"type", "input_audio_buffer.append"}, {"audio", "%%%"}});
  client.send({{"type", "no.such.event"}});
  ASSERT_TRUE(client.waitFor("error", 2));
  // A complete turn on the same connection shows that it outlived the bad frames.
  client.send(typed("still there?"));
  client.send({{"type", "response.create"}});
  EXPECT_TRUE(client.waitFor("response.done"));
}

}  // namespace
}  // namespace zorb::devbackend
