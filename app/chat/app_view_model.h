// AppViewModel: what the chat layer reads of the app-wide window model:
// scene activity and the share link an anonymous conversation keeps across
// sign-in. The app shell's window model extends it, so the app holds one.
//
// Lives on the main loop; plain holder without logic.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

struct AppViewModel {
  virtual ~AppViewModel() = default;
  runtime::CurrentValueSubject<bool> sceneIsActive{true};
  runtime::PassthroughSubject<std::monostate> sceneDidBecomeActive;
  std::optional<std::string> savedAnonConversationURL;
};

}  // namespace zorb::chat
