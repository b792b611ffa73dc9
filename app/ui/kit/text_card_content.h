// TextCardContent: a small card row: a circular picture loaded from a web
// address, a bold title with an optional faint text at the end of its line
// (an age, say), a faint description under it and a body text under the
// whole header. The sources' post rows build it from a post: the author's
// picture, name and "@handle", the post's age and its text.
//
// The four lengths grow and shrink with the user's text size from the
// values given. The body text may carry the five basic HTML entities; they
// are decoded (`decodeEntities`) and the text is shown as it is, never
// looked up as a localisation key.
//
// Declarative node; built on the main loop. The picture comes through the
// app's image pipeline in the environment; without a pipeline or a valid
// address the circle stays a faint placeholder.
//
//   Node card = TextCardContent({.imageURL = post.avatar, .title = "Ada", .description = "@ada",
//                                .recentString = "2h", .content = post.text, .contentLineLimit = 6,
//                                .imageLength = 32, .verticalSpacing = 8, .headerHorizontalSpacing = 8,
//                                .headerVerticalSpacing = 2});
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct TextCard {
  std::string imageURL;
  std::string title;
  std::string description;
  std::optional<std::string> recentString;
  std::string content;
  int contentLineLimit = 1;
  double imageLength = 32;
  double verticalSpacing = 8;
  double headerHorizontalSpacing = 8;
  double headerVerticalSpacing = 2;
};

ui::Node TextCardContent(TextCard card);

// "&lt;", "&gt;", "&quot;", "&apos;" and then "&amp;" replaced throughout,
// in that order, so an ampersand decoding produces never starts another
// entity ("&amp;lt;" stays "&lt;").
std::string decodeEntities(std::string_view text);

}  // namespace zorb::appui
