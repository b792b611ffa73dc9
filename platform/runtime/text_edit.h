// TextEdit: one change of a UTF-8 text: `removed` bytes at byte `offset`
// replaced by `inserted`. Typing a character, deleting one, pasting and
// replacing the whole text are all edits; an edit that removes nothing and
// inserts nothing leaves the text as it was.
//
// A value type with no thread rule of its own.
//
// Example:
//   std::string text = "Hello";
//   TextEdit{.offset = 5, .inserted = "!"}.applyTo(text);   // "Hello!"
//   TextEdit::between("Hello!", "Help!");   // {offset 3, removed 2, "p"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorb::runtime {

struct TextEdit {
  std::size_t offset = 0;
  std::size_t removed = 0;
  std::string inserted;

  bool operator==(const TextEdit&) const = default;

  // Whether its range lies inside `text` and starts and ends on character
  // boundaries (never inside a multi-byte UTF-8 sequence). An edit that does
  // not fit must not be applied.
  bool fits(std::string_view text) const;
  // Whether applying it to `text` (which it fits) gives another text.
  bool changes(std::string_view text) const;
  // Applies it to `text`, which it fits, in place: only the edited range and
  // what follows it move.
  void applyTo(std::string& text) const;

  // The smallest edit that turns `from` into `to`: the longest common start,
  // then the longest common end of what is left, stay; the range between is
  // replaced. Equal texts give an edit that changes nothing, at the end.
  // Ranges fall on character boundaries when both texts are valid UTF-8.
  static TextEdit between(std::string_view from, std::string_view to);
};

}  // namespace zorb::runtime
