/*
 * Applies signed experience changes for two companions and stores the result through the user
 * manager. For Mirel, applyRomanceMeterChange reads the stored score and passes it with the change
 * to evaluateChange, which updates the streak counters, may switch the buff, and returns the
 * amount to add. setBuff is the one place that changes the active buff, so the expiry timer and
 * the engine state follow it there. Domric's path has no counters or buffs and adds the change as
 * it comes. A missing user manager, scene, loop or event channel skips just the step that needs
 * it.
 */
#include "app/companions/characters/romance_games.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t saturatingTriple(std::int64_t value) {
  // Compared with the limit divided by 3, because the product itself could overflow, which is
  // undefined for signed integers.
  if (value > kMax / 3) return kMax;
  if (value < kMin / 3) return kMin;
  return value * 3;
}

std::optional<RomanceMeterConfig> romanceConfigOf(const AvatarViewModel* model) {
  if (!model || !model->config) return std::nullopt;
  return model->config->romanceMeterConfig;
}

chat::UserManager* usersOf(const GameServices& services) {
  return services.avatarViewModel ? services.avatarViewModel->userManager() : nullptr;
}

}  // namespace

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  // kMax - b can't overflow for a positive b, so the test is made before the sum rather than on
  // it.
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// The engine state groups the buffs: 1 for loved and mesmarized, 2 for the other three; 0 is sent
// when none is active.
BuffTraits traitsOf(Buff buff) {
  switch (buff) {
    case Buff::loved:
      return {std::chrono::seconds(45), 3, 1,
              "Answer with a very soft, surprised and trembling voice, you are very loved and happy."};
    case Buff::mesmarized:
      return {std::chrono::seconds(90), 7, 1,
              "Answer in a very seductive, slow and breathy voice, you are completely mesmerized by the user."};
    case Buff::notSeen:
      return {std::chrono::seconds(45), 0, 2, "Answer in a gloomy voice, all desperate."};
    case Buff::boiling:
      return {std::chrono::seconds(45), -5, 2, "Answer in a trembling low gloomy voice, a bit meloncholic"};
    case Buff::unhinged:
      return {std::chrono::seconds(90), 0, 2,
              "Answer in a very disappointed voice, you think your conversation has come to dead end."};
  }
  return {std::chrono::seconds(45), 0, 0, ""};
}

// Accepts exactly the enumerators' own values; a plain cast would let through numbers that name no
// buff.
std::optional<Buff> buffFromRawValue(std::int64_t raw) {
  switch (raw) {
    case 1: return Buff::loved;
    case 11: return Buff::mesmarized;
    case 2: return Buff::notSeen;
    case 22: return Buff::boiling;
    case 222: return Buff::unhinged;
    default: return std::nullopt;
  }
}

// ---- Mirel ------------------------------------------------------------------------------

MirelRomanceGame::MirelRomanceGame(GameServices services) : services_(std::move(services)) {}

// The timer task works on this object's members, so it is dropped while they are all still alive.
MirelRomanceGame::~MirelRomanceGame() { buffTimer_ = {}; }

void MirelRomanceGame::print(const std::string& line) const {
  if (services_.print) {
    services_.print(line);
  } else {
    std::cerr << line << '\n';
  }
}

void MirelRomanceGame::resetCounters() {
  positiveStreak_ = negativeStreak_ = negativeDeltaAccumulate_ = negativeAtZero_ = noDeltaStreak_ = 0;
}

void MirelRomanceGame::start() {
  ZORB_ASSERT_UI_THREAD();
  if (isRunning_) return;
  isRunning_ = true;
  chat::UserManager* users = usersOf(services_);
  // A score that is already 100 or more counts as reached, so the level 2 effect and event come
  // only when a call crosses 100 itself.
  reachedLvl2_ = users && users->get(chat::keys::relationshipExp) >= 100;
  setBuff(std::nullopt);
  resetCounters();
  romanceMeterConfig_ = romanceConfigOf(services_.avatarViewModel);
  // Copied here, so a configuration change during the call takes effect at the next start.
  relationshipStates_ = romanceMeterConfig_ ? romanceMeterConfig_->relationshipStates : std::vector<RelationshipState>{};
}

void MirelRomanceGame::stop() {
  ZORB_ASSERT_UI_THREAD();
  if (!isRunning_) return;
  isRunning_ = false;
  setBuff(std::nullopt);
  resetCounters();
}

std::string MirelRomanceGame::voiceToolDefinition() const {
  if (romanceMeterConfig_ && romanceMeterConfig_->voiceToolDefinition) return *romanceMeterConfig_->voiceToolDefinition;
  print("RomanceMeterGame. voiceToolDefinition is nil");
  return {};
}

std::optional<RelationshipState> MirelRomanceGame::relationshipState(std::int64_t score) const {
  if (relationshipStates_.empty()) return std::nullopt;
  for (const RelationshipState& state : relationshipStates_) {
    // Both ends are inclusive and the first match wins. A score that no range holds gets the last
    // state.
    if (state.minScore <= score && score <= state.maxScore) return state;
  }
  return relationshipStates_.back();
}

std::optional<std::string> MirelRomanceGame::voiceTonePrompt() const {
  // An active buff hides the tone that belongs to the experience score until it ends.
  if (activeBuff_) return std::string(traitsOf(*activeBuff_).voiceTone) + "\n";
  chat::UserManager* users = usersOf(services_);
  const std::int64_t experience = users ? users->get(chat::keys::relationshipExp) : chat::keys::relationshipExp.fallback;
  if (auto state = relationshipState(experience)) return state->voicePrompt + "\n";
  return std::nullopt;
}

void MirelRomanceGame::applyRomanceMeterChange(std::int64_t change) {
  ZORB_ASSERT_UI_THREAD();
  if (change == 0) return;
  chat::UserManager* users = usersOf(services_);
  const std::int64_t stored = users ? users->get(chat::keys::relationshipExp) : chat::keys::relationshipExp.fallback;
  // The amount applied can differ from the change, even in sign: while boiling, a first +3 is
  // applied as 3 - 5 = -2. The effects below go by the change as received, the level 2 test by the
  // new total.
  const std::int64_t applied = evaluateChange(stored, change);
  const std::int64_t total = saturatingAdd(stored, applied);
  // Written at once, so the next change is evaluated from this one's result.
  if (users) users->set(chat::keys::relationshipExp, std::max<std::int64_t>(total, 0));
  if (change > 0) {
    if (change >= 10) {
      if (services_.haptics && services_.loop) playHeartbeatHaptic(*services_.haptics, *services_.loop, 2);
      if (services_.scene) services_.scene->playEffects({4, 6});
    } else if (change >= 7) {
      if (services_.scene) services_.scene->playEffects({3, 6});
    } else if (change >= 5) {
      if (services_.scene) services_.scene->playEffects({2, 6});
    } else if (change >= 3) {
      if (services_.scene) services_.scene->playEffects({1});
    } else {
      if (services_.scene) services_.scene->playEffects({0});
    }
    if (total >= 100 && !reachedLvl2_) {
      reachedLvl2_ = true;
      if (services_.scene) services_.scene->playEffects({12});
      if (services_.events) services_.events->yield(game_event::OnStateChange{"reachedLvl2"});
    }
  }
  if (services_.events) services_.events->yield(game_event::OnStateChange{"updateRelationshipScore"});
}

// Expects a non-zero change, since zero would count as a negative one. The steps depend on their
// order: counters first, then the end of the current buff, then the choice of a new one, and last
// the bonus of whichever buff is active by then.
std::int64_t MirelRomanceGame::evaluateChange(std::int64_t score, std::int64_t change) {
  std::int64_t step = 0;
  if (change > 0) {
    negativeStreak_ = 0;
    negativeDeltaAccumulate_ = 0;
    positiveStreak_ = saturatingAdd(positiveStreak_, 1);
    noDeltaStreak_ = 0;
    step = std::min<std::int64_t>(change, 100);
  } else {
    positiveStreak_ = 0;
    negativeStreak_ = saturatingAdd(negativeStreak_, 1);
    negativeDeltaAccumulate_ = saturatingAdd(negativeDeltaAccumulate_, change);
    noDeltaStreak_ = 0;
    step = change;
  }
  // Buff rules use a score held to 100, so a large total can't put the low end out of reach. This
  // projection is not what gets stored.
  std::int64_t projected = saturatingAdd(std::min<std::int64_t>(score, 100), step);
  if (projected > 100) {
    projected = 100;
    negativeAtZero_ = 0;
  } else if (projected <= 0 && change < 0) {
    projected = 0;
    // Counts drops in a row that land at zero: from 5, a -8 gives 1, and a -1 after it gives 2,
    // enough for unhinged below.
    negativeAtZero_ = saturatingAdd(negativeAtZero_, 1);
  } else {
    negativeAtZero_ = 0;
  }

  bool ended = false;
  if (activeBuff_) {
    switch (*activeBuff_) {
      case Buff::loved: ended = negativeStreak_ >= 1; break;
      case Buff::mesmarized:
        ended = negativeStreak_ >= 1;
        // A drop that breaks this buff costs triple: -4 becomes -12, with no bonus because the
        // buff is cleared further down.
        if (ended) change = saturatingTriple(change);
        break;
      case Buff::boiling: ended = positiveStreak_ >= 2; break;
      case Buff::unhinged: ended = change > 0 && projected > 10; break;
      case Buff::notSeen: ended = positiveStreak_ >= 1 || negativeStreak_ >= 1; break;
    }
  }
  std::int64_t rank = 0;
  if (ended) {
    // The streak that ended a buff must not also count towards the next one. A buff that runs out
    // by its timer leaves the counters alone, so a long streak can bring one back at the next
    // change.
    resetCounters();
  } else if (activeBuff_) {
    rank = static_cast<std::int64_t>(*activeBuff_);
  }

  std::optional<Buff> candidate;
  if (positiveStreak_ >= 4 && projected > 20) candidate = Buff::loved;
  if (positiveStreak_ >= 5 && projected > 50) candidate = Buff::mesmarized;
  if (negativeStreak_ >= 3 && negativeDeltaAccumulate_ < -20) candidate = Buff::boiling;

  if (negativeAtZero_ >= 2) {
    if (rank != static_cast<std::int64_t>(Buff::unhinged)) setBuff(Buff::unhinged);
  } else if (candidate && static_cast<std::int64_t>(*candidate) > rank) {
    setBuff(candidate);
  } else if (ended) {
    setBuff(std::nullopt);
  }

  // Taken after the switch, so the change that triggers a buff already gets its bonus: a fourth +5
  // in a row from 30 starts loved and returns 5 + 3 = 8.
  const std::int64_t bonus = activeBuff_ ? traitsOf(*activeBuff_).bonus : 0;
  sendBuffStateToEngine();
  return saturatingAdd(change, bonus);
}

void MirelRomanceGame::setBuff(std::optional<Buff> buff) {
  // Setting the same buff again keeps the running timer and sends nothing to the engine.
  if (buff == activeBuff_) return;
  buffTimer_ = {};
  activeBuff_ = buff;
  sendBuffStateToEngine();
  // Without a loop there is no timer, and the buff lasts until a change or stop ends it.
  if (buff && services_.loop) buffTimer_ = runtime::spawn(*services_.loop, buffTimer(traitsOf(*buff).lasts));
}

// A cancelled timer ends at its sleep and never touches a newer buff.
runtime::Task<void> MirelRomanceGame::buffTimer(std::chrono::seconds lasts) {
  if (auto slept = co_await runtime::sleep(lasts); !slept) co_return;
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  // setBuff empties buffTimer_, which is this very task's handle. Detaching it first lets the task
  // run to its end.
  buffTimer_.detach();
  setBuff(std::nullopt);
}

void MirelRomanceGame::sendBuffStateToEngine() {
  if (services_.scene) services_.scene->buffState(activeBuff_ ? traitsOf(*activeBuff_).engineState : 0);
}

// ---- Domric -----------------------------------------------------------------------------

void DomricRomanceGame::start() {
  ZORB_ASSERT_UI_THREAD();
  if (isRunning_) return;
  isRunning_ = true;
  romanceMeterConfig_ = romanceConfigOf(services_.avatarViewModel);
}

std::string DomricRomanceGame::voiceToolDefinition() const {
  if (romanceMeterConfig_ && romanceMeterConfig_->voiceToolDefinition) return *romanceMeterConfig_->voiceToolDefinition;
  if (services_.print) {
    services_.print("RomanceMeterGame. voiceToolDefinition is nil");
  } else {
    std::cerr << "RomanceMeterGame. voiceToolDefinition is nil\n";
  }
  return {};
}

void DomricRomanceGame::applyRomanceMeterChange(std::int64_t change) {
  ZORB_ASSERT_UI_THREAD();
  if (change == 0) return;
  if (chat::UserManager* users = usersOf(services_)) {
    // Without a user manager nothing is stored, but a positive change still plays its effect.
    const std::int64_t stored = users->get(chat::keys::domricRelationshipExp);
    users->set(chat::keys::domricRelationshipExp, std::max<std::int64_t>(saturatingAdd(stored, change), 0));
  }
  if (change > 0 && services_.scene) services_.scene->playEffects({change >= 5 ? 2 : change >= 3 ? 1 : 0});
}

}  // namespace zorb::companions
