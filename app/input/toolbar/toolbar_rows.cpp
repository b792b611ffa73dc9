/*
 * Decides the toolbar's rows by boolean tests on one set of inputs, keeping nothing between calls.
 * The follow-up row and the steering row share a helper and need opposite values of the inline
 * gate, so the same inputs never show both.
 */
#include "app/input/toolbar/toolbar_rows.h"

#include <cmath>

namespace zorb::input {

namespace {

// The follow-up tests shared with the steering row, all but the gate and
// the presence of something to show.
bool followUpRowAllowed(const ToolbarRowInputs& in) {
  return !in.isVoicePresented && !ToolbarRows::pagerMoved(in.rightbarShownPercent) && !in.educationPending &&
         in.textIsEmpty && !in.hasAttachments && !in.isKeyboardPresented && in.canShowFollowups &&
         !in.companionSelected && !in.readAloudOpen;
}

}  // namespace

bool ToolbarRows::showPresets(const ToolbarRowInputs& in) {
  if (!in.isConversationEmpty) return false;
  if (in.isEditing || in.isEditingImage) return false;
  if (in.requestsImageGeneration) return false;
  if (in.isTemporaryChat || in.isVoicePresented || pagerMoved(in.rightbarShownPercent)) return false;
  if (!in.canShowPresets) return false;
  // With the keyboard down a draft leaves the presets up; with it up, one typed letter hides them.
  // Typeaheads need both text and keyboard, so the two rows never show together.
  return !in.isKeyboardPresented || (in.textIsEmpty && !in.hasAttachments);
}

bool ToolbarRows::showFollowUps(const ToolbarRowInputs& in) {
  return !in.inlineFollowUpsEnabled && (in.hasFollowUps || in.hasSteeringOption) && followUpRowAllowed(in);
}

// Does not read `hasSteeringOption`: true says that the row is allowed, not that there is an
// offer.
bool ToolbarRows::showSteeringRow(const ToolbarRowInputs& in) {
  return in.inlineFollowUpsEnabled && followUpRowAllowed(in);
}

bool ToolbarRows::showTypeaheads(const ToolbarRowInputs& in) {
  return !in.textIsEmpty && !in.hasAttachments && in.hasTypeaheads && in.isKeyboardPresented;
}

bool ToolbarRows::companionBarVisible(bool companionsLayout, bool isCharactersGridPresented, bool isLoadingAvatar) {
  return companionsLayout && !isCharactersGridPresented && !isLoadingAvatar;
}

bool ToolbarRows::swipeDismissesKeyboard(bool allowsButtonPresses, bool hasTextSelection, double translationX,
                                         double translationY) {
  if (!allowsButtonPresses || hasTextSelection) return false;
  // Both bounds are strict: (7, 11) dismisses, (8, 11) and (0, 10) do not. Upward drags are
  // negative and fail.
  return std::abs(translationX) < 8 && translationY > 10;
}

}  // namespace zorb::input
