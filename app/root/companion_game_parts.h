// The games' services of a companion call as the program makes them, for
// its companion calls and jobs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/companions/characters/game_services.h"
#include "app/session/credentials.h"
#include "platform/runtime/main_loop.h"

namespace zorb::root {

// The games' services of a companion call, their files under `root`, their
// dialogue service at `serviceURL`; the scene and the haptics are the
// caller's to set.
struct CompanionGameParts {
  runtime::MainLoop* loop = nullptr;
  std::string serviceURL;
  std::function<std::optional<session::Credentials>()> credentials;
  std::function<void(std::string_view)> print;
  std::filesystem::path root;
};
companions::GameServices companionGameServices(const CompanionGameParts& parts, companions::AvatarViewModel& model,
                                               std::shared_ptr<companions::GameEventChannel> channel,
                                               std::shared_ptr<companions::MessagesStore> transcript,
                                               companions::CharacterVoiceSession& session);

}  // namespace zorb::root
