// ModelSelection: the user's stored model choice and the config model lists
// it is looked up in, beside `UserManager` (which holds the backend's list
// and the resolved `selectedModel` the send path reads). The app shell keeps
// it in step with the key-value store and the dynamic configs; until then
// the lists hold the built-in defaults and the choice lives in memory.
//
// Lives on the main loop; a plain holder.
//
//   selection->selectedModelID = "zorb-4-fast";
//   user->selectedModel = resolveSelectedModel(*user, *selection, context);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/models/zorb_language_model.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

struct ModelSelection {
  // The chosen model's id, kept under "selectedModelID"; none until chosen.
  std::optional<std::string> selectedModelID;
  // Writes "selectedModelID" to the key-value store; absent: memory only.
  std::function<void(const std::string&)> storeSelectedModelID;
  // The lists of the dynamic configs "authed_zorb_models" and
  // "authless_zorb_models".
  models::ZorbLanguageModels authedZorbLanguageModels{{models::ZorbLanguageModel::signedInDefault()}};
  models::ZorbLanguageModels authlessZorbLanguageModels{{models::ZorbLanguageModel::anonymousDefault()}};
  // The user manager's will-change notification for the stored choice.
  runtime::PassthroughSubject<std::monostate> objectWillChange;
};

}  // namespace zorb::chat
