// The development backend's conversations and responses, in memory.
//
// Threading: every method may be called from any thread (one lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

// The title a conversation gets from its first prompt: the prompt's first
// line, cut to at most 40 characters (whole grapheme clusters, so the title
// stays valid UTF-8 whatever script the prompt is in) at the last word break
// when there is one in its second half.
//   titleFromPrompt("hello there")  // "hello there"
//   titleFromPrompt("Explain how a heat pump works, with a table of pros and cons")
//                                   // "Explain how a heat pump works, with a"
std::string titleFromPrompt(std::string_view prompt);

class ChatStore {
 public:
  zorb_api::Conversation createConversation(const std::string& owner, bool temporary);
  std::optional<zorb_api::Conversation> conversation(const std::string& owner,
                                                     const std::string& id) const;
  // The owner's conversations, newest change first, whose title contains
  // `query` (when given) and, when `starred` is given, whose pin equals it.
  // Deleted and temporary conversations are never listed.
  std::vector<zorb_api::Conversation> conversations(const std::string& owner,
                                                    const std::string& query,
                                                    std::optional<bool> starred = std::nullopt) const;
  // The owners that have a listed conversation.
  std::set<std::string> owners() const;
  std::optional<zorb_api::Conversation> update(const std::string& owner, const std::string& id,
                                               const std::optional<std::string>& title,
                                               const std::optional<bool>& starred);
  bool remove(const std::string& owner, const std::string& id);
  // Stores `record` for the owner under a new id, with its own times, title,
  // pin and media kinds, listed after every earlier change; the stored copy.
  zorb_api::Conversation addConversation(const std::string& owner, zorb_api::Conversation record);

  // Soft deletion: a deleted conversation is hidden from every lookup above
  // until it is restored. Each returns false for an unknown (or, for
  // `restore`, a not deleted) conversation of the owner.
  bool softDelete(const std::string& owner, const std::string& id);
  // Deletes every listed conversation of the owner; the number deleted.
  int softDeleteAll(const std::string& owner);
  bool restore(const std::string& owner, const std::string& id);
  // The owner's deleted conversations, latest deletion first.
  std::vector<zorb_api::Conversation> deletedConversations(const std::string& owner) const;

  // Starts a turn: new response ids, the user's response and the in-flight
  // model response are recorded. A turn with no text or files whose parent
  // is a turn of the user asks for that turn's reply again: the turn is the
  // stored one (its id, text, files and parent) and only a reply is added.
  // Nothing for an unknown conversation.
  std::optional<Turn> beginTurn(const std::string& owner, const std::string& conversationId,
                                const std::string& prompt, const std::string& parentResponseId,
                                const std::string& model,
                                std::vector<zorb_api::FileMetadata> files = {});
  // The user whose conversation holds (or will hold) the response.
  std::optional<std::string> ownerOfResponse(const std::string& responseId) const;
  // Ends a turn: the model response is stored (partial when not completed).
  void endTurn(const Turn& turn, bool completed);
  // The in-flight turn with this model response id.
  std::optional<Turn> inflightTurn(const std::string& responseId) const;
  void stopInflight(const std::string& conversationId);
  bool isStopped(const std::string& responseId) const;

  std::vector<zorb_api::Response> responses(const std::string& owner,
                                            const std::string& conversationId) const;
  std::vector<zorb_api::InflightResponse> inflight(const std::string& conversationId) const;

  std::string newFileId();
  // Makes a copied response the new owner's: called with the source and its
  // copy (new ids already set) before the copy is stored. It must not call
  // back into the store.
  using AdaptCopy = std::function<void(const zorb_api::Response& source, zorb_api::Response& copy)>;
  // A copy of `source` and its responses in `owner`'s account under new
  // conversation and response ids (parents follow their copies), each copy
  // passed through `adapt` when given; the copied responses go to `copied`,
  // in the order of `responses`.
  zorb_api::Conversation importConversation(const std::string& owner, const zorb_api::Conversation& source,
                                            const std::vector<zorb_api::Response>& responses,
                                            std::vector<zorb_api::Response>& copied, const AdaptCopy& adapt = {});
  // The response whose generated pictures `responseId` shows: the response
  // itself, or for a copy the response it was first copied from, so that a
  // copy shows the same pictures under addresses of its own.
  std::string pictureOrigin(const std::string& responseId) const;

  // The conversations and their responses, for the backend's state file
  // (turns in flight are not kept: a reply cut by the backend's end stays
  // as far as it was stored); `restore` puts back such a state in place of
  // this one, false (and nothing changed) when it does not read.
  nlohmann::json saved() const;
  bool restore(const nlohmann::json& state);
  // Moves with every change to what `saved` holds (a turn moves it when
  // it begins and when it ends; a stop asked for is not kept and moves
  // nothing). It moves under the lock, so a state built once it moved holds
  // the change: the state keeper builds the file only when it moved.
  std::uint64_t revision() const { return revision_.load(); }

 private:
  struct Entry {
    std::string owner;
    zorb_api::Conversation conversation;
    std::vector<zorb_api::Response> responses;
    long change = 0;  // orders conversations by their latest change
    long deleted = 0;  // when soft deleted: the change count at deletion
  };
  // The owner's entry with this id that is not deleted; null otherwise.
  Entry* live(const std::string& owner, const std::string& id);
  const Entry* live(const std::string& owner, const std::string& id) const;
  void touch(Entry& e);

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::map<std::string, Turn> inflight_;  // by model response id
  std::set<std::string> stopped_;
  std::map<std::string, std::string> pictureOrigins_;  // copied response id -> first source
  int next_ = 1;
  long changes_ = 0;
  std::atomic<std::uint64_t> revision_{0};
};

}  // namespace zorb::devbackend
