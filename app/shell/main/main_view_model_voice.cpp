// The main view model's voice mode: start, close, keeping or dropping the
// voice conversation, and the conversations a voice session creates.
#include <algorithm>
#include <chrono>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"

namespace zorb::shell {

namespace {

constexpr auto kSlowEntryDelay = std::chrono::milliseconds(300);
constexpr auto kRefreshAfterVoice = std::chrono::seconds(2);
constexpr const char* kStartSource = "startNewAudioConversation(entryPoint:)";

}  // namespace

void MainViewModel::startNewAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint) {
  deps_.loop->assertCurrent();
  if (!isVoicePresented.value()) isVoicePresented.send(true);
  const bool slow =
      entryPoint == voice::VoiceModeEntryPoint::inputbar || entryPoint == voice::VoiceModeEntryPoint::avatar;
  // A newer start or a close replaces this one.
  const std::uint64_t start = ++voiceStartToken_;
  isStartingVoiceMode_ = true;
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  auto begin = [weak, entryPoint, start] {
    auto self = weak.lock();
    if (!self || self->voiceStartToken_ != start) return;
    self->isStartingVoiceMode_ = false;
    self->beginAudioConversation(entryPoint, kStartSource);
  };
  if (slow) {
    loop().asyncAfter(kSlowEntryDelay, std::move(begin));
  } else {
    loop().async(std::move(begin));
  }
}

void MainViewModel::beginAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint, const std::string& source) {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  if (users) users->set(settings::lastUserVoiceModeSession, models::Date::now(loop().clock()).timeIntervalSince1970());
  auto* voice = voiceManager();
  if (!voice) {
    log("Voice mode cannot start: no voice session", telemetry::LogLevel::error);
    return;
  }
  auto store = deps_.conversationsManager;
  const std::optional<std::string> id = store ? store->list().selectedConversation().conversationID : std::nullopt;
  // Already running for this conversation: only presented again.
  if (voice->isActiveSession() && voice->conversationId() == id) return;
  voice->endSession();
  if (id) {
    std::weak_ptr<chat::ConversationsManager> weakStore = store;
    runtime::spawnDetached(loop(), [](std::weak_ptr<chat::ConversationsManager> weakStore,
                                      std::string conversationID) -> runtime::Task<void> {
      if (auto s = weakStore.lock()) co_await s->stopInflightResponses(conversationID);
    }(weakStore, *id));
    voice->setConversationId(id);
    previousConversationId = id;
  } else {
    voice->setConversationId(std::nullopt);
  }
  voice->setEntryPoint(entryPoint);
  event("voice_mode_start_call", foundation::Json{{"source", source}});
  voice->startSession();

  // The names of the voice and companion of this start.
  std::optional<std::string> voiceName;
  if (auto config = voiceModeConfig(); config && !config->voices.empty()) {
    const std::string selected = users ? users->get(settings::voiceModeSelectedVoice) : "";
    voiceName = config->voices.front().name;
    for (const auto& v : config->voices) {
      if (v.name == selected) {
        voiceName = v.name;
        break;
      }
    }
  }
  previousVoiceName.send(voiceName);
  std::optional<std::string> avatarName;
  MainViewModel* main = this;
  auto* companions = this->companions();
  const auto companionID = main && main->conversationsManager()
                               ? main->conversationsManager()->list().selectedCompanionID().value()
                               : std::nullopt;
  if (companionID && companions) {
    for (const auto& character : companions->characters()) {
      if (character.id == *companionID) {
        avatarName = character.name;
        break;
      }
    }
  }
  previousAvatarName.send(avatarName);
  if (users) users->set(settings::avatarsIntroPromoDismissed, true);
}

void MainViewModel::closeAudioMode(bool isCompanion) {
  deps_.loop->assertCurrent();
  if (!isVoicePresented.value()) return;
  // A close asked for during the start delay cancels the start: the session
  // must not begin once the screen is gone.
  if (isStartingVoiceMode_) {
    ++voiceStartToken_;
    isStartingVoiceMode_ = false;
    log("closeAudioMode during the voice start delay: the start is cancelled", telemetry::LogLevel::info);
  }
  isVoicePresented.send(false);
  if (deps_.logUserActiveTime) deps_.logUserActiveTime();
  log(std::string("closeAudioMode. isVoicePresented? ") + (isVoicePresented.value() ? "true" : "false"),
      telemetry::LogLevel::info);
  finishVoiceConversation(isCompanion);
  isFullscreenModeEnabled.send(false);
  isFittingModeEnabled.send(false);
}

void MainViewModel::dropSelectedConversationID() {
  auto store = deps_.conversationsManager;
  if (!store) return;
  const std::string localID = store->list().selectedConversationLocalID().value();
  store->edits().updateConversation(localID, [](models::Conversation& c) { c.conversationID.reset(); });
}

void MainViewModel::finishVoiceConversation(bool isCompanion) {
  deps_.loop->assertCurrent();
  auto store = deps_.conversationsManager;
  auto* voice = voice_;
  std::optional<std::string> id;
  bool hasMessages = false;
  if (store) {
    const models::Conversation conversation = store->list().selectedConversation();
    id = conversation.conversationID;
    hasMessages = !conversation.messages.empty();
  }
  const bool spoke = voice && voice->lastMessage() && !voice->messages().empty();
  const bool keep = spoke || hasMessages || isCompanion;
  if (keep) {
    if (voice && !voice->messages().empty()) refreshAfterVoice(id);
  } else {
    // Nothing was said: no conversation is left behind.
    dropSelectedConversationID();
    if (voice) voice->setConversationId(std::nullopt);
  }
  reportCompanionSessionEnd(isCompanion);
  if (voice) voice->endSession();
  if (isCompanion && deps_.userManager) {
    deps_.userManager->set(settings::lastCompanionState, models::AppScreenState::companionChat);
  }
}

void MainViewModel::refreshAfterVoice(std::optional<std::string> conversationID) {
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  runtime::spawnDetached(loop(), [](std::weak_ptr<MainViewModel> weak, std::optional<std::string> id) -> runtime::Task<void> {
    if (auto slept = co_await runtime::sleep(kRefreshAfterVoice); !slept) co_return;
    auto self = weak.lock();
    if (!self || !self->conversationsManager()) co_return;
    auto store = self->conversationsManager();
    // Skipped when the user moved to another conversation meanwhile.
    if (store->list().selectedConversation().conversationID != id) co_return;
    co_await store->refreshAfterVoiceConversation();
    store->edits().markConversationAsAudio(store->list().selectedConversationLocalID().value());
  }(weak, std::move(conversationID)));
}

namespace {

// Gives the listed conversation `localID` its server id and sends the list,
// as a change of the list alone: the transcript is not told of the selected
// conversation anew. Told, a transcript that never saw this conversation
// (one the list made afresh after a history page left the selection out)
// would start over on a conversation known to the server with nothing in it,
// and show its loading indicator until the first message came. A
// conversation not listed yet is listed by the store's own edit.
void recordServerID(chat::ConversationsManager& store, const std::string& localID, const std::string& conversationID) {
  std::vector<models::Conversation> list = *store.list().conversations().value();
  auto listed = std::find_if(list.begin(), list.end(), [&](const models::Conversation& c) { return c.localID == localID; });
  if (listed == list.end()) return store.edits().updateConversationID(localID, conversationID);
  listed->conversationID = conversationID;
  store.list().replaceConversations(std::move(list));
}

}  // namespace

void MainViewModel::handleCreatedConversation(const std::string& conversationID) {
  deps_.loop->assertCurrent();
  auto store = deps_.conversationsManager;
  auto users = deps_.userManager;
  if (!store) return;
  const auto companionID = store->list().selectedCompanionID().value();
  if (companionID && users) {
    bool known = false;
    for (const auto& f : users->get(settings::friendsConversations)) known = known || f.avatarID == *companionID;
    auto* companions = this->companions();
    if (!known && companions) {
      std::optional<CompanionCharacter> character;
      for (auto& c : companions->visibleCharacters()) {
        if (c.id == *companionID) character = c;
      }
      if (character) {
        const std::string title = "Chat with " + character->name;
        store->history().updateConversationTitle(conversationID, title);
        auto backend = deps_.backend ? deps_.backend() : nullptr;
        if (backend) {
          runtime::spawnDetached(loop(), [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string id,
                                            std::string title) -> runtime::Task<void> {
            (void)co_await api->conversations().updateConversation(id, title);
          }(backend, conversationID, title));
        }
        auto friends = users->get(settings::friendsConversations);
        friends.push_back(models::FriendConversation{character->id, conversationID});
        users->set(settings::friendsConversations, friends);
      }
    }
  }
  const auto selected = store->list().selectedConversation();
  if (!selected.conversationID) recordServerID(*store, selected.localID, conversationID);
  previousConversationId = conversationID;
}

}  // namespace zorb::shell
