// HydrationManager: loads the bodies of placeholder messages (known by id,
// body not loaded) whose rows come into view in the transcript. On every
// scroll update it works out which placeholder rows lie in the visible part
// and asks the backend's load-responses procedure, in one request, for those
// it has never asked for before. One hydration state per message id keeps
// any body from being requested twice until the next reset.
//
// Lives on the main loop: every method is called there, and the load's
// results are applied there too (the load is a task spawned on the loop), so
// the state map has one writer. The chat view model owns it.
//
//   manager.conversationID = conversation.conversationID;
//   manager.placeholderMessageIDToFrame[id] = rowFrame;
//   manager.visibleFrameChanged({offset, scrollViewBounds.size});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/chat/chat_view_model_host.h"
#include "app/models/message.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/rect.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::chat {

class HydrationManager : public std::enable_shared_from_this<HydrationManager> {
 public:
  // `hydrating`: a load that asked for the id has started (and, if it
  // succeeded, did not return it); `complete`: the loaded message; `error`:
  // the load that asked for it failed.
  struct Hydrating {
    friend bool operator==(const Hydrating&, const Hydrating&) = default;
  };
  using MessageHydrationState = std::variant<Hydrating, models::Message, Error>;

  using BackendProvider = std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>;

  HydrationManager(runtime::MainLoop& loop, ChatViewModelHost& host, BackendProvider backend);

  // (conversation id of the load, loaded messages) after each successful load.
  runtime::PassthroughSubject<std::pair<std::string, std::vector<models::Message>>> didHydrateMessages;
  // The server id of the conversation on screen; written by the transcript.
  std::optional<std::string> conversationID;
  // Frames of the placeholder rows in the scroll content's coordinates.
  std::unordered_map<std::string, ui::Rect> placeholderMessageIDToFrame;
  std::unordered_map<std::string, MessageHydrationState> messages;

  // Starts at most one load, for the placeholders whose vertical midpoint lies
  // strictly inside the visible frame and that were never asked for.
  void visibleFrameChanged(ui::Rect visibleFrame);
  // Forgets the conversation and both maps; a load in flight still writes
  // its results into the emptied map.
  void reset();

 private:
  runtime::Task<void> load(std::string conversationID, std::vector<std::string> ids);

  runtime::MainLoop& loop_;
  ChatViewModelHost& host_;
  BackendProvider backend_;
};

// "[\"a\", \"b\"]": the ids as the hydration log lines print them.
std::string listNotation(const std::vector<std::string>& ids);

}  // namespace zorb::chat
