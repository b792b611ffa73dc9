/*
 * Chooses and sends the companion's opening line once the engine, the scene and the voice
 * connection are ready. startIntro does the waiting and holds the cut-scene flag;
 * deliverOpeningLine then picks one source by priority: text chat, custom prompt greeting,
 * returning user, first meeting. Which companions have been met, and which returner choice was
 * made in the last hour, is kept in the defaults store under the companion's id. The coroutines
 * suspend often, and detach may clear the dependencies in between, so session and model are read
 * again from deps_ after a wait.
 */
#include "app/companions/characters/starter_controller.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <random>
#include <utility>

#include "app/chat/user/user_manager.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;

// Clears the cut-scene flag on every exit of the opening, cancellation
// included; reads the session at the end, so a detached starter touches none.
struct CutSceneGuard {
  // Points to the controller's own pointer rather than to the session, so a detach during the
  // opening is seen here as null.
  CharacterVoiceSession* const* voice;
  ~CutSceneGuard() {
    if (*voice) (*voice)->setCutScenePlaying(false);
  }
};

void replaceEach(std::string& text, std::string_view from, const std::string& to) {
  // An empty pattern matches at every position and the loop would not end.
  if (from.empty()) return;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Skips the inserted text, so a value that contains its own placeholder isn't expanded again.
    at += to.size();
  }
}

bool contains(const std::vector<std::int64_t>& hours, int hour) {
  return std::find(hours.begin(), hours.end(), hour) != hours.end();
}

// The opening's effect 0, 2 s after the line.
runtime::Task<void> playEffectLater(RenderingEngineManager* engine) {
  // commands_ owns this task, and detach clears that list, so a wait that is cut short must not
  // touch the engine.
  if (auto slept = co_await runtime::sleep(2s); !slept) co_return;
  playEngineEffects(*engine, {0});
}

runtime::Task<void> playAnimation(RenderingEngineManager* engine, std::int32_t command) {
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  interruptAndPlayAnimation(*engine, command, true);
  co_return;
}

}  // namespace

StarterController::StarterController(Dependencies deps) : deps_(std::move(deps)) {}

// Coroutines still running find null here and skip their output. Clearing commands_ also drops the
// engine tasks they have spawned.
void StarterController::detach() {
  ZORB_ASSERT_UI_THREAD();
  deps_.voice = nullptr;
  deps_.avatarViewModel = nullptr;
  deps_.gameEvents.reset();
  commands_.clear();
}

std::size_t StarterController::pick(std::size_t count) const {
  // Returns 0 for an empty list too, so callers check for emptiness before they index with the
  // result.
  if (count <= 1) return 0;
  // An injected source may return anything; the clamp keeps it a valid index.
  if (deps_.random) return std::min(deps_.random(count), count - 1);
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
}

double StarterController::now() const {
  if (deps_.now) return deps_.now();
  return static_cast<double>(std::time(nullptr));
}

int StarterController::hour() const {
  if (deps_.currentHour) return deps_.currentHour();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
}

bool StarterController::isMirel() const {
  return deps_.avatarViewModel && deps_.avatarViewModel->selectedCompanionId() == "mirel";
}

void StarterController::deliver(const std::string& text) {
  if (deps_.voice) deps_.voice->sendUserTextItem(text);
}

void StarterController::yieldRequest(UserRequest request) {
  if (deps_.gameEvents) deps_.gameEvents->yield(game_event::OnUserRequest{std::move(request)});
}

runtime::Task<void> StarterController::startIntro() {
  ZORB_ASSERT_UI_THREAD();
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  AvatarViewModel* model = deps_.avatarViewModel;
  if (!model || !model->config) co_return;
  std::string id = model->selectedCompanionId();
  const AvatarPrompt* prompt = model->config->prompt(id);
  // A companion with neither starters nor returners gets no opening at all, whatever scenes or
  // custom greetings its prompt carries.
  if (!prompt || (!prompt->starters && !prompt->returners)) co_return;
  std::optional<std::int64_t> sceneId;
  if (const AvatarCharacter* character = model->config->character(id)) sceneId = character->characterSceneId;

  if (deps_.voice) deps_.voice->setCutScenePlaying(true);
  CutSceneGuard guard{&deps_.voice};
  RenderingEngineManager* engine = model->engine();
  if (engine && engine->shouldWaitForEngineToLoad()) {
    co_await engine->waitForEngineToLoad();
    // The load can take long, so cancellation is asked for again before anything else is touched.
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  }
  auto ready = [&] {
    std::optional<std::int64_t> active = engine ? engine->characterSceneIdActive() : std::nullopt;
    // With no scene expected, the engine must have none active either; an expected scene must
    // match by id. Voice is read from deps_ at each poll, so after a detach this stays false and
    // the loop runs into its limit.
    bool scene = (active && sceneId && *active == *sceneId) || (!active && !sceneId);
    return scene && deps_.voice && deps_.voice->isConnected();
  };
  std::chrono::milliseconds waited{0};
  while (!ready()) {
    // Checked after ready() and in steps of 100 ms: a limit of 250 ms gives polls at 0, 100, 200
    // and 300 ms, then gives up. The engine load before it isn't counted.
    if (waited >= deps_.sceneWaitLimit) {
      std::string line = "StarterController: scene or connection not ready, opening line skipped";
      if (deps_.print) {
        deps_.print(line);
      } else {
        std::cerr << line << '\n';
      }
      co_return;
    }
    if (auto slept = co_await runtime::sleep(100ms); !slept) co_return;
    waited += 100ms;
  }
  if (auto slept = co_await runtime::sleep(600ms); !slept) co_return;
  if (isMirel() && engine && deps_.loop) {
    // Finished tasks are removed before a new one is added, so the list doesn't grow over a long
    // session.
    std::erase_if(commands_, [](const auto& h) { return h.isDone(); });
    commands_.push_back(runtime::spawn(*deps_.loop, playEffectLater(engine)));
  }
  co_await deliverOpeningLine(true);
}

runtime::Task<void> StarterController::deliverOpeningLine(bool isSessionStart) {
  ZORB_ASSERT_UI_THREAD();
  AvatarViewModel* model = deps_.avatarViewModel;
  if (!model || !model->config) co_return;
  std::string id = model->selectedCompanionId();
  const AvatarPrompt* found = model->config->prompt(id);
  if (!found) co_return;
  AvatarPrompt prompt = *found;  // the configuration may be reloaded while this waits
  std::optional<std::string> followUp;
  if (model->notificationFollowup) followUp = model->notificationFollowup->startMessage;
  // Used up whichever branch runs below, so the same notification can't open a later conversation.
  model->notificationFollowup.reset();

  if (model->isLoadedFromTextChat) {
    // State is settled before the line's wait: a cancelled opening touches nothing after it.
    model->isLoadedFromTextChat = false;
    // A single space is sent in place of a greeting, and neither the met flag nor the returner
    // choice is touched.
    std::string space = " ";
    co_await sayLine(std::move(space), isSessionStart);
    co_return;
  }

  if (prompt.enableCustomSystemPrompts.value_or(false) && prompt.customSystemPrompts) {
    std::optional<std::string> chosen;
    if (chat::UserManager* users = model->userManager()) chosen = users->lastCustomAvatarSystemPromptID(id);
    if (chosen) {
      auto custom = std::find_if(prompt.customSystemPrompts->begin(), prompt.customSystemPrompts->end(),
                                 [&](const auto& p) { return p.id == *chosen; });
      if (custom != prompt.customSystemPrompts->end() && !custom->greetings.empty()) {
        std::string greeting = custom->greetings[pick(custom->greetings.size())];
        std::string line = "Say: '" + greeting;
        // Marked before the line is spoken: a cancellation during the wait still leaves the
        // companion as met.
        setStarterTriggered(true, id);
        co_await sayLine(std::move(line), isSessionStart);
        co_return;
      }
    }
  }

  // For a returning user the order is follow-up, generated returner, returner scene, plain
  // returner. The first two kinds of returner after the follow-up are tried only at session start.
  // A chosen branch is final: if it finds nothing to say, the next one isn't tried.
  if (hasTriggeredStarter(id)) {
    if (followUp) {
      co_await sayLine(*followUp, isSessionStart);
      co_return;
    }
    if (isSessionStart) {
      if (prompt.useReturnerGeneration.value_or(false) && prompt.returnerGeneratorConfig) {
        co_await sayGeneratedReturner(*prompt.returnerGeneratorConfig);
        co_return;
      }
      if (prompt.returnerScenes && !prompt.returnerScenes->empty()) {
        co_await sayReturnerScene(*prompt.returnerScenes);
        co_return;
      }
    }
    if (prompt.returners && !prompt.returners->empty()) {
      co_await sayLine((*prompt.returners)[pick(prompt.returners->size())], isSessionStart);
    }
    co_return;
  }

  setStarterTriggered(true, id);
  if (prompt.scenes && !prompt.scenes->empty()) {
    // Scene and starter are picked independently, and the background is requested first because
    // sayStarter may hold this coroutine for several seconds.
    yieldRequest(user_request::GenerateBg{(*prompt.scenes)[pick(prompt.scenes->size())]});
  }
  if (prompt.starters && !prompt.starters->empty()) {
    co_await sayStarter((*prompt.starters)[pick(prompt.starters->size())], isSessionStart);
  }
}

runtime::Task<void> StarterController::say(std::string text, bool isSessionStart, std::int32_t animation,
                                           std::chrono::milliseconds after) {
  deliver(text);
  // Only Mirel's session start has the timed part below; in the other cases the caller goes on as
  // soon as the text is sent.
  if (!isSessionStart || !isMirel()) co_return;
  if (auto slept = co_await runtime::sleep(2s); !slept) co_return;
  // Read after the sleep, since a detach in the meantime sets the model to null.
  RenderingEngineManager* engine = deps_.avatarViewModel ? deps_.avatarViewModel->engine() : nullptr;
  if (engine && deps_.loop) {
    std::erase_if(commands_, [](const auto& h) { return h.isDone(); });
    commands_.push_back(runtime::spawn(*deps_.loop, playAnimation(engine, animation)));
  }
  (void)co_await runtime::sleep(after);
}

runtime::Task<void> StarterController::sayLine(std::string text, bool isSessionStart) {
  ZORB_ASSERT_UI_THREAD();
  // With the 2 s in say, the opening lasts 8 s; sayStarter's lasts 2 + 5.4 = 7.4 s.
  co_await say(std::move(text), isSessionStart, 0, 6000ms);
}

runtime::Task<void> StarterController::sayStarter(std::string text, bool isSessionStart) {
  ZORB_ASSERT_UI_THREAD();
  co_await say(std::move(text), isSessionStart, 1, 5400ms);
}

// The hour's own greetings are added to the general ones, not put in their place: 9 gives general
// plus morning, 23 and 3 add midnight, and 12 to 18 get the general list alone.
std::vector<std::string> StarterController::greetingsForHour(const ReturnerGeneratorConfig& g, int h) {
  std::vector<std::string> out = g.generalGreetings;
  const std::vector<std::string>* extra = nullptr;
  if (h >= 6 && h <= 11) {
    extra = &g.morningGreetings;
  } else if (h >= 19 && h <= 22) {
    extra = &g.eveningGreetings;
  } else if (h == 23 || (h >= 0 && h <= 5)) {
    extra = &g.midnightGreetings;
  }
  if (extra) out.insert(out.end(), extra->begin(), extra->end());
  return out;
}

std::string StarterController::fillTemplate(std::string text, const std::string& greeting, const std::string& verb,
                                            const std::string& object, const std::string& env,
                                            const std::string& followUp) {
  // The order matters: each pass scans the whole text, so a {fu} inside a greeting is filled by
  // the last pass, while a {greeting} inside a later value stays as it is.
  replaceEach(text, "{greeting}", greeting);
  replaceEach(text, "{verb}", verb);
  replaceEach(text, "{object}", object);
  replaceEach(text, "{env}", env);
  replaceEach(text, "{fu}", followUp);
  return text;
}

// Builds one line from parts of an environment that suits the hour. The environment is held for an
// hour by stickyChoice, while verb, object, greeting and template are picked anew each time. It
// sends the text directly, without the animation and wait of say.
runtime::Task<void> StarterController::sayGeneratedReturner(ReturnerGeneratorConfig g) {
  ZORB_ASSERT_UI_THREAD();
  if (g.environments.empty()) co_return;
  std::string id = deps_.avatarViewModel ? deps_.avatarViewModel->selectedCompanionId() : "none";
  int h = hour();
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < g.environments.size(); ++i)
    if (contains(g.environments[i].time, h)) candidates.push_back(i);
  // No environment lists this hour, so all of them are allowed.
  if (candidates.empty())
    for (std::size_t i = 0; i < g.environments.size(); ++i) candidates.push_back(i);
  std::size_t chosen = stickyChoice(kLastGeneratedReturnerKey, id, candidates, g.environments.size());
  const ReturnerGeneratorEnvironment& e = g.environments[chosen];
  if (e.actions.empty() || e.objects.empty()) co_return;
  std::string verb = e.actions[pick(e.actions.size())];
  std::string object = e.objects[pick(e.objects.size())];
  std::vector<std::string> greetings = greetingsForHour(g, h);
  std::string greeting = greetings.empty() ? "Hello!" : greetings[pick(greetings.size())];
  std::string followUp = g.followUps.empty() ? "How are you?" : g.followUps[pick(g.followUps.size())];
  std::vector<std::string> templates;
  // Template indexes outside the list are skipped. The scene template is added after them, so
  // there is at least one to pick from.
  for (std::int64_t index : e.templates)
    if (index >= 0 && static_cast<std::size_t>(index) < g.templates.size()) templates.push_back(g.templates[index]);
  templates.push_back(e.sceneTemplate);
  std::string text = fillTemplate(templates[pick(templates.size())], greeting, verb, object, e.name, followUp);
  yieldRequest(user_request::GenerateBg{e.envPrompt});
  deliver(g.inst_prompt + text);
}

runtime::Task<void> StarterController::sayReturnerScene(std::vector<AvatarReturnerScene> scenes) {
  ZORB_ASSERT_UI_THREAD();
  std::string id = deps_.avatarViewModel ? deps_.avatarViewModel->selectedCompanionId() : "none";
  int h = hour();
  std::vector<std::size_t> candidates;
  // A scene without hours fits at any time. If none fits, nothing is said; there is no fallback to
  // the full list as in the generated returner.
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (!scenes[i].timeOfDay || contains(*scenes[i].timeOfDay, h)) candidates.push_back(i);
  if (candidates.empty()) co_return;
  const AvatarReturnerScene& scene = scenes[stickyChoice(kLastReturnerSelectionKey, id, candidates, scenes.size())];
  if (scene.bgPrompt) yieldRequest(user_request::GenerateBg{*scene.bgPrompt});
  if (scene.musicPrompt) yieldRequest(user_request::GenerateMusic{*scene.musicPrompt});
  deliver(scene.textToSay);
}

// Returns an index into the full list, not into candidates, which must not be empty. Reuse doesn't
// renew the timestamp, so a choice expires an hour after it was made: one stored at 7000 still
// holds at 10000 but not at 10600.
std::size_t StarterController::stickyChoice(const char* key, const std::string& companionId,
                                            const std::vector<std::size_t>& candidates, std::size_t bound) {
  if (std::optional<Sticky> last = readSticky(key, companionId)) {
    bool fresh = now() - last->timestamp < 3600;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    bool inRange = last->index >= 0 && static_cast<std::size_t>(last->index) < bound;
    // A recent choice that no longer fits the hour is dropped: a stored 2 with candidates 0 and 3
    // leads to a new pick.
    if (fresh && inRange &&
        std::find(candidates.begin(), candidates.end(), static_cast<std::size_t>(last->index)) != candidates.end()) {
      return static_cast<std::size_t>(last->index);
    }
  }
  std::size_t chosen = candidates[pick(candidates.size())];
  writeSticky(key, companionId, static_cast<std::int64_t>(chosen));
  return chosen;
}

std::optional<StarterController::Sticky> StarterController::readSticky(const char* key,
                                                                       const std::string& companionId) const {
  if (!deps_.defaults) return std::nullopt;
  std::optional<foundation::DefaultsDictionary> all = deps_.defaults->dictionary(key);
  if (!all) return std::nullopt;
  auto entry = all->find(companionId);
  if (entry == all->end()) return std::nullopt;
  const foundation::DefaultsDictionary* fields = entry->second.get<foundation::DefaultsDictionary>();
  // A value of another type counts as no entry, and so does an index that isn't an integer or a
  // timestamp that isn't a double.
  if (!fields) return std::nullopt;
  auto index = fields->find("index");
  auto timestamp = fields->find("timestamp");
  if (index == fields->end() || timestamp == fields->end()) return std::nullopt;
  const std::int64_t* i = index->second.get<std::int64_t>();
  const double* t = timestamp->second.get<double>();
  if (!i || !t) return std::nullopt;
  return Sticky{*i, *t};
}

void StarterController::writeSticky(const char* key, const std::string& companionId, std::int64_t index) {
  if (!deps_.defaults) return;
  // The whole dictionary is read, changed and written back, so that the other companions' choices
  // are kept.
  foundation::DefaultsDictionary all = deps_.defaults->dictionary(key).value_or(foundation::DefaultsDictionary{});
  // Entries of another shape make the whole dictionary read as empty.
  bool wellFormed = std::all_of(all.begin(), all.end(), [](const auto& kv) {
    return kv.second.template get<foundation::DefaultsDictionary>() != nullptr;
  });
  if (!wellFormed) all.clear();
  all[companionId] = foundation::DefaultsDictionary{{"index", index}, {"timestamp", now()}};
  deps_.defaults->set(key, std::move(all));
}

bool StarterController::hasTriggeredStarter(const std::string& companionId) const {
  // Without a store nothing is remembered, and each opening is treated as a first meeting.
  if (!deps_.defaults) return false;
  std::optional<foundation::DefaultsDictionary> all = deps_.defaults->dictionary(kTriggeredStartersKey);
  if (!all) return false;
  for (const auto& [key, value] : *all)
    if (!value.get<bool>()) return false;  // a dictionary of other values reads as empty
  auto entry = all->find(companionId);
  // The loop above has checked that every value is a bool, so this pointer can't be null.
  return entry != all->end() && *entry->second.get<bool>();
}

void StarterController::setStarterTriggered(bool triggered, const std::string& companionId) {
  ZORB_ASSERT_UI_THREAD();
  if (!deps_.defaults) return;
  foundation::DefaultsDictionary all =
      deps_.defaults->dictionary(kTriggeredStartersKey).value_or(foundation::DefaultsDictionary{});
  bool wellFormed = std::all_of(all.begin(), all.end(), [](const auto& kv) { return kv.second.template get<bool>() != nullptr; });
  // hasTriggeredStarter answers false as long as one value isn't a bool. Clearing the dictionary
  // makes the new entry readable, at the cost of the other companions' flags.
  if (!wellFormed) all.clear();
  all[companionId] = triggered;
  deps_.defaults->set(kTriggeredStartersKey, std::move(all));
}

}  // namespace zorb::companions
