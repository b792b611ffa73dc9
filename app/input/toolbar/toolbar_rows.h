// ToolbarRows: which rows the toolbar shows above and beside its input bars,
// decided from what the toolbar currently knows.
//
// - presets: an empty, non-temporary conversation, nothing being edited, no
//   image generation requested, neither voice mode nor another pager page,
//   not just after the program cleared the text; with the keyboard up only
//   while the composer is empty;
// - follow-ups: the gate "ios_inline_follow_ups_enabled" off, suggestions
//   or a steering offer, an empty composer with the keyboard down, no
//   education tip pending, no companion selected, no read-aloud bar, the
//   pager on the chat page and not in voice mode;
// - the steering chip alone: the same with the gate on, whether there are
//   suggestions or not (they are shown in the reply instead);
// - typeaheads: text typed with the keyboard up, no attachments, and
//   suggestions to show.
// The pager counts as moved past 0.05 of a page width (0.05 itself is not).
//
// Pure functions; any thread.
//
//   ToolbarRowInputs in{.isConversationEmpty = true};
//   if (ToolbarRows::showPresets(in)) showPresetsRow();
#pragma once

namespace zorb::input {

struct ToolbarRowInputs {
  bool isConversationEmpty = false;
  bool isEditing = false;
  bool isEditingImage = false;
  // The composition's tool overrides ask for image generation.
  bool requestsImageGeneration = false;
  bool isTemporaryChat = false;
  bool isVoicePresented = false;
  // How far the pager has moved right of the chat page, in page widths.
  double rightbarShownPercent = 0;
  bool isKeyboardPresented = false;
  // The composer's text is empty / holds attachments.
  bool textIsEmpty = true;
  bool hasAttachments = false;
  bool inlineFollowUpsEnabled = false;
  bool educationPending = false;
  bool hasFollowUps = false;
  bool hasSteeringOption = false;
  bool canShowFollowups = true;
  // False for a moment after the program cleared the composer's text.
  bool canShowPresets = true;
  bool companionSelected = false;
  bool readAloudOpen = false;
  bool hasTypeaheads = false;
};

struct ToolbarRows {
  static bool pagerMoved(double rightbarShownPercent) { return rightbarShownPercent > 0.05; }
  static bool showPresets(const ToolbarRowInputs& in);
  static bool showFollowUps(const ToolbarRowInputs& in);
  static bool showSteeringRow(const ToolbarRowInputs& in);
  static bool showTypeaheads(const ToolbarRowInputs& in);
  // The companion bar: the companions layout, no grid, no avatar loading.
  static bool companionBarVisible(bool companionsLayout, bool isCharactersGridPresented, bool isLoadingAvatar);
  // The toolbar lets every touch through while the companion grid is shown
  // in the companions layout.
  static bool isDisabled(bool isCharactersGridPresented, bool companionsLayout) {
    return isCharactersGridPresented && companionsLayout;
  }
  // A drag in the toolbar dismisses the keyboard when presses are allowed,
  // no text is selected, and it moves less than 8 points across and more
  // than 10 points down.
  static bool swipeDismissesKeyboard(bool allowsButtonPresses, bool hasTextSelection, double translationX,
                                     double translationY);
};

}  // namespace zorb::input
