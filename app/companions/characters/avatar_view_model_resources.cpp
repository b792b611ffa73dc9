// The resource and engine side of AvatarViewModel: on-demand resources, the
// shared engine start, loading the selected character, and the guarded
// engine routines.
#include <chrono>
#include <utility>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/privacy_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/companions/appearance/controller/outfit_bundle.h"
#include "app/companions/characters/avatar_view_model.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/completion.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

// One engine start that concurrent character loads share.
struct AvatarViewModel::StartShare {
  // Set once the start has completed. Loads that see it true go on without joining the waiters.
  bool finished = false;
  // One completion for each load suspended on this start; startSharedEngine calls them and then
  // empties the list.
  std::vector<runtime::Completion<bool>> waiters;
  runtime::TaskHandle<void> handle;
};

namespace {

// Waits for a download in progress (success or failure alike), then calls `done`.
runtime::Task<void> awaitDownloadThen(appui::ODRManager* odr, std::function<void()> done) {
  // The manager is passed in directly, so this coroutine never touches the view model. The
  // download result is discarded, and with no manager or no download running, `done` is called
  // straight away.
  if (odr && odr->isLoading()) co_await odr->requestResources(nullptr);
  if (done) done();
}

// Adapts a task with a result to the Task<void> that spawnTask accepts; a failure of the request
// is dropped here. The task is taken by value so that the coroutine owns it while it runs.
runtime::Task<void> dropResult(runtime::Task<Result<void>> task) { co_await std::move(task); }

}  // namespace

runtime::Task<void> AvatarViewModel::loadSelectedCharacterThen(std::function<void()> done) {
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  co_await loadSelectedCharacter();
  // `done` also runs when no character matched the selection, because loadSelectedCharacter
  // reports nothing back. It means the attempt ended, not that a character is on screen.
  if (done) done();
}

runtime::Task<void> AvatarViewModel::applyGenerationSettingsTask() {
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  applyGenerationSettings();
  co_return;
}

void AvatarViewModel::spawnTask(runtime::Task<void> task) {
  if (!deps_.loop) return;
  // Handles of finished tasks are pruned on each spawn, so the list does not grow with every load
  // over a long session.
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& h) { return h.isDone(); });
  tasks_.push_back(runtime::spawn(*deps_.loop, std::move(task)));
}

void AvatarViewModel::ensureRequiredResourcesLoaded(std::function<void()> then) {
  ZORB_ASSERT_UI_THREAD();
  // A load already asked for (its task not yet running) counts as running,
  // so two calls in a row make one download and one pair of events.
  if (isLoadingAllRequiredResources || allRequiredResourcesLoaded || resourcesRequested_) {
    if (!then) return;
    // On this path `then` waits for the download only; no further character load is started for
    // it.
    spawnTask(awaitDownloadThen(deps_.odr, std::move(then)));
    return;
  }
  if (deps_.userManager && !deps_.userManager->get(chat::keys::vanePersonalizationCalled) &&
      deps_.requestVanePersonalisation) {
    spawnTask(dropResult(deps_.requestVanePersonalisation()));
  }
  spawnTask(warmUpEngine());
  // This runs after the download, possibly much later, so it checks the liveness flag before using
  // `this`. It spawns the character load as a task of its own instead of running it inside the
  // download task.
  auto loadThen = [this, alive = std::weak_ptr<bool>(alive_), then]() {
    auto guard = alive.lock();
    if (!guard || !*guard) return;
    spawnTask(loadSelectedCharacterThen(then));
  };
  if (allRequiredResourcesLoaded) {
    loadThen();
  } else {
    resourcesRequested_ = true;
    spawnTask(loadRequiredResources(kResourceVersion, loadThen));
  }
}

runtime::Task<void> AvatarViewModel::warmUpEngine() {
  ZORB_ASSERT_UI_THREAD();
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  RenderingEngineManager* engine = deps_.engine;
  if (!engine) co_return;
  engine->renderingImplementation().start();
  ++engineStartCount;
  co_await engine->waitForEngineToLoad();
  // The model may have been destroyed during the wait, so deps_ must not be read before this
  // check. The same check follows the other waits in this class that go on to use members.
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // the model is gone
  engine->renderingImplementation().switchLogLevel(0);
  if (deps_.enableBatteryMonitoring) deps_.enableBatteryMonitoring();
}

runtime::Task<void> AvatarViewModel::loadRequiredResources(std::string version, std::function<void()> completion) {
  ZORB_ASSERT_UI_THREAD();
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  appui::ODRManager* odr = deps_.odr;
  // The request flag gives way to isLoadingAllRequiredResources or allRequiredResourcesLoaded.
  // There is no suspension between here and the setting of either one, so another call on the main
  // loop cannot slip in between and start a second download.
  resourcesRequested_ = false;
  if (!odr) co_return;
  // Cached resources go straight to saveDirectories: no download events are sent, and the loading
  // flag and progress stay untouched.
  if (std::optional<appui::ODRManager::URLs> cached = odr->cachedResourceURLs()) {
    saveDirectories(cached->assets, cached->models, version, completion);
    co_return;
  }
  sendEvent("companion_assets_download_started", {{"version", telemetry::AnalyticsValue{version}}});
  isLoadingAllRequiredResources = true;
  std::weak_ptr<bool> alive = alive_;
  // Named first: g++ 12 destroys a capturing lambda written inside a
  // co_await expression twice.
  std::function<void(double)> progress = [this, alive](double fraction) {
    if (auto guard = alive.lock(); guard && *guard) allRequiredResourcesLoadingProgress = fraction;
  };
  Result<appui::ODRManager::URLs> urls = co_await odr->requestResources(std::move(progress));
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // the model is gone
  // Cleared for success and failure alike. After a failure all three guard flags are false, so the
  // next ensureRequiredResourcesLoaded call tries again; the completion of the failed attempt is
  // not called.
  isLoadingAllRequiredResources = false;
  if (!urls) {
    logError("Could not load ODR: " + urls.error().describe());
    sendEvent("companion_assets_download_finished", {{"version", telemetry::AnalyticsValue{version}},
                                                     {"success", telemetry::AnalyticsValue{false}},
                                                     {"error", telemetry::AnalyticsValue{urls.error().describe()}}});
    co_return;
  }
  sendEvent("companion_assets_download_finished",
            {{"version", telemetry::AnalyticsValue{version}}, {"success", telemetry::AnalyticsValue{true}}});
  saveDirectories(urls->assets, urls->models, version, completion);
}

void AvatarViewModel::saveDirectories(const std::filesystem::path& assets, const std::filesystem::path& models,
                                      const std::string& version, const std::function<void()>& completion) {
  ZORB_ASSERT_UI_THREAD();
  debug("Saved directories: " + assets.string() + ", " + models.string());
  assetsDir = assets;
  modelsDir = models;
  allRequiredResourcesLoaded = true;
  if (deps_.userManager) deps_.userManager->set(chat::keys::assetBundleVersionLoaded, std::optional<std::string>(version));
  // The completion comes last because it leads to the character load, and the engine start in that
  // load reads assetsDir and modelsDir.
  if (completion) completion();
}

runtime::Task<void> AvatarViewModel::startSharedEngine(std::shared_ptr<StartShare> share) {
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  co_await startRenderingEngine();
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // the model is gone
  // Marked finished before the waiters are called, so a load that holds this share no longer
  // appends to the list being walked.
  share->finished = true;
  // Frees the slot so that a later load makes a fresh start, which picks up the directories known
  // by then. The comparison keeps a newer share from being cleared by an older one.
  if (unityStartTask_ == share) unityStartTask_.reset();
  for (auto& waiter : share->waiters) waiter(true);
  share->waiters.clear();
}

runtime::Task<void> AvatarViewModel::loadSelectedCharacter() {
  ZORB_ASSERT_UI_THREAD();
  if (!deps_.loop) co_return;
  // If loads A and B overlap, A creates the share and spawns the start, and B finds it here and
  // only waits. Both resume from one start, and engineStartCount rises by one for the pair.
  std::shared_ptr<StartShare> share = unityStartTask_;
  if (!share) {
    share = std::make_shared<StartShare>();
    unityStartTask_ = share;
    share->handle = runtime::spawn(*deps_.loop, startSharedEngine(share));
  }
  // A start that has already finished has called its waiters, so joining now would wait for an
  // answer that never comes.
  if (!share->finished) {
    auto wait = [share](runtime::Completion<bool> done) { share->waiters.push_back(std::move(done)); };
    std::optional<bool> started = co_await runtime::awaitCompletion<bool>(std::move(wait));
    if (!started) co_return;
  }
  // The selection is read after the wait, so a companion chosen while the engine was starting is
  // the one that gets loaded.
  std::string selected = selectedCompanionId();
  auto found = std::find_if(characters.begin(), characters.end(), [&](const auto& c) { return c.id == selected; });
  if (found == characters.end()) {
    debug("No character to load. Skipping.");
    co_return;
  }
  AvatarCharacter character = *found;
  loadCharacterIntoEngine(character);
  debug("Loaded selected character: " + character.name);
}

runtime::Task<void> AvatarViewModel::startRenderingEngine() {
  ZORB_ASSERT_UI_THREAD();
  RenderingEngineManager* engine = deps_.engine;
  if (!engine) co_return;
  engine->renderingImplementation().start();
  ++engineStartCount;
  co_await engine->waitForEngineToLoad();
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // the model is gone
  engine->renderingImplementation().switchLogLevel(0);
  if (deps_.enableBatteryMonitoring) deps_.enableBatteryMonitoring();
  debug("Started Unity");
  // Both directories are handed over only after the engine has loaded, and before
  // startSharedEngine releases its waiters. Loads waiting on the shared start therefore request
  // their scene with the directories already in place. A directory that is not known yet is
  // skipped.
  if (assetsDir) {
    engine->renderingImplementation().setRemoteAssetBundlesURL(*assetsDir);
    debug("Set assets directory to " + assetsDir->string());
  }
  if (modelsDir) {
    if (AnimationConversationController* animation = deps_.animationConversationController) {
      co_await animation->loadModels(*modelsDir, deps_.bundleModels);
      if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // the model is gone
    }
    debug("Set models directory to " + modelsDir->string());
  }
}

void AvatarViewModel::loadCharacterIntoEngine(const AvatarCharacter& character) {
  ZORB_ASSERT_UI_THREAD();
  ++characterLoadCount;
  // The scene load and the generation settings are separate tasks. The first may pause for the
  // engine, and the second does not wait for it.
  spawnTask(loadCharacterAppearanceAndScene(character));
  spawnTask(applyGenerationSettingsTask());
}

// The character is taken by value because the task outlives the caller's reference, and
// reloadConfig can replace the characters vector while it is suspended.
runtime::Task<void> AvatarViewModel::loadCharacterAppearanceAndScene(AvatarCharacter character) {
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;  // its owner is gone
  RenderingEngineManager* engine = deps_.engine;
  if (!engine) co_return;
  // An engine that is already loaded skips both the wait and the 200 ms pause after it.
  if (engine->shouldWaitForEngineToLoad()) {
    co_await engine->waitForEngineToLoad();
    (void)co_await runtime::sleep(std::chrono::milliseconds(200));
    // Only the model's end cancels this task; then nothing may touch it.
    if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  }
  std::shared_ptr<AvatarAppearanceController> controller;
  // This pointer leads into configExtras, which reloadConfig replaces. It stays valid because
  // nothing from here to the end of the function suspends; an await added below would need a copy
  // first.
  const AvatarConfigExtras::AppearanceCollection* entry =
      configExtras ? configExtras->appearanceFor(character.id) : nullptr;
  // Only these two ids, with a configured collection and user defaults present, get an appearance
  // controller. Any other character is loaded with an empty configuration.
  if (entry && deps_.defaults && (character.id == "mirel" || character.id == "bad_tolbek")) {
    AvatarAppearanceMockupCollection collection = entry->collection();
    std::shared_ptr<const OutfitBundle> bundle = makeOutfitBundle(character.id, collection);
    if (bundle) {
      auto store = std::make_shared<AvatarAppearanceStore>(*deps_.defaults, character.id,
                                                           [bundle] { return bundle->defaultAppearance(); });
      controller = AvatarAppearanceController::make(collection, *engine, store, bundle, character.id,
                                                    deps_.appearanceAnalytics);
    }
  }
  // Assigned even when null, so the previous character's controller does not stay in place for a
  // character that has none.
  appearanceController = controller;
  std::optional<AvatarEngineConfiguration> configuration;
  if (controller) configuration = controller->makeEngineConfiguration();
  engine->loadCharacter(character.characterSceneId, configuration);
}

void AvatarViewModel::applyGenerationSettings() {
  ZORB_ASSERT_UI_THREAD();
  std::optional<std::int64_t> scene = deps_.engine ? deps_.engine->characterSceneIdActive() : std::nullopt;
  // The active scene picks the base: 19 takes domricSettings, 10 takes redtolbekSettings, and
  // anything else takes mirelSettings. An empty value equals neither number, so a missing engine
  // or scene also ends up with mirelSettings.
  GenerationSettings settings = scene == 19   ? avatarSettings.domricSettings
                                : scene == 10 ? avatarSettings.redtolbekSettings
                                              : avatarSettings.mirelSettings;
  if (config) {
    // The overrides are looked up by the selected companion id, whereas the base came from the
    // active scene. Each field is applied only if present: an entry holding just cfgBody changes
    // that one value and leaves the rest of the base. The settings are a local copy, so
    // avatarSettings keeps its own values.
    if (const AvatarGenerationSetting* entry = config->generationSetting(selectedCompanionId())) {
      if (entry->denoiseStepsBody) settings.denoiseStepsBody = *entry->denoiseStepsBody;
      if (entry->cfgBody) settings.cfgBody = *entry->cfgBody;
      if (entry->cfgFace) settings.cfgFace = *entry->cfgFace;
      if (entry->animationStyle) settings.animationStyle = *entry->animationStyle;
      if (entry->faceAnimationStyle) settings.faceAnimationStyle = *entry->faceAnimationStyle;
      if (entry->idleAnimationStyle) settings.idleAnimationStyle = *entry->idleAnimationStyle;
      if (entry->enableNormalization) settings.enableNormalization = *entry->enableNormalization;
      if (entry->useSimpleEulerSampler) settings.useSimpleEulerSampler = *entry->useSimpleEulerSampler;
      if (entry->wristResetFramesCount) settings.wristResetFramesCount = *entry->wristResetFramesCount;
      if (entry->thumbResetFramesCount) settings.thumbResetFramesCount = *entry->thumbResetFramesCount;
    }
  }
  if (deps_.animationConversationController) deps_.animationConversationController->setGenerationSettings(settings);
}

void playEngineEffects(RenderingEngineManager& engine, const std::vector<std::int64_t>& effects) {
  for (std::int64_t effect : effects) {
    // The scene is tested again before each effect, so a list is cut short if the scene becomes
    // unusable partway through.
    if (engine.isSceneUsable()) engine.renderingImplementation().playEffect(effect, true);
  }
}

void interruptAndPlayAnimation(RenderingEngineManager& engine, std::int32_t command, bool flag) {
  // A command that arrives at the wrong moment is neither queued nor reported, so the caller
  // cannot tell that it was dropped.
  if (engine.isSceneUsable()) engine.renderingImplementation().interruptAndPlay(command, flag);
}

}  // namespace zorb::companions
