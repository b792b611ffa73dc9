// ToolbarNeighbours: what the toolbar's content follows of the screens and
// app-wide models above it: the main screen's pages and presentations, the
// transcript's bottom, the composer's keyboard, feature-flag updates,
// attachments that became invalid, the selected model, and where the
// toolbar's measured sizes go app-wide. The layers above fill it with their
// own subjects; a member left empty reads as its default (nothing presented,
// the chat page, at the bottom, no keyboard) and is never followed.
//
// Plain holder; main loop. The publishers' sources must outlive the content
// that follows them.
//
//   ToolbarNeighbours n;
//   n.isVoicePresented = main->isVoicePresented;
//   n.keyboardPresented = keyboard->keyboardPresentedByObservedKeyboard;
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/chat/chat_screen_state.h"
#include "app/models/message_attachment.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/core/size.h"

namespace zorb::input {

struct ToolbarNeighbours {
  // ---- The main screen ----
  std::optional<runtime::Publisher<bool>> isVoicePresented;
  std::optional<runtime::Publisher<bool>> isCharacterPresented;
  std::optional<runtime::Publisher<bool>> isCharactersGridPresented;
  // A companion character is being loaded (read when the bars are laid out).
  std::function<bool()> isLoadingAvatar;
  // The pager's page, and how far it has moved right of the chat page.
  std::optional<runtime::Publisher<chat::SidebarLayout>> isSidebarShown;
  std::optional<runtime::Publisher<double>> rightbarShownPercent;
  std::optional<runtime::Publisher<bool>> isFullscreenModeEnabled;
  std::optional<runtime::Publisher<bool>> enableCamera;
  // Read when the rows are laid out.
  std::function<bool()> isCompanionSelected;
  std::function<bool()> isEducationPending;

  // ---- The transcript and the composer's keyboard ----
  std::optional<runtime::Publisher<bool>> isAtBottom;
  // A paragraph of a reasoning trace is selected (the toolbar fades out).
  std::optional<runtime::Publisher<bool>> isReasoningParagraphSelected;
  // Where the follow-up row reports that it is shown and its height.
  runtime::CurrentValueSubject<bool>* isShowingFollowUpSuggestions = nullptr;
  runtime::CurrentValueSubject<double>* followUpSuggestionsHeight = nullptr;
  std::optional<runtime::Publisher<bool>> keyboardPresented;
  std::optional<runtime::Publisher<std::monostate>> keyboardDidHide;

  // ---- The app ----
  std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
  std::optional<runtime::Publisher<models::MessageAttachment>> invalidateMessageAttachment;
  // Whether the selected model has a reasoning variant: the current value
  // first, then one per change of the selection.
  std::optional<runtime::Publisher<bool>> selectedModelHasReasoning;
  // The app view model's copies of the toolbar's measured sizes.
  runtime::CurrentValueSubject<std::optional<ui::Size>>* appToolbarContentSize = nullptr;
  runtime::CurrentValueSubject<std::optional<ui::Size>>* appImageModeControlsContentSize = nullptr;
};

}  // namespace zorb::input
