// Font: a font request (family or the system font, point size, weight,
// italic, design, monospaced digits, and the text style it came from).
//
// A value; any thread. A Font names what text should look like; the text
// measurer maps it to an actual face and answers its metrics (line height,
// ascender, ...). An empty family means the system font. Fonts made from a
// text style remember it so that they can be rescaled for another Dynamic
// Type size.
//
//   Font title = Font::preferred(TextStyle::title3).withWeight(FontWeight::medium);
//   Font code = Font::monospacedSystemFont(Font::preferred(TextStyle::footnote).pointSize(),
//                                          FontWeight::regular);
#pragma once

#include <optional>
#include <string>

#include "platform/ui/core/font_weight.h"
#include "platform/ui/core/text_style.h"

namespace zorb::ui {

class Font {
 public:
  // The system font at 17 points, regular (the body size).
  Font() = default;

  static Font systemFont(double size, FontWeight weight = FontWeight::regular,
                         FontDesign design = FontDesign::standard);
  static Font boldSystemFont(double size) { return systemFont(size, FontWeight::bold); }
  static Font italicSystemFont(double size) { return systemFont(size).italic(); }
  static Font monospacedSystemFont(double size, FontWeight weight = FontWeight::regular) {
    return systemFont(size, weight, FontDesign::monospaced);
  }
  // Proportional letters with fixed-width digits.
  static Font monospacedDigitSystemFont(double size, FontWeight weight = FontWeight::regular) {
    return systemFont(size, weight).monospacedDigit();
  }
  // A font family by name ("Menlo", "DejaVu Sans"); whether it is installed
  // is the measurer's business, which falls back to the system font.
  static Font custom(std::string family, double size);
  // The font of a text style at a Dynamic Type size, in the style's weight.
  static Font preferred(TextStyle style,
                        ContentSizeCategory category = ContentSizeCategory::large);

  Font withSize(double size) const;
  Font withWeight(FontWeight weight) const;
  Font withDesign(FontDesign design) const;
  Font italic() const;
  Font bold() const { return withWeight(FontWeight::bold); }
  Font monospacedDigit() const;
  // The same font for another Dynamic Type size: fonts with a text style
  // take that style's size there; others keep their size.
  Font forCategory(ContentSizeCategory category) const;

  const std::string& familyName() const { return family_; }
  bool isSystem() const { return family_.empty(); }
  double pointSize() const { return size_; }
  FontWeight weight() const { return weight_; }
  bool isItalic() const { return italic_; }
  bool isBold() const { return isBoldWeight(weight_); }
  FontDesign design() const { return design_; }
  bool isMonospaced() const { return design_ == FontDesign::monospaced; }
  bool hasMonospacedDigits() const { return monospacedDigit_ || isMonospaced(); }
  std::optional<TextStyle> textStyle() const { return textStyle_; }

  // "System 17 regular", "System 13 semibold italic mono", "Menlo 12 regular".
  std::string description() const;

  bool operator==(const Font&) const = default;

 private:
  std::string family_;
  double size_ = 17;
  FontWeight weight_ = FontWeight::regular;
  bool italic_ = false;
  FontDesign design_ = FontDesign::standard;
  bool monospacedDigit_ = false;
  std::optional<TextStyle> textStyle_;
};

}  // namespace zorb::ui
