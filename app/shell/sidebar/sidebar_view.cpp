/*
 * Builds the sidebar's column from declarative nodes: search bar above, list, loading or empty
 * state between, user bar below, and over them an open context menu or a drawn alert.
 * SidebarView() and its helpers work only from the content, look and actions they are given, and
 * report touches through the actions. SidebarRoot() is the live side: it asks the controller for
 * content, keeps which menu or alert is open in component state, and turns actions into controller
 * calls. Data thus runs down from the controller and events run back up, and a state change or a
 * bump of the revision builds the column again.
 */
#include "app/shell/sidebar/sidebar_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/button_view.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/small_shared_views.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/window.h"

namespace zorb::sidebar {

using namespace ui::nodes;
using ui::Color;
namespace Edge = ui::Edge;
using ui::Font;
using ui::TextStyle;

namespace {

// Rows get kInner inside their background and kOuter outside it, so a selected row's fill reaches
// kInner beyond its text. Parts without a background add both, which lines their text up with the
// rows.
constexpr double kInner = SidebarViewModel::innerHorizontalPadding;
constexpr double kOuter = SidebarViewModel::outerHorizontalPadding;

Color primary() { return Color::system(ui::SystemColor::label); }
Color primaryAt(double alpha) { return primary().withAlphaComponent(alpha); }
// Light colour first, dark colour second; the dynamic colour picks one by the current appearance.
Color pair(std::uint32_t light, std::uint32_t dark) {
  return Color::dynamic(Color::fromRGB24(light), Color::fromRGB24(dark));
}

// The released look is opacity 1 and scale 1, through the same modifiers as the pressed one, so a
// press changes values and not the shape of the node tree. Conversation rows pass a weaker dim of
// 0.75.
ui::Node pressedLook(ui::Node content, bool pressed, double dim = 0.5) {
  return content.opacity(pressed ? dim : 1).scaleEffect(pressed ? 0.98 : 1);
}

// The line is 0.7 points high and takes the width it is offered; with 8 points above and below it
// uses 16.7 points of the column.
ui::Node sidebarDivider() {
  return Rectangle().fill(primaryAt(0.12)).frame(std::nullopt, 0.7).padding(Edge::vertical, 8);
}

// One tappable line with an image and a title, used for "New Conversation" and "Tasks".
ui::Node actionRow(const std::string& image, const std::string& title, std::function<void()> action,
                   std::string hint = {}) {
  ui::Node row = appui::ButtonView(std::move(action), [image, title](bool pressed) {
    // The maximum width of 1e300 means no limit: the title takes the room left beside the image
    // and keeps its text at the leading edge. The same value is used this way in the rest of the
    // file.
    ui::Node label = HStack({ImageNode(ui::Image::named(image, {20, 20})).foregroundColor(primaryAt(0.6)),
                             Text(title).font(Font::preferred(TextStyle::body)).maxWidth(1e300, ui::Alignment::leading())})
                         .fontWeight(ui::FontWeight::medium)
                         .foregroundColor(primary())
                         .padding(Edge::horizontal, kInner);
    return pressedLook(std::move(label), pressed);
  });
  // The identifier is made from the visible title, as in "sidebar-Tasks", so rewording a title
  // also changes the name by which the row is found.
  row = row.padding(Edge::horizontal, kOuter).padding(Edge::vertical, 12).accessibilityIdentifier("sidebar-" + title);
  return hint.empty() ? row : row.accessibilityLabel(title);
}

// Holds no state of its own: the caller passes whether the section is open and what a tap does,
// and must leave out the section's body itself when it is closed. A single chevron serves both
// states, turned by a quarter circle when open.
ui::Node chevronHeader(const std::string& label, bool expanded, std::function<void()> toggle) {
  return appui::ButtonView(std::move(toggle), [label, expanded](bool pressed) {
           ui::Node row = HStack({SidebarSectionHeaderView(label),
                                  ImageNode(ui::Image::systemNamed("chevron.forward", 15))
                                      .foregroundColor(primaryAt(0.5))
                                      .rotationEffect(expanded ? std::numbers::pi / 2 : 0)})
                              .padding(Edge::horizontal, kInner);
           return pressedLook(std::move(row), pressed);
         })
      .padding(Edge::horizontal, kOuter)
      .padding(Edge::vertical, 12);
}

// Stacks the tile from the back forwards: portrait, download ring, ready dot, name, bubble, then
// the button around it. Later overlays draw over earlier ones, so the order of the blocks is the
// order of the layers.
ui::Node companionTile(const CompanionTile& t, const SidebarLook& look, const SidebarActions& actions) {
  const SidebarCompanion& c = t.companion;
  ui::Node portrait = ZStack({Circle().fill(pair(0xE7E9EE, 0x2A2D33)),
                              ImageNode(ui::Image::named(c.imageName, {82, 82})).resizable().frame(82, 82)})
                          .frame(82, 82)
                          .clipShape({ui::ShapeKind::circle});
  // While assets load, a dark disc covers the portrait, and a grey track with the progress arc
  // goes on top. Track and arc share the line width of 3, so the arc covers the track exactly.
  if (t.showsProgress) {
    portrait = portrait.overlay(Circle().fill(Color::black().withAlphaComponent(0.48)));
    ui::StrokeStyle track;
    track.lineWidth = 3;
    ui::StrokeStyle arc = track;
    arc.lineCap = ui::LineCap::round;
    auto circle = std::make_shared<const ui::Path>(ui::Path::ellipse({0, 0, 82, 82}));
    // The arc is the part of the circle's path from 0 to the progress, turned back by a quarter
    // circle; at 0.4 it covers 144 degrees. The clamp keeps a progress below 0 or above 1 at an
    // empty or a full ring.
    portrait = portrait.overlay(
        ZStack({Circle().stroke(Color(217 / 255.0, 217 / 255.0, 217 / 255.0, 1, ui::ColorSpace::displayP3), track),
                PathShape(circle, 0, std::clamp(t.progress, 0.0, 1.0))
                    .stroke(Color(0, 122 / 255.0, 1, 1, ui::ColorSpace::displayP3), arc)
                    .rotationEffect(-std::numbers::pi / 2)})
            .frame(82, 82)
            .accessibilityIdentifier("companion-ring-" + c.id));
  }
  if (t.readyDot) {
    // The corner of the 82 point square lies outside the round portrait, so the dot is moved 8
    // points inwards both ways. Its centre then sits at 69.5, 69.5, about 40.3 points from the
    // portrait's centre and so just within the rim at 41. The 3 point line in the background
    // colour sets it off from the picture.
    portrait = portrait.overlay(Circle()
                                    .fill(Color::system(ui::SystemColor::systemGreen))
                                    .overlay(Circle().stroke(Color::system(ui::SystemColor::systemBackground), 3))
                                    .frame(9, 9)
                                    .offset(-8, -8)
                                    .accessibilityIdentifier("companion-dot-" + c.id),
                                ui::Alignment::bottomTrailing());
  }
  // This text stays while the ring shows; otherwise the block below replaces it with the name.
  ui::Node nameRow = Text("Loading...").font(Font::preferred(TextStyle::caption1));
  if (!t.showsProgress) {
    std::vector<ui::Node> parts = {Text(c.name).font(Font::systemFont(13, ui::FontWeight::medium)).lineLimit(1)};
    // A missing mark counts as false, so the "18+" label needs an explicit true.
    if (c.nsfw.value_or(false)) {
      parts.push_back(Text("18+").font(Font::preferred(TextStyle::footnote)).fontWeight(ui::FontWeight::medium)
                          .opacity(0.5).scaleEffect(0.8).accessibilityIdentifier("companion-adult-" + c.id));
    }
    nameRow = HStack({.spacing = 4}, std::move(parts));
  }
  ui::Node tile = VStack({.spacing = 8}, {portrait, nameRow}).foregroundColor(primary()).padding(Edge::top, 8);
  if (t.bubble) {
    // The bubble's shape is masked; its line draws over it unclipped.
    ui::Node shape = Rectangle()
                         .fill(pair(0xFFFFFF, 0x3A3D44))
                         .overlay(Rectangle().fill(primaryAt(0.03)))
                         .overlay(RoundedRectangle(14, true).stroke(primaryAt(0.1), 1))
                         .frame(34, 40)
                         .clipShape({ui::ShapeKind::roundedRectangle, 14, true});
    // The text lies beside the clipped shape in the stack, not inside it, so the mask does not cut
    // it. The bubble sticks out 12 points past the tile's trailing edge, which the strip's spacing
    // of 25 leaves room for.
    tile = tile.overlay(ZStack({shape, Text(*t.bubble).font(Font::systemFont(15)).foregroundColor(primary()).lineLimit(1)
                                           .fixedSize().offset(0, -6)})
                            .frame(34, 40)
                            .offset(12, 2)
                            .accessibilityIdentifier("companion-bubble-" + c.id),
                        ui::Alignment::topTrailing());
  }
  // The closures below run long after this call, so they hold copies of the id, the actions and
  // the tile and not references to the parameters.
  const std::string id = c.id;
  ui::Node button = appui::ButtonView([actions, id] { if (actions.companionTapped) actions.companionTapped(id); },
                                      [tile](bool pressed) { return pressedLook(tile, pressed); })
                        .onLongPressGesture([actions, id] { if (actions.companionMenu) actions.companionMenu(id); })
                        .accessibilityIdentifier("companion-" + c.id)
                        .id(c.id);
  // An empty optional equals no string, so the alert is attached only to the companion whose id is
  // set. The binding is constantly true: the alert closes when an action clears that id, which is
  // why "Cancel" has an action here too.
  if (look.eraseAlertFor == id) {
    button = button.alert("Erase Conversation?", ui::Binding<bool>::constant(true),
                          {{"Erase", ui::AlertButton::Role::destructive,
                            [actions, id] { if (actions.confirmErase) actions.confirmErase(id); }},
                           {"Cancel", ui::AlertButton::Role::cancel,
                            [actions] { if (actions.cancelErase) actions.cancelErase(); }}},
                          "This conversation will be erased from your account. It will be in Recently Deleted for 30 days.");
  }
  return button;
}

// The header is there in both states, while the strip of tiles is built only when the section is
// open. An unset toggle becomes an empty function, so the header has something to call.
ui::Node companionSection(const SidebarContent& content, const SidebarLook& look, const SidebarActions& actions) {
  std::vector<ui::Node> parts = {chevronHeader("Companions", look.companionsExpanded, actions.toggleCompanions ? actions.toggleCompanions : [] {})
                                     .accessibilityIdentifier("companions-header")};
  if (look.companionsExpanded) {
    std::vector<ui::Node> tiles;
    for (const auto& t : content.companionTiles) tiles.push_back(companionTile(t, look, actions));
    const double fade = companionStripFadeOpacity(look.sidebarShownPercent);
    ui::Node strip = ScrollView(ui::ScrollAxis::horizontal, HStack({.spacing = 25}, std::move(tiles)).padding(Edge::horizontal, 12), false)
                         .padding(Edge::horizontal, 5)
                         .maxWidth();
    // The mask keeps the strip opaque up to its last 48 points and then runs to the fade's
    // opacity. At a width of 400 the middle stop is 352 / 400 = 0.88. The width counts as at least
    // 1 to avoid dividing by zero, and below 48 points the stop stays at 0, so the ramp spans the
    // whole strip. A fade of 1 leaves the edge solid.
    strip = strip.mask(GeometryReader([fade](const ui::GeometryProxy& proxy) {
      const double w = std::max(1.0, proxy.size.width);
      return LinearGradient(std::vector<ui::GradientView::Stop>{{0, Color::black()},
                                                                 {std::max(0.0, (w - 48) / w), Color::black()},
                                                                 {1, Color::black().withAlphaComponent(fade)}},
                            ui::UnitPoint::leading(), ui::UnitPoint::trailing());
    }));
    parts.push_back(strip.accessibilityIdentifier("companion-strip"));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, std::move(parts))
      .padding(Edge::vertical, 12);
}

// Entries are plain titles, and the icon and colour follow from how a title begins. The chosen
// title is handed back unchanged, and SidebarRoot() decides by the same wording what to do, so a
// new or reworded entry has to be matched in both places.
ui::Node contextMenuCard(const std::vector<std::string>& items, std::function<void(const std::string&)> chosen) {
  std::vector<ui::Node> entries;
  for (const auto& item : items) {
    const bool destructive = item.rfind("Delete", 0) == 0;
    // rfind() with position 0 tests only the start of the title. "Unpin" does not begin with
    // "Pin", so the two cannot be mixed up. A title that fits no case, such as "Erase
    // Conversation", gets the trash icon.
    const std::string symbol = item.rfind("Unpin", 0) == 0 ? "pin.fill"
                               : item.rfind("Pin", 0) == 0 ? "pin"
                               : item.rfind("Rename", 0) == 0 ? "pencil"
                               : item == "Text Chat"           ? "bubble.left"
                                                              : "trash";
    Color tint = destructive ? Color::system(ui::SystemColor::systemRed) : primary();
    // The list holds lines as well as entries, and it is empty only before the first entry, so a
    // line goes between entries but not above the first.
    if (!entries.empty()) entries.push_back(Rectangle().fill(primaryAt(0.1)).frame(std::nullopt, 0.5));
    entries.push_back(Button(HStack({Text(item).foregroundColor(tint).maxWidth(1e300, ui::Alignment::leading()),
                                     ImageNode(ui::Image::systemNamed(symbol, 17)).foregroundColor(tint)})
                                 .padding(Edge::horizontal, 16)
                                 .padding(Edge::vertical, 11),
                             [chosen, item] { if (chosen) chosen(item); })
                          .accessibilityIdentifier("menu-" + item));
  }
  return VStack({.spacing = 0}, std::move(entries))
      .frame(250, std::nullopt)
      .background(RoundedRectangle(13, true).fill(pair(0xF2F2F5, 0x2C2C30)))
      .shadow(Color::black().withAlphaComponent(0.2), 20, 0, 6)
      .accessibilityIdentifier("row-context-menu");
}

// The first view in `root`'s tree (depth first) with the identifier.
const ui::View* descendantWithIdentifier(const ui::View& root, const std::string& identifier) {
  // The root itself is tested before its subviews. The result points into the tree without owning
  // anything, so it is good only as long as that view lives; null means that no view has the
  // identifier.
  if (root.accessibilityIdentifier() == identifier) return &root;
  for (const auto& sub : root.subviews()) {
    if (const ui::View* found = descendantWithIdentifier(*sub, identifier)) return found;
  }
  return nullptr;
}

// Between a lifted row and its context menu.
constexpr double kMenuGap = 10;
// A context menu's entry: its line of body text and 11 points above and
// below.
constexpr double kMenuEntryHeight = 44;

// The lifted row and its menu (`lifted`) with the row where it lies in the
// sidebar (`row`): the row stays in place and the menu hangs below it, and
// only when the menu would reach past the sidebar's foot do both move up,
// never above its head.
ui::Node liftedInPlace(ui::Node lifted, ui::Rect row, std::size_t entries) {
  return GeometryReader([lifted = std::move(lifted), row, entries](const ui::GeometryProxy& proxy) {
    // With three entries the menu takes 10 + 3 * 44 = 142 points. In a reader 800 high with a
    // bottom inset of 34, a row 70 high can start no lower than 800 - 34 - 142 - 70 = 554: a row
    // at 300 stays there and one at 650 moves up to 554.
    const double menu = kMenuGap + kMenuEntryHeight * static_cast<double>(entries);
    const double lowest = proxy.size.height - proxy.safeAreaInsets.bottom - menu - row.height();
    // The head's limit is applied last, so if row and menu together are taller than the room, the
    // row stays below the top inset and the menu runs past the foot.
    const double top = std::max(proxy.safeAreaInsets.top, std::min(row.minY(), lowest));
    // The padding moves the content down from the top, and the unlimited frame pins it to the top
    // leading corner. The reader ignores the safe area, so the offset counts from the very top,
    // and the insets are taken into account by the sums above.
    return lifted.padding(Edge::top, top)
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::topLeading());
  }).ignoresSafeArea();
}

// The alert as the system draws it, for the pictures of an open alert.
ui::Node alertCard(const std::string& title, const std::string& message, std::optional<std::string> field,
                   const std::vector<std::pair<std::string, bool>>& buttons) {
  // An empty message adds no line at all, so the title stands alone. A field is different: a
  // present but empty text still draws its box, and only a missing one leaves it out.
  std::vector<ui::Node> body = {Text(title).fontWeight(ui::FontWeight::semibold).multilineTextAlignment(ui::TextAlignment::center)};
  if (!message.empty()) {
    body.push_back(Text(message).font(Font::preferred(TextStyle::footnote)).multilineTextAlignment(ui::TextAlignment::center));
  }
  if (field) {
    body.push_back(Text(*field)
                       .font(Font::preferred(TextStyle::footnote))
                       .lineLimit(1)
                       .padding(Edge::horizontal, 6)
                       .padding(Edge::vertical, 5)
                       .maxWidth(1e300, ui::Alignment::leading())
                       .background(RoundedRectangle(5).fill(pair(0xFFFFFF, 0x1C1C1E)))
                       .overlay(RoundedRectangle(5).stroke(primaryAt(0.15), 0.5)));
  }
  std::vector<ui::Node> row;
  // The flag of a pair colours the button red, while the weight goes by the text: "Cancel" is
  // regular and other titles are semibold. The line between buttons is as high as they are, 44
  // points.
  for (const auto& [text, destructive] : buttons) {
    if (!row.empty()) row.push_back(Rectangle().fill(primaryAt(0.15)).frame(0.5, 44));
    row.push_back(Text(text)
                      .foregroundColor(destructive ? Color::system(ui::SystemColor::systemRed)
                                                   : Color::system(ui::SystemColor::systemBlue))
                      .fontWeight(text == "Cancel" ? ui::FontWeight::regular : ui::FontWeight::semibold)
                      .maxWidth()
                      .frame(std::nullopt, 44));
  }
  return VStack({.spacing = 0}, {VStack({.spacing = 8}, std::move(body)).padding(16),
                                 Rectangle().fill(primaryAt(0.15)).frame(std::nullopt, 0.5),
                                 HStack({.spacing = 0}, std::move(row))})
      .frame(270, std::nullopt)
      .background(RoundedRectangle(14, true).fill(pair(0xF2F2F2, 0x252527)))
      .accessibilityIdentifier("sidebar-alert");
}

}  // namespace

// Gives the half-open range of rows to build: those in the viewport plus one viewport's height
// above and below. At offset 1000, viewport 800 and row height 80 the span is 200 to 2600, so of
// 100 rows it takes 2 up to but not including 33. The row height must be above zero.
RowRange visibleRowRange(std::size_t count, double scrollOffset, double viewportHeight, double rowHeight) {
  const double overscan = viewportHeight;
  // An offset pulled above the top would give a negative number here; it is held at 0 before the
  // conversion to an unsigned index.
  const double top = std::max(0.0, scrollOffset - overscan);
  const double bottom = scrollOffset + viewportHeight + overscan;
  RowRange range;
  // Rounding down here and up below keeps rows that are partly inside. Both ends are capped at the
  // count, so an offset far past the end gives first equal to last, an empty range.
  range.first = std::min(count, static_cast<std::size_t>(std::floor(top / rowHeight)));
  range.last = std::min(count, static_cast<std::size_t>(std::ceil(bottom / rowHeight)));
  return range;
}

ui::Node SidebarSectionHeaderView(const std::string& label) {
  return Text(label)
      .font(Font::preferred(TextStyle::subheadline))
      .fontWeight(ui::FontWeight::semibold)
      .foregroundColor(primaryAt(0.5))
      .maxWidth(1e300, ui::Alignment::leading());
}

// A tap opens the conversation and a long press asks for its menu. The same function draws the
// history rows, the pinned rows and the lifted copy above a context menu.
ui::Node SidebarConversationRow(const ConversationRow& row, const SidebarActions& actions) {
  std::vector<ui::Node> dateLine;
  if (row.hasAudio()) dateLine.push_back(ImageNode(ui::Image::named("zorb-waveform", {14, 12})).accessibilityIdentifier("audio-mark"));
  dateLine.push_back(Text(row.dateLine()));
  ui::Node label =
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
             {HStack({Text(row.shownTitle()).lineLimit(2)}),
              HStack({.spacing = 4}, std::move(dateLine)).font(Font::preferred(TextStyle::caption1)).opacity(0.7)})
          .multilineTextAlignment(ui::TextAlignment::natural)
          .foregroundColor(primary())
          .padding(Edge::vertical, 12)
          .padding(Edge::horizontal, kInner)
          .maxWidth(1e300, ui::Alignment::leading());
  const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 12, true};
  // Fill and border are present on unselected rows too, at opacity 0, so selecting a row changes
  // two opacities and not the layout or the tree.
  label = label.background(RoundedRectangle(12, true).fill(primaryAt(0.05)).opacity(row.selected() ? 1 : 0))
              .overlay(appui::StrokeBorder::standard(shape).opacity(row.selected() ? 1 : 0));
  // The row is passed by reference, but the actions may run after the content it came from is
  // gone, so they hold a copy.
  ConversationRow copy = row;
  // The "row-" identifier set below is what SidebarRoot() searches for to find where the row lies
  // when its menu opens; the two must be spelt alike. The separate id() tells this row's view from
  // the others in the list.
  return appui::ButtonView([actions, copy] { if (actions.open) actions.open(copy); },
                           [label](bool pressed) { return pressedLook(label, pressed, 0.75); })
      .onLongPressGesture([actions, copy] { if (actions.showMenu) actions.showMenu(copy); })
      .accessibilityIdentifier("row-" + row.conversationID())
      .id(row.identity());
}

// The symbol and two lines of text are fixed. The content adds at most one notice below them and,
// if it has a title for it, a button.
ui::Node SidebarEmptyStateView(const EmptyStateContent& content, const SidebarActions& actions) {
  std::vector<ui::Node> texts = {
      ImageNode(ui::Image::systemNamed("message", 28)).foregroundColor(pair(0x0A0A0A, 0xFFFFFF)).padding(Edge::bottom, 12),
      Text("Your conversations").font(Font::preferred(TextStyle::callout)).fontWeight(ui::FontWeight::semibold)
          .foregroundColor(pair(0x3C4653, 0xD6DAE3)).padding(Edge::bottom, 2),
      Text("There's nothing here yet.").font(Font::preferred(TextStyle::callout)).fontWeight(ui::FontWeight::medium)
          .foregroundColor(pair(0x757C86, 0x757C86))};
  // The notices exclude one another. Only the connection notice brings its own retry; an unset
  // retry action becomes an empty function.
  switch (content.notice) {
    case EmptyStateContent::Notice::noConnection:
      texts.push_back(appui::NoInternetConnectionView(actions.retry ? actions.retry : [] {}));
      break;
    case EmptyStateContent::Notice::emailVerification:
      texts.push_back(VStack({.spacing = 16}, {Text("Email verification required").fontWeight(ui::FontWeight::semibold),
                                               Text("Confirm your e-mail address to see your conversations.")
                                                   .font(Font::preferred(TextStyle::footnote))
                                                   .multilineTextAlignment(ui::TextAlignment::center)})
                          .padding(Edge::vertical, 16)
                          .padding(Edge::horizontal, 24)
                          .accessibilityIdentifier("email-verification"));
      break;
    case EmptyStateContent::Notice::error:
      texts.push_back(Text(content.errorText)
                          .lineLimit(3)
                          .foregroundColor(Color::system(ui::SystemColor::systemOrange))
                          .multilineTextAlignment(ui::TextAlignment::center)
                          .padding(Edge::horizontal, 40)
                          .accessibilityIdentifier("empty-error"));
      break;
    case EmptyStateContent::Notice::none:
      break;
  }
  std::vector<ui::Node> parts = {VStack({.spacing = 12}, std::move(texts))};
  // The title and the flag are copied out because the button outlives the content reference. The
  // flag decides at the tap whether the button retries or dismisses the sidebar, and an unset
  // action does nothing.
  if (content.buttonTitle) {
    const std::string title = *content.buttonTitle;
    const bool retries = content.retries;
    parts.push_back(
        appui::ButtonView([actions, retries] {
                            if (retries && actions.retry) actions.retry();
                            if (!retries && actions.dismiss) actions.dismiss();
                          },
                          [title](bool pressed) {
                            return Text(title)
                                .fontWeight(ui::FontWeight::medium)
                                .foregroundColor(pair(0x0A0A0A, 0xFFFFFF))
                                .padding(Edge::vertical, 16)
                                .padding(Edge::horizontal, 20)
                                .maxWidth()
                                .background(RoundedRectangle(16, true)
                                                .fill(Color::dynamic(Color::white(), Color::white().withAlphaComponent(0.08)))
                                                .overlay(RoundedRectangle(16, true).stroke(
                                                    Color::dynamic(Color::clear(), Color::gray(0.5, 0.2)), 2))
                                                .shadow(Color::black().withAlphaComponent(0.03), 12, 0, 1))
                                .scaleEffect(pressed ? 0.95 : 1);
                          })
            .padding(Edge::horizontal, 44)
            .accessibilityIdentifier("empty-button"));
  }
  return VStack({.spacing = 24}, std::move(parts)).maxWidth().accessibilityIdentifier("sidebar-empty-state");
}

ui::Node SidebarSearchBar(const SidebarLook& look, bool hasVisibleConversations, const SidebarActions& actions) {
  // Text alone keeps the bar active, so after the field loses focus "Cancel" stays while a search
  // is still entered. Active means no magnifying glass, and "Cancel" in place of the cross.
  const bool active = look.searchFocused || !look.searchText.empty();
  std::vector<ui::Node> field;
  if (!active) {
    field.push_back(ImageNode(ui::Image::systemNamed("magnifyingglass", 17)).foregroundColor(primaryAt(0.6)).accessibilityHidden());
  }
  auto onText = actions.searchTextChanged;
  const std::string shownText = look.searchText;
  // Reading gives the text this look was built with, and writing goes to the action. A typed
  // letter therefore gets back to the binding through the owner's state and a new build. Without
  // an action the field has a constant text.
  ui::Binding<std::string> text = onText ? ui::Binding<std::string>([shownText] { return shownText; },
                                                                    [onText](std::string t) { onText(std::move(t)); })
                                         : ui::Binding<std::string>::constant(look.searchText);
  // Named, so that the field is the same view with the glass gone: the
  // first key typed makes the bar active, and a new field would lose the
  // keyboard and every later key.
  field.push_back(TextField("Search", text)
                      .font(Font::preferred(TextStyle::body))
                      .padding(Edge::vertical, 10)
                      .accessibilityIdentifier("sidebar-search-field")
                      .id("sidebar-search-field"));
  // The cross is not painted black: the blend mode uses its shape to cut a hole in the disc, so
  // the field behind shows through.
  ui::Node clear = ZStack({Circle().fill(primaryAt(0.4)),
                           ImageNode(ui::Image::systemNamed("xmark", 9)).foregroundColor(Color::black()).blendMode(ui::BlendMode::destinationOut)})
                       .frame(18, 18)
                       .opacity(look.searchText.empty() ? 0 : 1);
  // With no text the button is transparent but still in the layout, so the field keeps its width
  // when the first letter is typed.
  ui::Node clearButton = Button(clear, [actions] { if (actions.clearSearch) actions.clearSearch(); })
                             .accessibilityLabel("Clear")
                             .accessibilityIdentifier("sidebar-search-clear");
  // Fill and clipping come before the last paddings, so the rounded box ends at the margin.
  // Without conversations the box turns transparent but keeps its space, which leaves the button
  // beside it where it was.
  ui::Node box = HStack({.spacing = 8}, {HStack({.spacing = 8}, std::move(field)), clearButton})
                     .padding(Edge::horizontal, 12)
                     .background(primaryAt(0.05))
                     .clipShape({ui::ShapeKind::roundedRectangle, 24, true})
                     .accessibilityIdentifier("sidebar-search-box")
                     .padding(Edge::leading, kInner)
                     .padding(Edge::leading, kOuter)
                     .opacity(hasVisibleConversations ? 1 : 0);
  // The two buttons do different things: "Cancel" ends the search and leaves the sidebar open,
  // while the cross closes the sidebar. Their identifiers differ as well.
  ui::Node side = active ? Button(Text("Cancel").foregroundColor(primary()).padding(Edge::leading, 12).padding(Edge::trailing, kInner + kOuter),
                                  [actions] { if (actions.cancelSearch) actions.cancelSearch(); })
                               .accessibilityIdentifier("sidebar-search-cancel")
                         : Button(ImageNode(ui::Image::systemNamed("xmark", 20))
                                      .foregroundColor(primary())
                                      .offset(17 * 0.05, 0)
                                      .padding(Edge::leading, 16)
                                      .padding(Edge::vertical, 10)
                                      .padding(Edge::trailing, kInner + kOuter),
                                  [actions] { if (actions.dismiss) actions.dismiss(); })
                               .accessibilityLabel("Dismiss sidebar")
                               .accessibilityIdentifier("sidebar-dismiss");
  return HStack({.spacing = 0}, {box, side});
}

namespace {

// Builds rows near the viewport and puts blank space in for the rest, so the scrolling length
// stays close to that of the full list. With 100 rows and a range of 2 to 33, the space above
// stands for 2 rows and the space below for 67. Both use the estimated height, so rows of another
// height shift the positions a little.
ui::Node historyRows(const LazyRows& rows, const SidebarLook& look, const SidebarActions& actions, bool footer) {
  const RowRange range = visibleRowRange(rows.count, look.scrollOffset, look.viewportHeight);
  std::vector<ui::Node> built;
  if (range.first > 0) built.push_back(Spacer().frame(std::nullopt, static_cast<double>(range.first) * kEstimatedRowHeight));
  for (std::size_t i = range.first; i < range.last; ++i) {
    // at() is asked only for indices inside the range, so a lazy source does not have to make the
    // other rows.
    const ConversationRow row = rows.at(i);
    ui::Node r = SidebarConversationRow(row, actions);
    // The alert hangs on the row's own node, so it needs the row to be among those built in this
    // pass.
    if (look.deleteAlertFor == row.localID()) {
      ConversationRow copy = row;
      r = r.alert("Delete Conversation?", ui::Binding<bool>::constant(true),
                  {{"Delete", ui::AlertButton::Role::destructive, [actions, copy] { if (actions.confirmDelete) actions.confirmDelete(copy); }},
                   {"Cancel", ui::AlertButton::Role::cancel, {}}},
                  "This conversation will be deleted from your account. It will be in Recently Deleted for 30 days.");
    }
    if (look.renameAlertFor == row.localID()) {
      ConversationRow copy = row;
      // The field starts with the shown title; "Ok" renames to whatever it
      // holds then, also nothing.
      auto typed = std::make_shared<std::string>(row.title());
      r = r.alert("Rename Conversation", ui::Binding<bool>::constant(true), "Title",
                  ui::Binding<std::string>([typed] { return *typed; }, [typed](std::string t) { *typed = std::move(t); }),
                  {{"Cancel", ui::AlertButton::Role::cancel, {}},
                   {"Ok", ui::AlertButton::Role::none, [actions, copy, typed] { if (actions.rename) actions.rename(copy, *typed); }}});
    }
    built.push_back(std::move(r));
  }
  if (range.last < rows.count) {
    built.push_back(Spacer().frame(std::nullopt, static_cast<double>(rows.count - range.last) * kEstimatedRowHeight));
  }
  // The blank end is there with or without a footer and also when there are no rows, so the last
  // row can be scrolled clear of the bottom.
  built.push_back(Spacer().frame(std::nullopt, 120));
  // The footer itself asks for the next page as it appears, so paging needs no look at the scroll
  // offset.
  if (footer) {
    built.push_back(ProgressView().padding().maxWidth().onAppear([actions] { if (actions.loadNextPage) actions.loadNextPage(); })
                        .accessibilityIdentifier("sidebar-paging-footer"));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(built))
      .padding(Edge::horizontal, kOuter)
      .padding(Edge::vertical, 2);
}

// Wraps a finished list in the lazy interface. The list is captured by value, so the rows stay
// valid for as long as the function is kept; an index must be below the count.
LazyRows eager(const RowList& rows) {
  return {rows.size(), [rows](std::size_t i) { return rows[i]; }};
}

// A row source counts as given when its function is set. Otherwise the ready list is used, which
// is the way the sample search picture takes.
LazyRows shownSearchRows(const SidebarContent& content) {
  return content.searchRows.at ? content.searchRows : eager(content.rows);
}

// Puts the scrolling content together in one of two forms. A search shows its header and hits
// alone; without one come the actions, companions, pins and then the history or the empty state.
ui::Node contentList(const SidebarContent& content, const SidebarLook& look, const SidebarActions& actions) {
  std::vector<ui::Node> sections;
  sections.push_back(Divider().opacity(0).padding(Edge::bottom, 10).accessibilityHidden());
  // This asks whether a search result exists, not whether it has hits, so a search without hits
  // still shows its header. The rows below it get no paging footer.
  if (content.search) {
    sections.push_back(Text(content.searchHeader)
                           .opacity(0.5)
                           .maxWidth(1e300, ui::Alignment::leading())
                           .accessibilityIdentifier("sidebar-search-header")
                           .padding(Edge::horizontal, kInner)
                           .padding(Edge::horizontal, kOuter)
                           .padding(Edge::top, 4)
                           .padding(Edge::bottom, 12));
    sections.push_back(historyRows(shownSearchRows(content), look, actions, false));
  } else {
    sections.push_back(actionRow("zorb-compose", "New Conversation", actions.newConversation,
                                 "Double tap to create new conversation"));
    if (content.tasksRowShown) sections.push_back(actionRow("zorb-alarm-clock", "Tasks", actions.tasks));
    // Three cases: with the section switched off one line separates the actions from the
    // conversations; with companions the section stands between two lines; switched on but without
    // companions it adds nothing, not even a line.
    if (!content.companionSectionEnabled) {
      sections.push_back(sidebarDivider());
    } else if (!content.companions.empty()) {
      sections.push_back(sidebarDivider());
      sections.push_back(companionSection(content, look, actions));
      sections.push_back(sidebarDivider());
    }
    if (content.hasConversations) {
      // Without pins the heading and its line are left out. Pinned rows are built in full when the
      // section is open, without the window that historyRows() uses.
      if (!content.pinned.empty()) {
        sections.push_back(chevronHeader("Pinned", look.pinnedExpanded, actions.togglePinned ? actions.togglePinned : [] {}).accessibilityIdentifier("pinned-header"));
        if (look.pinnedExpanded) {
          std::vector<ui::Node> pinned;
          for (const auto& row : content.pinned) pinned.push_back(SidebarConversationRow(row, actions));
          sections.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(pinned))
                                 .padding(Edge::horizontal, kOuter));
        }
        sections.push_back(sidebarDivider());
      }
      sections.push_back(SidebarSectionHeaderView("Conversations")
                             .padding(Edge::horizontal, kInner)
                             .padding(Edge::horizontal, kOuter)
                             .padding(Edge::top, 4)
                             .padding(Edge::vertical, 12)
                             .accessibilityIdentifier("conversations-header"));
    } else {
      // Here the empty state is one more section of the list, so the actions above it remain
      // usable. The last argument sets this call apart from the one SidebarView() makes for a
      // whole empty area.
      EmptyStateContent empty = emptyStateContent(content.fetchState, look.authStatus, false);
      sections.push_back(SidebarEmptyStateView(empty, actions).padding(Edge::top, 40));
    }
    sections.push_back(historyRows(eager(content.rows), look, actions, content.pagingFooterShown));
  }
  // No value means no spacer at all, and a negative height counts as zero.
  if (content.keyboardSpacer) {
    sections.push_back(Rectangle().fill(Color::clear()).frame(std::nullopt, std::max(0.0, *content.keyboardSpacer))
                           .accessibilityIdentifier("sidebar-keyboard-spacer"));
  }
  if (content.loadingSpinnerShown) sections.push_back(ProgressView().padding().maxWidth());
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(sections)))
      .accessibilityIdentifier("sidebar-list");
}

// The user area and the gear both open the settings. An unset action is replaced by an empty
// function, so the buttons stay in place and do nothing.
ui::Node bottomBar(const SidebarLook& look, const SidebarActions& actions) {
  const std::string name = bottomBarName(look.profile);
  const bool large = look.accessibilityTextSize;
  ui::Node user = appui::ButtonView(actions.settings ? actions.settings : [] {}, [name, large](bool pressed) {
    ui::Node picture = Circle().fill(primaryAt(0.15)).overlay(ImageNode(ui::Image::systemNamed("person.fill", 18)).foregroundColor(primaryAt(0.5))).frame(36, 36);
    // At accessibility text sizes the name is dropped and the picture stands alone. The unlimited
    // width then still makes the button fill the room up to the icons.
    ui::Node label = large ? picture
                           : HStack({.spacing = 14},
                                    {picture, VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2.4},
                                                     {Text(name).fontWeight(ui::FontWeight::medium).lineLimit(1)
                                                          .accessibilityIdentifier("sidebar-user-name")})});
    return label.maxWidth(1e300, ui::Alignment::leading()).opacity(pressed ? 0.5 : 1);
  });
  std::vector<ui::Node> trailing;
  if (look.debugButton) {
    trailing.push_back(Button(ImageNode(ui::Image::systemNamed("hammer", 20)), actions.debug ? actions.debug : [] {})
                           .accessibilityLabel("Debug").accessibilityIdentifier("sidebar-debug"));
  }
  trailing.push_back(Button(ImageNode(ui::Image::systemNamed("gearshape", 20)), actions.settings ? actions.settings : [] {})
                         .accessibilityLabel("Settings").accessibilityIdentifier("sidebar-settings"));
  return HStack({user, HStack({.spacing = 20}, std::move(trailing)).foregroundColor(primaryAt(0.75))})
      .foregroundColor(primary())
      .padding(Edge::vertical, 8)
      .padding(Edge::horizontal, kInner)
      .padding(Edge::horizontal, kOuter)
      .padding(Edge::leading, -2)
      .background(Color::system(ui::SystemColor::systemBackground))
      .accessibilityIdentifier("sidebar-bottom");
}

}  // namespace

// Lays out the column and, if something is open, dims it and puts one card on top. A menu or alert
// is chosen by an id in the look; if no row or tile has that id, the column is drawn as usual.
ui::Node SidebarView(const SidebarContent& content, const SidebarLook& look, const SidebarActions& actions) {
  // A hidden sidebar leaves here before any row is built.
  if (!content.visible) return EmptyNode();
  const double progress = visibilityProgress(look.sidebarShownPercent);
  ui::Node main;
  switch (content.area) {
    case MainArea::list:
      main = contentList(content, look, actions);
      break;
    // The indicator waits 1.5 seconds, so a load that ends sooner shows no spinner. The thin clear
    // rectangle only gives the scroll view some content.
    case MainArea::loading:
      main = ScrollView(Rectangle().fill(Color::clear()).frame(std::nullopt, 10).maxWidth())
                 .overlay(appui::ProgressViewShowAfterDelay(1.5))
                 .accessibilityIdentifier("sidebar-loading");
      break;
    // The same delay applies here, so an empty state that passes within 1.5 seconds is not seen.
    // The negative padding pulls the content up by 80 points.
    case MainArea::emptyState:
      main = ScrollView(Rectangle().fill(Color::clear()).frame(std::nullopt, 10).maxWidth())
                 .overlay(appui::ShowAfterDelay(
                     SidebarEmptyStateView(emptyStateContent(content.fetchState, look.authStatus, true), actions)
                         .padding(Edge::top, -80),
                     1.5));
      break;
  }
  // The header's background stays in the tree at opacity 0 when it is not wanted. It ignores the
  // safe area, so it also covers the strip above the bar.
  ui::Node top = SidebarSearchBar(look, content.hasConversations, actions)
                     .padding(Edge::top, 12)
                     .padding(Edge::bottom, 12)
                     .maxWidth(1e300, ui::Alignment::leading())
                     .background(appui::MaterialHeaderView(Color::system(ui::SystemColor::systemBackground), true)
                                     .ignoresSafeArea()
                                     .opacity(look.showHeaderBackground ? 1 : 0))
                     .accessibilityIdentifier("sidebar-top");
  // The order of the modifiers counts: the opacity comes before the background, so list and bars
  // fade with the progress while the panel behind them stays solid.
  ui::Node column = VStack({main.maxWidth().frame(std::nullopt, std::nullopt)})
                        .safeAreaInset(Edge::top, top)
                        .safeAreaInset(Edge::bottom, bottomBar(look, actions))
                        .opacity(progress)
                        // Under the status bar and the home indicator too, so the
                        // column is one panel over whatever page it opened from.
                        .background(Rectangle().fill(Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea())
                        .accessibilityIdentifier("sidebar");
  // An open alert of a row, drawn over the dimmed column in a picture.
  std::optional<ui::Node> alert;
  bool contextMenu = false;
  // Cards are drawn only when the look asks for them, as the sample pictures do. The alerts
  // attached to the rows in historyRows() do not depend on this flag.
  for (const auto& row : content.rows) {
    if (!look.drawsAlerts) break;
    if (look.deleteAlertFor == row.localID()) {
      alert = alertCard("Delete Conversation?",
                        "This conversation will be deleted from your account. It will be in Recently Deleted for 30 days.",
                        std::nullopt, {{"Delete", true}, {"Cancel", false}});
    }
    if (look.renameAlertFor == row.localID()) {
      alert = alertCard("Rename Conversation", "", row.title(), {{"Cancel", false}, {"Ok", false}});
    }
  }
  for (const auto& row : content.rows) {
    if (look.contextMenuFor != row.localID()) continue;
    // The lifted row and its menu, as the platform shows a context menu.
    contextMenu = true;
    // The row is drawn a second time above the dimming, a little enlarged. It needs a background
    // of its own because an unselected row is transparent and the dimmed column would show
    // through.
    alert = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = kMenuGap},
                   {SidebarConversationRow(row, actions)
                        .background(RoundedRectangle(12, true).fill(Color::system(ui::SystemColor::systemBackground)))
                        .scaleEffect(1.02),
                    contextMenuCard(look.contextMenuItems, [actions, row](const std::string& item) {
                      if (actions.menuItem) actions.menuItem(row, item);
                    })})
                .padding(Edge::horizontal, kOuter);
    // A known frame puts the copy over the original row. Without one, as in the sample pictures,
    // the stack below places row and menu.
    if (look.contextMenuRowFrame) alert = liftedInPlace(*alert, *look.contextMenuRowFrame, look.contextMenuItems.size());
  }
  for (const auto& t : content.companionTiles) {
    const std::string id = t.companion.id;
    if (look.drawsAlerts && look.eraseAlertFor == id) {
      alert = alertCard("Erase Conversation?",
                        "This conversation will be erased from your account. It will be in Recently Deleted for 30 days.",
                        std::nullopt, {{"Erase", true}, {"Cancel", false}});
    }
    // The lifted copy gets a default look, so whatever alert the current look asks for is not
    // attached to this second tile as well.
    if (look.companionMenuFor == id) {
      contextMenu = true;
      alert = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 10},
                     {companionTile(t, SidebarLook{}, actions).scaleEffect(1.02),
                      contextMenuCard(look.companionMenuItems, [actions, id](const std::string& item) {
                        if (actions.companionMenuItem) actions.companionMenuItem(id, item);
                      })})
                  .padding(Edge::horizontal, kOuter + kInner);
    }
  }
  // Gives a node the page's width and holds it at the leading edge of whatever room there is;
  // without a page width the node is left alone. The look is captured by reference, which is sound
  // only because the function is used before this call returns.
  auto onPage = [&look](ui::Node node) {
    if (!look.pageWidth) return node;
    return node.frame(*look.pageWidth, std::nullopt)
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::leading());
  };
  if (!alert) return onPage(column);
  ui::Node dimming = Rectangle().fill(Color::black().withAlphaComponent(kContextMenuDimming)).ignoresSafeArea();
  // The dimming is not limited to the page, so it covers the screen. A context menu goes through
  // onPage() to line up with the column, while an alert card is centred in the whole stack.
  return ZStack({onPage(column), dimming, contextMenu ? onPage(*alert) : *alert});
}

// The component holds the controller, and its body runs again on each change of state. With
// isInSidebar the column also follows how far the sidebar is shown and reports its open menus.
ui::Node SidebarRoot(std::shared_ptr<SidebarController> controller, std::function<models::Date()> now,
                     long utcOffsetSeconds, bool isInSidebar) {
  return Component([controller, now, utcOffsetSeconds, isInSidebar](ui::BuildContext& ctx) {
    // The number itself is not shown anywhere; setting a new one through bump() is what causes a
    // rebuild after changes that component state does not hold.
    auto revision = ctx.state<int>(0);
    // Starts fully shown and, outside the sidebar, stays so, because only the column in the
    // sidebar subscribes to the percentage further down.
    auto shown = ctx.state<double>(1.0);
    // Open menus and alerts are remembered by id and not by position, so they stay with their
    // conversation or companion when the list is reordered between two builds.
    auto menuFor = ctx.state<std::optional<std::string>>(std::nullopt);
    auto menuRow = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    auto renameFor = ctx.state<std::optional<std::string>>(std::nullopt);
    auto deleteFor = ctx.state<std::optional<std::string>>(std::nullopt);
    auto companionMenuFor = ctx.state<std::optional<std::string>>(std::nullopt);
    auto eraseFor = ctx.state<std::optional<std::string>>(std::nullopt);
    auto pinnedExpanded = ctx.state<bool>(true);
    SidebarViewModel& model = controller->viewModel();
    // The callbacks hold the controller weakly, so they do not keep it alive, and one that runs
    // after it is gone skips the controller call.
    std::weak_ptr<SidebarController> weak = controller;
    auto bump = [revision] { revision.set(revision.get() + 1); };
    // The search field gives up the keyboard when its search is cancelled
    // and as the sidebar starts to close (as the search's focus does): it
    // goes out of sight with the column, and a keyboard left up for it
    // would hold the chat's toolbar up over the transcript.
    std::weak_ptr<ui::View> column = ctx.hostView().sharedSelf();
    // Gives up the keyboard only if the focused view lies inside this column, so a text field
    // elsewhere keeps it. A column that is gone or not in a window has nothing to do here, which
    // also makes repeated calls harmless.
    auto endSearchEditing = [column] {
      const std::shared_ptr<ui::View> host = column.lock();
      ui::Window* window = host ? host->window() : nullptr;
      ui::View* responder = window ? window->firstResponder() : nullptr;
      if (responder && responder->isDescendant(host.get())) (void)responder->resignFirstResponder();
    };

    SidebarLook look;
    look.searchText = model.searchText().value();
    look.searchFocused = controller->searchFocused();
    look.sidebarShownPercent = shown.get();
    look.contextMenuFor = menuFor.get();
    look.contextMenuRowFrame = menuRow.get();
    look.renameAlertFor = renameFor.get();
    look.deleteAlertFor = deleteFor.get();
    // The content is worked out once per build, and the rest of the look is filled from it, so
    // both describe the same moment.
    const SidebarContent content = controller->content(now(), utcOffsetSeconds);
    look.debugButton = content.debugButton;
    look.profile = content.profile;
    look.companionsExpanded = content.companionsExpanded;
    look.pinnedExpanded = pinnedExpanded.get();
    look.companionMenuFor = companionMenuFor.get();
    look.eraseAlertFor = eraseFor.get();
    if (look.companionMenuFor) look.companionMenuItems = controller->companionMenuItems(*look.companionMenuFor);
    if (look.contextMenuFor) {
      // The menu's row may be in either list, so both are searched. If the conversation has left
      // them meanwhile, no entries are filled in.
      for (const auto* list : {&content.rows, &content.pinned}) {
        for (const auto& row : *list) {
          if (row.localID() == *look.contextMenuFor) look.contextMenuItems = controller->menuItems(row);
        }
      }
    }

    // The main screen dims the page beside the column while its menu shows.
    if (isInSidebar) controller->setContextMenuShown(menuFor.get().has_value() || companionMenuFor.get().has_value());

    SidebarActions actions;
    // Wraps a controller call so that a rebuild follows it. The rebuild is asked for even if the
    // controller is gone.
    auto with = [weak, bump](auto fn) {
      return [weak, bump, fn]() {
        if (auto c = weak.lock()) fn(*c);
        bump();
      };
    };
    // The menu's id is cleared before the conversation opens, so no menu is left over the list
    // afterwards.
    actions.open = [weak, menuFor](const ConversationRow& row) {
      menuFor.set(std::nullopt);
      if (auto c = weak.lock()) c->openConversation(row);
    };
    actions.showMenu = [menuFor, menuRow, column](const ConversationRow& row) {
      // The row's place in the sidebar, for its menu to open there.
      std::optional<ui::Rect> frame;
      // The frame is converted to the column's own coordinates, which is what liftedInPlace()
      // counts in. If the row's view cannot be found the frame stays empty and the menu opens
      // without a fixed place.
      if (const std::shared_ptr<ui::View> host = column.lock()) {
        if (const ui::View* shown = descendantWithIdentifier(*host, "row-" + row.conversationID())) {
          frame = shown->convert(shown->bounds(), host.get());
        }
      }
      // The frame is stored before the id, so by the time the id opens the menu the new row's
      // place is already there and not the last one's.
      menuRow.set(frame);
      menuFor.set(row.localID());
    };
    // Closes the menu, then acts on the start of the title. Pinning happens at once, while
    // renaming and deleting only set the id that brings up their alert; the controller is called
    // when that is confirmed.
    actions.menuItem = [weak, menuFor, renameFor, deleteFor](const ConversationRow& row, const std::string& item) {
      menuFor.set(std::nullopt);
      auto c = weak.lock();
      if (!c) return;
      if (item.starts_with("Pin") || item.starts_with("Unpin")) c->togglePin(row);
      if (item.starts_with("Rename")) renameFor.set(row.localID());
      if (item.starts_with("Delete")) deleteFor.set(row.localID());
    };
    // The id is cleared before the controller is called, so the alert closes whatever comes of the
    // renaming. The text is passed on as typed, even if empty.
    actions.rename = [weak, renameFor](const ConversationRow& row, std::string text) {
      renameFor.set(std::nullopt);
      if (auto c = weak.lock()) c->rename(row, std::move(text));
    };
    actions.confirmDelete = [weak, deleteFor](const ConversationRow& row) {
      deleteFor.set(std::nullopt);
      if (auto c = weak.lock()) c->confirmDeletion(row);
    };
    actions.newConversation = with([](SidebarController& c) { c.newConversation(); });
    actions.tasks = with([](SidebarController& c) { c.openTasks(); });
    actions.settings = with([](SidebarController& c) { c.openSettings(); });
    actions.debug = with([](SidebarController& c) { c.openDebug(); });
    actions.dismiss = with([](SidebarController& c) { c.dismissSidebar(); });
    actions.loadNextPage = with([](SidebarController& c) { c.loadNextPage(); });
    actions.clearSearch = with([](SidebarController& c) { c.clearSearch(); });
    // The search is cancelled first, then the field gives up the keyboard, and the rebuild comes
    // last and so sees both.
    actions.cancelSearch = with([endSearchEditing](SidebarController& c) {
      c.cancelSearch();
      endSearchEditing();
    });
    actions.retry = with([](SidebarController& c) { c.emptyStateButton(true); });
    actions.companionTapped = [weak](const std::string& id) {
      if (auto c = weak.lock()) c->tapCompanion(id);
    };
    actions.companionMenu = [companionMenuFor](const std::string& id) { companionMenuFor.set(id); };
    // Companion entries are compared as whole titles, unlike the row entries above. Erasing only
    // opens its alert here; confirmErase does the work.
    actions.companionMenuItem = [weak, companionMenuFor, eraseFor](const std::string& id, const std::string& item) {
      companionMenuFor.set(std::nullopt);
      auto c = weak.lock();
      if (!c) return;
      if (item == "Text Chat") c->companionTextChat(id);
      if (item == "Erase Conversation") eraseFor.set(id);
    };
    actions.confirmErase = [weak, eraseFor](const std::string& id) {
      eraseFor.set(std::nullopt);
      if (auto c = weak.lock()) c->eraseCompanionConversation(id);
    };
    actions.cancelErase = [eraseFor] { eraseFor.set(std::nullopt); };
    actions.toggleCompanions = with([](SidebarController& c) { c.toggleCompanionsExpanded(); });
    // Whether the pins are open lives in this component, so a new one starts with them open. The
    // companions' state comes from the controller's content instead.
    actions.togglePinned = [pinnedExpanded] { pinnedExpanded.set(!pinnedExpanded.get()); };
    // Typing also marks the search as focused in the controller, before the text is set, so text
    // and focus agree in the next build. The rebuild then gives the field's binding the new text.
    actions.searchTextChanged = [weak, bump](std::string text) {
      if (auto c = weak.lock()) {
        c->focusSearch();
        c->viewModel().setSearchText(std::move(text));
      }
      bump();
    };

    // Turns a publisher into what onReceive() takes here: a function that subscribes and returns
    // another that cancels. The subscription sits in a shared pointer because std::function needs
    // something it can copy, and the cancelling function keeps it alive.
    auto follow = [](auto publisher, auto store) {
      return [publisher, store] {
        auto sub = std::make_shared<runtime::Cancellable>(publisher.sink(store));
        return std::function<void()>([sub] { sub->cancel(); });
      };
    };
    // The values sent are ignored: a new controller state or search result only asks for a
    // rebuild, which then reads everything afresh from the controller.
    ui::Node shownColumn = SidebarView(content, look, actions)
                          .onReceive(follow(controller->state(), [bump](const SidebarState&) { bump(); }))
                          .onReceive(follow(model.searchResults(), [bump](const std::optional<SearchResults>&) { bump(); }));
    // Only the column beside the chat fades in as it is dragged out.
    if (!isInSidebar) return shownColumn;
    return shownColumn.onReceive(follow(controller->host().sidebarShownPercent(), [shown, endSearchEditing](double p) {
      // Editing ends as soon as less than 95 % is shown: 0.97 leaves the keyboard up and 0.9 puts
      // it away. This is asked for at each value below that and does nothing once the field has
      // let go.
      if (p < 0.95) endSearchEditing();
      // Setting the state only on a real change spares a rebuild when the same value arrives
      // again.
      if (p != shown.get()) shown.set(p);
    }));
  });
}

}  // namespace zorb::sidebar
