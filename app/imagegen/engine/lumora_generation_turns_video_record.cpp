// LumoraGenerationTurns: the persisted record of running video generations
// (picture URL to conversation ID, in the settings) and the resumption of
// those generations after the background.
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/imagegen/engine/image_generation_turn_request.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

using telemetry::LogLevel;

namespace {

// Records already stored are found under this exact key; with another one, generations still
// pending from an earlier run would not be resumed.
constexpr const char* kVideoConversationsKey = "imageURLToVideoGenConversationID";

}  // namespace

// ---- The persisted record of running video generations ----------------------

std::map<std::string, std::string> LumoraGenerationTurns::imageURLToVideoGenConversationID() const {
  loop_.assertCurrent();
  std::map<std::string, std::string> out;
  // Without settings, or without a stored value, the record is simply empty.
  if (!deps_.settings) return out;
  auto data = deps_.settings->data(kVideoConversationsKey);
  if (!data) return out;
  auto parsed = foundation::parseJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  // An undecodable record reads as empty.
  if (!parsed || !parsed->value.is_object()) return out;
  for (const auto& [key, value] : parsed->value.items()) {
    // Entries whose value is not a string are skipped one by one, so a record with u1 mapped to
    // "c1" and u2 mapped to 7 still yields u1.
    if (value.is_string()) out[key] = value.get<std::string>();
  }
  return out;
}

// Sets the entry of one picture, or removes it when no ID is given; removing an absent entry does
// no harm. The whole record is read, changed and written back, which relies on the main loop that
// the reader asserts: two overlapping calls could lose an entry.
void LumoraGenerationTurns::setVideoGenConversationID(const std::string& imageURL,
                                                       std::optional<std::string> conversationID) {
  if (!deps_.settings) return;
  auto record = imageURLToVideoGenConversationID();
  if (conversationID) {
    record[imageURL] = *conversationID;
  } else {
    record.erase(imageURL);
  }
  const std::string text = foundation::printedJson(foundation::Json(record));
  deps_.settings->set(kVideoConversationsKey, foundation::Data(text.begin(), text.end()));
}

// Passes the progress to the store's channel, with the picture URL and the post ID to identify it.
// Without a store the message is dropped.
void LumoraGenerationTurns::announceVideoProgress(const std::string& imageURL,
                                                   const std::optional<std::string>& postID, double progress) {
  auto store = deps_.conversations ? deps_.conversations() : nullptr;
  if (!store) return;
  store->channels().announceVideoProgress(chat::VideoProgress{imageURL, postID, progress});
}

// ---- Resuming after the background -------------------------------------------

void LumoraGenerationTurns::reconnectPendingVideoRequests() {
  loop_.assertCurrent();
  // A copy of the record, so entries removed from the settings later do not disturb the loop
  // below.
  const auto pending = imageURLToVideoGenConversationID();
  std::string description;
  for (const auto& [url, id] : pending) description += (description.empty() ? "" : ", ") + url + ": " + id;
  deps_.log.log("Pending video gen requests: [" + description + "]", LogLevel::important);
  auto store = deps_.conversations ? deps_.conversations() : nullptr;
  // Nothing has been changed at this point, so the pending entries remain for a later attempt.
  if (!deps_.reconnectConversation || !store) return;
  for (const auto& [imageURL, conversationID] : pending) {
    auto existing = imageURLToVideoTaskID_.find(imageURL);
    const bool cancelExisting = existing != imageURLToVideoTaskID_.end();
    deps_.log.print("imageURL: " + imageURL + " - cancel existing: " + boolText(cancelExisting));
    // An earlier wait for the same picture is cancelled before its handle is replaced, leaving one
    // active reconnection per picture.
    if (cancelExisting) existing->second->cancel();
    // The conversation may no longer be in the list. A placeholder without messages then takes its
    // place, using the conversation ID as local ID too, which matches the reconnect call that
    // passes the same ID twice.
    if (!store->list().conversation(conversationID)) {
      models::Conversation::Fields fields;
      fields.localID = conversationID;
      fields.conversationID = conversationID;
      fields.forceKeepConversation = true;
      fields.isTemporary = true;
      const auto now = foundation::Date::now(loop_.clock());
      fields.createTime = now;
      // The list is published as a snapshot, so it is copied, extended at the end and replaced as
      // a whole.
      auto snapshot = store->list().conversations().value();
      std::vector<models::Conversation> list;
      if (snapshot) list = *snapshot;
      list.emplace_back(std::move(fields), std::vector<models::Message>{}, now);
      store->list().replaceConversations(std::move(list));
    }
    imageURLToVideoTaskID_[imageURL] = std::make_shared<runtime::TaskHandle<void>>(
        runtime::spawn(loop_, reconnectVideo(self_, imageURL, conversationID)));
  }
}

runtime::Task<void> LumoraGenerationTurns::reconnectVideo(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                           std::string imageURL, std::string conversationID) {
  auto self = weak.lock();
  if (!self) co_return;
  // The callback is copied out because the object may be destroyed during the wait, and its
  // dependencies with it.
  auto reconnect = (**self).deps_.reconnectConversation;
  self.reset();
  Result<void> done;
  if (reconnect) done = co_await reconnect(conversationID, conversationID);
  // Asked before the token is locked again, since this is a wait as well.
  const bool cancelled = co_await runtime::isCancelled();
  self = weak.lock();
  if (!self) co_return;
  LumoraGenerationTurns* m = *self;
  if (!done) m->deps_.log.log("reconnect - error " + imageURL + ": " + done.error().describe(), LogLevel::important);
  m->deps_.log.print(std::string("Task is cancelled? ") + boolText(cancelled));
  // A finished reconnection clears the entry even if it failed, so it is not tried again. A
  // cancelled one leaves it, because whoever cancelled it may have taken over the same picture
  // URL.
  if (!cancelled) {
    m->deps_.log.log("reconnect - finished " + imageURL, LogLevel::important);
    m->setVideoGenConversationID(imageURL, std::nullopt);
  }
  // The handle is kept until the loop's next turn: this task is still running.
  m->loop_.async([weak, imageURL] {
    if (auto self = weak.lock()) (*self)->imageURLToVideoTaskID_.erase(imageURL);
  });
}

}  // namespace zorb::imagegen
