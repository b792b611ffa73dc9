#include "app/chat/conversations_manager.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/session/zorb_model.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/uuid.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;

namespace {

// The conversation every store of the process starts with, made on first use.
const Conversation& initialConversation(const runtime::Clock& clock) {
  static const Conversation initial(Conversation::Fields{}, {}, models::Date::now(clock));
  return initial;
}

std::string newStoreID() { return foundation::Uuid::random().uuidString(); }

}  // namespace

std::shared_ptr<ConversationsManager> ConversationsManager::create(runtime::MainLoop& loop,
                                                                   ChatStoreServices services) {
  std::shared_ptr<ConversationsManager> store(new ConversationsManager(loop, std::move(services)));
  store->subscribe();
  return store;
}

ConversationsManager::ConversationsManager(runtime::MainLoop& loop, ChatStoreServices services)
    : id(newStoreID()),
      conversations(std::vector<Conversation>{initialConversation(loop.clock())}),
      conversationsFetchState(ConversationsFetchState::startedFetching()),
      reconnectConversation(std::nullopt),
      selectedConversationLocalID(initialConversation(loop.clock()).localID),
      uniqueSelectedConversationLocalID(std::nullopt),
      generatingConversationLocalIDs(std::vector<std::string>{}),
      waitingForResponseLocalIDs(std::vector<std::string>{}),
      lingerTimeTrackedZorbMessage(std::nullopt),
      selectedCompanionID(std::nullopt),
      conversationLocalIDToGeneratingTask(std::map<std::string, ResponseTask>{}),
      loadShareLinkConversation(std::nullopt),
      loop_(loop),
      services_(std::move(services)) {}

ConversationsManager::~ConversationsManager() {
  for (auto& subscription : cancellables_) subscription.cancel();
}

void ConversationsManager::subscribe() {
  using namespace std::chrono_literals;
  // A conversation edit reaches the screens only while it is still selected.
  selectedConversationChangedBuffer.throttle(100ms, loop_)
      .sink([this](const Conversation& conversation) {
        if (conversation.localID == selectedConversationLocalID.value()) selectedConversationChanged.send(conversation);
      })
      .store(cancellables_);
  // Two throttled paths side by side: the fast one keeps the transcript
  // fluent, the slow one delivers the latest state again should a view have
  // dropped the fast one's value.
  messageChangedBuffer.throttle(100ms, loop_)
      .sink([this](const Message& message) { messageChanged.send(message); })
      .store(cancellables_);
  messageChangedBuffer.throttle(500ms, loop_)
      .sink([this](const Message& message) { messageChanged.send(message); })
      .store(cancellables_);
  selectedConversationLocalID.removeDuplicates()
      .sink([this](const std::string& localID) { uniqueSelectedConversationLocalID.send(localID); })
      .store(cancellables_);
}

// ---- Services ----

Conversation ConversationsManager::makeEmptyConversation() const {
  return Conversation(Conversation::Fields{}, {}, now());
}

models::Date ConversationsManager::now() const { return models::Date::now(loop_.clock()); }

void ConversationsManager::log(std::string_view line, LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void ConversationsManager::logEvent(const std::string& name, std::optional<double> value,
                                    const std::optional<telemetry::AnalyticsProperties>& properties,
                                    const telemetry::Trackers& trackers) const {
  if (services_.logEvent) services_.logEvent(name, value, properties, trackers);
}

bool ConversationsManager::checkGate(const std::string& gate) const {
  return services_.checkGate && services_.checkGate(gate);
}

std::int64_t ConversationsManager::configInt(const std::string& config, const std::string& key,
                                             std::int64_t fallback) const {
  if (!services_.configInt) return fallback;
  return services_.configInt(config, key).value_or(fallback);
}

std::string ConversationsManager::configText(const std::string& config, const std::string& key,
                                             std::string fallback) const {
  if (!services_.configText) return fallback;
  return services_.configText(config, key).value_or(std::move(fallback));
}

std::shared_ptr<backend::ZorbBackendProtocol> ConversationsManager::backend() const {
  if (services_.backend) return services_.backend();
  if (auto model = session::ZorbModel::shared()) return model->backend();
  return nullptr;
}

// ---- Store and selection ----

Conversation ConversationsManager::selectedConversation() {
  const auto list = conversations.value();
  const std::string selected = selectedConversationLocalID.value();
  auto byLocalID = [&](const Conversation& c) { return c.localID == selected; };
  if (auto it = std::find_if(list.begin(), list.end(), byLocalID); it != list.end()) return *it;
  if (auto it = std::find_if(searchResultsConversations.begin(), searchResultsConversations.end(), byLocalID);
      it != searchResultsConversations.end()) {
    return *it;
  }
  if (auto it = std::find_if(list.begin(), list.end(), [](const Conversation& c) { return !c.conversationID; });
      it != list.end()) {
    return *it;
  }
  log("No conversation for selected ID??? selected local id: " + selected +
          " conversations: " + std::to_string(list.size()),
      LogLevel::error);
  Conversation fresh = makeEmptyConversation();
  loop_.async(guard_.wrap([this, fresh] {
    selectedConversationLocalID.send(fresh.localID);
    auto current = conversations.value();
    current.insert(current.begin(), fresh);
    conversations.send(std::move(current));
  }));
  return fresh;
}

std::optional<models::FriendConversation> ConversationsManager::selectedCompanionFriendConversation() const {
  const auto companion = selectedCompanionID.value();
  if (!companion || !services_.friendsConversations) return std::nullopt;
  const auto friends = services_.friendsConversations();
  if (!friends) return std::nullopt;
  for (const auto& entry : *friends) {
    if (entry.avatarID == *companion) return entry;
  }
  return std::nullopt;
}

std::optional<Conversation> ConversationsManager::conversation(const std::string& localID) const {
  for (const auto& c : conversations.value()) {
    if (c.localID == localID) return c;
  }
  return std::nullopt;
}

void ConversationsManager::reset() {
  loop_.assertCurrent();
  Conversation fresh = makeEmptyConversation();
  conversations.send({fresh});
  conversationsFetchState.send(ConversationsFetchState::startedFetching());
  selectedConversationLocalID.send(fresh.localID);
  switchedToNewConversation.send(fresh);
  selectedConversationChanged.send(fresh);
  const auto tasks = conversationLocalIDToGeneratingTask.value();
  for (const auto& [localID, task] : tasks) {
    if (task) task->cancel();
  }
  conversationLocalIDToGeneratingTask.send({});
}

// ---- Generating and waiting marks ----

runtime::CurrentValueSubject<std::vector<std::string>>& ConversationsManager::idList(ConversationIDList list) {
  return list == ConversationIDList::generating ? generatingConversationLocalIDs : waitingForResponseLocalIDs;
}

// Every change is applied by a job on the main loop to the list current when
// the job runs, so changes made before the loop gets to them all survive, in
// call order.
void ConversationsManager::changeIDList(ConversationIDList list,
                                        std::function<void(std::vector<std::string>&)> change) {
  loop_.async([weak = weak_from_this(), list, change = std::move(change)] {
    auto self = weak.lock();
    if (!self) return;
    auto& subject = self->idList(list);
    auto ids = subject.value();
    change(ids);
    subject.send(std::move(ids));
  });
}

void ConversationsManager::appendConversationLocalID(const std::string& localID, ConversationIDList list) {
  changeIDList(list, [localID](std::vector<std::string>& ids) { ids.push_back(localID); });
}

void ConversationsManager::removeFirstOccurrence(ConversationIDList list, const std::string& localID,
                                                 std::string_view warning) {
  loop_.async([weak = weak_from_this(), list, localID, warning = std::string(warning)] {
    auto self = weak.lock();
    if (!self) return;
    auto& subject = self->idList(list);
    auto ids = subject.value();
    auto it = std::find(ids.begin(), ids.end(), localID);
    if (it == ids.end()) {
      self->log(warning + localID, LogLevel::warning);
      return;
    }
    ids.erase(it);
    subject.send(std::move(ids));
  });
}

void ConversationsManager::removeGeneratingConversationLocalID(const std::string& localID) {
  removeFirstOccurrence(ConversationIDList::generating, localID,
                        "Calling removeGeneratingConversationLocalID when already removed. convo local ID: ");
}

void ConversationsManager::removeWaitingConversationLocalID(const std::string& localID) {
  removeFirstOccurrence(ConversationIDList::waitingForResponse, localID,
                        "Calling removeWaitingConversationLocalID when already removed. convo local ID: ");
}

void ConversationsManager::removeAllGeneratingConversationLocalIDs(const std::string& localID) {
  changeIDList(ConversationIDList::generating, [localID](std::vector<std::string>& ids) {
    std::erase(ids, localID);
  });
}

// ---- Edits by local id ----

bool ConversationsManager::applyConversationChange(const std::string& conversationLocalID,
                                                   const std::function<void(Conversation&)>& change) {
  auto list = conversations.value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.localID == conversationLocalID; });
  if (it == list.end()) {
    log("No conversation for local ID " + conversationLocalID, LogLevel::warning);
    return false;
  }
  change(*it);
  Conversation changed = *it;
  conversations.send(std::move(list));
  selectedConversationChangedBuffer.send(changed);
  return true;
}

bool ConversationsManager::applyMessageChange(const std::string& conversationLocalID,
                                              const std::string& messageLocalID,
                                              const models::MessageChange& change) {
  return applyConversationChange(conversationLocalID, [&](Conversation& conversation) {
    conversation.editMessage(
        messageLocalID, [this](const Message& message) { messageChangedBuffer.send(message); }, change,
        [this](int level, std::string_view line) { log(line, static_cast<LogLevel>(level)); });
  });
}

}  // namespace zorb::chat
