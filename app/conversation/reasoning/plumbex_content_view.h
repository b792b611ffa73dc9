// PlumbexContentView: the trace of the web-research agent as a vertical
// timeline. Each research item is a row (a step marker on a thin line, its
// title and a chevron); an expanded row shows its steps, each step a list of
// sections: bulleted summary lines (small markdown texts) or the agent's
// decision (web-result chips with "+N more", the page it browsed, post
// cards). While the research runs the last item is the active one; once it
// has finished a closing "Done" row follows.
//
// The line joins the markers and is cut out under each of them; below the
// lowest marker it stays hidden for 100 points from the top of that
// marker's circle. Markers report their frames up to the content view,
// which draws the line behind the rows.
//
// A section is laid out again only when its value changes (its posts, web
// results or the section itself): unchanged sections of a growing trace
// keep the node they were built with.
//
// Taps open addresses and the sources sheet through PlumbexServices, an
// environment object the hosts hand in; without one, taps do nothing,
// favicons come from the default service and summary lines are drawn as
// plain text.
//
// Declarative nodes; built and evaluated on the main loop. The rules below
// (`preparedSummaryLines` and the rest) are pure.
//
//   Node trace = PlumbexContentView{items, finished, {.stepsShouldAutoCollapseWhenFinished = true}}.body()
//                    .environmentObject(services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/hub/sheet_items.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/models/plumbex_item.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

// What the research views reach outside themselves.
struct PlumbexServices {
  // The favicon service ("https://host", no trailing "/"); a setting.
  std::string faviconServiceOrigin = "https://www.google.com";
  // The social network's web origin, under which posts have their links.
  std::string socialWebOrigin = "https://x.com";
  // The application's open-URL operation; its outcome is ignored.
  std::function<void(const std::string&)> openInApplication;
  // Asks the conversation store to present the sources sheet.
  std::function<void(const chat::SourcesIDWrapper&)> openSources;
  // The verified-badge pictures of user cards (blue, gray, gold); settings,
  // empty: no badge is drawn.
  std::string blueBadgeURL;
  std::string grayBadgeURL;
  std::string goldBadgeURL;
  // The main loop the previews pace their lines and cards on; without one
  // they show everything at once.
  runtime::MainLoop* loop = nullptr;
  // The multi-agent card's title (the parameter store's "zoooorb_vornet"
  // of "zoooorb"); "Zorb" when absent.
  std::function<std::string()> brontalTitle;
  // The clock post ages are measured against; the real one when absent.
  const runtime::Clock* clock = nullptr;
  // A new loader for a summary line's markdown; absent: plain text.
  std::function<std::shared_ptr<markdown::MarkdownContentLoader>()> makeContentLoader;
};

// The wall time now on the services' clock.
models::Date plumbexNow(const PlumbexServices& services);

struct PlumbexContentOptions {
  // A row collapses when it stops being the active item.
  bool stepsShouldAutoCollapseWhenFinished = false;
};

// One visible row's marker, in the content view's coordinates.
struct IndicatorPreferenceData {
  std::string id;
  bool isActive = false;
  ui::Rect bounds;
  friend bool operator==(const IndicatorPreferenceData&, const IndicatorPreferenceData&) = default;
};

// What is cut out of the timeline line: one circle per marker (sorted by
// the markers' bottom edges) and, below the lowest, a 100-point tail.
struct TimelineCutouts {
  std::vector<ui::Rect> circles;
  std::optional<ui::Rect> tail;
  friend bool operator==(const TimelineCutouts&, const TimelineCutouts&) = default;
};

struct PlumbexContentView {
  std::vector<models::PlumbexItem> plumbexItems;
  bool isFinished = false;
  PlumbexContentOptions options;
  double verticalSpacing = 18;
  double indicatorWidth = 34;

  ui::Node body() const;

  // One section of a step: its summary lines or the decision's view.
  struct ItemSectionView {
    std::vector<models::Post> postResults;
    std::vector<models::WebSearchResult> webSearchResults;
    std::vector<models::ToolUsageResult> toolUsageResults;
    models::PlumbexItem::Step::Section section;
    double bulletLength = 3;
    int maxWebResults = 4;
    double verticalSpacing = 10;
    double bulletHorizontalSpacing = 8;
    double flowLayoutSpacing = 4;
    double vanePostsHorizontalSpacing = 8;

    // The tool results and the metrics take no part.
    friend bool operator==(const ItemSectionView& a, const ItemSectionView& b) {
      return a.postResults == b.postResults && a.webSearchResults == b.webSearchResults && a.section == b.section;
    }
    ui::Node body() const;
  };

  // The chip of a browsed page: the quoted query and the page's host.
  struct QueryView {
    std::string string;
    std::string urlString;
    double horizontalSpacing = 8;
    double horizontalPadding = 12;
    double verticalPadding = 6;
    ui::Node body() const;
  };

  // One web result: favicon and host; empty when the address does not parse.
  struct WebSearchResultView {
    models::WebSearchResult webSearchResult;
    double horizontalSpacing = 6;
    double faviconLength = 18;
    double outerPadding = 5;
    double trailingPadding = 6;
    ui::Node body() const;
  };

  // "+N more": opens the sources sheet with every web result.
  struct WebSearchResultMoreView {
    int maxWebResults = 4;
    std::vector<models::WebSearchResult> webSearchResults;
    double faviconLength = 18;
    double outerPadding = 5;
    ui::Node body() const;
  };
};

// Summary lines as drawn: each run of markup lines (beginning with "<"
// after horizontal white space) joined into one, then empty and repeated
// lines dropped, order kept.
std::vector<std::string> preparedSummaryLines(const std::vector<std::string>& lines);

// The first `maxWebResults` distinct results (equal in all fields), in order.
std::vector<models::WebSearchResult> shownWebResults(const std::vector<models::WebSearchResult>& results,
                                                     int maxWebResults);

// The host of `url` as shown on a chip (percent-encoded, a leading "www."
// removed); none when `url` does not parse or has no host.
std::optional<std::string> displayHost(const std::string& url);

// The text of a browsed-page chip: "\"query\" in **host**", or the quoted
// query alone when the address has no host.
std::string queryLabelText(const std::string& query, const std::string& urlString);

// Whether a row shows a chevron: some section has a summary line or a
// decision.
bool plumbexItemHasContent(const models::PlumbexItem& item);

// The cut-outs for the markers, each circle `indicatorWidth` square about
// its marker's centre; the tail hangs from the top of the lowest circle.
TimelineCutouts timelineCutouts(std::vector<IndicatorPreferenceData> records, double indicatorWidth);

}  // namespace zorb::conversation
