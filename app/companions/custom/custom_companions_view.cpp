/*
 * Draws the row of variant tiles and turns taps and edits on it into stored choices and prompt
 * records. CustomCompanionsView rebuilds the row whenever the model announces a change and hands
 * it actions that call back into the model. A create, update or delete is passed to the avatar
 * view model, after which reloadPrompt takes a fresh copy of the prompt, so the row shows what was
 * stored rather than what was typed. A changed choice goes through selectCustomPrompt, which also
 * remembers it and informs a running call. The model's methods that change state must run on the
 * UI thread.
 */
#include "app/companions/custom/custom_companions_view.h"

#include <algorithm>
#include <cctype>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_controller.h"
#include "app/companions/custom/custom_companion_tiles.h"
#include "app/voice/personalities/personality_view_template.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

std::string freshId() {
  std::string id = foundation::Uuid::random().uuidString();
  // The lambda takes an unsigned char because std::toupper is undefined for negative values, which
  // a plain char can hold.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return id;
}

// Builds the whole record afresh, so a saved edit carries over nothing but the id its caller
// passes in; the version is 1 for new and edited records alike.
CustomAvatarSystemPrompt recordOf(std::string id, const std::string& name, const std::string& instructions,
                                  const std::vector<std::string>& greetings, bool replace) {
  CustomAvatarSystemPrompt record;
  record.version = 1;
  record.id = std::move(id);
  record.name = name;
  record.systemPrompt = instructions;
  record.greetings = greetings;
  record.shouldReplaceSystemPrompt = replace;
  return record;
}

}  // namespace

CustomCompanionsModel::CustomCompanionsModel(CustomCompanionsEnvironment env, AvatarCharacter selectedCharacter)
    : env_(std::move(env)), character_(std::move(selectedCharacter)) {}

// Returns a copy, so a row built from it stays valid when reloadPrompt replaces the prompt. Gives
// an empty list both before the first load and for a prompt without custom companions.
std::vector<CustomAvatarSystemPrompt> CustomCompanionsModel::customPrompts() const {
  if (!selectedPrompt_ || !selectedPrompt_->customSystemPrompts) return {};
  return *selectedPrompt_->customSystemPrompts;
}

// Reads the remembered id straight into the field instead of calling selectCustomPrompt, so
// showing the row neither sends a session update nor replays the intro. The closing reloadPrompt
// announces both changes at once.
void CustomCompanionsModel::restoreSelection() {
  ZORB_ASSERT_UI_THREAD();
  selectedCustomPromptId_ =
      env_.userManager ? env_.userManager->lastCustomAvatarSystemPromptID(character_.id) : std::nullopt;
  reloadPrompt();
}

void CustomCompanionsModel::reloadPrompt() {
  ZORB_ASSERT_UI_THREAD();
  AvatarViewModel* model = env_.avatarViewModel ? env_.avatarViewModel() : nullptr;
  // Cleared before the lookup, so a missing view model, configuration or prompt leaves nothing
  // shown instead of the previous copy. What is kept is a copy, so later configuration changes
  // stay unseen until the next reload.
  selectedPrompt_.reset();
  if (model && model->config) {
    if (const AvatarPrompt* prompt = model->config->prompt(character_.id)) selectedPrompt_ = *prompt;
  }
  objectWillChange();
}

// Null means the companion itself. The new choice is announced first so that the row can redraw,
// then stored, then sent to a running call. Nothing compares it with the old choice, so tapping
// the selected tile stores and sends it again and replays the intro.
void CustomCompanionsModel::selectCustomPrompt(const std::optional<std::string>& id) {
  ZORB_ASSERT_UI_THREAD();
  selectedCustomPromptId_ = id;
  objectWillChange();
  std::optional<std::string> companion = env_.selectedCompanionID ? env_.selectedCompanionID() : std::nullopt;
  if (env_.userManager) env_.userManager->setLastCustomAvatarSystemPromptID(id, companion.value_or("none"));
  CharacterController* controller = env_.characterController ? env_.characterController() : nullptr;
  // Without a controller there is no call to inform; the choice has already been stored above.
  if (!controller) return;
  controller->sendSessionUpdate();
  // The starter plays in a task of its own; the row does not wait for it.
  if (env_.loop) runtime::spawnDetached(*env_.loop, controller->replayIntro());
}

void CustomCompanionsModel::createCustomPrompt(const std::string& name, const std::string& instructions,
                                               const std::vector<std::string>& greetings, bool replace) {
  ZORB_ASSERT_UI_THREAD();
  // The id is fixed before saving because the record and the selection below must carry the same
  // one.
  std::string id = env_.makeId ? env_.makeId() : freshId();
  if (AvatarViewModel* model = env_.avatarViewModel ? env_.avatarViewModel() : nullptr) {
    model->saveCustomSystemPrompt(recordOf(id, name, instructions, greetings, replace), character_.id);
  }
  // Reloading comes before selecting, so the new record can already be in the list when its id
  // becomes the choice.
  reloadPrompt();
  selectCustomPrompt(id);
}

// Takes just the id from the old record; the remaining fields come from the editor. Keeping the id
// means a selection that names this companion still matches after the edit. The choice is
// untouched, so no session update is sent from here.
void CustomCompanionsModel::updateCustomPrompt(const CustomAvatarSystemPrompt& record, const std::string& name,
                                               const std::string& instructions,
                                               const std::vector<std::string>& greetings, bool replace) {
  ZORB_ASSERT_UI_THREAD();
  if (AvatarViewModel* model = env_.avatarViewModel ? env_.avatarViewModel() : nullptr) {
    model->saveCustomSystemPrompt(recordOf(record.id, name, instructions, greetings, replace), character_.id);
  }
  reloadPrompt();
}

void CustomCompanionsModel::deleteCustomPrompt(const std::string& id) {
  ZORB_ASSERT_UI_THREAD();
  if (AvatarViewModel* model = env_.avatarViewModel ? env_.avatarViewModel() : nullptr) {
    model->deleteCustomSystemPrompt(id, character_.id);
  }
  reloadPrompt();
  // Deleting the chosen companion falls back to the built-in one through selectCustomPrompt, which
  // also clears the remembered id and updates a running call. Deleting another one leaves the
  // choice and the call alone.
  if (selectedCustomPromptId_ == id) selectCustomPrompt(std::nullopt);
}

void CustomCompanionsModel::setModalPresented(bool presented) {
  ZORB_ASSERT_UI_THREAD();
  if (env_.isPresentingModal) env_.isPresentingModal->send(presented);
}

// Needs no model: the tiles depend on the arguments alone. Callbacks copy what they use out of
// `actions` and the records, since they run long after this function has returned.
ui::Node CustomCompanionsRow(const std::string& companionName, const std::vector<CustomAvatarSystemPrompt>& records,
                            const std::optional<std::string>& chosen, double spacing, CustomCompanionsRowActions actions) {
  std::vector<ui::Node> tiles;
  voice::PersonalityTile own;
  own.icon = "person.crop.circle.fill";
  own.title = companionName;
  // No chosen id means the companion itself is being talked to, so its tile is the selected one;
  // below, an empty `chosen` equals no record id.
  own.selected = !chosen.has_value();
  own.action = [select = actions.select] {
    if (select) select(std::nullopt);
  };
  tiles.push_back(voice::PersonalityViewTemplate(std::move(own)).accessibilityIdentifier("customTile-companion"));
  for (const auto& record : records) {
    CustomCompanionTileCallbacks callbacks;
    callbacks.isPresentedChanged = actions.modalPresented;
    callbacks.deleted = [remove = actions.remove, id = record.id] {
      if (remove) remove(id);
    };
    // Captures the whole record by value, because the update action wants the record being edited
    // as well as the new field values.
    callbacks.save = [update = actions.update, record](const std::string& n, const std::string& p,
                                                       const std::vector<std::string>& g, bool r) {
      if (update) update(record, n, p, g, r);
    };
    tiles.push_back(CustomCompanionView(companionName, record, chosen == record.id,
                                        [select = actions.select, id = record.id] {
                                          if (select) select(id);
                                        },
                                        std::move(callbacks))
                        .id(record.id));
  }
  CustomCompanionTileCallbacks add;
  add.isPresentedChanged = actions.modalPresented;
  add.save = actions.create;
  // The fixed id keeps this tile's identity apart from its position, which shifts as companions
  // are added or removed.
  tiles.push_back(AddCustomCompanionView(companionName, std::move(add)).id("add"));
  return ScrollView(ui::ScrollAxis::horizontal,
                    HStack({.alignment = ui::VerticalAlignment::top, .spacing = 12}, std::move(tiles))
                        .padding(ui::Edge::horizontal, spacing),
                    false);
}

// The component owns the model, while the actions hold it weakly. A callback kept by a tile or an
// open editor therefore neither prolongs the model's life nor reaches a destroyed one; it does
// nothing once the model is gone.
ui::Node CustomCompanionsView(std::shared_ptr<CustomCompanionsModel> model, double spacing) {
  return Component([model, spacing](ui::BuildContext& ctx) {
    ctx.observe(model);
    std::weak_ptr<CustomCompanionsModel> weak = model;
    CustomCompanionsRowActions actions;
    actions.select = [weak](const std::optional<std::string>& id) {
      if (auto m = weak.lock()) m->selectCustomPrompt(id);
    };
    actions.create = [weak](const std::string& n, const std::string& p, const std::vector<std::string>& g, bool r) {
      if (auto m = weak.lock()) m->createCustomPrompt(n, p, g, r);
    };
    actions.update = [weak](const CustomAvatarSystemPrompt& record, const std::string& n, const std::string& p,
                            const std::vector<std::string>& g, bool r) {
      if (auto m = weak.lock()) m->updateCustomPrompt(record, n, p, g, r);
    };
    actions.remove = [weak](const std::string& id) {
      if (auto m = weak.lock()) m->deleteCustomPrompt(id);
    };
    actions.modalPresented = [weak](bool presented) {
      if (auto m = weak.lock()) m->setModalPresented(presented);
    };
    return CustomCompanionsRow(model->selectedCharacter().name, model->customPrompts(),
                               model->selectedCustomPromptId(), spacing, std::move(actions))
        .onAppear([weak] {
          if (auto m = weak.lock()) m->restoreSelection();
        });
  });
}

}  // namespace zorb::companions
