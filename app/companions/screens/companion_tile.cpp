/*
 * Builds the tile and the grid as nodes from plain values and callbacks. In a tile the whole card
 * is one button that starts a call, the action area lies over it, and the context menu and the
 * erase alert are attached around both. The grid works out the column count and tile width once,
 * writes that width into a copy of each companion's values and asks its caller for the actions by
 * companion id. The only state declared here is the flag that opens the alert.
 */
#include "app/companions/screens/companion_tile.h"

#include <algorithm>

#include "app/companions/screens/companion_pictures.h"
#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/button_view.h"
#include "app/ui/localized_strings.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kProgressWidth = 96;

ui::Node ultraThinMaterial() {
  return Hosted([] { return std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemUltraThinMaterial); });
}

// Gives either the download bar or the two buttons, never both. Both forms are 40 points high,
// matching the clear spacer in tileCard, so a change of height has to be made in both places.
ui::Node actionArea(const CompanionTileValues& v, const CompanionTileActions& actions) {
  if (v.isDownloading) {
    // The clamp keeps the fill inside the track: 0.25 gives 24 points, and 1.3 gives 96 rather
    // than 124.8.
    const double filled = kProgressWidth * std::clamp(v.downloadProgress, 0.0, 1.0);
    return ZStack(ui::Alignment::leading(),
                  {Rectangle().fill(ui::Color::clear()).background(ultraThinMaterial()).clipShape({ui::ShapeKind::capsule}),
                   Capsule().fill(ui::Color::white()).frame(filled, std::nullopt)})
        .frame(std::nullopt, 8)
        .frame(kProgressWidth, 40)
        .accessibilityIdentifier("download-bar");
  }
  // Copied out of `actions` because the button closures run long after this reference has ended.
  // An unset callback makes the tap do nothing.
  auto chat = actions.chat;
  auto call = actions.call;
  ui::Node chatButton = appui::ButtonView([chat] { if (chat) chat(); }, [](bool pressed) {
    return ImageNode(ui::Image::named("zorb-chat", {20, 20}))
        .foregroundColor(ui::Color::white())
        .frame(std::nullopt, 40)
        .maxWidth()
        .background(ultraThinMaterial())
        .clipShape({ui::ShapeKind::capsule})
        .opacity(pressed ? 0.5 : 1);
  });
  ui::Node callButton = appui::ButtonView([call] { if (call) call(); }, [](bool pressed) {
    return ImageNode(ui::Image::systemNamed("waveform"))
        .foregroundColor(ui::Color::black())
        .frame(std::nullopt, 40)
        .maxWidth()
        .background(ui::Color::white())
        .clipShape({ui::ShapeKind::capsule})
        .opacity(pressed ? 0.5 : 1);
  });
  return HStack({.spacing = 8}, {chatButton.accessibilityIdentifier("chat"), callButton.accessibilityIdentifier("call")});
}

}  // namespace

int companionGridColumnCount(bool compactWidth) { return compactWidth ? 2 : 3; }

// With 390 points and two columns this is 390 / 2 - 16 = 179. A column count below 1 is taken as
// 1. Very narrow widths give a negative result (20 points in two columns give -6), which tileCard
// raises to 0.
double companionTileWidth(double availableWidth, int columnCount) {
  return availableWidth / std::max(1, columnCount) - 16;
}

namespace {

ui::Node tileCard(const CompanionTileValues& values, const CompanionTileActions& actions) {
  const double width = std::max(0.0, values.width);
  const double height = width * 16 / 9;
  auto call = actions.call;
  return appui::ButtonView(
             [call] { if (call) call(); },
             [values, width, height](bool pressed) {
               // The rounded clip comes after the blur overlay so that the blur is cut to the same
               // corners as the picture.
               ui::Node portrait =
                   ImageNode(companionPicture(values.imageName + "_bg", {width, height}))
                       .resizable()
                       .aspectRatio(std::nullopt, true)
                       .frame(width, height)
                       .overlay(appui::VariableBlurView(6, appui::VariableBlurDirection::blurredBottomClearTop, 0)
                                    .frame(std::nullopt, 128),
                                ui::Alignment::bottom())
                       .clipShape({ui::ShapeKind::roundedRectangle, 32, true});
               std::vector<ui::Node> texts = {Text(appui::localized(values.name))
                                                  .font(ui::Font::systemFont(20, ui::FontWeight::semibold))
                                                  .foregroundColor(ui::Color::system(ui::SystemColor::label))};
               // Without a description no text is added at all, so the column has no empty line or
               // extra spacing under the name.
               if (values.description) {
                 texts.push_back(Text(appui::localized(*values.description))
                                     .font(ui::Font::preferred(ui::TextStyle::footnote))
                                     .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                                     .multilineTextAlignment(ui::TextAlignment::center));
               }
               // The action area's room; its buttons lie over the card (below)
               // so that their taps are theirs, not the card's.
               ui::Node column = VStack({.spacing = 12}, {VStack({.spacing = 4}, std::move(texts)),
                                                          ColorNode(ui::Color::clear()).frame(std::nullopt, 40)})
                                     .padding(12)
                                     .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300,
                                            ui::Alignment::bottom());
               ui::Node card = ZStack({std::move(portrait), std::move(column)});
               // The badge is added before the pressed opacity and scale below, so it dims and
               // shrinks together with the card.
               if (values.show18Plus) {
                 card = card.overlay(Text("18+")
                                         .font(ui::Font::systemFont(11, ui::FontWeight::semibold))
                                         .foregroundColor(ui::Color::white().opacity(0.6))
                                         .padding(ui::Edge::horizontal, 6)
                                         .frame(std::nullopt, 20)
                                         .background(ultraThinMaterial())
                                         .clipShape({ui::ShapeKind::capsule})
                                         .padding(12)
                                         .accessibilityIdentifier("badge-18"),
                                     ui::Alignment::topLeading());
               }
               // The press effect covers the card alone; the action area is overlaid outside this
               // button and keeps its own look while the card is held.
               return card.frame(width, height).opacity(pressed ? 0.5 : 1).scaleEffect(pressed ? 0.98 : 1);
             })
      .overlay(actionArea(values, actions).padding(12), ui::Alignment::bottom());
}

}  // namespace

ui::Node CompanionChatTile(const CompanionTileValues& values, CompanionTileActions actions) {
  return Component([values, actions](ui::BuildContext& ctx) {
    // Links the menu to the alert: the menu's erase item sets the flag, and the alert shows
    // through its binding.
    auto confirmErase = ctx.state<bool>(false);
    ui::Node tile = tileCard(values, actions).contextMenu([actions, confirmErase] {
      std::vector<ui::MenuElement> items;
      // An unset callback counts as a no, which leaves the erase item alone in the menu.
      if (actions.offersTextChat && actions.offersTextChat()) {
        ui::MenuAction textChat = ui::MenuAction::make("Text Chat", [start = actions.chat] { if (start) start(); });
        textChat.assetImageName = "zorb-chat";
        items.push_back(std::move(textChat));
      }
      // Choosing this item only raises the flag; `actions.erase` is called from the alert's
      // "Erase" button.
      ui::MenuAction erase = ui::MenuAction::make("Erase Conversation", [confirmErase] { confirmErase.set(true); });
      erase.imageName = "trash";
      erase.destructive = true;
      items.push_back(std::move(erase));
      return ui::Menu::make("", std::move(items));
    });
    // Either button closes the alert, which resets the flag through the binding.
    auto erase = actions.erase;
    return tile
        .alert(kEraseConversationTitle, confirmErase.binding(),
               {{"Erase", ui::AlertButton::Role::destructive, [erase] { if (erase) erase(); }},
                {"Cancel", ui::AlertButton::Role::cancel, {}}},
               kEraseConversationMessage)
        .accessibilityIdentifier("companion-" + values.id);
  });
}

ui::Node CompanionsGrid(const std::vector<CompanionTileValues>& companions, double availableWidth, bool compactWidth,
                        std::function<CompanionTileActions(const std::string& id)> actions,
                        ui::EdgeInsets fadeReach) {
  const int columns = companionGridColumnCount(compactWidth);
  const double width = companionTileWidth(availableWidth, columns);
  std::vector<ui::Node> rows;
  // Goes forward one row at a time: five companions in two columns give rows starting at 0, 2 and
  // 4.
  for (std::size_t i = 0; i < companions.size(); i += static_cast<std::size_t>(columns)) {
    std::vector<ui::Node> cells;
    // Runs to the full column count even past the last companion. The empty cells hold their place
    // in the row, so a lone last tile stays in its column instead of spreading over the whole
    // width.
    for (std::size_t j = i; j < i + static_cast<std::size_t>(columns); ++j) {
      // The width is set on a copy, replacing any width the caller supplied and leaving the
      // caller's list as it was. Without an `actions` function the tiles still draw, but their
      // buttons do nothing.
      ui::Node cell = j < companions.size()
                          ? CompanionChatTile([&] {
                              CompanionTileValues v = companions[j];
                              v.width = width;
                              return v;
                            }(), actions ? actions(companions[j].id) : CompanionTileActions{})
                          : EmptyNode();
      // The huge maximum acts as no limit, so the cells of a row can grow to share its width.
      cells.push_back(cell.frame(10, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt));
    }
    rows.push_back(HStack({.spacing = 8}, std::move(cells)));
  }
  // Mask colours count by their opacity: content is hidden at the top edge and fully visible from
  // a tenth of the way down. Over a mask 800 points high the fade takes the first 80.
  std::vector<ui::GradientView::Stop> fade = {{0, ui::Color::clear()}, {0.1, ui::Color::black()}, {1, ui::Color::black()}};
  // The mask's padding is negated to push it outwards: a top reach of 50 becomes -50, and the fade
  // then starts 50 points above the grid's frame.
  return ScrollView(ui::ScrollAxis::vertical,
                    VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12}, std::move(rows))
                        .padding(ui::Edge::horizontal, 8)
                        .padding(ui::Edge::top, 62),
                    false)
      .mask(LinearGradient(fade, ui::UnitPoint::top(), ui::UnitPoint::bottom())
                .padding({-fadeReach.top, -fadeReach.left, -fadeReach.bottom, -fadeReach.right}));
}

}  // namespace zorb::companions
