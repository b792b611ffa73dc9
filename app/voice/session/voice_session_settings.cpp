/*
 * Turns the user's stored settings and the dynamic configuration into session updates for the
 * server. The constructor loads the configuration and subscribes to three stored settings; their
 * changes are posted to the main loop and handled there. A change of voice or personality rebuilds
 * the whole session and drops the current reply, while speed and advanced listening go out as
 * partial updates with just their own field set. The full build reads the stored values again, so
 * a new setting must be stored before an update is sent.
 */
#include "app/voice/session/voice_session_settings.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "app/voice/session/voice_audio.h"
#include "app/voice/session/voice_companion_link.h"
#include "app/voice/session/voice_connection.h"
#include "app/voice/session/voice_reply_playback.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

namespace {

int systemLocalHour() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // The `_r` form writes into the caller's struct, not into one shared by the whole process.
  localtime_r(&t, &local);
  return local.tm_hour;
}

}  // namespace

// Bounds are inclusive: hour 4 is still the middle of the night and 5 is early morning. Hours 9 to
// 21 match none of the tests and reach the last return.
std::string timeOfDaySentence(int hour) {
  if (hour >= 0 && hour <= 4) return "It's the middle of the night.";
  if (hour >= 5 && hour <= 8) return "It's currently early in the morning.";
  if (hour >= 22 && hour <= 23) return "It's currently evening.";
  return "";
}

VoiceSessionSettings::VoiceSessionSettings(VoiceSessionContext& context, VoiceConnection& connection, VoiceAudio& audio,
                                           VoiceReplyPlayback& reply, VoiceCompanionLink& companions, Hooks hooks)
    : context_(context),
      connection_(connection),
      audio_(audio),
      reply_(reply),
      companions_(companions),
      hooks_(std::move(hooks)),
      config_(context.loadConfig()) {
  setUpSubscriptions();
}

// Drops the subscriptions before the other members go, so no observer runs on a half-destroyed
// object. Work already posted is held back by the `alive` flag instead.
VoiceSessionSettings::~VoiceSessionSettings() { cancellables_.clear(); }

// Sends nothing by itself; the new voices and personalities take effect the next time a session is
// built.
void VoiceSessionSettings::reloadConfig() { config_ = context_.loadConfig(); }

void VoiceSessionSettings::setUpSubscriptions() {
  auto* defaults = context_.defaults();
  if (!defaults) return;
  auto& loop = context_.loop();
  // The observer just posts to the loop. The task holds its own copy of the `alive` pointer and
  // tests it before touching `this`, because it may run after the session is gone.
  defaults->observe("voiceSpeed", [this, &loop, alive = context_.alive()](const auto&) {
    loop.async([this, alive] {
      if (!*alive) return;
      if (hooks_.interruptAssistantTurn) hooks_.interruptAssistantTurn();
      // The speed is read when the task runs, not when the setting changed, so two quick changes
      // can both send the newer value.
      applyVoiceSpeed(storedVoiceSpeed());
    });
  }).store(cancellables_);
  defaults->observe("voiceModeSelectedVoice", [this, &loop, alive = context_.alive()](const auto&) {
    loop.async([this, alive] {
      if (!*alive) return;
      if (hooks_.interruptAssistantTurn) hooks_.interruptAssistantTurn();
      // A full update, since the voice also decides the prompt, whether personalities apply and
      // whether search is on.
      sendSessionUpdate();
    });
  }).store(cancellables_);
  // Unlike the two settings above, this one does not interrupt the assistant's turn.
  defaults->observe("enableAdvancedListening", [this, &loop, alive = context_.alive()](const auto&) {
    loop.async([this, alive] {
      if (*alive) applyAdvancedListening(context_.boolSetting("enableAdvancedListening"));
    });
  }).store(cancellables_);
}

void VoiceSessionSettings::sendSessionUpdate() {
  context_.loop().assertCurrent();
  // Without a socket the update would go nowhere, and building it starts
  // (or stops) the companion's character and its music: the connection
  // sends its own update when it opens.
  if (!connection_.hasSocket()) return;
  RealtimeSession session = buildRealtimeSession(false);
  // The reply state is dropped and playback marked as stopped before the event goes out, so what
  // follows the update starts from a clean state.
  reply_.forget();
  audio_.speechStreamer().isPlaying.send(false);
  RealtimeEvent event = context_.makeEvent(EventType::session_update);
  event.session = std::move(session);
  connection_.send(event);
}

std::optional<std::string> VoiceSessionSettings::speakingWithSentence() const {
  context_.loop().assertCurrent();
  const auto& userFullName = context_.services().userFullName;
  const std::string name = userFullName ? userFullName() : std::string();
  // Skips leading spaces; an empty or blank name gives no sentence.
  std::size_t start = name.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  // Takes the first word: "First Last" has start 0 and end 5, giving "First". With no later space
  // `end` is `npos`, and the oversized length makes `substr` run to the end of the name.
  const std::size_t end = name.find(' ', start);
  return "You are speaking with " + name.substr(start, end - start) + ". Do not repeat the name unless necessary.";
}

// Although const, this has an effect outside the object: it starts or stops the companion's
// character. Call it when the session is really going to be sent.
RealtimeSession VoiceSessionSettings::buildRealtimeSession(bool keepContext) const {
  context_.loop().assertCurrent();
  if (VoiceCompanions* companions = companions_.companions()) {
    // A selected companion supplies the whole session. Of the values worked out below none is
    // applied, and `keep_context` alone is set here.
    if (context_.isCompanionSelected()) {
      companions->startCharacter();
      RealtimeSession session = companions->voiceSessionConfiguration();
      session.keep_context = keepContext;
      return session;
    }
    companions->stopCharacter();
  }
  const auto& services = context_.services();
  const auto* defaults = services.defaults;
  const std::optional<std::string> selectedName = defaults ? defaults->string("voiceModeSelectedVoice") : std::nullopt;
  const models::VoiceModeConfig::Voice* voice = nullptr;
  // The first voice with the stored name wins. The pointer leads into `config_`, which must not be
  // reloaded while it is in use; with no match it stays null and the session names no voice.
  for (const auto& v : config_.voices) {
    if (selectedName && v.name == *selectedName) {
      voice = &v;
      break;
    }
  }
  const bool disable = voice && voice->disablePersonalities.value_or(false);
  const std::vector<models::VoicePersonality> custom =
      services.customPersonalities ? services.customPersonalities() : std::vector<models::VoicePersonality>{};
  const models::VoicePersonality personality = models::selectedVoicePersonality(
      config_, custom, defaults ? defaults->string("voicePersonalityID") : std::nullopt);
  const auto [title, text] = personality.promptParts();
  // Either side can turn search on, and neither can turn it off for the other: a voice that
  // disables personalities has search even if the personality says false.
  bool enableSearch = disable;
  if (personality.enableSearch) enableSearch = enableSearch || *personality.enableSearch;

  std::vector<std::string> headers;
  if (!disable && title) headers.push_back(*title);
  std::vector<std::string> lines;
  if (voice && voice->prompt) lines.push_back(*voice->prompt);
  if (!disable) lines.push_back(text);
  // A custom personality's prompt goes out without the sentence naming the user.
  if (!personality.isCustom) {
    if (auto sentence = speakingWithSentence()) lines.push_back(*sentence);
  }
  lines.push_back(timeOfDaySentence(services.localHour ? services.localHour() : systemLocalHour()));
  const auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
  };
  // With title T, voice prompt P and personality text X, the result is "T / P", then X and the
  // remaining sentences on lines of their own. A voice that disables personalities drops T, X and
  // the separator.
  const std::string instructions = disable ? join(lines) : join(headers) + " / " + join(lines);
  // The instructions carry the user's name: only their length is logged.
  context_.log("Voice instructions: " + std::to_string(instructions.size()) + " characters", LogLevel::info);

  auto& switches = context_.switches();
  RealtimeSession session;
  if (voice && !voice->id.empty()) session.voice = voice->id;
  session.enable_search = enableSearch;
  session.enable_vision = switches.enableCamera().value();
  session.enable_vlm_bbox = switches.objectHighlightingEnabled().value();
  session.instructions = instructions;
  // The same personality text that is already part of the instructions; left unset when the voice
  // disables personalities.
  if (!disable) session.custom_prompt = text;
  session.playback_speed = storedVoiceSpeed();
  session.keep_context = keepContext;
  session.enable_advanced_listening = defaults && defaults->boolValue("enableAdvancedListening");
  return session;
}

// Takes the session by value, so the caller sets just the fields that change. It leaves the reply
// state alone, unlike `sendSessionUpdate`.
void VoiceSessionSettings::sendPartialUpdate(RealtimeSession session) {
  session.keep_context = false;
  RealtimeEvent event = context_.makeEvent(EventType::session_update);
  event.session = std::move(session);
  connection_.send(event);
}

double VoiceSessionSettings::storedVoiceSpeed() const {
  const auto* defaults = context_.defaults();
  const double speed = defaults ? defaults->doubleValue("voiceSpeed") : 0.0;
  // A missing store, zero or a negative number gives normal speed: 0 becomes 1.0, and 1.5 stays
  // 1.5.
  return speed > 0 ? speed : 1.0;
}

void VoiceSessionSettings::applyVoiceSpeed(double speed) {
  sendPartialUpdate(RealtimeSession{.playback_speed = speed});
  context_.logEvent("voice_mode_changed_setting",
                    AnalyticsProperties{{"type", std::string("speed")}, {"speed", speed}});
}

void VoiceSessionSettings::applyAdvancedListening(bool enabled) {
  sendPartialUpdate(RealtimeSession{.enable_advanced_listening = enabled});
  context_.logEvent("voice_mode_changed_setting",
                    AnalyticsProperties{{"type", std::string("advanced_listening")}, {"advanced_listening", enabled}});
}

std::vector<models::VoicePersonality> VoiceSessionSettings::availablePersonalities() const {
  context_.loop().assertCurrent();
  // Works on a copy, so the order in `config_` stays as loaded.
  std::vector<models::VoicePersonality> list = config_.personalities;
  auto romantic = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.id == "romantic"; });
  // A list of one keeps its only entry where it is.
  if (romantic == list.end() || list.size() < 2) return list;
  // Copied out first because `erase` destroys the element and invalidates the iterator. The entry
  // lands in second place: a, b, romantic becomes a, romantic, b, and romantic, a, b gives the
  // same. The size check above leaves at least one entry after the erase, so `begin() + 1` is a
  // valid position.
  models::VoicePersonality moved = *romantic;
  list.erase(romantic);
  list.insert(list.begin() + 1, std::move(moved));
  return list;
}

void VoiceSessionSettings::changePersonality(const models::VoicePersonality& personality) {
  context_.loop().assertCurrent();
  // Stored first, because the session built by `sendSessionUpdate` looks the personality up by
  // this key. A personality without an id removes the key, so no earlier choice is left behind.
  if (auto* defaults = context_.defaults()) {
    if (personality.id) {
      defaults->set("voicePersonalityID", *personality.id);
    } else {
      defaults->remove("voicePersonalityID");
    }
  }
  audio_.speechSynthesizer().stopSpeechNodes();
  sendSessionUpdate();
  std::optional<telemetry::AnalyticsValue> id = AnalyticsNull{};
  if (personality.id) id = *personality.id;
  // Logged even when there is no socket and the update above returned early; the stored id is then
  // picked up by a later build.
  context_.logEvent("voice_mode_changed_setting",
                    AnalyticsProperties{{"type", std::string("personality")}, {"personality_id", id}});
}

}  // namespace zorb::voice
