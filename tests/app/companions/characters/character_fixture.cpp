/*
 * Builds the world the character tests run in, from files in a temporary folder up to the avatar
 * view model. The constructor writes the flag bootstrap and the resource folders, then opens the
 * clients that read them; the model is left to makeModel(), so a test can adjust the dependencies
 * first. Everything shares the engine harness's loop, apart from the flag client, which has its
 * own clock.
 */
#include "character_fixture.h"

#include <fstream>
#include <map>

#include "tools/devbackend/companion_flag_values.h"

namespace zorb::companions::testing {

CompanionWorld::CompanionWorld(const nlohmann::json& overrides) {
  fs::create_directories(root);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // flags.start() reads it.
  std::ofstream(root / "bootstrap.json") << devbackend::companionFlagValues().dump();
  featureflags::FeatureFlagOptions options;
  options.bootstrapPath = (root / "bootstrap.json").string();
  if (!overrides.is_null()) {
    std::ofstream(root / "overrides.json") << overrides.dump();
    options.overridePath = (root / "overrides.json").string();
  }
  flags.start("development", std::nullopt, options, [](std::optional<std::string>) {});
  defaults = std::move(*foundation::UserDefaults::open(root / "settings.json"));
  for (const char* name : {"AssetBundles", "Models"}) {
    fs::create_directories(root / "store" / name);
    std::ofstream(root / "store" / name / "data.bin") << name;
  }
  resources = std::make_unique<foundation::LocalOnDemandResources>(
      engine.loop, root / "store",
      std::map<std::string, std::string>{{"AssetBundles", "asset-bundles-domric"}, {"Models", "models-domric"}});
  odr = std::make_unique<appui::ODRManager>(engine.loop, engine.loop, *resources, root / "support");
  chat::UserManagerDependencies d;
  d.loop = &engine.loop;
  d.store = defaults.get();
  d.flags = &flags;
  d.selectedCompanionID = [this] { return selected; };
  d.log = [](std::string_view, telemetry::LogLevel) {};
  users = chat::UserManager::create(std::move(d));
}

// The model and the engine manager go before the loop is drained, while the stores they used still
// exist; the folder goes last, when no queued work needs its files.
CompanionWorld::~CompanionWorld() {
  model.reset();
  engine.manager.reset();
  engine.loop.runUntilIdle();
  fs::remove_all(root);
}

AvatarViewModel::Dependencies CompanionWorld::modelDependencies() {
  AvatarViewModel::Dependencies deps;
  deps.loop = &engine.loop;
  deps.userManager = users.get();
  deps.flags = &flags;
  deps.defaults = defaults.get();
  // Captures the world, not the value, so later changes to selected are seen.
  deps.selectedCompanionID = [this] { return selected; };
  deps.engine = engine.manager.get();
  deps.odr = odr.get();
  deps.analytics = [this](const std::string& name, const telemetry::AnalyticsProperties& p) {
    events.push_back({name, p});
  };
  deps.logError = [this](std::string_view line) { logged.emplace_back(line); };
  deps.print = [this](std::string_view line) { printed.emplace_back(line); };
  deps.debug = [this](std::string_view line) { debug.emplace_back(line); };
  return deps;
}

AvatarViewModel& CompanionWorld::makeModel() {
  model = std::make_unique<AvatarViewModel>(modelDependencies());
  return *model;
}

}  // namespace zorb::companions::testing
