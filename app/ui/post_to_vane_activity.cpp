/*
 * Turns the text items of a share into a percent-encoded message and opens it in the app or,
 * failing that, on the web page. The items have to be set with prepare before perform, which reads
 * them through text. A separate lookup turns share activity identifiers into short names.
 */
#include "app/ui/post_to_vane_activity.h"

#include <utility>

#include "platform/foundation/percent_encoding.h"

namespace zorb::appui {

PostToVaneActivity::PostToVaneActivity(std::string title, VaneSettings settings)
    : title_(std::move(title)), settings_(std::move(settings)) {}

// A share made up only of links is refused, because text() would have nothing to send.
bool PostToVaneActivity::canPerform(const std::vector<ShareItem>& items) {
  for (const auto& item : items) {
    if (std::holds_alternative<std::string>(item)) return true;
  }
  return false;
}

// Links are skipped, and without text items the result is empty. The flag, rather than a test for
// empty output, decides on the blank, so the items "" and "a" give " a".
std::string PostToVaneActivity::text() const {
  std::string out;
  bool first = true;
  for (const auto& item : items_) {
    if (const auto* s = std::get_if<std::string>(&item)) {
      if (!first) out += ' ';
      out += *s;
      first = false;
    }
  }
  return out;
}

// "Fish & chips" becomes "Fish%20%26%20chips", so the message stays a single query value in both
// links.
std::string PostToVaneActivity::encode(std::string_view text) {
  return foundation::percentEncode(text, foundation::UrlCharacterSet::unreserved());
}

std::string PostToVaneActivity::appLink(std::string_view text) const { return "quillet://post?message=" + encode(text); }

std::string PostToVaneActivity::webIntent(std::string_view text) const {
  return settings_.webOrigin + "/intent/quill?text=" + encode(text);
}

// The app link is tried first, and the web link is built only when the app cannot open it or the
// opener has no canOpen. Each path calls finish once and returns. False means a link did not
// parse; true does not mean the message was posted, since the user can still abandon it in the app
// or on the page.
void PostToVaneActivity::perform(const Opener& opener, const std::function<void(bool)>& finish) const {
  const std::string shared = text();
  auto app = foundation::Url::parse(appLink(shared));
  if (!app) {
    finish(false);
    return;
  }
  if (opener.canOpen && opener.canOpen(*app)) {
    opener.open(*app);
    finish(true);
    return;
  }
  auto web = foundation::Url::parse(webIntent(shared));
  if (!web) {
    finish(false);
    return;
  }
  if (opener.open) opener.open(*web);
  finish(true);
}

// The match is exact and case-sensitive. An identifier outside the table is returned whole, so
// this class's own default type stays "app.zorb.ZorbApp.postToVane".
std::string activityTypeName(std::string_view type) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"com.apple.UIKit.activity.AddToHomeScreen", "addToHomeScreen"},
      {"com.apple.UIKit.activity.AddToReadingList", "addToReadingList"},
      {"com.apple.UIKit.activity.AirDrop", "airDrop"},
      {"com.apple.UIKit.activity.AssignToContact", "assignToContact"},
      {"com.apple.UIKit.activity.CollaborationCopyLink", "collaborationCopyLink"},
      {"com.apple.UIKit.activity.CollaborationInviteWithLink", "collaborationInviteWithLink"},
      {"com.apple.UIKit.activity.CopyToPasteboard", "copyToPasteboard"},
      {"com.apple.UIKit.activity.Mail", "mail"},
      {"com.apple.UIKit.activity.MarkupAsPDF", "markupAsPDF"},
      {"com.apple.UIKit.activity.Message", "message"},
      {"com.apple.UIKit.activity.OpenInIBooks", "openInIBooks"},
      {"com.apple.UIKit.activity.PostToFacebook", "postToFacebook"},
      {"com.apple.UIKit.activity.PostToFlickr", "postToFlickr"},
      {"com.apple.UIKit.activity.PostToTencentWeibo", "postToTencentWeibo"},
      {"com.apple.UIKit.activity.PostToQuillet", "postToQuillet"},
      {"com.apple.UIKit.activity.PostToVimeo", "postToVimeo"},
      {"com.apple.UIKit.activity.PostToWeibo", "postToWeibo"},
      {"com.apple.UIKit.activity.Print", "print"},
      {"com.apple.UIKit.activity.SaveToCameraRoll", "saveToCameraRoll"},
      {"com.apple.UIKit.activity.SharePlay", "sharePlay"},
  };
  // The table is short and searched in order; a new entry can go anywhere as long as its
  // identifier is not listed already, since the first match wins.
  for (const auto& [raw, name] : kNames) {
    if (raw == type) return std::string(name);
  }
  return std::string(type);
}

}  // namespace zorb::appui
