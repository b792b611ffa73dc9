/*
 * Draws a reasoning trace as a column of expandable rows, one per item plus a closing "Done" row
 * once the trace is finished, with a vertical line behind their markers. Rows report their
 * marker's frame during layout; a changed frame is stored in a shared ContentModel and bumps a
 * state counter, and the next evaluation cuts the line around the stored frames. Each row turns
 * its steps into section views and reuses cached nodes whose inputs are equal. A section shows
 * either summary lines or the outcome of a decision, and taps leave through the callbacks in
 * PlumbexServices.
 */
#include "app/conversation/reasoning/plumbex_content_view.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/conversation/reasoning/favicon_address.h"
#include "app/conversation/reasoning/plumbex_leaf_views.h"
#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/markdown/markdown_environment.h"
#include "app/ui/app_environment.h"
#include "app/ui/button_view.h"
#include "app/ui/flow_layouts.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/url.h"
#include "platform/markdown/attributed_markdown.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;
using ui::Node;
using Section = models::PlumbexItem::Step::Section;

namespace {

// Rows measure their markers in this named space and the content view declares it on the column
// that carries the line. Both must use the same name, or the cutouts would not line up with the
// markers.
constexpr const char* kContentSpace = "PlumbexContent";

using ui::hierarchical::primary;

// The text after any leading spaces, tabs or other space separators.
std::string_view trimmedLeadingHorizontalSpace(std::string_view s) {
  int32_t at = 0;
  const auto length = static_cast<int32_t>(s.size());
  while (at < length) {
    int32_t next = at;
    UChar32 c;
    U8_NEXT(s.data(), next, length, c);
    // U8_NEXT gives a negative value for malformed UTF-8, which ends the trimming like any visible
    // character does. `at` moves only past a confirmed blank, so the cut falls on a character
    // boundary.
    if (c < 0 || !u_isblank(c)) break;
    at = next;
  }
  return s.substr(static_cast<std::size_t>(at));
}

bool isMarkupLine(std::string_view line) { return trimmedLeadingHorizontalSpace(line).starts_with("<"); }

// Falls back to a default object when the environment has none, so callers can use the result
// without a null check.
std::shared_ptr<PlumbexServices> servicesIn(ui::BuildContext& ctx) {
  auto services = ctx.environmentObject<PlumbexServices>();
  return services ? services : std::make_shared<PlumbexServices>();
}

// The callback is optional; without it a tap does nothing.
void open(const std::shared_ptr<PlumbexServices>& services, const std::string& url) {
  if (services->openInApplication) services->openInApplication(url);
}

ui::ButtonStyle plainStyle() { return appui::PlainButtonStyle(); }

// ---- Sections

markdown::MarkdownFontGroup footnoteFonts() {
  markdown::MarkdownFontGroup group = markdown::MarkdownFontGroup::defaults();
  const ui::Font footnote = ui::Font::preferred(ui::TextStyle::footnote);
  group.body = footnote;
  group.tableBody = footnote;
  group.tableHeader = footnote.withWeight(ui::FontWeight::bold);
  // Built from the footnote's point size so that code has the same nominal size as the text around
  // it.
  group.codeBlock = ui::Font::monospacedSystemFont(footnote.pointSize());
  group.inlineCode = group.codeBlock;
  return group;
}

// Builds one line of a summary. Lines that start with markup get no bullet, since they stand for
// cards and not for sentences. All rows of a section share the one view model passed in.
Node summaryRow(const std::string& line, const std::shared_ptr<markdown::MarkdownViewModel>& model,
                const std::shared_ptr<PlumbexServices>& services, double bulletLength) {
  std::vector<Node> row;
  if (!line.starts_with("<")) {
    // The outer 16-point frame centres the small dot in that height, while the row itself aligns
    // at the top; a line that wraps keeps its bullet beside the first row of text.
    row.push_back(Circle().fill(primary()).frame(bulletLength, bulletLength).frame(std::nullopt, 16));
  }
  Node text;
  // The markdown view needs a loader for its content; without a factory for one, the line is shown
  // as plain text, markup characters included.
  if (services->makeContentLoader) {
    markdown::MarkdownOptions options = markdown::MarkdownOptions::shared();
    options.baseURL.reset();
    options.animateTextStreaming = true;
    options.isInTable = false;
    options.shouldRenderToolUseCards = true;
    text = markdown::markdownFontGroup(
        markdown::DeclarativeMarkdownView{model, services->makeContentLoader(), line, std::nullopt, options, false}
            .body(),
        footnoteFonts());
  } else {
    text = Text(line).multilineTextAlignment(ui::TextAlignment::left);
  }
  row.push_back(text.padding(ui::Edge::trailing, 16));
  return HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8}, std::move(row));
}

Node webResultsView(const PlumbexContentView::ItemSectionView& s) {
  if (s.webSearchResults.empty()) return EmptyNode();
  std::vector<Node> chips;
  // With 8 different results and a limit of 3, this gives three chips and the block below adds "+5
  // more".
  for (const auto& result : shownWebResults(s.webSearchResults, s.maxWebResults)) {
    chips.push_back(PlumbexContentView::WebSearchResultView{result}.body().id(result.url));
  }
  if (s.maxWebResults < static_cast<int>(s.webSearchResults.size())) {
    chips.push_back(PlumbexContentView::WebSearchResultMoreView{s.maxWebResults, s.webSearchResults}.body());
  }
  return LayoutNode(std::make_shared<appui::OverflowLayout>(s.flowLayoutSpacing), std::move(chips))
      .font(ui::Font::preferred(ui::TextStyle::caption2))
      .padding(ui::Edge::trailing, 16);
}

Node postCard(const models::Post& post, const std::shared_ptr<PlumbexServices>& services) {
  auto opener = [services](const std::string& url) { open(services, url); };
  // A post with no address still gets its card, with an empty string in place of the link.
  const std::string url = post.url(services->socialWebOrigin).value_or(std::string());
  return VanePostView(VanePost::forResearchStep(post, url, plumbexNow(*services), opener))
      .font(ui::Font::preferred(ui::TextStyle::caption1));
}

// Keeps the first of equal values, in their original order. It needs nothing but ==, at the price
// of a search through the output for each value, so the cost grows with the square of the length.
template <class T>
std::vector<T> distinct(const std::vector<T>& values) {
  std::vector<T> out;
  for (const auto& v : values) {
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

// Requires section.decision to be set, which ItemSectionView::body checks before calling. The kind
// of action picks the view: result chips, a query label, a row of posts or a single post. Any
// other action, or a post search without posts, draws an empty node.
Node decisionView(const PlumbexContentView::ItemSectionView& s, const std::shared_ptr<PlumbexServices>& services) {
  const auto& decision = *s.section.decision;
  if (std::holds_alternative<models::BraveSearchActionInput>(decision)) return webResultsView(s);
  if (const auto* page = std::get_if<models::BrowsePageActionInput>(&decision)) {
    return PlumbexContentView::QueryView{page->query, page->url}
        .body()
        .font(ui::Font::preferred(ui::TextStyle::caption1))
        .padding(ui::Edge::trailing, 16);
  }
  if (std::holds_alternative<models::VaneSearchActionInput>(decision)) {
    if (s.postResults.empty()) return EmptyNode();
    std::vector<Node> cards;
    for (const auto& post : distinct(s.postResults)) {
      // The post's address identifies its card, and its id steps in when there is no address.
      cards.push_back(postCard(post, services).id(post.url(services->socialWebOrigin).value_or(post.postId)));
    }
    return ScrollView(ui::ScrollAxis::horizontal,
                      HStack({.alignment = ui::VerticalAlignment::center, .spacing = s.vanePostsHorizontalSpacing},
                             std::move(cards))
                          .padding(ui::Edge::trailing, 16),
                      false);
  }
  if (std::holds_alternative<models::VaneUserTimelineActionInput>(decision)) {
    if (s.postResults.empty()) return EmptyNode();
    // A timeline lookup shows its first post alone, however many came back.
    return postCard(s.postResults.front(), services);
  }
  return EmptyNode();
}

// ---- Item rows

struct ItemRow {
  models::PlumbexItem item;
  bool isFinished = false;
  // Marks the active row, not merely the bottom one: once the trace is finished it is false for
  // every row.
  bool isLast = false;
  PlumbexContentOptions options;
  double indicatorWidth = 34;
  double horizontalSpacing = 8;
  double outerVerticalSpacing = 16;
  // Receives the marker's frame in the content view's coordinates.
  std::function<void(const IndicatorPreferenceData&)> reportIndicator;
  // Reuses the nodes of unchanged sections.
  std::shared_ptr<std::map<std::string, std::pair<PlumbexContentView::ItemSectionView, Node>>> sectionCache;
};

Node stepsView(const ItemRow& row, double verticalSpacing) {
  std::vector<Node> sections;
  for (const auto& step : row.item.steps) {
    for (const auto& section : step.sections) {
      PlumbexContentView::ItemSectionView view{step.postResults, step.webSearchResults, step.toolUsageResults, section};
      const std::string key = std::to_string(step.id) + "/" + section.id;
      // The cache is shared by all rows of the content view, so the item's id goes into the key;
      // step and section ids alone could meet those of another item.
      auto& cached = (*row.sectionCache)[row.item.id + "/" + key];
      // Rebuilds when the inputs changed or no usable node is stored. The node has to be tested
      // too, because operator[] has just inserted a default entry for a new key, and its default
      // view could equal a section that is itself empty.
      if (!(cached.first == view) || !cached.second.shared() || cached.second.impl().kind == ui::NodeKind::empty) {
        cached = {view, view.body()
                            .padding(ui::Edge::leading, row.indicatorWidth)
                            .maxWidth(1e300, ui::Alignment::leading())
                            .font(ui::Font::preferred(ui::TextStyle::footnote))};
      }
      // The identity given here leaves out the item's id, since these nodes are siblings within
      // one row only.
      sections.push_back(cached.second.id(key));
    }
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = verticalSpacing}, std::move(sections));
}

// The item's own header wins. Without one, a finished trace shows a fixed title and a running one
// a shimmering placeholder.
Node titleView(const ItemRow& row, ui::BuildContext& ctx) {
  if (!row.item.header.empty()) return Text(row.item.header).font(ui::Font::preferred(ui::TextStyle::callout));
  if (row.isFinished) return Text("Plumbex").font(ui::Font::preferred(ui::TextStyle::callout));
  (void)ctx;
  return appui::shimmering(Text("Thinking...").font(ui::Font::preferred(ui::TextStyle::callout)), true, {},
                           appui::shimmerDefaultGradient(), 0.8, appui::ShimmerMode::mask(),
                           appui::Shimmer::Direction::horizontal);
}

Node itemRowView(ItemRow row) {
  return Component([row = std::move(row)](ui::BuildContext& ctx) -> Node {
    // Belongs to the row's identity, which the content view sets to the item's id, so a row keeps
    // its open or closed state while the trace grows around it.
    auto isExpanded = ctx.state<bool>(true);
    const bool hasContent = plumbexItemHasContent(row.item);

    auto report = row.reportIndicator;
    const std::string id = row.item.id;
    const bool isLast = row.isLast;
    // Reads where the marker landed after layout and passes it up with the row's id. The content
    // view needs this because the line is drawn behind the whole column, outside any single row.
    Node marker = appui::readFrame(PlumbexIndicatorView(row.isLast).frame(row.indicatorWidth, std::nullopt),
                                   ui::CoordinateSpace::named(kContentSpace), [report, id, isLast](ui::Rect r) {
                                     if (report) report({id, isLast, r});
                                   });
    std::vector<Node> titleGroup = {titleView(row, ctx)};
    // Rows without content get no chevron, although their title remains a button.
    if (hasContent) {
      titleGroup.push_back(ImageNode(ui::Image::systemNamed("chevron.forward",
                                                            ui::Font::preferred(ui::TextStyle::footnote).pointSize()))
                               .font(ui::Font::preferred(ui::TextStyle::footnote))
                               .rotationEffect(isExpanded.get() ? M_PI / 2 : 0)
                               .accessibilityIdentifier("PlumbexChevron"));
    }
    // The active row's title is fully opaque and the others are dimmed to 0.75.
    Node title = HStack({.alignment = ui::VerticalAlignment::center, .spacing = row.horizontalSpacing},
                        std::move(titleGroup))
                     .opacity(row.isLast ? 1 : 0.75)
                     .accessibilityIdentifier("PlumbexTitleGroup");
    Node header = appui::ButtonView(
                      [isExpanded] { isExpanded.set(!isExpanded.get()); },
                      [marker, title](bool pressed) {
                        return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, {marker, title})
                            .foregroundColor(primary())
                            .padding(ui::Edge::trailing, 16)
                            .maxWidth(1e300, ui::Alignment::leading())
                            .opacity(pressed ? 0.5 : 1)
                            .scaleEffect(pressed ? 0.98 : 1);
                      },
                      {.downDuration = 0.1, .upDuration = 0.5})
                      .animation(ui::Animation::spring(0.5, 1), row.isLast);

    std::vector<Node> container;
    // Collapsing takes the steps out of the container instead of just hiding them, which is what
    // lets their transition play on the way out and in.
    if (isExpanded.get()) {
      container.push_back(stepsView(row, 16).transition(
          ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -100))));
    }
    // Height 0 together with clipping hides the steps while they animate out. Bottom alignment
    // keeps their lower edge fixed to the shrinking frame, so they appear to slide up under the
    // title.
    Node steps = VStack(std::move(container))
                     .maxWidth(1e300, ui::Alignment::leading())
                     .frame(std::nullopt, isExpanded.get() ? std::nullopt : std::optional<double>(0), ui::Alignment::bottom())
                     .clipped();

    const bool autoCollapse = row.options.stepsShouldAutoCollapseWhenFinished;
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = row.outerVerticalSpacing},
                  {std::move(header), std::move(steps)})
        .animation(ui::Animation::spring(0.3, 1), isExpanded.get())
        .onChange<bool>(row.isLast, [isExpanded, autoCollapse](const bool& was, const bool& now) {
          // Reacts to the change from active to inactive and not to the state itself. When a
          // second item arrives, the first goes from active to inactive and closes; if the user
          // opens it again it stays open, because no further change of that kind follows.
          if (was && !now && autoCollapse) isExpanded.set(false);
        });
  });
}

// The line behind the markers, cut out under each of them.
Node timelineLine(const std::vector<IndicatorPreferenceData>& records, double indicatorWidth) {
  // On the first evaluation no marker has been measured yet, so there is no line until the frames
  // are reported.
  if (records.empty()) return EmptyNode();
  return GeometryReader([records, indicatorWidth](const ui::GeometryProxy& proxy) {
    const TimelineCutouts cutouts = timelineCutouts(records, indicatorWidth);
    // The mask starts as a full black rectangle, which lets the whole line through. Each shape
    // added after it erases its area by destinationOut, so the rectangle has to come first.
    std::vector<Node> holes = {Rectangle().fill(ui::Color::black())};
    auto hole = [&](Node shape, const ui::Rect& r) {
      holes.push_back(shape.fill(ui::Color::black())
                          .frame(r.width(), r.height())
                          .offset(r.minX(), r.minY())
                          .blendMode(ui::BlendMode::destinationOut));
    };
    for (const auto& c : cutouts.circles) hole(Circle(), c);
    if (cutouts.tail) hole(Rectangle(), *cutouts.tail);
    // The line starts 12 points down and is shortened by as much, so it ends at the bottom edge: a
    // height of 200 gives a line of 188. The lower bound keeps very small views from producing a
    // negative height.
    const double height = std::max(0.0, proxy.size.height - 12);
    Node line = Capsule()
                    .fill(primary().withAlphaComponent(0.1))
                    .frame(2, height)
                    .frame(indicatorWidth, height)
                    .padding(ui::Edge::top, 12);
    return ZStack(ui::Alignment::topLeading(), {std::move(line)})
        .frame(proxy.size.width, proxy.size.height, ui::Alignment::topLeading())
        .mask(ZStack(ui::Alignment::topLeading(), std::move(holes)).frame(proxy.size.width, proxy.size.height,
                                                                          ui::Alignment::topLeading()))
        .accessibilityIdentifier("PlumbexLine");
  });
}

// Lives in the content view's state and so survives evaluations. `markers` is keyed by row id and
// `sections` by item, step and section id. Writing here does not redraw anything by itself; the
// reporter bumps a separate counter for that.
struct ContentModel {
  std::map<std::string, IndicatorPreferenceData> markers;
  std::map<std::string, std::pair<PlumbexContentView::ItemSectionView, Node>> sections;
};

}  // namespace

// ---- Pure rules

models::Date plumbexNow(const PlumbexServices& services) {
  // Uses the clock of the services when there is one, so the post cards' reference time can be
  // controlled from outside.
  return models::Date::now(services.clock ? *services.clock : runtime::RealClock::shared());
}

// Joins neighbouring markup lines into one, then drops empty and repeated lines. For "a", "<x>",
// "</x>", "a" and an empty line, the first pass gives "a", "<x></x>", "a" and an empty line, and
// the second leaves "a" and "<x></x>".
std::vector<std::string> preparedSummaryLines(const std::vector<std::string>& lines) {
  std::vector<std::string> merged;
  bool inMarkupRun = false;
  for (const auto& line : lines) {
    const bool markup = isMarkupLine(line);
    if (markup && inMarkupRun) {
      // back() exists here, because inMarkupRun is true only after an earlier line was added. The
      // pieces are joined with nothing between them.
      merged.back() += line;
    } else {
      merged.push_back(line);
    }
    // An empty line counts as plain text, so it separates two markup runs even though the second
    // pass removes it.
    inMarkupRun = markup;
  }
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& line : merged) {
    // Repeats must go because ItemSectionView uses each line's text as its row's identity. The set
    // stores its own copy, so the line can be moved out afterwards.
    if (line.empty() || !seen.insert(line).second) continue;
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<models::WebSearchResult> shownWebResults(const std::vector<models::WebSearchResult>& results,
                                                     int maxWebResults) {
  // Duplicates go before the cut, so a repeated result does not use up one of the places.
  std::vector<models::WebSearchResult> out = distinct(results);
  // Must come before the conversion to an unsigned size; there, -1 would turn into a huge limit
  // and every result would be shown.
  if (maxWebResults < 0) maxWebResults = 0;
  if (out.size() > static_cast<std::size_t>(maxWebResults)) out.resize(static_cast<std::size_t>(maxWebResults));
  return out;
}

std::optional<std::string> displayHost(const std::string& url) {
  auto parsed = foundation::Url::parse(url);
  if (!parsed.ok()) return std::nullopt;
  const auto& host = parsed->components().percentEncodedHost();
  if (!host || host->empty()) return std::nullopt;
  std::string h = *host;
  if (h.starts_with("www.")) h.erase(0, 4);
  return h;
}

std::string queryLabelText(const std::string& query, const std::string& urlString) {
  if (auto host = displayHost(urlString)) return "\"" + query + "\" in **" + *host + "**";
  return "\"" + query + "\"";
}

// Looks at the data and not at what gets drawn: a decision counts even if its results are empty.
// The answer controls the chevron.
bool plumbexItemHasContent(const models::PlumbexItem& item) {
  for (const auto& step : item.steps) {
    for (const auto& section : step.sections) {
      if (!section.summaryLines.empty() || section.decision) return true;
    }
  }
  return false;
}

// Computes the areas to remove from the line. The records are taken by value because they are
// sorted here.
TimelineCutouts timelineCutouts(std::vector<IndicatorPreferenceData> records, double indicatorWidth) {
  // Orders the markers from top to bottom, so that the last circle is the lowest one whatever
  // order the records came in; the tail depends on that.
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.bounds.maxY() < b.bounds.maxY(); });
  TimelineCutouts out;
  for (const auto& r : records) {
    // A circle around the marker's centre, with the indicator width as its diameter whatever the
    // marker's own height. Bounds at (0, 40) of 34 by 20 have their centre at (17, 50) and give a
    // 34-point square at (0, 33).
    out.circles.push_back({r.bounds.midX() - indicatorWidth / 2, r.bounds.midY() - indicatorWidth / 2,
                           indicatorWidth, indicatorWidth});
  }
  if (!out.circles.empty()) {
    const ui::Rect& last = out.circles.back();
    // Begins at the top of the lowest circle and reaches 100 points down, which removes the line
    // below the last marker: for the circle at (0, 33) it covers 33 to 133.
    out.tail = ui::Rect{last.minX(), last.minY(), last.width(), 100};
  }
  return out;
}

// ---- Views

Node PlumbexContentView::ItemSectionView::body() const {
  // The closure takes a copy of the whole view, since callers build these views as temporaries and
  // the node outlives them. The other body methods here do the same.
  return Component([self = *this](ui::BuildContext& ctx) -> Node {
    auto services = servicesIn(ctx);
    // Kept in state so that the lines' markdown views go on using one model when the section is
    // evaluated again.
    auto model = ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>())
                     .get();
    std::vector<Node> content;
    // The kind decides first: a summary section ignores a decision it may carry, and the decision
    // is drawn for the other kinds alone.
    if (self.section.kind == Section::SectionKind::summary) {
      if (!self.section.summaryLines.empty()) {
        // The view model carries what the lines' tool-use cards cite.
        model->vanePosts.send(self.postResults);
        model->webResults.send(self.webSearchResults);
        model->toolUsageResults.send(self.toolUsageResults);
        std::vector<Node> rows;
        for (const auto& line : preparedSummaryLines(self.section.summaryLines)) {
          rows.push_back(summaryRow(line, model, services, self.bulletLength).id(line));
        }
        content.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = self.verticalSpacing},
                                 std::move(rows)));
      }
    } else if (self.section.decision) {
      content.push_back(decisionView(self, services));
    }
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = self.verticalSpacing}, std::move(content));
  });
}

// The label for a page visit, which also opens that page when tapped.
Node PlumbexContentView::QueryView::body() const {
  return Component([self = *this](ui::BuildContext& ctx) -> Node {
    auto services = servicesIn(ctx);
    Node label = HStack({.alignment = ui::VerticalAlignment::center, .spacing = self.horizontalSpacing},
                        {ImageNode(ui::Image::systemNamed("magnifyingglass", ui::Font::preferred(ui::TextStyle::caption1).pointSize())),
                         VStack({.alignment = ui::HorizontalAlignment::leading},
                                {Text(markup::attributedStringFromInlineMarkdown(queryLabelText(self.string, self.urlString),
                                                                                  {.font = ui::Font::preferred(ui::TextStyle::caption1)}))
                                     .padding(ui::Edge::vertical, self.verticalPadding)})})
                     .padding(ui::Edge::horizontal, self.horizontalPadding)
                     .background(RoundedRectangle(8, true).fill(primary().withAlphaComponent(0.05)));
    const std::string url = self.urlString;
    return Button(std::move(label),
                  [services, url] {
                    // Checked at the tap, so a query whose address does not parse keeps its label
                    // and simply does not open anything.
                    if (foundation::Url::parse(url).ok()) open(services, url);
                  })
        .buttonStyle(plainStyle());
  });
}

Node PlumbexContentView::WebSearchResultView::body() const {
  return Component([self = *this](ui::BuildContext& ctx) -> Node {
    const std::string& url = self.webSearchResult.url;
    // Unlike the query label, a result whose address does not parse is left out entirely.
    if (!foundation::Url::parse(url).ok()) return EmptyNode();
    auto services = servicesIn(ctx);
    Node label = HStack({.alignment = ui::VerticalAlignment::center, .spacing = self.horizontalSpacing},
                        {PlumbexURLImageView(faviconAddress(services->faviconServiceOrigin, url))
                             .frame(self.faviconLength, self.faviconLength)
                             .clipShape({.kind = ui::ShapeKind::circle}),
                         Text(displayHost(url).value_or(url)).lineLimit(1).padding(ui::Edge::trailing, self.trailingPadding)})
                     .padding(self.outerPadding)
                     .background(adaptiveInk().withAlphaComponent(0.05))
                     .clipShape({.kind = ui::ShapeKind::capsule});
    // `url` is a reference into the captured view, but capturing it by value copies the string, so
    // the button's action does not depend on that view's lifetime.
    return Button(std::move(label), [services, url] { open(services, url); }).buttonStyle(plainStyle());
  });
}

Node PlumbexContentView::WebSearchResultMoreView::body() const {
  return Component([self = *this](ui::BuildContext& ctx) -> Node {
    auto services = servicesIn(ctx);
    // Converted to a signed type before subtracting, so that a limit above the number of results
    // gives a negative number and not a wrapped one. Eight results with a limit of 3 give 5.
    const long more = static_cast<long>(self.webSearchResults.size()) - self.maxWebResults;
    // Blue, as the trace draws it (the plain style would make it primary).
    Node label = Text("+" + std::to_string(more) + " more")
                     .fontWeight(ui::FontWeight::bold)
                     .foregroundColor(ui::Color::system(ui::SystemColor::systemBlue))
                     .frame(std::nullopt, self.faviconLength)
                     .padding(self.outerPadding)
                     .padding(ui::Edge::horizontal, self.outerPadding)
                     .background(Capsule().fill(primary().withAlphaComponent(0.05)));
    // The source list receives all results, including those already shown as chips, and each tap
    // gives it a new random id.
    auto results = self.webSearchResults;
    return Button(std::move(label),
                  [services, results] {
                    if (services->openSources) {
                      services->openSources({foundation::Uuid::random().uuidString(), results, {}, 0, true});
                    }
                  })
        .buttonStyle(plainStyle());
  });
}

Node PlumbexContentView::body() const {
  return Component([self = *this](ui::BuildContext& ctx) -> Node {
    auto model = ctx.state<std::shared_ptr<ContentModel>>(std::make_shared<ContentModel>()).get();
    auto markersVersion = ctx.state<int>(0);
    // Held in state so the closing row keeps one identity through later evaluations; a new id each
    // time would make it a different row. The random part keeps it apart from the items' ids.
    const std::string doneID = ctx.state<std::string>("done-" + foundation::Uuid::random().uuidString()).get();
    // An aliasing pointer: it points at the model's section map but shares ownership of the whole
    // model, so a row that holds the cache keeps the model alive.
    auto sectionCache = std::shared_ptr<std::map<std::string, std::pair<ItemSectionView, Node>>>(model, &model->sections);

    std::weak_ptr<ContentModel> weak = model;
    auto report = [weak, markersVersion](const IndicatorPreferenceData& record) {
      auto m = weak.lock();
      if (!m) return;
      auto& slot = m->markers[record.id];
      // Ends the cycle of layout, report and redraw. Without this test, every layout would bump
      // the counter and cause another evaluation, even with all markers in place.
      if (slot == record) return;
      slot = record;
      // The map is invisible to the state system; this change is what gets the body evaluated
      // again with the new frames.
      markersVersion.set(markersVersion.get() + 1);
    };

    std::vector<Node> rows;
    std::vector<std::string> rowIDs;
    for (std::size_t i = 0; i < self.plumbexItems.size(); ++i) {
      const auto& item = self.plumbexItems[i];
      // With three items in a running trace the third is active; once the trace is finished none
      // is.
      const bool isLast = !self.isFinished && i + 1 == self.plumbexItems.size();
      // The values follow the order of ItemRow's fields, so a field added or moved there has to be
      // matched here and in the closing row below. The 8 and 16 are the horizontal and outer
      // vertical spacing.
      rows.push_back(itemRowView({item, self.isFinished, isLast, self.options, self.indicatorWidth, 8, 16, report,
                                  sectionCache})
                         .id(item.id));
      rowIDs.push_back(item.id);
    }
    // The closing row goes through the same row builder, as an item with a header and no steps. It
    // therefore gets a marker for the line but no chevron.
    if (self.isFinished) {
      models::PlumbexItem done;
      done.id = doneID;
      done.header = "Done";
      rows.push_back(itemRowView({done, true, false, self.options, self.indicatorWidth, 8, 16, report, sectionCache})
                         .id(doneID));
      rowIDs.push_back(doneID);
    }

    // Only the rows on screen now have markers, with this evaluation's
    // active flag.
    std::vector<IndicatorPreferenceData> records;
    // Stored frames are looked up by this evaluation's row ids, so one left behind by a removed
    // row cuts no hole. A row not measured yet is skipped and joins after its first report.
    for (const auto& id : rowIDs) {
      auto it = model->markers.find(id);
      if (it != model->markers.end()) records.push_back(it->second);
    }
    // The line's spring is tied to the number of markers, so it plays when a row joins or leaves
    // and not for each small shift of a marker.
    const auto count = static_cast<int>(records.size());
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = self.verticalSpacing}, std::move(rows))
        .background(timelineLine(records, self.indicatorWidth).animation(ui::Animation::spring(0.8, 1), count),
                    ui::Alignment::topLeading())
        .coordinateSpace(kContentSpace);
  });
}

}  // namespace zorb::conversation
