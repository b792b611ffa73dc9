#include "app/input/toolbar/toolbar_view_model.h"

namespace zorb::input {

ToolbarViewModel::ToolbarViewModel(std::shared_ptr<TextToSpeechManager> textToSpeech,
                                   std::shared_ptr<TypeaheadsManager> typeaheads)
    : textToSpeechManager(textToSpeech ? std::move(textToSpeech) : std::make_shared<TextToSpeechManager>()),
      typeaheadsManager(std::move(typeaheads)) {}

void ToolbarViewModel::setPresentingSupplementary(bool presenting) {
  isPresentingSupplementary_.send(presenting);
  objectWillChange();
}

void ToolbarViewModel::setDisabled(bool disabled) {
  isDisabled_.send(disabled);
  objectWillChange();
}

void ToolbarViewModel::perform(models::CompositionAction action) const {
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
