/*
 * Starts, switches and ends companion sessions, as text chats or as calls. startCompanionSession()
 * runs the age checks, loads missing resources, finds the companion's conversation and then either
 * selects the text chat or hands over to startCompanionCall(), which reports the session being
 * replaced before it loads the new character and voice. The loading publishers and
 * isStartingCompanionSession_ are shared state that spans a whole start. The stored friend list
 * links a companion to its conversation: nameCompanionConversation() adds an entry and
 * removeFriendConversation() takes it out.
 */
#include "app/shell/main/companion_sessions.h"

#include <chrono>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/publisher_values.h"

namespace zorb::shell {

namespace {

constexpr std::int64_t kAdultAge = 18;
constexpr auto kResourceCheckDelay = std::chrono::seconds(5);
constexpr const char* kResourceVersion = "f1cfb4d30";

// Gives none for a missing record, a non-object, an absent key or a value that is not a string, so
// a discarded parse result can be passed in without an exception.
std::optional<std::string> stringMember(const std::optional<foundation::Json>& record, const char* key) {
  if (!record || !record->is_object() || !record->contains(key) || !(*record)[key].is_string()) return std::nullopt;
  return (*record)[key].get<std::string>();
}

}  // namespace

CompanionSessions::CompanionSessions(const MainContext& context, CompanionSessionsParts parts)
    : context_(context), parts_(parts) {}

std::optional<CompanionCharacter> CompanionSessions::selectedCompanion() const {
  context_.loop().assertCurrent();
  auto* companions = context_.companions();
  if (!companions) return std::nullopt;
  const auto id = context_.selectedCompanionID();
  if (!id) return std::nullopt;
  // Only visible characters are searched, so a selected id that is not among them gives none.
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == *id) return character;
  }
  return std::nullopt;
}

// Each co_return of startCompanionSession() is preceded by this call; an exit without it would
// leave the loading state on and make reportCompanionSessionEnd() keep a selection it should
// clear.
void CompanionSessions::resetCompanionStart() {
  isLoadingAvatar_.send(false);
  avatarBeingLoaded_.send(std::nullopt);
  isStartingCompanionSession_ = false;
}

// Text and call starts share the steps up to the choice of conversation. The only error returned
// is a failed age check; success also covers starts that did nothing, such as one without a
// conversation store, a repeated request or a cancelled call.
runtime::Task<Result<void>> CompanionSessions::startCompanionSession(std::optional<CompanionCharacter> companion,
                                                                     std::optional<models::CompanionFollowup> followup,
                                                                     bool textSession, bool fromTextSession,
                                                                     models::CompanionPresentationSource source) {
  context_.loop().assertCurrent();
  // Held for the whole coroutine, since members are used again after each suspension.
  auto owner = context_.retainOwner();
  auto users = context_.deps().userManager;
  auto store = context_.deps().conversationsManager;
  // Set before the first suspension, so that the report made inside startCompanionCall() knows a
  // new start is under way and leaves the selection alone.
  isStartingCompanionSession_ = true;
  // An empty record is stored as an empty object, because an empty text would parse to a discarded
  // value.
  if (companion && users) {
    users->set(chat::keys::lastCompanion,
               foundation::parseJsonOrDiscarded(companion->recordJSON.empty() ? "{}" : companion->recordJSON));
  }
  isLoadingAvatar_.send(true);
  avatarBeingLoaded_.send(companion);
  foundation::Json properties = foundation::Json::object();
  properties["character"] = companion ? foundation::Json(companion->id) : foundation::Json(nullptr);
  properties["followUpID"] =
      followup && followup->followupId ? foundation::Json(*followup->followupId) : foundation::Json(nullptr);
  properties["source"] = std::string(models::rawValue(source));
  context_.event("companion_conversation_started", properties);

  // The 18+ gate; an account without a birth year is asked for one first.
  if (companion && companion->nsfw.value_or(false)) {
    co_await parts_.ageGate.verifyAgeForCompanion(AgeVerificationSource::banner);
    // The gate returns on whatever answer comes, or at once when no prompt can be shown, so the
    // year is read again here. A year that is still unknown fails just like one that makes the
    // user younger than 18.
    const auto year = users ? users->knownBirthYear() : std::nullopt;
    if (!year || !users->birthYearMeetsMinimumAge(kAdultAge, *year)) {
      resetCompanionStart();
      co_return Error("companion", kAgeVerificationFailed);
    }
  } else if (users) {
    // Only a cached profile with neither a birth year nor a vaneUsername leads to the question.
    // The answer is not examined, so this branch delays the start but does not end it.
    if (auto profile = users->get(chat::keys::cachedUserProfile);
        profile && !profile->birthYear && !profile->vaneUsername) {
      co_await parts_.ageGate.askAccountBirthYear();
    }
  }

  // The companion objects come with the voice session.
  (void)parts_.voiceMode.voiceManager();
  MainCompanions* companions = context_.companions();
  if (companions && !companions->resourcesOnDevice()) {
    // The loader's callback carries no result: `true` only ends the wait and does not say that the
    // loading succeeded.
    co_await runtime::awaitCompletion<bool>([companions](runtime::Completion<bool> done) {
      companions->ensureRequiredResourcesLoaded([done] { done(true); });
    });
    context_.event("avatars_downloaded", foundation::Json::object());
    // Fetched again, since the pointer read before the wait may no longer be the current one.
    companions = context_.companions();
  }
  // The default companion is chosen only now, after the voice session and resources were asked
  // for, so a start without a companion passes the age steps above with none.
  if (!companion && companions) {
    auto visible = companions->visibleCharacters();
    if (!visible.empty()) companion = visible.front();
  }
  if (!companion || !companions || !store || !users) {
    resetCompanionStart();
    co_return Result<void>();
  }

  // A repeated request for what is already on does nothing more.
  const std::string current = context_.selectedCompanionID().value_or("none");
  const auto lastState = users->get(chat::keys::lastCompanionState);
  // For the selected companion with last state companionCall, a request with textSession false
  // ends here, while one with textSession true goes on and turns the call into a chat. With
  // fromTextSession the check is skipped, so moving from chat to call goes through.
  if (companion->id == current && !fromTextSession) {
    if ((lastState == models::AppScreenState::companionCall && !textSession) ||
        (lastState == models::AppScreenState::companionChat && textSession)) {
      resetCompanionStart();
      co_return Result<void>();
    }
  }

  std::optional<models::FriendConversation> friendEntry;
  for (const auto& f : users->get(chat::keys::friendsConversations)) {
    if (f.avatarID == companion->id) {
      friendEntry = f;
      break;
    }
  }
  const auto selectedFriend = store->list().selectedCompanionFriendConversation();
  // False only when the companion has a stored conversation and that same one is selected; a
  // companion without an entry always counts as changed. It must be worked out before
  // switchToConversation() below, which can make the two equal.
  const bool companionChanged =
      !(friendEntry && selectedFriend && selectedFriend->conversationID == friendEntry->conversationID);
  if (friendEntry) {
    co_await parts_.navigation.switchToConversation(friendEntry->conversationID, std::nullopt);
  } else {
    // No friend entry is written here; that is left to nameCompanionConversation(), which is given
    // the conversation's id.
    store->startNewConversation();
  }
  if ((companions = context_.companions())) companions->setNotificationFollowup(followup);
  parts_.sidebars.disableHorizontalPaging.send(false);

  if (textSession) {
    // A chat that stays in the same conversation keeps the loaded character and the voice session.
    // A changed one takes both down before the new companion is selected.
    if (companionChanged) {
      if (companions) {
        companions->unloadCharacter();
        companions->stopCharacterController();
      }
      if (auto* voice = parts_.voiceMode.voiceManagerIfMade()) voice->endSession();
      parts_.voiceMode.closeAudioMode(false);
    }
    store->list().selectCompanion(companion->id);
    users->set(chat::keys::lastCompanionState, models::AppScreenState::companionChat);
    // The conversation is switched once more after selectCompanion(), the same order of selection
    // and then conversation that startCompanionCall() uses.
    if (friendEntry) co_await parts_.navigation.switchToConversation(friendEntry->conversationID, std::nullopt);
    resetCompanionStart();
    co_return Result<void>();
  }

  // Recorded before the page check, so the last state is companionCall even when the start ends
  // there.
  users->set(chat::keys::lastCompanionState, models::AppScreenState::companionCall);
  if (fromTextSession && companions) companions->setLoadedFromTextChat(true);
  // The page may have changed during the waits above, and a call goes on only while the companions
  // page is shown. Text starts have already returned and do not depend on it.
  if (parts_.sidebars.isSidebarShown.value() != appui::SidebarLayout::companions) {
    parts_.navigation.leaveCompanionMode();
    resetCompanionStart();
    co_return Result<void>();
  }
  co_await startCompanionCall(*companion, friendEntry, companionChanged);
  // startCompanionCall() returns nothing, so a cancellation inside it is found by asking again.
  // Without this check a cancelled start could still open a backend session for its follow-up.
  if (co_await runtime::isCancelled()) {
    resetCompanionStart();
    co_return Result<void>();
  }
  // The backend is told of the start only when there is a follow-up, and its outcome is dropped: a
  // failure here does not turn the start into an error.
  if (followup) {
    if (auto backend = context_.backend()) {
      (void)co_await backend->companions().startAvatarsSession(companion->id, followup->followupId);
    }
  }
  resetCompanionStart();
  co_return Result<void>();
}

// For an unchanged conversation the character is stopped and loaded again and voice starts at
// once, with the selection left as it is. For a changed one the old session is reported and ended
// first. On cancellation it simply returns; the caller resets the loading state.
runtime::Task<void> CompanionSessions::startCompanionCall(CompanionCharacter companion,
                                                          std::optional<models::FriendConversation> friendEntry,
                                                          bool companionChanged) {
  auto owner = context_.retainOwner();
  auto store = context_.deps().conversationsManager;
  // The character is loaded only when every required resource is there. Otherwise the missing ones
  // are requested without waiting, and the null callback means nothing here follows their arrival.
  auto loadCharacter = [this] {
    auto* companions = context_.companions();
    if (!companions) return;
    if (companions->allRequiredResourcesLoaded()) {
      companions->loadSelectedCharacter();
    } else {
      companions->ensureRequiredResourcesLoaded(nullptr);
    }
  };
  // `companion` is captured by reference to this coroutine's own parameter, which lives in its
  // frame and so outlasts the suspensions below.
  auto startVoice = [this, &companion] {
    parts_.voiceMode.startNewAudioConversation(voice::VoiceModeEntryPoint::avatar);
    if (auto* companions = context_.companions()) companions->startAnimationConversation();
    context_.event("avatar_tapped", foundation::Json{{"avatar_id", companion.id}});
  };
  if (!companionChanged) {
    if (auto* companions = context_.companions()) companions->stopCharacterController();
    loadCharacter();
    startVoice();
    co_return;
  }
  // Has to come before selectCompanion() and endSession(): the report takes the selected id as the
  // companion that is ending and copies the transcript of the voice session still running.
  reportCompanionSessionEnd(false);
  store->list().selectCompanion(companion.id);
  if (auto* companions = context_.companions()) companions->unloadCharacter();
  if (friendEntry) co_await parts_.navigation.switchToConversation(friendEntry->conversationID, std::nullopt);
  // A start cancelled during the switch stops here, before the voice session is ended or a
  // character is loaded.
  if (co_await runtime::isCancelled()) co_return;
  if (auto* companions = context_.companions()) companions->stopCharacterController();
  if (auto* voice = parts_.voiceMode.voiceManagerIfMade()) voice->endSession();
  loadCharacter();
  // The companion's voice is stored before startVoice(), so it is in place when the new audio
  // conversation begins.
  if (const auto& users = context_.deps().userManager) users->set(chat::keys::voiceModeSelectedVoice, companion.voiceId);
  if (co_await runtime::isCancelled()) co_return;
  // The selection is read again because it may have been cleared since selectCompanion() above;
  // without one no voice starts.
  if (store->list().selectedCompanionID().value()) startVoice();
}

// Makes the voice session first, as the companion objects come with it, and then looks the id up.
// An id that is not among the visible characters gives success with nothing started.
runtime::Task<Result<void>> CompanionSessions::startCompanionCallByID(std::string companionID,
                                                                      std::optional<models::CompanionFollowup> followup,
                                                                      models::CompanionPresentationSource source) {
  context_.loop().assertCurrent();
  auto owner = context_.retainOwner();
  (void)parts_.voiceMode.voiceManager();
  auto* companions = context_.companions();
  if (!companions) co_return Result<void>();
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == companionID) {
      auto started = co_await startCompanionSession(character, std::move(followup), false, false, source);
      co_return started;
    }
  }
  co_return Result<void>();
}

// Differs from startCompanionCallByID() in passing textSession true and no follow-up, so the start
// ends in the text branch and no call is set up.
runtime::Task<Result<void>> CompanionSessions::startCompanionChatByID(std::string companionID,
                                                                      models::CompanionPresentationSource source) {
  context_.loop().assertCurrent();
  auto owner = context_.retainOwner();
  (void)parts_.voiceMode.voiceManager();
  auto* companions = context_.companions();
  if (!companions) co_return Result<void>();
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == companionID) {
      auto started = co_await startCompanionSession(character, std::nullopt, true, false, source);
      co_return started;
    }
  }
  co_return Result<void>();
}

// The local entry is removed first and the backend deletion runs detached afterwards. A failed
// deletion is only logged; the entry does not come back.
void CompanionSessions::removeFriendConversation(const std::string& avatarID) {
  context_.loop().assertCurrent();
  auto users = context_.deps().userManager;
  if (!users) return;
  auto friends = users->get(chat::keys::friendsConversations);
  std::optional<models::FriendConversation> found;
  for (const auto& f : friends) {
    if (f.avatarID == avatarID) {
      found = f;
      break;
    }
  }
  if (!found) return;
  // Entries are matched by conversation, not by companion, so any other entry that points to the
  // same conversation goes too.
  std::erase_if(friends,
                [&](const models::FriendConversation& f) { return f.conversationID == found->conversationID; });
  // Saved before resetLastCompanionIfNeeded() below, which reads this list to see whether the last
  // companion is still in it.
  users->set(chat::keys::friendsConversations, friends);
  // The companion's conversation starters may run again.
  auto& store = users->settings().store();
  // The whole dictionary is read, changed and written back, which keeps the other companions'
  // entries; a missing one starts empty.
  auto starters = store.dictionary("triggeredStarters").value_or(foundation::DefaultsDictionary{});
  starters[avatarID] = false;
  store.set("triggeredStarters", starters);
  if (avatarID == "mirel") users->set(chat::keys::relationshipExp, 20);
  if (avatarID == "domric") users->set(chat::keys::domricRelationshipExp, 20);
  resetLastCompanionIfNeeded(false);
  if (auto backend = context_.backend()) {
    // The lambda captures nothing and takes its values as parameters, because parameters are kept
    // in the coroutine frame, while captures would sit in a temporary that is gone when the
    // coroutine resumes.
    runtime::spawnDetached(context_.loop(),
                           [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string id,
                              std::weak_ptr<const void> owner, const MainContext& context) -> runtime::Task<void> {
                             auto deleted = co_await api->conversations().deleteConversation(id);
                             // The context is passed by reference, so it is touched only while the
                             // locked owner is held.
                             auto alive = owner.lock();
                             if (alive && !deleted.ok())
                               context.log("Failed to delete the companion's conversation " + id,
                                           telemetry::LogLevel::error);
                           }(backend, found->conversationID, context_.owner(), context_));
  }
}

// Without `force` the last companion is kept only if it is not adult and still has a friend entry;
// an adult one is cleared even when listed. Clearing also opens the characters grid. With `force`
// both tests are skipped, but without a stored companion nothing happens.
void CompanionSessions::resetLastCompanionIfNeeded(bool force) {
  context_.loop().assertCurrent();
  auto users = context_.deps().userManager;
  if (!users) return;
  const auto last = users->get(chat::keys::lastCompanion);
  if (!last) return;
  if (!force) {
    // A missing or non-boolean "nsfw" counts as not adult.
    const bool adult =
        last->is_object() && last->contains("nsfw") && (*last)["nsfw"].is_boolean() && (*last)["nsfw"].get<bool>();
    const auto id = stringMember(last, "id");
    bool listed = false;
    for (const auto& f : users->get(chat::keys::friendsConversations)) listed = listed || (id && f.avatarID == *id);
    if (!adult && listed) return;
  }
  parts_.presentation.isCharactersGridPresented().send(true);
  users->set(chat::keys::lastCompanion, std::nullopt);
}

// Looks through characters() rather than visibleCharacters(). An unknown id, or no companion
// objects, stores none and so replaces the earlier record.
void CompanionSessions::rememberLastConversationAvatar(const std::string& companionID) {
  auto users = context_.deps().userManager;
  auto* companions = context_.companions();
  if (!users) return;
  std::optional<foundation::Json> record;
  if (companions) {
    for (const auto& c : companions->characters()) {
      if (c.id == companionID) record = foundation::parseJsonOrDiscarded(c.recordJSON.empty() ? "{}" : c.recordJSON);
    }
  }
  users->set(chat::keys::lastConversationAvatar, record);
}

// Does nothing unless the gate and the user's notification setting are both on and a companion is
// selected. What the backend needs is gathered before this returns, so the caller may end the
// voice session right afterwards. An empty transcript still clears the selection and stops the
// animation, but nothing is sent.
void CompanionSessions::reportCompanionSessionEnd(bool isCompanionCall) {
  context_.loop().assertCurrent();
  auto users = context_.deps().userManager;
  auto store = context_.deps().conversationsManager;
  if (!users || !store || !context_.gate("ios_companion_notifications_enabled") ||
      !users->get(chat::keys::companionsNotifcationsEnabled)) {
    return;
  }
  const auto companionID = store->list().selectedCompanionID().value();
  if (!companionID) return;
  // The selection survives in two cases: a start is under way and will set its own, or the caller
  // says a companion call is meant. companionID is a copy, so the lines below still have the id
  // after clearing.
  if (!isStartingCompanionSession_ && !isCompanionCall) store->list().selectCompanion(std::nullopt);
  auto* companions = context_.companions();
  const std::string prompt = companions ? companions->systemPrompt(*companionID).value_or("") : "";
  std::vector<models::CompanionSessionMessage> transcript;
  auto* voice = parts_.voiceMode.voiceManagerIfMade();
  if (voice) {
    using Role = models::CompanionSessionMessage::Role;
    for (const auto& m : voice->companions().companionTranscript()) {
      // A role other than "user" is taken as the companion's. Timestamps are divided by 1000 for
      // the seconds field, so 5000 becomes 5.
      transcript.push_back({.role = m.role == "user" ? Role::user : Role::companion,
                            .content = m.content,
                            .timestampSeconds = m.timestamp / 1000});
    }
  }
  if (companions) companions->stopAnimationConversation();
  // The id is copied into the callback, since the local may be gone by the time it runs.
  context_.async([this, id = *companionID] { rememberLastConversationAvatar(id); });
  // The session's own messages are emptied when the session ends, right
  // after this report.
  const std::string conversationID = voice ? voice->conversationId().value_or("") : "";
  if (transcript.empty()) return;
  auto backend = context_.backend();
  if (!backend) return;
  // The messages are moved into the coroutine, so the request does not depend on the voice session
  // while it is in flight.
  runtime::spawnDetached(
      context_.loop(),
      [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string companion, std::string prompt,
         std::vector<models::CompanionSessionMessage> messages, std::string conversation, std::weak_ptr<const void> owner,
         const MainContext& context) -> runtime::Task<void> {
        auto ended = co_await api->companions().endAvatarsSession(companion, prompt, std::move(messages), conversation);
        auto alive = owner.lock();
        if (alive && !ended.ok())
          context.log("end_avatars_session failed for " + companion, telemetry::LogLevel::error);
      }(backend, *companionID, prompt, std::move(transcript), conversationID, context_.owner(), context_));
}

// Titles a companion's first conversation and adds the friend entry by which later starts find it
// again. A companion already in the list is left alone, so a second conversation is neither
// renamed nor added twice. For a character named Luna the title is "Chat with Luna".
void CompanionSessions::nameCompanionConversation(const std::string& conversationID) {
  auto store = context_.deps().conversationsManager;
  const auto& users = context_.deps().userManager;
  if (!store || !users) return;
  const auto companionID = store->list().selectedCompanionID().value();
  if (!companionID) return;
  bool known = false;
  for (const auto& f : users->get(chat::keys::friendsConversations)) known = known || f.avatarID == *companionID;
  auto* companions = context_.companions();
  if (known || !companions) return;
  std::optional<CompanionCharacter> character;
  for (auto& c : companions->visibleCharacters()) {
    if (c.id == *companionID) character = c;
  }
  if (!character) return;
  const std::string title = "Chat with " + character->name;
  store->history().updateConversationTitle(conversationID, title);
  if (auto backend = context_.backend()) {
    // The backend's answer is ignored, and the friend entry below is stored without waiting for
    // it.
    runtime::spawnDetached(context_.loop(),
                           [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string id,
                              std::string title) -> runtime::Task<void> {
                             (void)co_await api->conversations().updateConversation(id, title);
                           }(backend, conversationID, title));
  }
  auto friends = users->get(chat::keys::friendsConversations);
  friends.push_back(models::FriendConversation{character->id, conversationID});
  users->set(chat::keys::friendsConversations, friends);
}

// Schedules one check five seconds ahead that loads the companion resources if a required one is
// still missing. Without the gate or the companion objects nothing is scheduled, and a check
// already waiting is left as it is.
void CompanionSessions::loadInitialResources() {
  context_.loop().assertCurrent();
  if (!context_.gate("ios_update_odr_onload")) return;
  if (!context_.companions()) return;
  // Only the last of several quick calls checks.
  if (initialResourceLoadingTask_) initialResourceLoadingTask_->cancel();
  initialResourceLoadingTask_ = runtime::spawn(
      context_.loop(), [](std::weak_ptr<const void> owner, const MainContext& context) -> runtime::Task<void> {
        // A cancelled sleep comes back as a failure, which is how a replaced check ends without
        // loading.
        if (auto slept = co_await runtime::sleep(kResourceCheckDelay); !slept) co_return;
        // Locked only after the sleep, so a waiting check does not keep the owner alive for those
        // five seconds.
        auto alive = owner.lock();
        if (!alive) co_return;
        // The companion objects are looked up afresh, since they may be gone or fully loaded by
        // now.
        if (auto* companions = context.companions(); companions && !companions->allRequiredResourcesLoaded()) {
          companions->loadCompanionResources(kResourceVersion);
        }
      }(context_.owner(), context_));
}

}  // namespace zorb::shell
