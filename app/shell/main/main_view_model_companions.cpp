// The main view model's companion sessions: starting a call or a text chat
// with a companion (its 18+ gate, its resources, its conversation), the end
// report of a companion session, and forgetting a companion's conversation.
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/publisher_values.h"
#include "zorb_api/avatars.pb.h"

namespace zorb::shell {

namespace {

// Must agree with the minimum age in companionAgeVerificationOptions(). With a lower limit there,
// the prompt could accept a user whom the start then refuses.
constexpr std::int64_t kAdultAge = 18;

// Returns none for a missing record, a record that is not an object, an absent key or a value that
// is not a string: {"id": 7} has no string "id". The object test has to come before the key
// lookups.
std::optional<std::string> stringMember(const std::optional<foundation::Json>& record, const char* key) {
  if (!record || !record->is_object() || !record->contains(key) || !(*record)[key].is_string()) return std::nullopt;
  return (*record)[key].get<std::string>();
}

}  // namespace

// Starts from the companion options and so keeps their three event names and kickUserOutOnFail =
// false; only the minimum age and the error texts differ.
session::ShowAgeVerificationOptions accountAgeVerificationOptions() {
  session::ShowAgeVerificationOptions options = companionAgeVerificationOptions();
  options.minimumAge = 0;
  options.errorTitle = "Verification failed";
  options.errorMessage = "Based on the information you provided, you cannot use Zorb";
  return options;
}

// Runs before every return of startCompanionSession, so a new exit there needs it too. If it were
// left out, the loading state would stay on and reportCompanionSessionEnd would go on treating a
// start as under way.
void MainViewModel::resetCompanionStart() {
  isLoadingAvatar.send(false);
  avatarBeingLoaded.send(std::nullopt);
  isStartingCompanionSession_ = false;
}

// Does not check for a known birth year; the caller does that. With no receiver for the prompt it
// returns at once, as no answer could end the wait. The answer is not judged here, so the start
// goes on whatever it is.
runtime::Task<void> MainViewModel::askAccountBirthYear() {
  auto users = deps_.userManager;
  auto* prompt = deps_.showAgeVerification;
  if (!users || !prompt || prompt->receiverCount() == 0) co_return;
  auto answers = runtime::values(users->didSetBirthYear);
  prompt->send(accountAgeVerificationOptions());
  (void)co_await answers.next();
}

// Runs the age check, loads the resources, opens the companion's conversation and then sets up a
// text chat or a call, as textSession says. fromTextSession marks a call begun from the chat and
// skips the check for repeated requests. The one error returned is a failed 18+ check. The other
// early ends return success, so success does not prove that a session started.
runtime::Task<Result<void>> MainViewModel::startCompanionSession(std::optional<CompanionCharacter> companion,
                                                                 std::optional<models::CompanionFollowup> followup,
                                                                 bool textSession, bool fromTextSession,
                                                                 models::CompanionPresentationSource source) {
  deps_.loop->assertCurrent();
  auto self = shared_from_this();
  auto users = deps_.userManager;
  auto store = deps_.conversationsManager;
  // Set before the first wait. While it is on, reportCompanionSessionEnd leaves the selected
  // companion alone, so ending the old session cannot clear the selection made for the new one.
  isStartingCompanionSession_ = true;
  if (companion && users) {
    // An empty record is stored as an empty object, which later reads as a companion without an
    // id.
    users->set(settings::lastCompanion, foundation::parseJsonOrDiscarded(companion->recordJSON.empty() ? "{}" : companion->recordJSON));
  }
  isLoadingAvatar.send(true);
  avatarBeingLoaded.send(companion);
  foundation::Json properties = foundation::Json::object();
  // Missing values are sent as null, so the event has the same keys each time.
  properties["character"] = companion ? foundation::Json(companion->id) : foundation::Json(nullptr);
  properties["followUpID"] =
      followup && followup->followupId ? foundation::Json(*followup->followupId) : foundation::Json(nullptr);
  properties["source"] = std::string(models::rawValue(source));
  event("companion_conversation_started", properties);

  // The 18+ gate; an account without a birth year is asked for one first.
  if (companion && companion->nsfw.value_or(false)) {
    // This wait gives no verdict: it also returns when the year was already known or when nothing
    // could show the prompt. The year is therefore read again afterwards.
    co_await verifyAgeForCompanion(AgeVerificationSource::banner);
    const auto year = users ? users->knownBirthYear() : std::nullopt;
    // Without a user manager there is no year, so the first test ends the check before users is
    // used.
    if (!year || !users->birthYearMeetsMinimumAge(kAdultAge, *year)) {
      resetCompanionStart();
      co_return Error("companion", kAgeVerificationFailed);
    }
  } else if (users) {
    // Asks only when a cached profile exists and has neither field. With no cached profile the
    // start goes on without a question.
    if (auto profile = users->get(settings::cachedUserProfile); profile && !profile->birthYear && !profile->vaneUsername) {
      co_await askAccountBirthYear();
    }
  }

  // The companion objects come with the voice session.
  (void)voiceManager();
  MainCompanions* companions = this->companions();
  if (companions && !companions->resourcesOnDevice()) {
    // Turns the callback into a wait. done(true) reports that loading has ended, not that it
    // succeeded, so the steps below run either way.
    co_await runtime::awaitCompletion<bool>([companions](runtime::Completion<bool> done) {
      companions->ensureRequiredResourcesLoaded([done] { done(true); });
    });
    event("avatars_downloaded", foundation::Json::object());
    // The pointer is not owned here and the voice session may have changed during the wait, so it
    // is fetched again. The same is done after the conversation switch below.
    companions = this->companions();
  }
  if (!companion && companions) {
    auto visible = companions->visibleCharacters();
    if (!visible.empty()) companion = visible.front();
  }
  if (!companion || !companions || !store || !users) {
    resetCompanionStart();
    co_return Result<void>();
  }

  // A repeated request for what is already on does nothing more.
  MainViewModel* main = this;
  const std::string current = main && main->conversationsManager()
                                  ? main->conversationsManager()->list().selectedCompanionID().value().value_or("none")
                                  : "none";
  const auto lastState = users->get(settings::lastCompanionState);
  // Skips a request only if both the companion and the kind of session match. With companion "a"
  // selected and companionCall stored, another call for "a" ends here, while a text chat for "a"
  // goes on and replaces the call.
  if (companion->id == current && !fromTextSession) {
    if ((lastState == models::AppScreenState::companionCall && !textSession) ||
        (lastState == models::AppScreenState::companionChat && textSession)) {
      resetCompanionStart();
      co_return Result<void>();
    }
  }

  std::optional<models::FriendConversation> friendEntry;
  // The first entry for the companion wins if there are several.
  for (const auto& f : users->get(settings::friendsConversations)) {
    if (f.avatarID == companion->id) {
      friendEntry = f;
      break;
    }
  }
  const auto selectedFriend = store->list().selectedCompanionFriendConversation();
  // Compares conversations, not companion ids. If the entry and the selection both point at "c1"
  // nothing has changed; a companion without an entry always counts as changed, even if it is the
  // selected one. The selection has to be read before the switch below, which can alter it.
  const bool companionChanged =
      !(friendEntry && selectedFriend && selectedFriend->conversationID == friendEntry->conversationID);
  if (friendEntry) {
    co_await switchToConversation(friendEntry->conversationID, std::nullopt);
  } else {
    store->startNewConversation();
  }
  // Passed on even when empty, so a follow-up from an earlier start does not stay set.
  if ((companions = this->companions())) companions->setNotificationFollowup(followup);
  sidebarsManager->disableHorizontalPaging.send(false);

  if (textSession) {
    // The running call is taken down only for a change of companion; otherwise the character and
    // the voice session are left as they are.
    if (companionChanged) {
      if (companions) {
        companions->unloadCharacter();
        companions->stopCharacterController();
      }
      if (voice_) voice_->endSession();
      closeAudioMode(false);
    }
    store->list().selectCompanion(companion->id);
    // Stored after the check for repeated requests, which reads this value. Written earlier, it
    // would make a switch from call to chat look like a repeat.
    users->set(settings::lastCompanionState, models::AppScreenState::companionChat);
    if (friendEntry) co_await switchToConversation(friendEntry->conversationID, std::nullopt);
    resetCompanionStart();
    co_return Result<void>();
  }

  users->set(settings::lastCompanionState, models::AppScreenState::companionCall);
  if (fromTextSession && companions) companions->setLoadedFromTextChat(true);
  // The waits above give the user time to move to another page. A call starts only while the
  // companions page is still shown; otherwise companion mode is left.
  if (sidebarsManager->isSidebarShown.value() != appui::SidebarLayout::companions) {
    leaveCompanionMode();
    resetCompanionStart();
    co_return Result<void>();
  }
  co_await startCompanionCall(*companion, friendEntry, companionChanged);
  // A cancelled start does not report its follow-up to the backend.
  if (co_await runtime::isCancelled()) {
    resetCompanionStart();
    co_return Result<void>();
  }
  // The backend hears of a session start only when it came from a follow-up. The result is
  // dropped, so a failure does not affect the call.
  if (followup) {
    if (auto backend = deps_.backend ? deps_.backend() : nullptr) {
      (void)co_await backend->companions().startAvatarsSession(companion->id, followup->followupId);
    }
  }
  resetCompanionStart();
  co_return Result<void>();
}

// For an unchanged companion it reloads the character and starts the voice session at once. For a
// changed one it first reports and ends the old session, then selects, opens and loads the new
// companion. The order of those steps matters, as the notes below explain.
runtime::Task<void> MainViewModel::startCompanionCall(CompanionCharacter companion,
                                                      std::optional<models::FriendConversation> friendEntry,
                                                      bool companionChanged) {
  auto self = shared_from_this();
  auto store = deps_.conversationsManager;
  // Acts on the selected character, so the companion must be selected before this runs. If
  // resources are still missing it only asks for them, and the call continues without waiting.
  auto loadCharacter = [this] {
    auto* companions = this->companions();
    if (!companions) return;
    if (companions->allRequiredResourcesLoaded()) {
      companions->loadSelectedCharacter();
    } else {
      companions->ensureRequiredResourcesLoaded(nullptr);
    }
  };
  // Holds companion by reference. That works across the waits because the parameter is taken by
  // value and lives as long as the coroutine.
  auto startVoice = [this, &companion] {
    startNewAudioConversation(voice::VoiceModeEntryPoint::avatar);
    if (auto* companions = this->companions()) companions->startAnimationConversation();
    event("avatar_tapped", foundation::Json{{"avatar_id", companion.id}});
  };
  if (!companionChanged) {
    if (auto* companions = this->companions()) companions->stopCharacterController();
    loadCharacter();
    startVoice();
    co_return;
  }
  // Must come before the selection and before endSession(): the report reads the previous
  // companion's id and the transcript of the session that is ending.
  reportCompanionSessionEnd(false);
  store->list().selectCompanion(companion.id);
  if (auto* companions = this->companions()) companions->unloadCharacter();
  if (friendEntry) co_await switchToConversation(friendEntry->conversationID, std::nullopt);
  // A start cancelled while the conversation was opening stops here, before the running voice
  // session is ended.
  if (co_await runtime::isCancelled()) co_return;
  if (auto* companions = this->companions()) companions->stopCharacterController();
  if (voice_) voice_->endSession();
  loadCharacter();
  if (deps_.userManager) deps_.userManager->set(settings::voiceModeSelectedVoice, companion.voiceId);
  if (co_await runtime::isCancelled()) co_return;
  // The selection can be cleared during the waits, for example by leaving companion mode; then no
  // voice session starts.
  if (store->list().selectedCompanionID().value()) startVoice();
}

// Looks only among the visible characters. An unknown or hidden id returns success and starts
// nothing. As fromTextSession is false, asking again for the call already on has no effect.
runtime::Task<Result<void>> MainViewModel::startCompanionCallByID(std::string companionID,
                                                                  std::optional<models::CompanionFollowup> followup,
                                                                  models::CompanionPresentationSource source) {
  deps_.loop->assertCurrent();
  auto self = shared_from_this();
  (void)voiceManager();
  auto* companions = this->companions();
  if (!companions) co_return Result<void>();
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == companionID) {
      auto started = co_await startCompanionSession(character, std::move(followup), false, false, source);
      co_return started;
    }
  }
  co_return Result<void>();
}

// The text-chat counterpart of startCompanionCallByID: same lookup and same result for an unknown
// id, but never with a follow-up.
runtime::Task<Result<void>> MainViewModel::startCompanionChatByID(std::string companionID,
                                                                  models::CompanionPresentationSource source) {
  deps_.loop->assertCurrent();
  auto self = shared_from_this();
  (void)voiceManager();
  auto* companions = this->companions();
  if (!companions) co_return Result<void>();
  for (auto& character : companions->visibleCharacters()) {
    if (character.id == companionID) {
      auto started = co_await startCompanionSession(character, std::nullopt, true, false, source);
      co_return started;
    }
  }
  co_return Result<void>();
}

void MainViewModel::leaveCompanionMode() {
  auto store = deps_.conversationsManager;
  if (!store) return;
  // The new conversation must not replace the remembered one.
  const auto remembered = lastConversationId();
  store->list().selectCompanion(std::nullopt);
  store->channels().askToPrepareForNewConversation();
  store->startNewConversation();
  if (deps_.endTemporaryChat) deps_.endTemporaryChat();
  // Restored after the new conversation has begun, since starting it can overwrite the value. If
  // nothing was remembered, whatever is stored by then stays.
  if (remembered) setLastConversationId(remembered);
}

// Forgets the conversation on the device first and then deletes it on the backend. Without an
// entry for the companion nothing happens, on the backend either.
void MainViewModel::removeFriendConversation(const std::string& avatarID) {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  if (!users) return;
  auto friends = users->get(settings::friendsConversations);
  std::optional<models::FriendConversation> found;
  for (const auto& f : friends) {
    if (f.avatarID == avatarID) {
      found = f;
      break;
    }
  }
  if (!found) return;
  // Removes by conversation, not by companion. With entries a/c1, b/c1 and a/c2, removing "a"
  // finds c1 first and drops both c1 entries, while a/c2 stays.
  std::erase_if(friends, [&](const models::FriendConversation& f) { return f.conversationID == found->conversationID; });
  users->set(settings::friendsConversations, friends);
  // The companion's conversation starters may run again.
  auto& store = users->settings().store();
  // The whole dictionary is read, changed and written back, so the flags of other companions
  // survive.
  auto starters = store.dictionary("triggeredStarters").value_or(foundation::DefaultsDictionary{});
  starters[avatarID] = false;
  store.set("triggeredStarters", starters);
  // Only these two ids have a stored value to reset; for other companions both settings stay
  // untouched.
  if (avatarID == "mirel") users->set(settings::relationshipExp, 20);
  if (avatarID == "domric") users->set(settings::domricRelationshipExp, 20);
  // Has to follow the saving of the shortened list, which this call reads again. With the entry
  // gone, a last companion that was this one is no longer listed and is forgotten too.
  resetLastCompanionIfNeeded(false);
  if (auto backend = deps_.backend ? deps_.backend() : nullptr) {
    // The values are passed as parameters because the lambda object is gone once the statement
    // ends, while the coroutine may still be running; captures would dangle. The weak pointer lets
    // the model go away during the request. A failure is only logged, and the local entry is not
    // put back.
    runtime::spawnDetached(loop(), [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string id,
                                      std::weak_ptr<MainViewModel> weak) -> runtime::Task<void> {
      auto deleted = co_await api->conversations().deleteConversation(id);
      auto self = weak.lock();
      if (self && !deleted.ok()) self->log("Failed to delete the companion's conversation " + id, telemetry::LogLevel::error);
    }(backend, found->conversationID, weak_from_this()));
  }
}

// Unless forced, keeps the last companion only if it is listed among the friends' conversations
// and is not marked nsfw. {"id": "a"} with an entry for "a" stays; with "nsfw": true it is
// forgotten despite the entry. With no last companion nothing happens, even when forced.
void MainViewModel::resetLastCompanionIfNeeded(bool force) {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  if (!users) return;
  const auto last = users->get(settings::lastCompanion);
  if (!last) return;
  if (!force) {
    // A missing or non-boolean flag counts as not adult.
    const bool adult = last->is_object() && last->contains("nsfw") && (*last)["nsfw"].is_boolean() && (*last)["nsfw"].get<bool>();
    const auto id = stringMember(last, "id");
    bool listed = false;
    for (const auto& f : users->get(settings::friendsConversations)) listed = listed || (id && f.avatarID == *id);
    if (!adult && listed) return;
  }
  isCharactersGridPresented.send(true);
  users->set(settings::lastCompanion, std::nullopt);
}

// Searches all characters, not just the visible ones. If the id is not found, or there are no
// companion objects, the stored record is cleared, not kept.
void MainViewModel::rememberLastConversationAvatar(const std::string& companionID) {
  auto users = deps_.userManager;
  auto* companions = this->companions();
  if (!users) return;
  std::optional<foundation::Json> record;
  if (companions) {
    for (const auto& c : companions->characters()) {
      if (c.id == companionID) record = foundation::parseJsonOrDiscarded(c.recordJSON.empty() ? "{}" : c.recordJSON);
    }
  }
  users->set(settings::lastConversationAvatar, record);
}

// Sends the transcript of the ending session to the backend, and must run while the selection and
// the voice session's messages still exist. When the gate or the user's setting is off it returns
// before any of its effects, including the deselection.
void MainViewModel::reportCompanionSessionEnd(bool isCompanionCall) {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  auto store = deps_.conversationsManager;
  if (!users || !store || !gate("ios_companion_notifications_enabled") || !users->get(settings::companionsNotifcationsEnabled)) {
    return;
  }
  const auto companionID = store->list().selectedCompanionID().value();
  if (!companionID) return;
  // The id was copied above, so the rest of the report can still use it after this.
  if (!isStartingCompanionSession_ && !isCompanionCall) store->list().selectCompanion(std::nullopt);
  auto* companions = this->companions();
  const std::string prompt = companions ? companions->systemPrompt(*companionID).value_or("") : "";
  std::vector<zorb_api::CompanionMessage> transcript;
  if (voice_) {
    for (const auto& m : voice_->companionTranscript()) {
      zorb_api::CompanionMessage message;
      // Any role other than "user" is reported as the companion's.
      message.set_role(m.role == "user" ? zorb_api::CompanionMessage::USER : zorb_api::CompanionMessage::COMPANION);
      message.set_content(m.content);
      message.set_timestamp(m.timestamp / 1000);
      transcript.push_back(std::move(message));
    }
  }
  if (companions) companions->stopAnimationConversation();
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  // Queued with its own copy of the id, and placed before the empty-transcript return so that a
  // session without messages is remembered as well.
  loop().async([weak, id = *companionID] {
    if (auto self = weak.lock()) self->rememberLastConversationAvatar(id);
  });
  // The session's own messages are emptied when the session ends, right
  // after this report.
  const std::string conversationID = voice_ ? voice_->conversationId().value_or("") : "";
  // With nothing said there is no backend report, though the animation has been stopped and the
  // companion will be remembered.
  if (transcript.empty()) return;
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) return;
  // Parameters, not captures, for the same reason as in removeFriendConversation. The caller does
  // not wait, so the voice session can be ended while the request is still running.
  runtime::spawnDetached(loop(), [](std::shared_ptr<backend::ZorbBackendProtocol> api, std::string companion,
                                    std::string prompt, std::vector<zorb_api::CompanionMessage> messages,
                                    std::string conversation, std::weak_ptr<MainViewModel> weak) -> runtime::Task<void> {
    auto ended = co_await api->companions().endAvatarsSession(companion, prompt, std::move(messages), conversation);
    auto self = weak.lock();
    if (self && !ended.ok()) self->log("end_avatars_session failed for " + companion, telemetry::LogLevel::error);
  }(backend, *companionID, prompt, std::move(transcript), conversationID, weak));
}

}  // namespace zorb::shell
