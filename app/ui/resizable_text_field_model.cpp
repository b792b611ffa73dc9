/*
 * Keeps the typing-time record in step with editing events, and works out the text an edit will
 * leave before the view applies it. Both edit handlers follow one path: check the range, decide on
 * autocorrection, splice, announce the result, and start the clock if the text was empty. The
 * subscriptions made in the constructor capture this object and are kept in its own set.
 */
#include "app/ui/resizable_text_field_model.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/unicode_text.h"

namespace zorb::appui {

ResizableTextFieldModel::ResizableTextFieldModel(const runtime::Clock& clock, TypingTime& typingTime)
    : clock_(clock), typingTime_(typingTime) {
  // Focusing a field that already holds text restarts the measure.
  didBeginEditing.sink([this](const std::string& text) {
    // An empty field leaves the record alone; the first edit that makes it non-empty sets the
    // start.
    if (text.empty()) return;
    typingTime_.inputStartDate.reset();
    typingTime_.inputDuration = 0;
  }).store(cancellables_);
  didEndEditing.sink([this](const std::string& text) {
    if (text.empty()) {
      typingTime_.inputStartDate.reset();
      typingTime_.inputDuration = 0;
      return;
    }
    if (!typingTime_.inputStartDate) return;
    // Adds to earlier stretches rather than replacing them; clearing the start afterwards keeps
    // the same stretch from being counted twice.
    typingTime_.inputDuration +=
        std::chrono::duration<double>(clock_.now() - *typingTime_.inputStartDate).count();
    typingTime_.inputStartDate.reset();
  }).store(cancellables_);
}

ResizableTextFieldModel::EditOutcome ResizableTextFieldModel::willChangeText(const std::string& oldText,
                                                                             ui::TextRange range,
                                                                             const std::string& replacement) {
  EditOutcome outcome;
  const std::u16string old16 = foundation::utf8ToUtf16(oldText);
  const std::u16string replacement16 = foundation::utf8ToUtf16(replacement);
  // Location is tested first so that the subtraction cannot wrap. With 5 units, location 3 and
  // length 3 fail because only 2 units remain.
  if (range.location > old16.size() || range.length > old16.size() - range.location) {
    // Cannot be mapped: allowed, but nothing is announced.
    outcome.autocorrect = old16.size() + replacement16.size() <= kLongTextUnits;
    return outcome;
  }
  const std::size_t newLength = old16.size() - range.length + replacement16.size();
  outcome.autocorrect = newLength <= kLongTextUnits;
  std::u16string next = old16;
  next.replace(range.location, range.length, replacement16);
  outcome.newText = foundation::utf16ToUtf8(next);
  userModifiedText.send(*outcome.newText);
  if (oldText.empty() && !outcome.newText->empty()) typingTime_.inputStartDate = clock_.now();
  return outcome;
}

ResizableTextFieldModel::EditOutcome ResizableTextFieldModel::willChangePlacedText(const std::string& oldText,
                                                                                   const PlacedEdit& edit,
                                                                                   const std::string& replacement) {
  EditOutcome outcome;
  // Units and bytes must both fit; otherwise newText stays empty and nothing is sent.
  if (edit.units.location > edit.oldUnits || edit.units.length > edit.oldUnits - edit.units.location ||
      edit.byteOffset > oldText.size() || edit.removedBytes > oldText.size() - edit.byteOffset) {
    outcome.autocorrect = edit.oldUnits + edit.insertedUnits <= kLongTextUnits;
    return outcome;
  }
  // Units decide the limit, bytes the splice below. From 8000 units, replacing one with one keeps
  // autocorrection; replacing one with two gives 8001 and turns it off.
  outcome.autocorrect = edit.oldUnits - edit.units.length + edit.insertedUnits <= kLongTextUnits;
  std::string next;
  next.reserve(oldText.size() - edit.removedBytes + replacement.size());
  next.append(oldText, 0, edit.byteOffset);
  next.append(replacement);
  next.append(oldText, edit.byteOffset + edit.removedBytes);
  outcome.newText = std::move(next);
  userModifiedText.send(*outcome.newText);
  if (oldText.empty() && !outcome.newText->empty()) typingTime_.inputStartDate = clock_.now();
  return outcome;
}

double ResizableTextFieldModel::fieldHeight(std::optional<double> minHeight, std::optional<double> height) {
  return std::max(minHeight.value_or(0), height.value_or(0));
}

}  // namespace zorb::appui
