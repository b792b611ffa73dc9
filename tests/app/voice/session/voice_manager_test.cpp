// The voice session on the virtual clock with scripted sockets and virtual
// audio devices: the request and its headers, the developer's URL, a
// missing configuration, the session configuration and its instructions,
// and ready once.
#include "app/voice/session/voice_manager.h"

#include <gtest/gtest.h>

#include "platform/foundation/url_components.h"
#include "tests/app/voice/session/voice_manager_fixture.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using testing::VoiceManagerTest;
using websocket::WebSocketEvent;

// Each case rebuilds the session with its own credentials and API key, then reads the upgrade
// request from the scripted socket. A session cookie goes out twice, as sso and sso-rw. The API
// key only adds an Authorization header, and anonymous credentials add no header and log nothing.
TEST_F(VoiceManagerTest, RequestCarriesQueryItemsAndHeadersByCredentials) {
  struct Case {
    const char* name;
    std::optional<session::Credentials> credentials;
    std::optional<std::string> apiKey;
    std::vector<std::pair<std::string, std::string>> headers;
    bool logsNoCredentials;
  };
  const std::vector<Case> cases = {
      {"signed in", session::Credentials::authed({.sessionCookie = "c1"}), std::nullopt,
       {{"cookie", "sso=c1; sso-rw=c1"}}, false},
      {"signed in with key", session::Credentials::authed({.sessionCookie = "c1"}), "k9",
       {{"cookie", "sso=c1; sso-rw=c1"}, {"Authorization", "Bearer k9"}}, false},
      {"anonymous", session::Credentials::authless({.anonUserID = "a", .challenge = "c", .signature = "s"}),
       std::nullopt, {}, false},
      {"none", std::nullopt, std::nullopt, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voice.reset();
    // The "No credentials" count below is per case, so lines left by an earlier case must go
    // first.
    logs.clear();
    credentials = c.credentials;
    auto values = environment.values.value();
    values.apiKeys.voice = c.apiKey;
    environment.values.send(values);
    start();
    const auto& request = sockets.latest()->request;
    EXPECT_EQ(request.headers, c.headers);
    EXPECT_EQ(request.timeout, 60s);
    auto url = foundation::UrlComponents::parse(request.url);
    ASSERT_TRUE(url);
    std::vector<std::pair<std::string, std::string>> items;
    const auto queryItems = url->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
    for (const auto& item : queryItems) items.emplace_back(item.name, item.value.value_or("<none>"));
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                         {"model", "orda"}, {"client", "oai"}, {"enable_search", "true"}, {"client_name", "ios"}, {"voice", "v-ara"}}));
    // Only the case without credentials logs the line, and then exactly once. The session still
    // starts and stays in the loading state.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "No credentials"), c.logsNoCredentials ? 1 : 0);
    EXPECT_TRUE(voice->status().isLoading().value());
  }
}

// The developer's URL replaces only the address. Its own query x=1 stays in front and the
// session's items are appended after it, beginning with model.
TEST_F(VoiceManagerTest, UnknownVoiceNameSendsEmptyVoiceAndDeveloperOverrideReplacesUrl) {
  defaults->set("voiceModeSelectedVoice", std::string("Unknown"));
  auto values = environment.values.value();
  values.voice.env = "local";
  values.voice.local = "ws://127.0.0.1:9/other?x=1";
  environment.values.send(values);
  start();
  const std::string& url = sockets.latest()->request.url;
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(url.rfind("ws://127.0.0.1:9/other?x=1&model=orda", 0), 0u) << url;
  EXPECT_NE(url.find("&voice="), std::string::npos);
  // The voice is the last item, so a URL whose final six characters are "voice=" carries an empty
  // value. The item is kept, not left out.
  EXPECT_EQ(url.substr(url.size() - 6), "voice=");
}

TEST_F(VoiceManagerTest, MissingOrUnusableConfigConnectsNothingAndShowsCapacity) {
  // Three ways to have no usable address: no configuration, text that does not parse, and valid
  // JSON whose voiceUrl cannot be used.
  for (std::optional<std::string> config : {std::optional<std::string>(), std::optional<std::string>("not json"),
                                            std::optional<std::string>(R"({"voices":[],"personalities":[],"voiceUrl":"::nope"})")}) {
    SCOPED_TRACE(config.value_or("<none>"));
    voice.reset();
    configText = config;
    // The socket count is compared with its value just before the start, so the check does not
    // depend on earlier cases.
    const std::size_t before = sockets.count();
    start();
    EXPECT_EQ(sockets.count(), before);
    EXPECT_TRUE(voice->status().serversAtCapacitySubject().value());
  }
}

TEST_F(VoiceManagerTest, ConnectedSendsFullSessionAndFirstSessionUpdatedMarksReadyOnce) {
  start();
  EXPECT_FALSE(voice->status().isConnected().value());
  deliver(WebSocketEvent::Connected{});
  auto updates = sent("session.update");
  ASSERT_EQ(updates.size(), 1u);
  const auto& session = updates[0]["session"];
  EXPECT_EQ(session["voice"], "v-ara");
  EXPECT_EQ(session["turn_detection"]["type"], "server_vad");
  EXPECT_EQ(session["keep_context"], false);
  EXPECT_EQ(session["custom_prompt"], "Be helpful.");
  EXPECT_EQ(session["playback_speed"], 1.0);
  EXPECT_EQ(session["enable_vision"], false);
  EXPECT_TRUE(updates[0]["timestamp"].is_number_integer());
  EXPECT_FLOAT_EQ(voice->audio().speechSynthesizer().mixerOutputVolume(), 0.0f);  // silenced until a reply starts

  // The second event checks that being ready is a single step: the haptic pattern below must still
  // have played once.
  server(R"({"type":"session.updated"})");
  server(R"({"type":"session.updated"})");
  EXPECT_TRUE(voice->status().isConnected().value());
  EXPECT_FALSE(voice->status().isLoading().value());
  ASSERT_EQ(haptics.size(), 1u);
  EXPECT_EQ(haptics[0].size(), 11u);
  EXPECT_FLOAT_EQ(haptics[0].back().intensity, 0.65f);
  // One from the event, one from markReady; the second session.updated adds none.
  EXPECT_EQ(events("voice_mode_ready").size(), 2u);
  // The instructions (with the user's name) are not logged, only their length.
  for (const auto& line : logs) EXPECT_EQ(line.find("Ada"), std::string::npos) << line;
}

// The instructions are compared whole, line breaks included. "Ada Lovelace" is addressed as Ada,
// and a blank name drops the speaking line. Hour 10 adds no line about the time, while 23, 3 and 6
// each add their own.
TEST_F(VoiceManagerTest, InstructionsFollowVoicesPersonalitiesNamesAndHours) {
  struct Case {
    const char* voice;
    const char* personality;
    std::string name;
    int hour;
    std::string instructions;
    std::optional<std::string> customPrompt;
    bool enableSearch;
  };
  const std::string speaking = "You are speaking with Ada. Do not repeat the name unless necessary.";
  const std::vector<Case> cases = {
      {"Ara", "assistant", "Ada Lovelace", 10, "Helper / Speak warmly.\nBe helpful.\n" + speaking + "\n", "Be helpful.", false},
      {"Ara", "assistant", "  ", 23, "Helper / Speak warmly.\nBe helpful.\nIt's currently evening.", "Be helpful.", false},
      {"Rex", "assistant", "Ada", 3, "Speak plainly.\n" + speaking + "\nIt's the middle of the night.", std::nullopt, true},
      {"Unknown", "plain", "Ada", 6, " / No title here\n" + speaking + "\nIt's currently early in the morning.",
       "No title here", true},
  };
  // One manager serves all the cases, so they pass only if the voice, personality, name and hour
  // set after its construction reach the next session built.
  make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voice + std::string(" ") + c.personality);
    defaults->set("voiceModeSelectedVoice", std::string(c.voice));
    defaults->set("voicePersonalityID", std::string(c.personality));
    fullName = c.name;
    hour = c.hour;
    RealtimeSession s = voice->settings().buildRealtimeSession(false);
    EXPECT_EQ(s.instructions, c.instructions);
    EXPECT_EQ(s.custom_prompt, c.customPrompt);
    EXPECT_EQ(s.enable_search, c.enableSearch);
    // An unknown voice name leaves the voice unset. The conversions to std::string make this
    // compare text, not pointers.
    EXPECT_EQ(s.voice.has_value(), std::string(c.voice) == "Ara" || std::string(c.voice) == "Rex");
  }
}

TEST_F(VoiceManagerTest, RomanticPersonalityMovesToSecondPlace) {
  make();
  std::vector<std::string> ids;
  // A personality without an id would show up as an empty string and fail the comparison, not
  // vanish from the list.
  for (const auto& p : voice->settings().availablePersonalities()) ids.push_back(p.id.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"assistant", "romantic", "plain", "story", "coach"}));
}

}  // namespace
}  // namespace zorb::voice
