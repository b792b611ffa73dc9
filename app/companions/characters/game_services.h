// What the companion games share: the main loop they run on, the session
// model, the call's transcript and event channel, the scene, the haptics,
// the voice session's camera flag and the dialogue service's settings, from
// which each game makes its own client.
//
// Borrowed pointers must outlive the games. Main loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/game.h"
#include "app/companions/characters/game_scene.h"
#include "app/companions/characters/heartbeat_haptic.h"
#include "app/companions/characters/messages_store.h"
#include "app/companions/characters/zorb_api_client.h"

namespace zorb::companions {

struct GameServices {
  runtime::MainLoop* loop = nullptr;
  AvatarViewModel* avatarViewModel = nullptr;
  std::shared_ptr<MessagesStore> messagesStore;
  std::shared_ptr<GameEventChannel> events;
  std::shared_ptr<GameScene> scene;
  HapticsEngine* haptics = nullptr;
  // The voice session's camera flag; empty when there is no main view model.
  std::function<bool()> cameraEnabled;
  // The dialogue service (base URL, credentials, log lines).
  ZorbAPIClient::Settings dialogue;
  // Diagnostic lines; standard error when empty.
  std::function<void(std::string_view)> print;

  // For the background and music generators.
  // Origin of the companion service for the built-in endpoints.
  std::string companionOrigin;
  // Where pictures are saved (the application-support folder) and music.
  std::filesystem::path supportDirectory;
  std::filesystem::path temporaryDirectory;
  std::size_t maxPictureReplyBytes = 64u << 20;
  std::size_t maxMusicBytes = 32u << 20;
  // Pictures larger than this on either side are not decoded.
  int maxPictureSide = 8192;
};

}  // namespace zorb::companions
