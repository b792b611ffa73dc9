/*
 * Supplies the default tab stops and combines attribute sets. Merging passes the optional
 * attributes through one helper that applies the policy, then treats the custom map the same way,
 * key by key.
 */
#include "platform/ui/text/text_attributes.h"

namespace zorb::ui {

// Built once, on first use: twelve left tabs 28 points apart, from 28 to 336.
const std::vector<TextTab>& TabStops::defaults() {
  static const std::vector<TextTab> tabs = [] {
    std::vector<TextTab> t;
    for (int i = 1; i <= 12; ++i) t.push_back({TextAlignment::left, 28.0 * i});
    return t;
  }();
  return tabs;
}

namespace {
template <class Optional>
void mergeOne(Optional& mine, const Optional& theirs, MergePolicy policy) {
  // An absent value never clears one that is set, under either policy.
  if (!theirs) return;
  if (policy == MergePolicy::keepNew || !mine) mine = theirs;
}
}  // namespace

bool TextAttributes::empty() const { return *this == TextAttributes{}; }

// A new attribute has to be listed here by hand, or merging silently drops it.
void TextAttributes::merge(const TextAttributes& o, MergePolicy policy) {
  mergeOne(font, o.font, policy);
  mergeOne(foregroundColor, o.foregroundColor, policy);
  mergeOne(backgroundColor, o.backgroundColor, policy);
  mergeOne(link, o.link, policy);
  mergeOne(underlineStyle, o.underlineStyle, policy);
  mergeOne(underlineColor, o.underlineColor, policy);
  mergeOne(strikethroughStyle, o.strikethroughStyle, policy);
  mergeOne(strikethroughColor, o.strikethroughColor, policy);
  mergeOne(baselineOffset, o.baselineOffset, policy);
  mergeOne(kern, o.kern, policy);
  mergeOne(paragraphStyle, o.paragraphStyle, policy);
  mergeOne(attachment, o.attachment, policy);
  mergeOne(alternateDescription, o.alternateDescription, policy);
  mergeOne(textItemTag, o.textItemTag, policy);
  for (const auto& [key, value] : o.custom) {
    if (policy == MergePolicy::keepNew) {
      custom[key] = value;
    } else {
      custom.emplace(key, value);
    }
  }
}

}  // namespace zorb::ui
