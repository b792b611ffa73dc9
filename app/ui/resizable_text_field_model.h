// ResizableTextFieldModel: what the composer's growing text input and its
// owner share: the text, selection and editing state going out, text and
// focus requests coming in, plus the typing-time measure for analytics.
//
// Also holds the input's pure rules: the height of the text (grows with the
// text up to ten lines, never measured past 8000 UTF-16 units), the height of
// the field around it, and the handling of one edit.
//
// Lives on the main loop. The owner keeps it; the text input refers to it
// weakly. The clock and typing-time record must outlive it.
//
//   ResizableTextFieldModel model(clock, typingTime);
//   auto sub = model.hardwareKeyboardReturned.sink([&](int) { send(); });
//   model.updateText.send("");
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/text_subject.h"
#include "platform/ui/text/text_range.h"

namespace zorb::appui {

// Time spent typing the message being composed: set when typing starts,
// accumulated when editing ends, read and cleared when a message is sent.
struct TypingTime {
  std::optional<runtime::Clock::TimePoint> inputStartDate;
  double inputDuration = 0;  // seconds
};

class ResizableTextFieldModel {
 public:
  // Past this many UTF-16 units the text is not measured and autocorrection
  // and spell checking are switched off.
  static constexpr std::size_t kLongTextUnits = 8000;
  static constexpr int kMaximumLines = 10;

  ResizableTextFieldModel(const runtime::Clock& clock, TypingTime& typingTime);
  ResizableTextFieldModel(const ResizableTextFieldModel&) = delete;
  ResizableTextFieldModel& operator=(const ResizableTextFieldModel&) = delete;

  runtime::PassthroughSubject<int> hardwareKeyboardReturned;
  runtime::PassthroughSubject<int> createNewline;
  runtime::PassthroughSubject<std::string> updateText;
  runtime::PassthroughSubject<std::string> userModifiedText;
  // The text as the input shows it. Its followers keep their copies from
  // its edits; the input itself may send whole texts.
  runtime::TextSubject currentText;
  runtime::PassthroughSubject<bool> becomeFirstResponder;
  runtime::PassthroughSubject<std::string> didBeginEditing;
  runtime::PassthroughSubject<std::string> didEndEditing;
  runtime::CurrentValueSubject<ui::TextRange> selectedRange{ui::TextRange{0, 0}};
  bool isFirstResponder = false;
  runtime::PassthroughSubject<int> updateTextViewHeight;

  // What an edit means for the input: the text it will read afterwards
  // (empty when the range does not fit the text), and whether
  // autocorrection and spell checking stay on.
  struct EditOutcome {
    std::optional<std::string> newText;
    bool autocorrect = true;
  };
  // Runs before the edit is applied (it is always allowed): announces the new
  // text on `userModifiedText` and starts the typing time when an empty text
  // becomes non-empty.
  EditOutcome willChangeText(const std::string& oldText, ui::TextRange range, const std::string& replacement);
  // The same, for a text view that knows the edit's place in bytes too
  // (`bytes`, in `oldText`) and the text's length in UTF-16 units: nothing
  // of the text is converted.
  struct PlacedEdit {
    ui::TextRange units;
    std::size_t byteOffset = 0;
    std::size_t removedBytes = 0;
    std::size_t oldUnits = 0;
    std::size_t insertedUnits = 0;
  };
  EditOutcome willChangePlacedText(const std::string& oldText, const PlacedEdit& edit, const std::string& replacement);

  // The text's height: the fitting height (asked only for texts up to
  // kLongTextUnits) capped at ten lines of the font.
  template <class Fitting>
  static double textHeight(std::size_t utf16Length, double lineHeight, Fitting fittingHeight) {
    const double maximum = lineHeight * kMaximumLines;
    if (utf16Length > kLongTextUnits) return maximum;
    const double fitting = fittingHeight();
    return maximum > fitting ? fitting : maximum;
  }
  // The field's height around a text of `height`: at least `minHeight`.
  static double fieldHeight(std::optional<double> minHeight, std::optional<double> height);

 private:
  const runtime::Clock& clock_;
  TypingTime& typingTime_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::appui
