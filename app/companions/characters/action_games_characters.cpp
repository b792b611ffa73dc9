// The three characters' tools, handlers and prompt texts.
#include <set>
#include <utility>

#include "app/companions/characters/action_games.h"

namespace zorb::companions {

namespace {

// An absent argument gives nullopt, which compares unequal to any string. Domric's handler relies
// on that when it tests action == "on" without checking for a value first.
std::optional<std::string> argumentNamed(const std::map<std::string, std::string>& arguments, const char* key) {
  auto it = arguments.find(key);
  if (it == arguments.end()) return std::nullopt;
  return it->second;
}

// Tool enum values are strings, so the counts are too; parseRepeatCount() turns the chosen one
// back into a number. The list is only what is offered: the parser takes other integers as well.
const std::vector<std::string> kRepeatCounts{"1", "2", "3", "4"};
const char* const kHeartbeat = "Directs the avatar to perform a heartbeat animation.";
const char* const kChangeCloth = "Directs the avatar to change outfit based on commands.";
const char* const kMusic = "Directs the avatar to change clothes based on vocal commands.";
const char* const kMove = "Directs the avatar to move based on vocal commands.";
const char* const kShowAllMoves = "Directs the avatar to show all moves.";
const char* const kStopMove = "Directs the avatar to stop any moves.";
const char* const kHideBackground = "Directs the avatar to hide background.";

}  // namespace

// ---- Mirel ------------------------------------------------------------------------------

std::vector<std::string> MirelAvatarGame::outfitArguments() const {
  // Built anew on each call, so a catalogue change or a newly reached experience level shows in
  // the next request's tool list.
  std::vector<std::string> values;
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->appearanceController) {
    for (const OutfitMockup& outfit : model->appearanceController->collection().outfits) {
      const std::optional<std::string>& value = outfit.item.functionArgument;
      // Several outfits may share one argument, which is offered once, in catalogue order.
      // changeCloth() then wears the first outfit that carries it.
      if (value && std::find(values.begin(), values.end(), *value) == values.end()) values.push_back(*value);
    }
  }
  if (model && model->config) {
    const std::int64_t experience = setting(false);
    if (auto abilities = model->config->lockedAbilitiesFor("mirel")) {
      for (const AvatarLockedAbilities& entry : *abilities) {
        // The entry's name is matched as well as its state, so other open abilities do not add the
        // outfit. The break keeps several open "changeCloth" entries from adding it more than
        // once.
        if (entry.name == "changeCloth" && entry.isOpen(experience)) {
          values.push_back("lingerie");
          break;
        }
      }
    }
  }
  return values;
}

// The names and enum values here must match the strings tested in handleFunctionCall(),
// playMoveOnScene() and the base handlers, because a name that none of them knows is dropped
// without a message. "spin_2" is not offered for "move"; it is played as part of the show-all
// sequence.
std::vector<ZorbTool> MirelAvatarGame::toolDefinitions() const {
  return {
      tool("heartbeat", kHeartbeat),
      tool("changeCloth", kChangeCloth, {{"outfit", "Action to perform", outfitArguments()}}, {"outfit"}),
      tool("updateMusicState", kMusic, {{"music_state", "sets the state of the music", {"play", "stop", "switch_track"}}},
           {"music_state"}),
      tool("showEmotion", "Directs the avatar to display emotions: curiosity, shyness, stress, sadness, frustration.",
           {{"emotion", "Emotion to display", {"curiosity", "shyness", "stress", "sadness", "frustration"}}},
           {"emotion"}),
      tool("move", kMove,
           {{"action", "Action to perform", {"spin_1", "peek", "sway_1", "sway_2", "tease", "kiss"}},
            {"repeat_count", "Number of times to repeat the action", kRepeatCounts}},
           {"action", "repeat_count"}),
      tool("showAllMoves", kShowAllMoves),
      tool("stopMove", kStopMove),
      tool("hideBackground", kHideBackground),
  };
}

std::string MirelAvatarGame::fillPrompt(std::string prompt) const {
  // The experience is read at each call, so an ability that opens during a session changes the
  // prompt of the next detection without a restart.
  return fillLockedAbilities(std::move(prompt), "mirel", setting(false));
}

// Maps a move id to what the scene plays. Most moves are animation commands, but "kiss" is an
// effect and so takes the other scene call. For an unknown id nothing is played, while the base
// class still records it as current and waits out its 10 second default.
void MirelAvatarGame::playMoveOnScene(const std::string& moveId) {
  static const std::map<std::string, std::int32_t> commands{{"peek", 0},   {"spin_1", 1}, {"spin_2", 2},
                                                            {"sway_1", 3}, {"sway_2", 4}, {"tease", 5}};
  if (auto it = commands.find(moveId); it != commands.end()) {
    playAnimation(it->second);
  } else if (moveId == "kiss") {
    playEffects({12});
  }
}

// Tries the handlers in turn and stops at the first that recognises the name. The move handler
// comes last and its result is not needed, since a name it does not know has nowhere else to go.
runtime::Task<void> MirelAvatarGame::handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) {
  if (handleHideBackground(name)) co_return;
  if (name == "showEmotion") {
    static const std::map<std::string, std::int64_t> emotions{
        {"curiosity", 5}, {"shyness", 6}, {"stress", 9}, {"sadness", 10}, {"frustration", 11}};
    if (auto emotion = argumentNamed(arguments, "emotion")) {
      // An emotion outside the table is ignored but the call still counts as handled. No state
      // change is yielded, as the status text has no line about emotions.
      if (auto it = emotions.find(*emotion); it != emotions.end()) playEffects({it->second});
    }
    co_return;
  }
  if (handleHeartbeat(name)) co_return;
  if (handleMusicState(name, arguments)) co_return;
  if (name == "changeCloth") {
    if (auto outfit = argumentNamed(arguments, "outfit")) co_await changeCloth(*outfit);
    co_return;
  }
  co_await handleMoveCall(name, arguments);
}

// Takes one of two routes: "lingerie" is a switch on the view model and needs no catalogue entry,
// while other values are looked up in the appearance controller's collection. The string is taken
// by value because the coroutine suspends while it still needs it.
runtime::Task<void> MirelAvatarGame::changeCloth(std::string outfit) {
  AvatarViewModel* model = services_.avatarViewModel;
  if (!model) co_return;
  if (outfit == "lingerie") {
    (void)co_await model->setLingerie(true);
    // Checked after each awaited change, so a cancelled subscription yields no state change. A
    // change already made is not undone.
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
    yield(game_event::OnStateChange{"changeCloth"});
    co_return;
  }
  // Holding a shared_ptr keeps the controller alive across the awaits below, even if the view
  // model lets go of it meanwhile.
  std::shared_ptr<AvatarAppearanceController> controller = model->appearanceController;
  if (!controller) co_return;
  std::optional<AvatarAppearance::Outfit> chosen;
  for (const OutfitMockup& mockup : controller->collection().outfits) {
    // functionArgument is optional, and an empty one equals no string, so outfits without an
    // argument cannot be picked here.
    if (mockup.item.functionArgument == outfit) {
      // Copied out of the collection, so the outfit and its background stay valid while the
      // coroutine is suspended in apply().
      chosen = mockup.item;
      break;
    }
  }
  // An argument that matches no outfit leaves the appearance alone and yields nothing.
  if (!chosen) co_return;
  // Failures of either change are ignored: the status is refreshed anyway.
  // The actions are named: g++ 12 destroys a temporary argument of an awaited call twice.
  const AvatarAppearance::Action outfitChange = AvatarAppearance::ChangeOutfit{*chosen, true};
  AvatarAppearanceController::Failure failure = co_await controller->apply(outfitChange);
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  // The background belongs to the outfit and is applied second. An outfit without one leaves the
  // background action out, and cancellation between the two steps leaves the new outfit on without
  // its background.
  if (chosen->background) {
    const AvatarAppearance::Action backgroundChange = AvatarAppearance::ChangeBackground{*chosen->background};
    failure = co_await controller->apply(backgroundChange);
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  }
  (void)failure;
  yield(game_event::OnStateChange{"changeCloth"});
}

// Holds a value even when both parts are empty, so callers get an empty string rather than
// nullopt.
std::optional<std::string> MirelAvatarGame::statusPrompt() const { return cameraLine() + moveLines(); }

std::optional<std::string> MirelAvatarGame::abilitiesPrompt() const {
  std::string text =
      "- Produce a heartbeat\n"
      "- Show moves like tease(turn around, hands up), peek(come closer), spin(rotate), sway(dance, jump), dress up "
      "and undress\n"
      "- You can visually show emotions: curiosity, shyness, excitement, love, stress, sadness, frustration. \n"
      "- You can start music to play and stop. \n"
      "- You can hide background.\n"
      "- If asked to showcase a move or emotion - make your reply short and expressive with an emotion that fits "
      "with your amazing voice!\n"
      "- ";
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config) {
    const std::int64_t experience = setting(false);
    if (auto abilities = model->config->lockedAbilitiesFor("mirel")) {
      // Open and locked abilities alike add a line; the entry picks its wording from the
      // experience. This is the voice prompt's counterpart to the tag replacement that
      // fillPrompt() does for detection.
      for (const AvatarLockedAbilities& entry : *abilities) text += entry.abilitiesLine(experience) + "\n";
    }
  }
  return text;
}

// ---- Pelko ------------------------------------------------------------------------------

std::vector<ZorbTool> PelkoAvatarGame::toolDefinitions() const {
  // No move tools are offered, in keeping with hasMoves() staying false and the handler below not
  // calling handleMoveCall().
  return {
      tool("heartbeat", kHeartbeat),
      tool("updateMusicState", kMusic, {{"music_state", "sets the state of the music", {"play", "stop", "switch_track"}}},
           {"music_state"}),
      tool("hideBackground", kHideBackground),
  };
}

// The music handler is the last one tried, so its result is not needed; other names, "move"
// included, do nothing.
runtime::Task<void> PelkoAvatarGame::handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) {
  if (handleHideBackground(name)) co_return;
  if (handleHeartbeat(name)) co_return;
  handleMusicState(name, arguments);
  co_return;
}

std::optional<std::string> PelkoAvatarGame::statusPrompt() const {
  std::string text = cameraLine();
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->appearanceController) {
    // Read from the active appearance at call time, so the line follows outfit changes made
    // outside this game too. Both the outfit and its prompt are optional, and the line is left out
    // if either is missing.
    const AvatarAppearance& active = model->appearanceController->activeAppearance();
    if (active.outfit && active.outfit->prompt) text += "- " + *active.outfit->prompt + "\n";
  }
  return text;
}

std::optional<std::string> PelkoAvatarGame::abilitiesPrompt() const {
  // Fixed text, with no lines from locked abilities.
  return std::string("- Produce a heartbeat \n- You can start music to play and stop. \n- You can hide background.");
}

// ---- Domric -----------------------------------------------------------------------------

const std::map<std::string, std::string>& DomricAvatarGame::animationNames() const {
  // Replaces the base table rather than adding to it, so for this character only these two ids
  // produce a move line in the status text.
  static const std::map<std::string, std::string> names{{"spin_1", "spinning"}, {"dance_1", "dancing"}};
  return names;
}

// "repeat_count" is required for both moves, but performMove() repeats only ids containing "spin":
// "spin_1" with "3" plays three times, "dance_1" with "3" plays once.
std::vector<ZorbTool> DomricAvatarGame::toolDefinitions() const {
  return {
      tool("heartbeat", kHeartbeat),
      tool("updateMusicState", kMusic, {{"music_state", "sets the state of the music", {"play", "stop", "switch_track"}}},
           {"music_state"}),
      tool("changeGlasses", "Directs the avatar to put on or off glasses based on vocal commands.",
           {{"action", "Action to perform", {"take_off", "put_on"}}}, {"action"}),
      tool("move", kMove,
           {{"action", "Action to perform", {"spin_1", "dance_1"}},
            {"repeat_count", "Number of times to repeat the action", kRepeatCounts}},
           {"action", "repeat_count"}),
      tool("changeCloth", kChangeCloth,
           {{"action", "Action to perform", {"wear_suit", "wear_shirt", "wear_topless_naked"}}}, {"action"}),
      tool("setSelfieMode", "Directs the avatar to turn on or off a selfie mode.",
           {{"action", "Action to perform", {"on", "off"}}}, {"action"}),
      tool("showAllMoves", kShowAllMoves),
      tool("stopMove", kStopMove),
      tool("hideBackground", kHideBackground),
  };
}

std::string DomricAvatarGame::fillPrompt(std::string prompt) const {
  // Uses the Domric experience counter, unlike Mirel's game, and the abilities of the selected
  // companion. Without a view model the id is "none", and the prompt comes back unchanged.
  return fillLockedAbilities(std::move(prompt), selectedCompanionId(), setting(true));
}

// Command numbers belong to the character: "spin_1" is animation 0 here but 1 for Mirel. The dance
// is an effect, not an animation command.
void DomricAvatarGame::playMoveOnScene(const std::string& moveId) {
  if (moveId == "spin_1") {
    playAnimation(0);
  } else if (moveId == "dance_1") {
    playEffects({6});
  }
}

void DomricAvatarGame::changeCloth(const std::string& action) {
  static const std::map<std::string, std::int64_t> effects{{"wear_suit", 7}, {"wear_shirt", 8}, {"wear_topless_naked", 9}};
  // Compared with the old state before it is overwritten, so asking for the clothes already worn
  // plays no effect. From "wear_suit", a first "wear_shirt" plays effect 8 and a second plays
  // none, yet both yield the state change.
  if (auto it = effects.find(action); it != effects.end() && clothState_ != action) playEffects({it->second});
  clothState_ = action;
  yield(game_event::OnStateChange{"changeCloth"});
}

runtime::Task<void> DomricAvatarGame::handleFunctionCall(std::string name, std::map<std::string, std::string> arguments) {
  if (handleHideBackground(name)) co_return;
  if (handleHeartbeat(name)) co_return;
  // Read once for the clothes, selfie and glasses branches. The music and move handlers read their
  // own arguments from the map.
  std::optional<std::string> action = argumentNamed(arguments, "action");
  if (name == "changeCloth") {
    if (action) changeCloth(*action);
    co_return;
  }
  if (name == "setSelfieMode") {
    // The flag makes the call idempotent: a second "on" while the mode is on plays nothing, and so
    // does "off" while it is off.
    if (action == "on" && !isSelfieOn_) {
      isSelfieOn_ = true;
      playEffects({10});
    } else if (action == "off" && isSelfieOn_) {
      isSelfieOn_ = false;
      playEffects({11});
    }
    co_return;
  }
  if (handleMusicState(name, arguments)) co_return;
  if (name == "changeGlasses") {
    if (action == "put_on" && !areGlassesOn_) {
      playEffects({3});
      // The flag changes before the yield, so a status text built in response already says that
      // the glasses are on. A repeated "put_on" neither plays the effect nor yields.
      areGlassesOn_ = true;
      yield(game_event::OnStateChange{"glassesOn"});
    } else if (action == "take_off" && areGlassesOn_) {
      playEffects({4});
      areGlassesOn_ = false;
      yield(game_event::OnStateChange{"glassesOff"});
    }
    co_return;
  }
  co_await handleMoveCall(name, arguments);
}

// Puts the text together from the tracked state: camera, clothes, moves, glasses, then selfie
// mode. Just after the first start, with no camera callback, that is the suit line followed by the
// line saying no glasses are worn.
std::optional<std::string> DomricAvatarGame::statusPrompt() const {
  std::string text = cameraLine();
  if (clothState_ == "wear_suit") {
    text += "- You are currently wearing a suit.\n";
  } else if (clothState_ == "wear_shirt") {
    text += "- You are currently wearing a shirt.\n";
  } else if (clothState_ == "wear_topless_naked") {
    text += "- You are currently topless.\n";
  }
  text += moveLines();
  // Added in both states, whereas the selfie line below appears only while the mode is on.
  text += std::string("- ABSOLUTELY do not mention unless you're asked that you are ") +
          (areGlassesOn_ ? "wearing glasses" : "not wearing glasses") + " unless asked.\n";
  if (isSelfieOn_) {
    text += "- ABSOLUTELY do not mention unless you're asked that you are now talking on your virtual phone in a selfie "
            "mode.\n";
  }
  return text;
}

std::optional<std::string> DomricAvatarGame::abilitiesPrompt() const {
  // Does not depend on experience or the view model, so unlocking an ability changes the detection
  // prompt but not this text. A new tool in toolDefinitions() needs its line added here by hand.
  return std::string(
      "- Turn on or off a selfie mode.\n"
      "- Produce a heartbeat\n"
      "- Change clothes\n"
      "- Show moves like spin(rotate, turn around) and dance(waltz style).\n"
      "- You can start music to play and stop. \n"
      "- You can hide background.\n"
      "- If asked to showcase a move or emotion - make your reply short and expressive with an emotion that fits with "
      "your amazing voice!\n"
      "- You can put glasses on and off.");
}

}  // namespace zorb::companions
