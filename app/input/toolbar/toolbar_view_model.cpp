/*
 * Each flag write takes the same path: check the UI thread, put the value on the flag's subject,
 * then tell the object's observers. Frames for the model picker are stored as functions and worked
 * out only on lookup. A composition action becomes one signal and changes no stored state.
 */
#include "app/input/toolbar/toolbar_view_model.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

ToolbarViewModel::ToolbarViewModel(std::shared_ptr<TextToSpeechManager> textToSpeech,
                                   std::shared_ptr<TypeaheadsManager> typeaheads)
    : textToSpeechManager(textToSpeech ? std::move(textToSpeech) : std::make_shared<TextToSpeechManager>()),
      typeaheadsManager(std::move(typeaheads)) {}

void ToolbarViewModel::setPresentingSupplementary(bool presenting) {
  ZORB_ASSERT_UI_THREAD();
  // The subject takes the value first, so an observer that reads the flag as soon as it is
  // notified finds the new one. Writing an unchanged value notifies as well.
  isPresentingSupplementary_.send(presenting);
  objectWillChange();
}

void ToolbarViewModel::setDisabled(bool disabled) {
  ZORB_ASSERT_UI_THREAD();
  isDisabled_.send(disabled);
  objectWillChange();
}

std::optional<ui::Rect> ToolbarViewModel::modelSelectorSourceFrame(const std::string& namespaceID) const {
  auto at = modelSelectorSources_.find(namespaceID);
  // None comes back for an unknown key, for a stored empty function, or when the function itself
  // returns none.
  return at != modelSelectorSources_.end() && at->second ? at->second() : std::nullopt;
}

void ToolbarViewModel::setModelSelectorSource(const std::string& namespaceID,
                                              std::function<std::optional<ui::Rect>()> frame) {
  ZORB_ASSERT_UI_THREAD();
  modelSelectorSources_[namespaceID] = std::move(frame);
}

void ToolbarViewModel::perform(models::CompositionAction action) const {
  ZORB_ASSERT_UI_THREAD();
  switch (action) {
    case models::CompositionAction::makeImage:
      makeImage.send(std::monostate{});
      return;
    case models::CompositionAction::editImage:
      editImage.send(std::monostate{});
      return;
    case models::CompositionAction::makeApp:
      makeApp.send(std::monostate{});
      return;
    case models::CompositionAction::camera:
      presentCamera.send(std::monostate{});
      return;
    case models::CompositionAction::photos:
      presentPhotosPicker.send(std::monostate{});
      return;
    case models::CompositionAction::files:
      presentFiles.send(std::monostate{});
      return;
  }
}

}  // namespace zorb::input
