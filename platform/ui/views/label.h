// Label: read-only text, plain or attributed, laid out by the view's text
// measurer with a line limit and a line-break mode.
//
// Lives on the main loop.
//
//   auto label = std::make_shared<Label>();
//   label->setText("Hello");
//   label->setFont(Font::preferred(TextStyle::headline));
//   label->numberOfLines = 0;
//   Size s = label->sizeThatFits({200, 1e9});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/core/font.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/paragraph_style.h"
#include "platform/ui/text/text_layout.h"
#include "platform/ui/views/drawn_value.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class TextMeasurer;

class Label : public View {
 public:
  explicit Label(const Rect& frame = {}) : View(frame) { setUserInteractionEnabled(false); }
  std::string className() const override { return "Label"; }

  std::string text() const { return attributed_.string(); }
  void setText(std::string_view text);
  // Runs without a font, colour or paragraph style take the label's.
  const AttributedString& attributedText() const { return attributed_; }
  void setAttributedText(AttributedString s);
  const Font& font() const { return font_; }
  void setFont(Font f);
  DrawnValue<Color> textColor{*this, Color::system(SystemColor::label)};
  // Runs carrying a link are drawn in this colour, whatever their own; none
  // leaves them as they are.
  DrawnValue<std::optional<Color>> linkColor{*this, std::nullopt};
  DrawnValue<TextAlignment> textAlignment{*this, TextAlignment::natural};
  // 0: as many lines as needed.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m);
  // Width at which a multi-line label wraps when sizing itself.
  double preferredMaxLayoutWidth = 0;
  // Sets a text-style font at the size of the window's content size
  // category, when the label enters a window, when the font is set and when
  // the category changes.
  bool adjustsFontForContentSizeCategory = false;
  // Text that does not fit the label's width (or its lines) is drawn
  // smaller, down to `minimumScaleFactor` of its size (0: as small as it
  // takes), before it truncates; at the size chosen no word is broken
  // between its letters. The label still asks for its text's full size.
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);
  // Extra space between the lines of each paragraph, for the runs whose
  // text brings no paragraph style of its own.
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing);

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;
  // The lines as they are drawn in the current bounds. Kept until the
  // text, a setting, the bounds' size, the colours, the alignment, the
  // layout direction or the window's text measurer changes: each frame
  // draws (or sketches) every label, most of which hold still.
  const TextLayout& textLayout() const;
  // The attributed text with the label's defaults filled in.
  AttributedString resolvedText() const;

  void traitCollectionDidChange(const TraitCollection& previous) override;
  void didMoveToWindow() override;

 private:
  TextContainer container(Size size) const;
  bool shrinks() const { return adjustsFontSizeToFitWidth_ && minimumScaleFactor_ < 1; }
  // The text laid out in `size`, at the largest scale down to the minimum
  // at which it fits when the label shrinks text and `fit` holds.
  // `measuring`: the layout is read for its size only (see
  // TextContainer::geometryOnly); a text of one run is then laid out
  // without a copy, its defaults given by the container.
  TextLayout fittedLayout(const TextMeasurer& measurer, Size size, bool measuring = false, bool fit = true) const;
  // The paragraph style that runs without one take.
  ParagraphStyle paragraphDefaults() const;
  void invalidateMeasurements() const {
    cacheCount_ = 0;
    cacheNext_ = 0;
    drawn_.reset();
  }
  // Recent measurements: (measurer, offered width) -> size, the oldest
  // replaced first. Kept in the label itself: a layout pass over many
  // labels reads no other memory for them.
  struct Measured {
    const TextMeasurer* measurer;
    double width;
    Size size;
  };
  // What a measurement the cache answers reads comes first, in the line
  // after the view's own fields: the line limit, the counts and the first
  // entries; the text is read only when it is measured.
  int numberOfLines_ = 1;
  mutable std::uint8_t cacheCount_ = 0;
  mutable std::uint8_t cacheNext_ = 0;  // the entry a full cache replaces next
  mutable std::array<Measured, 4> cache_;
  // The layout last drawn, and what it was laid out for besides what the
  // setters watch.
  struct Drawn {
    const TextMeasurer* measurer;
    Size size;
    Color textColor;
    std::optional<Color> linkColor;
    TextAlignment textAlignment;
    LayoutDirection direction;
    TextLayout layout;
    bool laidOutFor(const TextMeasurer* m, Size s, const Label& label) const;
  };
  mutable std::optional<Drawn> drawn_;
  AttributedString attributed_;
  Font font_ = Font::systemFont(17);
  LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
  bool adjustsFontSizeToFitWidth_ = false;
  double minimumScaleFactor_ = 0;
  double lineSpacing_ = 0;
};

}  // namespace zorb::ui
