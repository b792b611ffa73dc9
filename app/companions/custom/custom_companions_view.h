// CustomCompanionsView: the row in which the user picks which variant of a
// built-in companion to talk to (the companion itself or one of the custom
// companions made for it), and creates, edits and deletes custom companions
// through the row's tiles and their editor.
//
// The custom companions shown are always the companion's prompt record as
// last loaded from the companion view model's configuration; every create,
// update and delete goes through the view model and reloads it. The choice
// is remembered per companion by the user manager (under the companion
// selected in the conversation store, "none" without one); a change of
// choice sends a session update to a running companion call and then, in a
// task of its own, has the companion speak a conversation starter again.
//
// Lives on the main loop. The model borrows what its environment points at.
//
//   auto row = std::make_shared<CustomCompanionsModel>(env, mirel);
//   Node view = CustomCompanionsView(row, 16);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/config/avatar_config.h"
#include "app/companions/config/avatar_prompt.h"
#include "app/companions/custom/custom_companion_sheet.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::chat {
class UserManager;
}

namespace zorb::companions {

class AvatarViewModel;
class CharacterController;

// What the row reads of the voice session, the user manager and the main
// screen. The two companion objects are looked up at each use (the voice
// session may build them later); either may be null.
struct CustomCompanionsEnvironment {
  runtime::MainLoop* loop = nullptr;
  std::function<AvatarViewModel*()> avatarViewModel;
  std::function<CharacterController*()> characterController;
  runtime::CurrentValueSubject<bool>* isPresentingModal = nullptr;
  chat::UserManager* userManager = nullptr;
  // The companion selected in the conversation store; none without a main
  // screen or without a selected companion.
  std::function<std::optional<std::string>()> selectedCompanionID;
  // A fresh custom companion id; a random upper-case UUID when empty.
  std::function<std::string()> makeId;
};

class CustomCompanionsModel : public ui::ObservableObject {
 public:
  CustomCompanionsModel(CustomCompanionsEnvironment env, AvatarCharacter selectedCharacter);

  void restoreSelection();
  void reloadPrompt();
  void selectCustomPrompt(const std::optional<std::string>& id);
  void createCustomPrompt(const std::string& name, const std::string& instructions,
                          const std::vector<std::string>& greetings, bool replace);
  void updateCustomPrompt(const CustomAvatarSystemPrompt& record, const std::string& name,
                          const std::string& instructions, const std::vector<std::string>& greetings, bool replace);
  void deleteCustomPrompt(const std::string& id);
  void setModalPresented(bool presented);

  const AvatarCharacter& selectedCharacter() const { return character_; }
  const std::optional<AvatarPrompt>& selectedPrompt() const { return selectedPrompt_; }
  const std::optional<std::string>& selectedCustomPromptId() const { return selectedCustomPromptId_; }
  // The custom companions shown, in stored order.
  std::vector<CustomAvatarSystemPrompt> customPrompts() const;

 private:
  CustomCompanionsEnvironment env_;
  AvatarCharacter character_;
  std::optional<AvatarPrompt> selectedPrompt_;
  std::optional<std::string> selectedCustomPromptId_;
};

struct CustomCompanionsRowActions {
  std::function<void(const std::optional<std::string>& id)> select;
  CustomCompanionSave create;
  std::function<void(const CustomAvatarSystemPrompt& record, const std::string& name, const std::string& instructions,
                     const std::vector<std::string>& greetings, bool replace)>
      update;
  std::function<void(const std::string& id)> remove;
  std::function<void(bool presented)> modalPresented;
};

// The row's tiles as shown: the companion, `records` in order, "Custom".
ui::Node CustomCompanionsRow(const std::string& companionName, const std::vector<CustomAvatarSystemPrompt>& records,
                            const std::optional<std::string>& chosen, double spacing, CustomCompanionsRowActions actions);

// The row: the companion's own tile, one tile per custom companion, then
// "Custom"; `spacing` pads its two ends. Restores the choice on appearance.
ui::Node CustomCompanionsView(std::shared_ptr<CustomCompanionsModel> model, double spacing);

}  // namespace zorb::companions
