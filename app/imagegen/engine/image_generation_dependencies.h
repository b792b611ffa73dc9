// ImageGenerationDependencies: what the image generation engine is built
// with: the sockets, HTTP session and settings store, the server's URLs and
// credentials, the app's services it calls back (analytics, feature gates,
// sheets, the conversation store) and the media folders' home. Every
// callback may be empty; the engine then does without it.
//
// Handed once to `ImageGenerationManager`, which keeps it for its life and
// lends it to its pieces.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/feed_screen_parts.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_feedback_counters.h"
#include "app/imagegen/engine/media_request_origins.h"
#include "app/imagegen/engine/media_share_request.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/http/url_session.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/websocket/web_socket.h"

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::chat {
class ConversationsManager;
}  // namespace zorb::chat

namespace zorb::imagegen {

struct ImageGenerationDependencies {
  websocket::WebSocketFactory sockets;
  http::UrlSession* session = nullptr;
  foundation::UserDefaults* settings = nullptr;
  // The image-feed websocket URL of the server environment.
  std::function<std::string()> feedURL;
  // The session's credential headers; empty without credentials.
  std::function<MediaRequestOrigins::Headers()> credentialHeaders;
  // Origins that may receive those headers on downloads.
  std::vector<std::string> assetOrigins;
  std::function<bool()> isSignedIn;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  std::function<FeedUserSettings()> userSettings;
  std::function<FeedbackPopupParameters()> popupParameters;
  std::function<void()> presentFeedbackPopup;
  std::function<void(const FeedAnalyticsEvent&)> recordEvent;
  // "image_feed_ttft": to the feature-flag service and telemetry only.
  std::function<void(double seconds)> recordTimeToFirstPicture;
  // Clears the session's pending notification-permission prompt request.
  std::function<void()> withdrawNotificationsRequest;
  // The app home; media folders are made below it.
  std::filesystem::path home;
  FeedLog log = FeedLog::app();
  // The feed's preview cache and recent-photos strip (the feed screen's).
  std::shared_ptr<FeedPreviewStore> previewCache;
  std::shared_ptr<CameraRollStrip> cameraRoll;
  // Feature gates, read at every use; off when empty.
  std::function<bool(std::string_view gate)> isGateOn;
  // Empties the chat's lists of generated picture URLs (each reply keeps
  // its entry) and announces every reply whose list was emptied.
  std::function<void()> clearChatImageURLs;
  // Sharing: whether an app handles a URL scheme, the platform's share
  // sheet (file URLs) and the feature's own; nothing opens when empty.
  std::function<bool(const std::string& url)> canOpenURL;
  std::function<void(std::vector<std::string> items)> presentSystemShareSheet;
  std::function<void(const MediaShareRequest&)> presentMediaShareSheet;
  // Spoken prompts: the audio session, the microphone permission, the
  // permission sheet and the capture engine's maker (none: no capture).
  audio::AudioSession* audioSession = nullptr;
  std::function<bool()> micPermissionGranted;
  std::function<void()> presentPermissionSheet;
  std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
  // The end card shipped with the app ("ZorbEndCard.mp4").
  std::filesystem::path endCard;
  // Where merging runs; on the main loop when none.
  runtime::ThreadPool* workers = nullptr;
  // The app's conversation store, through which video, sound and edit
  // turns run; none while the app's main view model does not exist (the
  // turns are then not sent).
  std::function<std::shared_ptr<chat::ConversationsManager>()> conversations;
  // The chat view model's reconnection to a reply still being written
  // (`ChatViewModel::reconnect`); none while there is no chat view model.
  std::function<runtime::Task<Result<void>>(std::string conversationLocalID, std::string conversationID)>
      reconnectConversation;
  // How long creating a video's conversation may take.
  std::chrono::milliseconds conversationCreationTimeout{10000};
};

}  // namespace zorb::imagegen
