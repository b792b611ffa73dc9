// MessagesStore: the transcript of a companion call that the games put into
// their chat-completions requests. The companion's spoken text arrives in
// pieces and joins the last assistant message; user turns are appended
// whole by the character controller.
//
// Threading: any thread; one lock guards the list. Shared by the character
// controller and its games.
//   store.appendMessage("Hel"); store.appendMessage("lo");  // one message "Hello"
//   auto recent = store.recentMessages(6);
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "app/companions/characters/zorb_api_types.h"

namespace zorb::companions {

class MessagesStore {
 public:
  // Adds companion text: joins a last assistant message directly (no
  // separator), else starts a new one.
  void appendMessage(const std::string& text);
  // Adds one whole message at the end.
  void append(ZorbMessage message);
  // The last `count` messages in order; all of them when there are fewer.
  std::vector<ZorbMessage> recentMessages(std::size_t count) const;
  std::vector<ZorbMessage> messages() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ZorbMessage> messages_;
};

}  // namespace zorb::companions
