// The leaf views of the research steps and the sources sheet:
//  - PlumbexURLImageView: a remote picture (a favicon) from an address given
//    as text, through the image pipeline of the environment; a 3 % fill of
//    the primary colour while it loads or after it failed. The caller frames
//    and clips it.
//  - RemoteImageWithFailureMark: the same, with a "link" mark on the fill
//    after a failure (a post's avatar, a page row's favicon).
//  - PlumbexIndicatorView: a research item's marker: a disc with a check
//    cut out of it for a finished item, a spinning ring (drawn at full size)
//    for the item still running; 20 points square, scaled to 70 % when done.
//  - VanePostView: a card that previews one social-network post and opens it
//    when tapped.
//
// Declarative nodes; built on the main loop.
//
//   Node icon = PlumbexURLImageView(faviconAddress(origin, page.url)).frame(16, 16).clipShape(circle);
//   Node card = VanePostView(VanePost::forResearchStep(post, now, openURL));
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/models/date.h"
#include "app/models/post.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node PlumbexURLImageView(std::string url);
ui::Node RemoteImageWithFailureMark(std::string url);
ui::Node PlumbexIndicatorView(bool isLast);

struct VanePost {
  std::string url;
  std::optional<std::string> profileImageURL;
  std::string title;
  std::string description;
  std::optional<std::string> recentString;
  std::string content;
  int contentLineLimit = 5;
  double width = 220;
  double imageLength = 28;
  double verticalSpacing = 8;
  double headerHorizontalSpacing = 8;
  double headerVerticalSpacing = 2;
  double horizontalPadding = 12;
  double verticalPadding = 8;
  // Opens `url` (the app's open-in-application action).
  std::function<void(const std::string&)> open;

  // The card of a post cited by a research step: the avatar without
  // "_normal", "@" and the handle, the post's age in abbreviated units.
  static VanePost forResearchStep(const models::Post& post, const std::string& postURL, models::Date now,
                                  std::function<void(const std::string&)> open);
};

ui::Node VanePostView(const VanePost& post);

// The card's content alone (avatar, name, handle, age, text), without
// paddings, background or button.
ui::Node TextCardContent(const VanePost& post);

// The time from `date` to `now` in abbreviated units, in its largest unit
// ("5 min. ago", "2 hr. ago", "in 3 days").
std::string abbreviatedRelativeTime(models::Date date, models::Date now);

}  // namespace zorb::conversation
