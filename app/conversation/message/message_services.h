// MessageServices: what the declarative transcript's message views use of
// the app around them: the chat view model (conversation store, hydration
// manager, editing), the transcript's scroll model, the main screen's
// voice-mode flag and its record of the last voice session, the user
// manager's haptic setting, the feature-flag gates, the attachment store,
// the shared light impact generator and the reply view of the assistant's
// messages. The transcript's host places one in the view environment; every
// message view takes it from there.
//
// The main screen and the user manager are app-wide singletons that come
// and go with their screens: their fields here are empty while they do not
// exist, and the steps that need them are skipped.
//
// Lives on the main loop; shared by every message view of a transcript.
//
//   auto services = std::make_shared<MessageServices>();
//   services->chat = chatViewModel;
//   services->replyView = [](const Conversation& c, const std::string& id) { return ZorbMessageView(c, id); };
//   root.environmentObject(services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/assets_manager.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/user_state_source.h"
#include "app/conversation/message/message_change_router.h"
#include "app/models/conversation.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

// The names and conversation kept from the last voice session.
struct PreviousVoiceSession {
  std::optional<std::string> avatarName;
  std::optional<std::string> voiceName;
  std::optional<std::string> conversationId;
};

// What the message views read of the main screen's model.
struct MainScreenModel {
  // True while voice mode is on screen.
  std::shared_ptr<runtime::CurrentValueSubject<bool>> isVoicePresented =
      std::make_shared<runtime::CurrentValueSubject<bool>>(false);
  PreviousVoiceSession previousVoiceSession;
};

// The renderer front of the declarative transcript: the id of each message
// whose view appeared, then of each that finished loading.
struct ContentLoaderSignals {
  runtime::PassthroughSubject<std::string> viewAppeared;
  runtime::PassthroughSubject<std::string> viewLoaded;
};

struct MessageServices {
  std::shared_ptr<chat::ChatViewModel> chat;
  // The transcript's scroll model; null while the transcript has none.
  std::shared_ptr<appui::ZorbScrollViewModel> scroll;
  // The main screen's model; null while there is no main screen.
  std::shared_ptr<MainScreenModel> mainScreen;
  // The user manager; null before the first one exists.
  std::shared_ptr<chat::UserStateSource> userManager;
  // The attachment store; null before the main screen creates it.
  std::shared_ptr<chat::AssetsManager> assets;
  std::shared_ptr<ContentLoaderSignals> contentLoader = std::make_shared<ContentLoaderSignals>();
  // Feature-flag gate; off when unset.
  std::function<bool(const std::string&)> checkGate;
  // Plays one light tap of the app's shared light impact generator.
  std::function<void()> lightImpact;
  // Draws an assistant's message; nothing when unset.
  std::function<ui::Node(const models::Conversation&, const std::string& messageID)> replyView;
  // Stores the user manager's "showVoiceQualityBanner" setting.
  std::function<void(bool)> setShowVoiceQualityBanner;
  // Log lines without a chat view model go here (standard error when unset).
  std::function<void(std::string_view, telemetry::LogLevel)> logLine;

  // The main loop, the store's changed messages and its selected-
  // conversation announcements; the chat view model's when these are unset.
  runtime::Executor* loop = nullptr;
  std::optional<runtime::Publisher<models::Message>> messageChanged;
  std::optional<runtime::Publisher<models::Conversation>> selectedConversationChanged;
  // Analytics; the chat view model's host when unset.
  std::function<void(const std::string&, const foundation::Json&, const telemetry::Trackers&)> eventLogger;

  runtime::Executor* mainLoop() const;
  std::optional<runtime::Publisher<models::Message>> messageChanges() const;
  // The changes of one message, routed by id (see MessageChangeRouter).
  std::optional<runtime::Publisher<models::Message>> messageChangesOf(const std::string& localID) const;
  std::optional<runtime::Publisher<models::Conversation>> selectedConversationChanges() const;

  mutable std::shared_ptr<MessageChangeRouter> router_;

  bool gate(const std::string& name) const { return checkGate && checkGate(name); }
  void log(std::string_view line, telemetry::LogLevel level) const;
  void logEvent(const std::string& name, const foundation::Json& properties, const telemetry::Trackers& trackers) const;
};

}  // namespace zorb::conversation::message
