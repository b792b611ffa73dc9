#include "platform/ui/core/text_style.h"

namespace zorb::ui {

namespace {

// Point sizes per Dynamic Type size: xSmall, small, medium, large (default),
// xLarge, xxLarge, xxxLarge, then accessibility medium .. extra-extra-extra large.
constexpr double kSizes[11][kContentSizeCategoryCount] = {
    /* largeTitle  */ {31, 32, 33, 34, 36, 38, 40, 44, 48, 52, 56, 60},
    /* title1      */ {25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58},
    /* title2      */ {19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56},
    /* title3      */ {17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 49, 55},
    /* headline    */ {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53},
    /* subheadline */ {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49},
    /* body        */ {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53},
    /* callout     */ {13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51},
    /* footnote    */ {12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44},
    /* caption1    */ {11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43},
    /* caption2    */ {11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 41},
};

constexpr std::string_view kNames[11] = {"largeTitle", "title1",   "title2",   "title3",
                                         "headline",   "subheadline", "body", "callout",
                                         "footnote",   "caption1", "caption2"};

}  // namespace

double pointSize(TextStyle style, ContentSizeCategory category) {
  return kSizes[static_cast<int>(style)][indexOf(category)];
}

double defaultPointSize(TextStyle style) { return pointSize(style, ContentSizeCategory::large); }

FontWeight defaultWeight(TextStyle style) {
  return style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular;
}

std::string_view name(TextStyle style) { return kNames[static_cast<int>(style)]; }

}  // namespace zorb::ui
