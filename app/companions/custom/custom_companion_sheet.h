// CustomCompanionSheet: the one editor of a custom companion, a user-made
// variant of a built-in companion (a name, instructions that add to or
// replace the companion's own system prompt, and greetings it may open a
// conversation with). It edits four values its host owns and reports the
// user's decision through three actions; it stores nothing itself.
//
// Save is enabled when the instructions, less leading and trailing spaces
// and tabs, are not empty and, with the replace switch on, the name is not
// empty either. Line breaks are not trimmed. Values are handed on exactly
// as typed. Cancel and Delete clear the name and instructions (greetings
// and the switch stay); Save clears nothing.
//
// Declarative nodes; built and run on the main loop.
//
//   Node sheet = CustomCompanionSheet({.originalCompanionName = "Mirel", .title = title, ...});
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

using CustomCompanionSave = std::function<void(const std::string& name, const std::string& instructions,
                                               const std::vector<std::string>& greetings, bool replace)>;

struct CustomCompanionSheetValues {
  double innerSpacing = 12;
  std::string originalCompanionName;
  ui::Binding<std::string> title;
  ui::Binding<std::string> prompt;
  ui::Binding<std::vector<std::string>> greetings;
  ui::Binding<bool> shouldReplaceSystemPrompt;
  CustomCompanionSave onSave;
  std::function<void()> onDelete;  // empty: no Delete row
  std::function<void()> onDismiss;
};

// `text` without leading and trailing spaces (Unicode space separators) and
// tabs; line breaks stay.
std::string_view trimSpacesAndTabs(std::string_view text);
bool customCompanionCanSave(std::string_view title, std::string_view prompt, bool shouldReplaceSystemPrompt);
// "me" with the switch on, the companion's name otherwise.
std::string customCompanionSubject(const std::string& originalCompanionName, bool shouldReplaceSystemPrompt);

// The sheet's three decisions, as its buttons run them.
void cancelCustomCompanionSheet(const CustomCompanionSheetValues& values);
void saveCustomCompanionSheet(const CustomCompanionSheetValues& values);
void deleteCustomCompanionSheet(const CustomCompanionSheetValues& values);

ui::Node CustomCompanionSheet(CustomCompanionSheetValues values);

}  // namespace zorb::companions
