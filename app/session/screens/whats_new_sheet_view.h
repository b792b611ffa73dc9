// The what's-new sheet: WhatsNewSheetContentView (image, title, markdown
// description and an optional action button) and WhatsNewSheetView (the
// content in a vertical scroll view under the inline title "What's New",
// with a close button), plus the sheet's detents and the measurement of
// the content's height that the detents use.
//
// The action button dismisses the sheet first and hands its link to the
// deep-link handler 0.3 s later on the main loop. Titles and descriptions
// show the app version in place of "$(CURRENT_APP_VERSION)".
//
// Declarative nodes and a main-loop task; everything here runs on the main
// loop.
//
//   auto height = co_await measureWhatsNewHeight(content, services);
//   auto detents = whatsNewSheetDetents(isPad, height, systemVersion, keyWindow);
//   Node sheet = WhatsNewSheetView({content, height}, services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/markdown_view_wrapper.h"
#include "app/session/screens/whats_new_content.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/window.h"

namespace zorb::session::screens {

struct WhatsNewServices {
  runtime::MainLoop* loop = nullptr;
  markdown::MarkdownViewServices markdown;
  // The bundle's short version; "0.0.0" stands in when absent.
  std::optional<std::string> appVersion;
  // The deep-link manager's routing of a link (not a cold start).
  std::function<void(const std::string& url)> handleDeeplink;
  // The key windows of the connected scenes, in scene order.
  std::function<std::vector<std::shared_ptr<ui::Window>>()> connectedKeyWindows;
};

// The body's spacings at the default text size.
inline constexpr double kWhatsNewOuterSpacing = 24;
inline constexpr double kWhatsNewInnerSpacing = 16;
// The action button's link waits this long after the dismissal.
inline constexpr std::chrono::milliseconds kWhatsNewDeeplinkDelay{300};

ui::Node WhatsNewSheetContentView(WhatsNewContent content, WhatsNewServices services);
ui::Node WhatsNewSheetView(WhatsNewContentAndHeight item, WhatsNewServices services);

// Whether the content shows the action button: a title and a link that is
// a valid URL.
bool whatsNewShowsButton(const WhatsNewContent& content);

struct WhatsNewDetent {
  enum class Kind { large, medium, height };
  Kind kind = Kind::large;
  double height = 0;  // for `height`
  friend bool operator==(const WhatsNewDetent&, const WhatsNewDetent&) = default;
};

// A pad: the large detent only. Elsewhere the large detent and a smaller
// one: medium without a measured height, else the height plus 64 points
// from system 26 on (44 before) less the bottom safe-area inset of
// `keyWindow` (0 without one).
std::vector<WhatsNewDetent> whatsNewSheetDetents(bool isPad, std::optional<double> contentHeight,
                                                 ui::SystemVersion system, const ui::Window* keyWindow);

// The height of the content laid out at the first key window's width:
// hosted invisibly under that window's root controller for 0.25 s, then
// measured and removed. Nothing when there is no key window or it has no
// root controller.
runtime::Task<std::optional<double>> measureWhatsNewHeight(WhatsNewContent content, WhatsNewServices services);

}  // namespace zorb::session::screens
