/*
 * Builds the sheet that lists a reply's pages or posts, with a header chosen from how many of each
 * there are. One integer state, the selected segment, links the parts: a segment button writes it,
 * the body reads it to pick the list, and a change in it triggers the haptic. withoutRepeats and
 * distinctPosts thin out the data by different rules, the first by address or id for a whole
 * request, the second by full equality just before the posts are drawn.
 */
#include "app/conversation/response/sources_bottom_sheet.h"

#include <algorithm>
#include <set>

#include "app/conversation/reasoning/source_rows.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/ui/button_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

ui::Color sheetBackground(bool dark) {
  return dark ? ui::Color::system(ui::SystemColor::systemBackground) : ui::Color::fromRGB24(0xF1F2F6, 1, ui::ColorSpace::displayP3);
}

// Takes the state handle by value so the tap closure can write it later. Whether the segment is
// selected is read once here, so the fill and the accessibility identifier follow the selection
// only when the body is evaluated again.
Node segment(const std::string& title, int value, ui::State<int> selection, bool dark) {
  const bool selected = selection.get() == value;
  const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const ui::Color fill = dark ? label.withAlphaComponent(selected ? 0.16 : 0.08)
                              : (selected ? ui::Color::system(ui::SystemColor::systemBackground) : label.withAlphaComponent(0.02));
  return appui::ButtonView(
             [selection, value] { selection.set(value); },
             [title, fill](bool) {
               return Text(title)
                   .font(ui::Font::preferred(ui::TextStyle::subheadline))
                   .fontWeight(ui::FontWeight::medium)
                   .padding(ui::Edge::vertical, 8)
                   .maxWidth()
                   .background(ColorNode(fill).ignoresSafeArea())
                   .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 69, .continuous = true});
             },
             {.downDuration = 0.1, .upDuration = 0.5})
      .accessibilityLabel(title)
      .accessibilityIdentifier(selected ? "SelectedSegment" : "Segment");
}

// The address serves as the row's identity in the list, so two results with the same address would
// share one identity; withoutRepeats keeps a request clear of that.
Node pageRow(const models::WebSearchResult& result) {
  return PageRowView{result}.body().padding(ui::Edge::horizontal, 16).id(result.url).accessibilityIdentifier("PageRow");
}

Node postRow(const models::Post& post) {
  return PostRowView{post, 12, 10, 12}.body().padding(ui::Edge::horizontal, 16).id(post.postId).accessibilityIdentifier("PostRow");
}

}  // namespace

// The four cases cover every pair of counts: 3 pages and 2 posts give the picker, 3 and 0 the
// pages title, 0 and 2 the posts title, 0 and 0 no header.
SourcesSheetHeader sourcesSheetHeader(std::size_t webResults, std::size_t posts) {
  if (webResults > 0) return posts > 0 ? SourcesSheetHeader::picker : SourcesSheetHeader::pagesTitle;
  return posts > 0 ? SourcesSheetHeader::postsTitle : SourcesSheetHeader::none;
}

chat::SourcesIDWrapper withoutRepeats(chat::SourcesIDWrapper request) {
  std::set<std::string> urls, ids;
  // insert reports false in second when the key was already there, so the first result with an
  // address stays and later ones go: a, b, a becomes a, b. The sets are captured by reference so
  // that what has been seen is shared even if the algorithm copies the predicate.
  std::erase_if(request.webResults, [&](const models::WebSearchResult& r) { return !urls.insert(r.url).second; });
  std::erase_if(request.posts, [&](const models::Post& p) { return !ids.insert(p.postId).second; });
  return request;
}

// Compares whole posts, not ids: two posts with the same id but any differing field both stay.
// Each post is checked against all those kept so far, so the cost grows with the square of the
// list, which suits short lists.
std::vector<models::Post> distinctPosts(const std::vector<models::Post>& posts) {
  std::vector<models::Post> out;
  for (const auto& p : posts) {
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  }
  return out;
}

ui::Node SourcesBottomSheet(std::vector<models::WebSearchResult> webResults, std::vector<models::Post> posts,
                            int selectedSegment) {
  return Component([webResults = std::move(webResults), posts = std::move(posts), selectedSegment](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    auto selection = ctx.state<int>(selectedSegment);
    auto plumbex = ctx.environmentObject<PlumbexServices>();
    // The rows read PlumbexServices from the environment set below. One supplied by the host wins;
    // otherwise it is derived from the reply services, or left at its defaults when those are
    // absent too.
    if (!plumbex) plumbex = services ? plumbexServicesFor(*services) : std::make_shared<PlumbexServices>();
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    std::vector<Node> rows;
    switch (sourcesSheetHeader(webResults.size(), posts.size())) {
      case SourcesSheetHeader::picker:
        rows.push_back(HStack({.alignment = ui::VerticalAlignment::center},
                              {segment("Pages", 0, selection, dark), segment("Posts", 1, selection, dark)})
                           .maxWidth()
                           .padding(ui::Edge::top, 24)
                           .padding(ui::Edge::bottom, 12)
                           .padding(ui::Edge::horizontal, 16)
                           .background(ColorNode(sheetBackground(dark)).ignoresSafeArea()));
        break;
      case SourcesSheetHeader::pagesTitle:
      case SourcesSheetHeader::postsTitle: {
        // Both title cases share this branch. Only one kind is present here, so pages being
        // non-empty is enough to tell which title to show.
        const bool pages = !webResults.empty();
        rows.push_back(Text(pages ? "Pages" : "Posts")
                           .font(ui::Font::preferred(ui::TextStyle::headline))
                           .foregroundColor(ui::Color::system(ui::SystemColor::label))
                           .maxWidth()
                           .padding(ui::Edge::top, 24)
                           .padding(ui::Edge::bottom, 12)
                           .background(ColorNode(sheetBackground(dark)).ignoresSafeArea()));
        break;
      }
      case SourcesSheetHeader::none:
        break;
    }
    std::vector<Node> list;
    // The list follows the segment alone, not the header: 0 lists pages and any other value lists
    // posts. A caller that has only posts must therefore pass a non-zero selectedSegment, as the
    // posts capsule of SourcesView does with 1.
    if (selection.get() == 0) {
      for (const auto& r : webResults) list.push_back(pageRow(r));
    } else {
      for (const auto& p : distinctPosts(posts)) list.push_back(postRow(p));
    }
    rows.push_back(ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(list))));
    ui::Window* windowPtr = ctx.window();
    // Held weakly, like the services, so that the change handler does not keep the window alive;
    // with no window the pointer is empty and the haptic is skipped.
    std::weak_ptr<ui::View> window = windowPtr ? windowPtr->sharedSelf() : nullptr;
    std::weak_ptr<ReplyServices> weak = services;
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(rows))
        .background(ColorNode(sheetBackground(dark)).ignoresSafeArea())
        .environmentObject(plumbex)
        .onChange<int>(selection.get(), [weak, window](const int&, const int&) {
          auto s = weak.lock();
          // The setting is asked at the moment of the change, so switching it takes effect while
          // the sheet is open. A missing callback counts as off.
          if (!s || !s->hapticFeedbackGeneral || !s->hapticFeedbackGeneral()) return;
          if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) w->system().haptic(ui::HapticKind::impactSoft);
        });
  });
}

}  // namespace zorb::conversation::reply
