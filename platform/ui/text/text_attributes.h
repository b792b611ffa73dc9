// TextAttributes: the attributes of one run of an attributed string. Every
// attribute is optional; an absent one falls back to the default of whoever
// draws the text (the label's font, the label colour, ...).
//
// A value; any thread. `merge` combines two sets key by key with either the
// keep-new policy (add attributes) or the keep-current policy (fill in only
// what is missing). `custom` holds attributes the app defines itself, by key.
//
// The attributes most runs leave unset (a background, a link, decoration
// colours, a paragraph style, descriptions and tags) are held shared (see
// SharedOptional): every run of an attributed string holds a set, copied
// with the string and compared whenever a label is configured again, and a
// plain set so stays small, copying and comparing little beyond its font
// and colour. They read and are set as optionals.
//
//   TextAttributes a;
//   a.font = Font::preferred(TextStyle::body);
//   a.foregroundColor = Color::system(SystemColor::label);
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/text/paragraph_style.h"
#include "platform/ui/text/shared_optional.h"
#include "platform/ui/text/text_attachment.h"

namespace zorb::ui {

enum class UnderlineStyle { none, single, thick, double_ };

enum class MergePolicy { keepNew, keepCurrent };

struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  SharedOptional<Color> backgroundColor;
  SharedOptional<std::string> link;
  std::optional<UnderlineStyle> underlineStyle;
  SharedOptional<Color> underlineColor;
  std::optional<UnderlineStyle> strikethroughStyle;
  SharedOptional<Color> strikethroughColor;
  std::optional<double> baselineOffset;
  std::optional<double> kern;
  SharedOptional<ParagraphStyle> paragraphStyle;
  OptionalAttachment attachment;
  SharedOptional<std::string> alternateDescription;
  SharedOptional<std::string> textItemTag;
  std::map<std::string, std::string> custom;

  bool empty() const;
  // Combines `other` into this set under `policy`.
  void merge(const TextAttributes& other, MergePolicy policy = MergePolicy::keepNew);

  bool operator==(const TextAttributes&) const = default;
};

}  // namespace zorb::ui
