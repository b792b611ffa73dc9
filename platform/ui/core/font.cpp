/*
 * Builds font requests and derives changed copies of them, leaving the original untouched. A text
 * style set by `preferred` survives the derived copies, which is what lets `forCategory` look up a
 * new size later.
 */
#include "platform/ui/core/font.h"

#include <cstdio>

namespace zorb::ui {

namespace {
// Indexed by the numeric value of FontWeight, so the order must match that enum.
constexpr const char* kWeightNames[] = {"ultraLight", "thin",     "light", "regular", "medium",
                                        "semibold",   "bold",     "heavy", "black"};
}  // namespace

Font Font::systemFont(double size, FontWeight weight, FontDesign design) {
  Font f;
  f.size_ = size;
  f.weight_ = weight;
  f.design_ = design;
  return f;
}

Font Font::custom(std::string family, double size) {
  Font f;
  f.family_ = std::move(family);
  f.size_ = size;
  return f;
}

// The free `pointSize` needs its namespace here, because the member of the same name hides it.
Font Font::preferred(TextStyle style, ContentSizeCategory category) {
  Font f = systemFont(zorb::ui::pointSize(style, category), defaultWeight(style));
  f.textStyle_ = style;
  return f;
}

Font Font::withSize(double size) const {
  Font f = *this;
  f.size_ = size;
  return f;
}

Font Font::withWeight(FontWeight weight) const {
  Font f = *this;
  f.weight_ = weight;
  return f;
}

Font Font::withDesign(FontDesign design) const {
  Font f = *this;
  f.design_ = design;
  return f;
}

Font Font::italic() const {
  Font f = *this;
  f.italic_ = true;
  return f;
}

Font Font::monospacedDigit() const {
  Font f = *this;
  f.monospacedDigit_ = true;
  return f;
}

// The style's size replaces the current one, so a size set through `withSize` on a preferred font
// is lost; weight, design and italics stay.
Font Font::forCategory(ContentSizeCategory category) const {
  if (!textStyle_) return *this;
  return withSize(zorb::ui::pointSize(*textStyle_, category));
}

// `%g` drops trailing zeros: 17.0 prints as "17" and 12.5 as "12.5".
std::string Font::description() const {
  char size[32];
  std::snprintf(size, sizeof size, "%g", size_);
  std::string s = (family_.empty() ? std::string("System") : family_) + " " + size + " " +
                  kWeightNames[static_cast<int>(weight_)];
  if (italic_) s += " italic";
  if (design_ == FontDesign::monospaced) s += " mono";
  if (design_ == FontDesign::rounded) s += " rounded";
  if (design_ == FontDesign::serif) s += " serif";
  if (monospacedDigit_) s += " monodigits";
  return s;
}

}  // namespace zorb::ui
