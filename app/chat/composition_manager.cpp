/*
 * Changes the stored composition first and then sends its text through updateText, so the input
 * field follows the composition on a trim or a reset.
 */
#include "app/chat/composition_manager.h"

#include "app/models/text_utils.h"

namespace zorb::chat {

void CompositionManager::trimCompositionText() {
  composition.text = models::trimmedWhitespaceAndNewlines(composition.text);
  resizableTextFieldModel.updateText.send(composition.text);
}

void CompositionManager::resetComposition() {
  composition = models::Composition();
  resizableTextFieldModel.updateText.send(std::string());
  typeaheads.clear();
}

}  // namespace zorb::chat
