/*
 * Prepares what a companion call needs around it: a bounded wait on a main loop, the services
 * record handed to the game side, and the resource folders, flag file and paths on disk. The
 * functions share no state, and the caller picks their order. The disk steps report failure
 * through their return value, the wait through false.
 */
#include "tools/zorb/companion_call_support.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/ui/odr_manager.h"
#include "platform/foundation/json_text.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/zorb/companion_game_parts.h"

namespace zorb::tools {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 20 ms by the loop's own clock. The condition is tested before the time, so one that
// already holds answers true without sleeping, even with a zero bound. A failed sleep also answers
// false. Both pointers must stay valid until the task ends.
runtime::Task<bool> waitUntil(runtime::MainLoop* loop, const std::function<bool()>* ready, std::chrono::seconds bound) {
  const auto started = loop->clock().now();
  while (!(*ready)()) {
    if (loop->clock().now() - started > bound) co_return false;
    if (auto slept = co_await runtime::sleep(20ms); !slept) co_return false;
  }
  co_return true;
}

// The result keeps the address of `model` and a reference to `session` inside `cameraEnabled`, so
// both must outlive it; the channel and transcript are shared.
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
    // Clearing the old folder first keeps files dropped from the shipped set from lingering beside
    // the new ones.
    fs::remove_all(store / name, error);
    fs::create_directories(store / name, error);
    // Copies the folder's contents, not the folder: bundles/a lands at AssetBundles/a.
    if (!error) fs::copy(shipped / from, store / name, fs::copy_options::recursive, error);
    if (error) return Error("companion", "the companion resources cannot be copied: " + error.message());
  }
  std::ofstream version(store / "version.txt");
  version << appui::ODRManager::kDefaultVersion << "\n";
  if (!version) return Error("companion", "the companion resources' version cannot be written");
  return {};
}

bool writeCompanionFlagValues(const fs::path& file, const CompanionFlagValues& values) {
  nlohmann::json flags = devbackend::companionFlagValues();
  flags["feature_gates"]["ios_avatars_enabled"] = true;
  for (const std::string& gate : values.gates) flags["feature_gates"][gate] = true;
  // Replaces the whole voice config, so default keys not listed here are gone.
  if (values.voiceURL) {
    flags["dynamic_configs"]["voice_mode_config"] = {{"voices", nlohmann::json::array()},
                                                     {"personalities", nlohmann::json::array()},
                                                     {"voiceUrl", *values.voiceURL},
                                                     {"reconnectWithConversationId", true}};
  }
  if (values.generatorsOrigin) {
    nlohmann::json& avatars = flags["dynamic_configs"]["avatar_config_domric"];
    // With no such config, the lookup above yields null, `contains` answers false and no endpoint
    // is added.
    if (avatars.contains("avatarEndpoints") && avatars["avatarEndpoints"].is_object()) {
      avatars["avatarEndpoints"]["bgImages"] = *values.generatorsOrigin + "/http/avatars/background-image";
      avatars["avatarEndpoints"]["bgMusic"] = *values.generatorsOrigin + "/http/avatars/background-music";
    }
  }
  std::ofstream out(file);
  out << foundation::printedJson(flags);
  // Closing flushes the buffer, so a late write error still counts in the result, as does a failed
  // open.
  out.close();
  return !out.fail();
}

// A variable set to empty text counts as unset.
fs::path companionPathFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? fs::path(value) : fs::path(fallback);
}

}  // namespace zorb::tools
