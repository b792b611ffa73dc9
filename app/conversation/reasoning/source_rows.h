// The rows of the sources sheet and the post card:
//  - PageRowView: one web source: title and preview (two lines each at
//    most), then the favicon and the site label; a tap opens the page.
//  - PostRowView: one post in the sources list: the post card with fixed
//    paddings, clipped and spaced as a list row.
//  - PostView: the post card (avatar, name, handle, age, text); a tap opens
//    the post in the social network's app when it is installed ("quillet://"
//    opens), otherwise its web page.
//
// Addresses open through PlumbexServices::openInApplication when the host
// gave one, otherwise through the window's open-URL operation.
//
// Declarative nodes; built and evaluated on the main loop.
//
//   Node row = PageRowView{result}.body();
//   Node post = PostRowView{post, 12, 10, 12}.body();
#pragma once

#include <optional>
#include <string>

#include "app/models/post.h"
#include "app/models/web_search_result.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

struct PageRowView {
  models::WebSearchResult result;

  // The host without a leading "www.", or the site name when the address
  // has no usable host.
  static std::string siteLabel(const models::WebSearchResult& result);
  ui::Node body() const;
};

struct PostView {
  models::Post post;
  int contentLineLimit = 4;
  double verticalPadding = 10;
  double horizontalPadding = 12;

  // The address a tap opens: the app's status link when the social
  // network's app can open "quillet://", otherwise the post's web link under
  // `webOrigin`; none when it would not form a URL.
  static std::optional<std::string> openTarget(const models::Post& post, bool appInstalled,
                                               const std::string& webOrigin);
  ui::Node body() const;
};

struct PostRowView {
  models::Post post;
  int contentLineLimit = 12;
  double verticalPadding = 10;
  double horizontalPadding = 12;
  ui::Node body() const;
};

}  // namespace zorb::conversation
