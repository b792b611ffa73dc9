// TextViewLayout: the laid-out lines of a text view's plain text, kept
// between edits so that a keystroke re-lays out only what it changed.
//
// The text is cut into paragraphs at "\n" ("\r\n" counts as one break); each
// paragraph keeps its lines, each line laid out on its own at the width.
// An edit inside one paragraph re-breaks from the line before the edited one
// until a new line starts where an old one did (shifted by the edit); from
// there the old lines stay. An edit that adds or removes breaks lays out the
// paragraphs it touches anew. The lines are those the measurer gives the
// whole text at that width, stacked without spacing (plain text has none).
//
// Lives on the main loop, inside its view; the measurer outlives it.
//
//   TextViewLayout layout;
//   layout.reset(text, font, width, measurer);
//   layout.replaced(text, edit);      // after the view's text changed
//   double h = layout.height();
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/font.h"
#include "platform/ui/text/text_layout.h"
#include "platform/ui/views/text_input.h"

namespace zorb::ui {

class TextMeasurer;

class TextViewLayout {
 public:
  // One laid-out line: its text's place in the paragraph and its layout,
  // whose one line starts at y 0.
  struct Line {
    std::size_t byteStart = 0;  // in the paragraph
    std::size_t unitStart = 0;
    std::size_t bytes = 0;
    std::size_t units = 0;
    double height = 0;
    TextLayout layout;
  };
  struct Paragraph {
    std::size_t bytes = 0;  // without the "\n" that ends it
    std::size_t units = 0;
    std::vector<Line> lines;
    double height = 0;
  };

  // Whether the layout is for this font, width and measurer.
  bool matches(const Font& font, double width, const TextMeasurer& measurer) const;
  // Lays out all of `text`.
  void reset(std::string_view text, const Font& font, double width, const TextMeasurer& measurer);
  // Follows one edit of the text; `text` is the text after it.
  void replaced(std::string_view text, const TextReplacement& edit);

  // The height of all the lines (an empty text has one empty line).
  double height() const { return height_; }
  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  // The caret before the UTF-16 offset `units`: x, the line's top and height.
  Rect caret(std::size_t units) const;

 private:
  // Lays out `text`, one paragraph without its break, from its byte
  // `fromByte` (a line's start, UTF-16 unit `fromUnit`); the lines end at
  // the paragraph's end, or with the last one whose end the text shows
  // whole when `whole` is false.
  std::vector<Line> layLines(std::string_view paragraph, std::size_t fromByte, std::size_t fromUnit,
                             bool whole) const;
  Paragraph layParagraph(std::string_view paragraph) const;
  // The paragraph `index` after an edit inside it (no break added or removed).
  void relayParagraph(std::size_t index, std::string_view paragraph, const TextReplacement& edit,
                      std::size_t paragraphByte, std::size_t paragraphUnit);
  void sumHeights();

  Font font_ = Font::systemFont(12);
  double width_ = -1;
  const TextMeasurer* measurer_ = nullptr;
  double emptyLineHeight_ = 0;
  std::vector<Paragraph> paragraphs_;
  double height_ = 0;
};

}  // namespace zorb::ui
