#include "app/root/companion_call_support.h"

#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/ui/odr_manager.h"
#include "platform/foundation/json_text.h"
#include "app/root/companion_game_parts.h"
#include "app/root/zorb_app.h"

namespace zorb::root {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

runtime::Task<bool> waitUntil(runtime::MainLoop* loop, const std::function<bool()>* ready, std::chrono::seconds bound) {
  const auto started = loop->clock().now();
  while (!(*ready)()) {
    if (loop->clock().now() - started > bound) co_return false;
    if (auto slept = co_await runtime::sleep(20ms); !slept) co_return false;
  }
  co_return true;
}

companions::GameServices companionGameServices(const CompanionGameParts& parts, companions::AvatarViewModel& model,
                                               std::shared_ptr<companions::GameEventChannel> channel,
                                               std::shared_ptr<companions::MessagesStore> transcript,
                                               companions::CharacterVoiceSession& session) {
  companions::GameServices games;
  games.loop = parts.loop;
  games.avatarViewModel = &model;
  games.messagesStore = std::move(transcript);
  games.events = std::move(channel);
  games.cameraEnabled = [&session] { return session.cameraEnabled(); };
  games.dialogue.baseURL = parts.serviceURL;
  games.dialogue.credentials = parts.credentials;
  games.dialogue.print = parts.print;
  games.dialogue.logError = parts.print;
  games.print = parts.print;
  games.companionOrigin = parts.serviceURL;
  games.supportDirectory = parts.root / "support";
  games.temporaryDirectory = parts.root / "tmp";
  return games;
}

Result<void> stageCompanionResources(const fs::path& shipped, const fs::path& store) {
  for (const auto& [name, from] : {std::pair{"AssetBundles", "bundles"}, std::pair{"Models", "models"}}) {
    std::error_code error;
    fs::remove_all(store / name, error);
    fs::create_directories(store / name, error);
    if (!error) fs::copy(shipped / from, store / name, fs::copy_options::recursive, error);
    if (error) return Error("companion", "the companion resources cannot be copied: " + error.message());
  }
  std::ofstream version(store / "version.txt");
  version << appui::ODRManager::kDefaultVersion << "\n";
  if (!version) return Error("companion", "the companion resources' version cannot be written");
  return {};
}


CompanionPaths companionPathsOf(const ZorbAppSettings& settings) {
  return CompanionPaths{.engine = settings.companionEngine,
                        .bundle = settings.companionBundle,
                        .resources = settings.companionResources}
      .orBuilt();
}

CompanionPaths CompanionPaths::orBuilt() const {
  return {.engine = engine.empty() ? fs::path(ZORB_COMPANION_ENGINE_DEFAULT_PATH) : engine,
          .bundle = bundle.empty() ? fs::path(ZORB_COMPANION_BUNDLE_DIR) : bundle,
          .resources = resources.empty() ? fs::path(ZORB_COMPANION_RESOURCES_DIR) : resources};
}

}  // namespace zorb::root
