/*
 * Builds the share sheet as a tree of nodes from a plain look value and two callbacks, and keeps
 * no state of its own. The main function turns each configured destination into a button, then
 * makes the copy row and the optional "More" row, and stacks them all under the title. Both button
 * forms share one badge and differ in how icon and text are laid out. The look is read while the
 * tree is built, so a later change of state shows once the caller builds the sheet again. Taps
 * leave through the handlers.
 */
#include "app/imagegen/share/media_share_sheet_view.h"

#include "app/ui/background_highlight_view.h"
#include "platform/ui/core/font.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// The plain button style: labels keep the primary colour, not the tint.
using ui::hierarchical::primary;

// While loading, the picture stays in the tree at opacity 0 instead of being left out, so it still
// gives the spinner overlay its size and the button does not shift when the flow starts or ends.
ui::Node icon(const std::string& asset, bool loading) {
  ui::Node image = ImageNode(ui::Image::named(asset, {24, 24})).resizable().aspectRatio(std::nullopt).opacity(loading ? 0 : 1);
  if (loading) image = image.overlay(ProgressView().accessibilityIdentifier("share-spinner"));
  return image;
}

// The label is held to 24 by 24 inside the 60-point disc, which leaves (60 - 24) / 2 = 18 points
// on each side whatever the label is.
ui::Node badge(ui::Node label) {
  return ZStack({appui::BackgroundHighlightView(0.5, 0.1).clipShape({.kind = ui::ShapeKind::circle}).frame(60, 60),
                 std::move(label).frame(24, 24)});
}

ui::Node shareButton(const std::string& title, ui::Node label, std::function<void()> action, const std::string& id) {
  // The content shape comes after the width and padding, so the empty space around icon and title
  // belongs to the button too; set earlier, it would leave that space out.
  ui::Node content = VStack({.spacing = 12},
                            {badge(std::move(label)),
                             Text(title).font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium)).foregroundColor(primary())})
                         .maxWidth()
                         .padding(ui::EdgeInsets{12, 0, 12, 0})
                         .contentShape({});
  return Button(std::move(content), std::move(action)).accessibilityIdentifier(id);
}

ui::Node shareRow(const std::string& title, ui::Node label, std::function<void()> action, const std::string& id) {
  // A maximum width of 1e300 is in effect no limit: the row takes the full width offered and the
  // leading alignment keeps badge and text at its start.
  ui::Node content = HStack({.spacing = 12},
                            {badge(std::move(label)),
                             Text(title).font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium)).foregroundColor(primary())})
                         .padding(ui::EdgeInsets{8, 12, 8, 12})
                         .maxWidth(1e300, ui::Alignment::leading())
                         .contentShape({});
  return Button(std::move(content), std::move(action)).accessibilityIdentifier(id);
}

std::string identifier(ShareDestination d) {
  switch (d) {
    case ShareDestination::vane: return "share-vane";
    case ShareDestination::instagram: return "share-instagram";
    case ShareDestination::tiktok: return "share-tiktok";
    case ShareDestination::more: return "share-more";
  }
  // Reached just for a value outside the enumerators, since every one of them returns above.
  return "share";
}

}  // namespace

ui::Node MediaShareSheetView(const MediaShareSheetLook& look, MediaShareSheetHandlers handlers) {
  std::vector<ui::Node> firstRow;
  for (ShareDestination d : look.entries.firstRow) {
    const ShareDestinationLook l = shareDestinationLook(d);
    // Two destinations have a loading flag. With isTikTokLoading set, the TikTok icon becomes a
    // spinner while an Instagram button beside it keeps its picture.
    const bool loading = (d == ShareDestination::vane && look.isVaneLoading) ||
                         (d == ShareDestination::tiktok && look.isTikTokLoading);
    // The closure outlives this call, so it holds its own copies of the handlers and the
    // destination. An unset handler turns the tap into a no-op.
    firstRow.push_back(shareButton(l.title, icon(l.icon, loading), [handlers, d] {
      if (handlers.destination) handlers.destination(d);
    }, identifier(d)));
  }
  const CopyRowState& copy = look.copyRow;
  ui::Node copyIcon = ImageNode(ui::Image::named(copy.icon(), {24, 24}))
                          .resizable()
                          .aspectRatio(std::nullopt)
                          .opacity(copy.iconOpacity())
                          .scaleEffect(copy.iconScale());
  // The overlay is added after opacity and scale, so it is drawn at full strength and size over
  // the faded icon. When copied is set, the icon is at opacity 0 and scale 0.5 under the
  // checkmark; when just failed is set, neither branch runs and the icon stays visible.
  if (copy.showsCheckmark()) {
    copyIcon = copyIcon.overlay(ImageNode(ui::Image::named("zorb-checkmark", {24, 24})).accessibilityIdentifier("copy-checkmark"));
  } else if (copy.showsSpinner()) {
    copyIcon = copyIcon.overlay(ProgressView().accessibilityIdentifier("copy-spinner"));
  }
  std::vector<ui::Node> rows = {shareRow(copy.title(), std::move(copyIcon), handlers.copyLink, "share-copy-link")};
  if (look.entries.moreRow) {
    const ShareDestinationLook more = shareDestinationLook(ShareDestination::more);
    // Sends the same value as a "More" button in the first row, so the handler needs no case for
    // where it was drawn.
    rows.push_back(shareRow(more.title, icon(more.icon, false), [handlers] {
      if (handlers.destination) handlers.destination(ShareDestination::more);
    }, "share-more-row"));
  }
  ui::Node content = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16},
                            {HStack({.spacing = 0}, std::move(firstRow)).padding(ui::EdgeInsets{0, 12, 0, 12}),
                             Divider(),
                             VStack({.spacing = 12}, std::move(rows)).padding(ui::EdgeInsets{0, 14, 0, 14})})
                         .maxWidth()
                         .padding(ui::EdgeInsets{0, 0, 12, 0});
  ui::Node title = Text("Share").font(ui::Font::preferred(ui::TextStyle::headline)).padding(ui::EdgeInsets{14, 0, 14, 0});
  // The title stands outside the scroll view and stays in place while the rows scroll.
  return VStack({.spacing = 0}, {title, ScrollView(std::move(content)), Spacer()}).accessibilityIdentifier("share-sheet");
}

}  // namespace zorb::imagegen
