// PostToVaneActivity: the share-sheet activity that posts the shared text to
// the Vane social network, through its app when installed and through its
// web intent page otherwise. Also `activityTypeName`, the analytics name of
// a chosen share activity.
//
// The text is percent-encoded with the unreserved set only, so "&", "=",
// "?" and "+" in a message reach the network as text instead of cutting the
// message short at the receiving app.
//
// Lives on the main loop. The opener answers whether a link can be opened
// and opens it; `finish` is told exactly once per perform.
//
//   PostToVaneActivity activity("Post to Vane", settings);
//   activity.prepare({ShareItem{"Look at this"}, ShareItem{url}});
//   activity.perform(opener, [](bool completed) { ... });
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/url.h"

namespace zorb::appui {

// An item handed to the share sheet.
using ShareItem = std::variant<std::string, foundation::Url>;

struct VaneSettings {
  std::string webOrigin = "https://vane.social";
  std::string activityTypePrefix = "app.zorb";
};

class PostToVaneActivity {
 public:
  struct Opener {
    std::function<bool(const foundation::Url&)> canOpen;
    std::function<void(const foundation::Url&)> open;
  };

  PostToVaneActivity(std::string title, VaneSettings settings = {});

  const std::string& activityTitle() const { return title_; }
  std::string activityType() const { return settings_.activityTypePrefix + ".ZorbApp.postToVane"; }

  // True when at least one item is text.
  static bool canPerform(const std::vector<ShareItem>& items);
  void prepare(std::vector<ShareItem> items) { items_ = std::move(items); }
  // The text items joined with one blank.
  std::string text() const;
  // Opens the app link, else the web intent; `finish(completed)` once.
  void perform(const Opener& opener, const std::function<void(bool)>& finish) const;

  // The two links for a text.
  static std::string encode(std::string_view text);
  std::string appLink(std::string_view text) const;
  std::string webIntent(std::string_view text) const;

 private:
  std::string title_;
  VaneSettings settings_;
  std::vector<ShareItem> items_;
};

// The analytics name of a share activity type ("com.apple.UIKit.activity.Mail"
// gives "mail"); an unknown type is named by its raw identifier.
std::string activityTypeName(std::string_view activityType);

}  // namespace zorb::appui
