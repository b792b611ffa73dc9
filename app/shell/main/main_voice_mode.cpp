/*
 * Runs voice mode for the main screen on the main loop, from the request to start to what is left
 * of the conversation after the close. A start shows the voice screen at once and begins the
 * session in a later loop task; a token lets a newer start or a close make that task void. The
 * session pointer is fetched and subscribed to on first need, and closing works with whatever
 * pointer is already held. Messages from the session come back through the transcript mirror, and
 * new server ids through handleCreatedConversation(). Closing decides whether the selected
 * conversation keeps its server id before it ends the session.
 */
#include "app/shell/main/main_voice_mode.h"

#include <algorithm>
#include <chrono>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/voice_transcript_mirror.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"

namespace zorb::shell {

namespace {

constexpr auto kSlowEntryDelay = std::chrono::milliseconds(300);
constexpr auto kRefreshAfterVoice = std::chrono::seconds(2);
constexpr const char* kStartSource = "startNewAudioConversation(entryPoint:)";

// Gives the listed conversation `localID` its server id and sends the list,
// as a change of the list alone: the transcript is not told of the selected
// conversation anew. Told, a transcript that never saw this conversation
// (one the list made afresh after a history page left the selection out)
// would start over on a conversation known to the server with nothing in it,
// and show its loading indicator until the first message came. A
// conversation not listed yet is listed by the store's own edit.
void recordServerID(chat::ConversationsManager& store, const std::string& localID, const std::string& conversationID) {
  // Works on a copy of the published list, which is then put back whole, so the id change goes out
  // as one list update.
  std::vector<models::Conversation> list = *store.list().conversations().value();
  auto listed =
      std::find_if(list.begin(), list.end(), [&](const models::Conversation& c) { return c.localID == localID; });
  if (listed == list.end()) return store.edits().updateConversationID(localID, conversationID);
  listed->conversationID = conversationID;
  store.list().replaceConversations(std::move(list));
}

}  // namespace

MainVoiceMode::MainVoiceMode(const MainContext& context, MainPresentation& presentation, VoiceModeChoices& choices,
                             MainVoiceModeHooks hooks)
    : context_(context), presentation_(presentation), choices_(choices), hooks_(std::move(hooks)) {}

// Defined here, where VoiceTranscriptMirror is a complete type, which destroying the owned mirror_
// needs.
MainVoiceMode::~MainVoiceMode() = default;

// Asks the hook again on each call until it gives a session, then keeps that pointer. Subscribing
// happens once per object, however often this is called.
voice::VoiceManager* MainVoiceMode::voiceManager() {
  context_.loop().assertCurrent();
  if (!voice_ && context_.deps().voiceManager) voice_ = context_.deps().voiceManager();
  if (voice_ && !voiceSubscribed_) {
    // Set before subscribing, so a nested call to voiceManager() could not subscribe a second
    // time.
    voiceSubscribed_ = true;
    subscribeVoice(*voice_);
  }
  return voice_;
}

// The mirror's hooks keep a reference to `voice`, so the session must outlive mirror_.
void MainVoiceMode::subscribeVoice(voice::VoiceManager& voice) {
  const MainContext& context = context_;
  voiceCancellables_.push_back(voice.messageChannels().createdConversationPublisher().sink(
      [this, &context, owner = context_.owner()](const std::string& id) {
        // Tested before `context` or `this` is touched: both are bare references that a late
        // message could outlive. The work is then posted, since handleCreatedConversation() must
        // run on the loop.
        if (owner.expired()) return;
        context.async([this, id] { handleCreatedConversation(id); });
      }));
  const auto& deps = context_.deps();
  // With no store there is nowhere to mirror turns to, and mirror_ stays null.
  if (!deps.conversationsManager) return;
  VoiceTranscriptMirrorDependencies m;
  m.loop = deps.loop;
  m.conversationsManager = deps.conversationsManager;
  // Read at each call, so the mirror follows later setConversationId() calls.
  m.voiceConversationID = [&voice] { return voice.conversationId(); };
  m.isVoicePresented = [this, owner = context_.owner()] {
    return !owner.expired() && presentation_.isVoicePresented().value();
  };
  m.selectedModel = [users = deps.userManager]() -> std::optional<models::ZorbLanguageModel> {
    if (!users) return std::nullopt;
    return users->resolveSelectedModel();
  };
  m.sentUserMessage = deps.sentUserMessage;
  mirror_ = std::make_unique<VoiceTranscriptMirror>(std::move(m));
  mirror_->subscribe(voice.messageChannels().sentUserMessagePublisher(),
                     voice.messageChannels().removeUserMessagePublisher(),
                     voice.messageChannels().receivedZorbMessagePublisher());
}

void MainVoiceMode::startNewAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint) {
  context_.loop().assertCurrent();
  if (!presentation_.isVoicePresented().value()) presentation_.isVoicePresented().send(true);
  const bool slow =
      entryPoint == voice::VoiceModeEntryPoint::inputbar || entryPoint == voice::VoiceModeEntryPoint::avatar;
  // A newer start or a close replaces this one.
  const std::uint64_t start = ++voiceStartToken_;
  isStartingVoiceMode_ = true;
  auto begin = [this, entryPoint, start] {
    // If one start takes token 1 and another takes 2 before the first task runs, the first finds 2
    // instead of its own 1 and returns, so one session begins.
    if (voiceStartToken_ != start) return;
    // Cleared before the session begins, so a close from here on is not taken for a cancelled
    // start.
    isStartingVoiceMode_ = false;
    beginAudioConversation(entryPoint, kStartSource);
  };
  if (slow) {
    context_.asyncAfter(kSlowEntryDelay, std::move(begin));
  } else {
    context_.async(std::move(begin));
  }
}

void MainVoiceMode::beginAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint,
                                           const std::string& source) {
  context_.loop().assertCurrent();
  const auto& users = context_.deps().userManager;
  if (users) {
    users->set(chat::keys::lastUserVoiceModeSession, models::Date::now(context_.loop().clock()).timeIntervalSince1970());
  }
  auto* voice = voiceManager();
  if (!voice) {
    context_.log("Voice mode cannot start: no voice session", telemetry::LogLevel::error);
    return;
  }
  auto store = context_.deps().conversationsManager;
  // Empty when there is no store or the selected conversation has no server id. Two empty ids
  // compare equal, so a running session without an id is also left as it is.
  const std::optional<std::string> id = store ? store->list().selectedConversation().conversationID : std::nullopt;
  // Already running for this conversation: only presented again.
  if (voice->isActiveSession() && voice->conversationId() == id) return;
  voice->endSession();
  if (id) {
    std::weak_ptr<chat::ConversationsManager> weakStore = store;
    // Detached, so the voice start does not wait for the responses to stop. The values are passed
    // as parameters, not captures: parameters are copied into the coroutine, while captures would
    // die with the temporary lambda at the first suspension.
    runtime::spawnDetached(
        context_.loop(),
        [](std::weak_ptr<chat::ConversationsManager> weakStore, std::string conversationID) -> runtime::Task<void> {
          if (auto s = weakStore.lock()) co_await s->stopInflightResponses(conversationID);
        }(weakStore, *id));
    voice->setConversationId(id);
    previousConversationId_ = id;
  } else {
    // Clears the id of an earlier session, so this one does not start under the wrong
    // conversation.
    voice->setConversationId(std::nullopt);
  }
  voice->setEntryPoint(entryPoint);
  context_.event("voice_mode_start_call", foundation::Json{{"source", source}});
  voice->startSession();
  choices_.nameStartedSession();
  if (users) users->set(chat::keys::avatarsIntroPromoDismissed, true);
}

void MainVoiceMode::closeAudioMode(bool isCompanion) {
  context_.loop().assertCurrent();
  auto& isVoicePresented = presentation_.isVoicePresented();
  if (!isVoicePresented.value()) return;
  // A close asked for during the start delay cancels the start: the session
  // must not begin once the screen is gone.
  if (isStartingVoiceMode_) {
    // Makes the waiting task stale: a start that took token 5 finds 6 and returns.
    ++voiceStartToken_;
    isStartingVoiceMode_ = false;
    context_.log("closeAudioMode during the voice start delay: the start is cancelled", telemetry::LogLevel::info);
  }
  // Lowered before the session is finished, so a repeated close returns at the top and the mirror
  // already reads the screen as gone.
  isVoicePresented.send(false);
  if (context_.deps().logUserActiveTime) context_.deps().logUserActiveTime();
  context_.log(std::string("closeAudioMode. isVoicePresented? ") + (isVoicePresented.value() ? "true" : "false"),
               telemetry::LogLevel::info);
  finishVoiceConversation(isCompanion);
  presentation_.isFullscreenModeEnabled().send(false);
  presentation_.isFittingModeEnabled().send(false);
}

void MainVoiceMode::dropSelectedConversationID() {
  auto store = context_.deps().conversationsManager;
  if (!store) return;
  const std::string localID = store->list().selectedConversationLocalID().value();
  // Only the server id is cleared; the conversation is found by its local id and keeps its entry
  // in the list.
  store->edits().updateConversation(localID, [](models::Conversation& c) { c.conversationID.reset(); });
}

void MainVoiceMode::finishVoiceConversation(bool isCompanion) {
  context_.loop().assertCurrent();
  auto store = context_.deps().conversationsManager;
  // Takes the held pointer instead of calling voiceManager(), so closing never creates a session.
  auto* voice = voice_;
  std::optional<std::string> id;
  bool hasMessages = false;
  if (store) {
    const models::Conversation conversation = store->list().selectedConversation();
    id = conversation.conversationID;
    hasMessages = !conversation.messages.empty();
  }
  const bool spoke = voice && voice->conversation().lastMessage() && !voice->conversation().messages().empty();
  // Only a voice conversation that runs is dropped: with none running (a
  // switch to another conversation from the history or a shared link), the
  // selected conversation, empty or not, stays as the server lists it.
  const bool running = voice && voice->isActiveSession();
  // With a running session, no messages on either side and isCompanion false, this is false and
  // the id is dropped. Any one of a message in the selected conversation, a companion or no
  // running session keeps it. It must be worked out before endSession(), while the session's state
  // can still be read.
  const bool keep = spoke || hasMessages || isCompanion || !running;
  if (keep) {
    if (voice && !voice->conversation().messages().empty()) refreshAfterVoice(id);
  } else {
    // Nothing was said: no conversation is left behind.
    dropSelectedConversationID();
    if (voice) voice->setConversationId(std::nullopt);
  }
  // Called while the session has not yet been ended here, so the hook can still read from it.
  if (hooks_.sessionEnding) hooks_.sessionEnding(isCompanion);
  if (voice) voice->endSession();
  if (isCompanion && context_.deps().userManager) {
    context_.deps().userManager->set(chat::keys::lastCompanionState, models::AppScreenState::companionChat);
  }
}

void MainVoiceMode::refreshAfterVoice(std::optional<std::string> conversationID) {
  runtime::spawnDetached(context_.loop(),
                         [](std::weak_ptr<const void> owner, const MainContext& context,
                            std::optional<std::string> id) -> runtime::Task<void> {
                           if (auto slept = co_await runtime::sleep(kRefreshAfterVoice); !slept) co_return;
                           // `context` is a reference and may be gone after the sleep, so the
                           // owner is locked before it is used and held until the coroutine ends.
                           auto alive = owner.lock();
                           if (!alive) co_return;
                           auto store = context.deps().conversationsManager;
                           if (!store) co_return;
                           // Skipped when the user moved to another conversation meanwhile.
                           if (store->list().selectedConversation().conversationID != id) co_return;
                           co_await store->refreshAfterVoiceConversation();
                           store->edits().markConversationAsAudio(store->list().selectedConversationLocalID().value());
                         }(context_.owner(), context_, std::move(conversationID)));
}

void MainVoiceMode::handleCreatedConversation(const std::string& conversationID) {
  context_.loop().assertCurrent();
  auto store = context_.deps().conversationsManager;
  if (!store) return;
  // Runs before the id is recorded, so the hook may find the selected conversation still without
  // one. The selection is read afterwards and includes what the hook changed.
  if (hooks_.conversationCreated) hooks_.conversationCreated(conversationID);
  const auto selected = store->list().selectedConversation();
  // An id already present is not overwritten, but previousConversationId_ takes the new one either
  // way.
  if (!selected.conversationID) recordServerID(*store, selected.localID, conversationID);
  previousConversationId_ = conversationID;
}

}  // namespace zorb::shell
