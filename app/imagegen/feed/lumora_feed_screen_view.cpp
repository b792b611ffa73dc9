/*
 * Builds the whole feed screen as a tree of nodes from state passed in, and keeps no feed state of
 * its own. lumoraFeedScreenView stacks the strip, the spinner, the error box and the attached
 * sections in one column inside a dark scroll view. The strip is chosen by its kind, while a
 * section is drawn either by its own hosted view or by the tile grids here. Taps leave through the
 * callbacks in the strip's actions and the pictures; an empty callback adds no gesture. Closures
 * take copies of what they need, since they run after the build that made them.
 */
#include "app/imagegen/feed/lumora_feed_screen_view.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "app/imagegen/feed/lumora_animated_backgrounds.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// The same constant caps the width in LumoraFeedSections::layoutFeed, so the drawn column and the
// computed frames agree on the narrow width.
constexpr double kNarrowWidth = LumoraFeedSections::kNarrowContentWidth;

ui::Color tileColor(const std::string& key) {
  const double hue = static_cast<double>(std::hash<std::string>{}(key) % 360) / 360.0;
  // Three cosines a third of a turn apart give each channel 0.05 to 0.65, dark enough for white
  // text on top. Hue 0 gives 0.65, 0.2, 0.2, a muted red.
  auto channel = [&](double offset) { return 0.35 + 0.3 * std::cos(2 * std::numbers::pi * (hue + offset)); };
  return {channel(0), channel(1.0 / 3), channel(2.0 / 3)};
}

// A rectangle with its own radius per corner (top-leading, top-trailing,
// bottom-trailing, bottom-leading), as an outline.
ui::ShapeSpec unevenRoundedRectangle(std::array<double, 4> radii) {
  ui::ShapeSpec shape;
  shape.kind = ui::ShapeKind::custom;
  // The radii are captured by value because the outline is asked for later, once the size is known
  // and this function has returned.
  shape.outline = [radii](double w, double h) {
    std::vector<std::pair<double, double>> points;
    auto arc = [&](double cx, double cy, double r, double from) {
      r = std::min({r, w / 2, h / 2});
      // Nine points, 11.25 degrees apart, stand for each quarter circle, so the whole outline has
      // 36. A radius of 0 puts all nine on the corner itself, which leaves it square.
      for (int i = 0; i <= 8; ++i) {
        const double a = from + std::numbers::pi / 2 * i / 8;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    };
    // The arcs run clockwise with y pointing down, and each begins on the side where the one
    // before it ended: the first goes from (0, r) at angle pi to (r, 0) at 1.5 pi. Another order
    // would make the joining lines cross the shape.
    arc(radii[0], radii[0], radii[0], std::numbers::pi);
    arc(w - radii[1], radii[1], radii[1], 1.5 * std::numbers::pi);
    arc(w - radii[2], h - radii[2], radii[2], 0);
    arc(radii[3], h - radii[3], radii[3], std::numbers::pi / 2);
    return points;
  };
  return shape;
}

ui::Node tappable(ui::Node node, const std::function<void()>& action) {
  // Calling an empty std::function throws, so without an action the node stays as it is and takes
  // no tap.
  if (!action) return node;
  return node.onTapGesture([action] { action(); });
}

ui::Node frostedButton(const std::string& title) {
  return Text(title)
      .font(ui::Font::preferred(ui::TextStyle::headline))
      .fontWeight(ui::FontWeight::medium)
      .foregroundColor(ui::Color::black())
      .padding({8, 20, 8, 20})
      .background(Capsule().fill(ui::Color::gray(1, 0.9)));
}

// Nine square tiles in three rows, the first at full strength and the lower two dimmed to 0.7. It
// is shown when the strip brings no `videos` builder.
ui::Node demoWall(bool collapsed) {
  std::vector<ui::Node> rows;
  for (int r = 0; r < 3; ++r) {
    std::vector<ui::Node> tiles;
    for (int c = 0; c < 3; ++c) {
      tiles.push_back(RoundedRectangle(4, true)
                          .fill(tileColor("demo" + std::to_string(r * 3 + c)))
                          .aspectRatio(1, true)
                          .opacity(r == 0 ? 1 : 0.7));
    }
    rows.push_back(HStack({.spacing = 2}, std::move(tiles)));
  }
  (void)collapsed;
  // 1e300 is a width no screen reaches: the limit never binds, and the node can take all the width
  // it is offered. The other uses of 1e300 in these views work the same way.
  return VStack({.spacing = 2}, std::move(rows)).maxWidth(1e300, ui::Alignment::top());
}

// The title and button give the card its size, and the wall is only a background behind them. The
// top padding is therefore what opens the space where the wall shows: 225 points, or 75 when
// collapsed.
ui::Node photoGridGateCard(const FeedStripLook& strip, const FeedStripActions& actions,
                           const std::shared_ptr<DemoWallBeat>& beat) {
  const bool collapsed = strip.collapsed;
  auto content = VStack({.spacing = 16},
                        {Text("Animate your photos")
                             .font(ui::Font::preferred(ui::TextStyle::title3))
                             .fontWeight(ui::FontWeight::medium)
                             .foregroundColor(ui::Color::white())
                             .shadow(ui::Color::gray(0, 0.5), 24, 0, 16),
                         tappable(frostedButton("Continue"), actions.continuePressed)
                             .accessibilityIdentifier("cameraRoll.continue")})
                     .maxWidth()
                     .padding({collapsed ? 75.0 : 225.0, 16, 20, 16});
  // The builder gets the same beat as the glow below, which keeps both in step.
  ui::Node wall = strip.videos ? strip.videos(beat) : demoWall(collapsed);
  const ui::ShapeSpec card{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = kLumoraGlowCornerRadius,
                           .continuous = true};
  // The order of the modifiers matters. The wall and the darkening gradient come before the card's
  // clip and are cut to its corners; the animated background and foreground come after it, so that
  // clip doesn't cut them.
  return content
      .background(ZStack(ui::Alignment::top(),
                         {ColorNode(ui::Color::clear()), wall.clipShape(unevenRoundedRectangle({32, 32, 0, 0})),
                          ZStack(ui::Alignment::bottom(),
                                 {ColorNode(ui::Color::clear()),
                                  LinearGradient(std::vector<ui::Color>{ui::Color::clear(), ui::Color::gray(0, 0.75)},
                                                 ui::UnitPoint::top(), ui::UnitPoint::bottom())
                                      .frame(std::nullopt, 160)})}))
      .clipShape(card)
      .background(LumoraAnimatedBackground())
      .overlay(LumoraAnimatedForeground(strip.moving, beat))
      .accessibilityIdentifier("cameraRoll.photoGridGate");
}

ui::Node photoGridGate(const FeedStripLook& strip, const FeedStripActions& actions) {
  // The card's glow and its wall's tiles draw on one beat, held by the card
  // and running while the card can be seen.
  return Component([strip, actions](ui::BuildContext& ctx) {
    const auto& beat = ctx.state(std::make_shared<DemoWallBeat>()).get();
    ui::Window* window = ctx.window();
    // The timeline comes from the window, so a build made while the view is in no window draws the
    // card without starting a watch.
    if (window && ctx.view() && ctx.view()->window()) beat->watch(window->timeline(), *ctx.view());
    return photoGridGateCard(strip, actions, beat);
  });
}

// The button carries the same identifier as the one on the photo-grid gate, so "Continue" is found
// the same way whichever gate is up.
ui::Node minimalGate(const FeedStripActions& actions) {
  return VStack({.spacing = 12},
                {Text("Access Your Photos")
                     .font(ui::Font::preferred(ui::TextStyle::title2))
                     .fontWeight(ui::FontWeight::semibold)
                     .foregroundColor(ui::Color::white()),
                 Text("Grant permission to see your recent photos in Lumora")
                     .font(ui::Font::systemFont(14))
                     .foregroundColor(ui::Color::gray(0.6))
                     .multilineTextAlignment(ui::TextAlignment::center),
                 tappable(frostedButton("Continue"), actions.continuePressed).accessibilityIdentifier("cameraRoll.continue")})
      .maxWidth()
      .padding({20, 24, 20, 24})
      .background(ui::Color::black())
      .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true});
}

// The text column takes all the spare width, which pushes the "Open Settings" capsule to the
// trailing edge.
ui::Node deniedFallback() {
  return HStack({.spacing = 12},
                {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2},
                        {Text("Animate Your Photos").fontWeight(ui::FontWeight::medium).foregroundColor(ui::Color::white()),
                         Text("Allow access to Photos to make videos of your images")
                             .font(ui::Font::preferred(ui::TextStyle::caption1))
                             .foregroundColor(ui::Color::white())
                             .opacity(0.5)})
                     .maxWidth(1e300, ui::Alignment::leading()),
                 Text("Open Settings")
                     .font(ui::Font::preferred(ui::TextStyle::subheadline))
                     .fontWeight(ui::FontWeight::semibold)
                     .foregroundColor(ui::Color::white())
                     .padding({8, 14, 8, 14})
                     .background(Capsule().fill(ui::Color::gray(1, 0.1)))})
      .padding({14, 16, 14, 16});
}

// Cells for up to six photos in rows of three, then the title row. The title row is added even
// with no photos, and is then the whole strip.
ui::Node photoGrid(const FeedStripLook& strip, const FeedStripActions& actions) {
  std::vector<ui::Node> parts;
  if (strip.photos > 0) {
    const int rows = cameraRollRows(static_cast<std::size_t>(std::min(strip.photos, 6)));
    std::vector<ui::Node> rowNodes;
    for (int r = 0; r < rows; ++r) {
      std::vector<ui::Node> cells;
      for (int c = 0; c < 3; ++c) {
        // Cells are numbered across the rows, and the number serves as photo index, colour key and
        // corner lookup. With 4 photos in two rows, cells 0 to 3 are photos, while 4 and 5 get the
        // plain fill and no tap.
        const int k = r * 3 + c;
        const ui::Color fill = k < strip.photos ? tileColor("photo" + std::to_string(k))
                                                : ui::Color::dynamic(ui::Color::fromRGB24(0xFCFCFC),
                                                                     ui::Color::fromRGB24(0x242628));
        const ui::ShapeSpec outline = unevenRoundedRectangle(cameraRollCellRadii(k, rows));
        ui::Node cell = ShapeNode(outline).fill(fill);
        // `thumbnails` may be shorter than `photos`, so the index is checked against its size
        // before the element is read. A missing or unset entry leaves the coloured cell.
        const bool hasPicture = k < strip.photos && static_cast<std::size_t>(k) < strip.thumbnails.size() &&
                                strip.thumbnails[static_cast<std::size_t>(k)];
        if (hasPicture) {
          // The picture is an overlay on a clear node, so its own proportions can't change the
          // size of the cell. It fills the cell, and the clip cuts off what sticks out past the
          // rounded outline.
          cell = ZStack({cell, ColorNode(ui::Color::clear())
                                   .overlay(ImageNode(*strip.thumbnails[static_cast<std::size_t>(k)])
                                                .resizable()
                                                .aspectRatio(std::nullopt, true))
                                   .clipShape(outline)
                                   .accessibilityIdentifier("cameraRoll.photo")});
        }
        cell = cell.aspectRatio(1, false).accessibilityIdentifier("cameraRoll.cell");
        if (k < strip.photos && actions.photoTapped) {
          // The index is copied into the closure, because `k` is gone by the time of the tap.
          cell = cell.onTapGesture([tap = actions.photoTapped, k] { tap(k); });
        }
        cells.push_back(cell);
      }
      rowNodes.push_back(HStack({.spacing = 2}, std::move(cells)));
    }
    parts.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2}, std::move(rowNodes)));
  }
  std::vector<ui::Node> title{Text("Recents").fontWeight(ui::FontWeight::medium).foregroundColor(ui::Color::white())};
  if (strip.limited) {
    title.push_back(tappable(Text("Limited Access. Manage")
                                 .font(ui::Font::preferred(ui::TextStyle::caption1))
                                 .foregroundColor(ui::Color::white())
                                 .opacity(0.5),
                             actions.manageLimitedAccess));
  }
  parts.push_back(HStack({VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2}, std::move(title))
                              .maxWidth(1e300, ui::Alignment::leading()),
                          tappable(HStack({.spacing = 6}, {Text("See All"), ImageNode(ui::Image::systemNamed("chevron.forward"))})
                                   .font(ui::Font::preferred(ui::TextStyle::callout))
                                   .foregroundColor(ui::Color::white())
                                   .opacity(0.75),
                               actions.seeAll)
                          .accessibilityIdentifier("cameraRoll.seeAll")})
                      .padding({7, 16, 7, 16}));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(parts));
}

// `tile.image` must be set, as it is read without a check; sectionNode passes only tiles that have
// one. The layers go from bottom to top: fill, picture, moderation mark or percentage, heart.
ui::Node tileNode(const FeedTile& tile, const FeedScreenPictures& pictures) {
  const LumoraImage& item = *tile.image;
  std::vector<ui::Node> layers{RoundedRectangle(6, true).fill(
      item.isModerated ? ui::Color::gray(0.2) : tileColor(item.imageURL.value_or(item.jobId)))};
  // A moderated item is never looked up, so its picture can't appear under the mark.
  if (!item.isModerated && pictures.picture) {
    if (auto picture = pictures.picture(item)) {
      layers.push_back(ColorNode(ui::Color::clear())
                           .overlay(ImageNode(*picture).resizable().aspectRatio(std::nullopt, true))
                           .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 6,
                                                    .continuous = true})
                           .accessibilityIdentifier("lumoraFeed.picture"));
    }
  }
  if (item.isModerated) {
    layers.push_back(ImageNode(ui::Image::systemNamed("eye.slash", 22)).foregroundColor(ui::Color::gray(0.7)));
  } else if (item.progress < 100) {
    // The cast drops the fraction, so 99.9 reads "99%" and "100%" is never shown: at 100 this
    // layer is gone.
    layers.push_back(Text(std::to_string(static_cast<int>(item.progress)) + "%")
                         .font(ui::Font::systemFont(15, ui::FontWeight::semibold))
                         .foregroundColor(ui::Color::white()));
  }
  if (tile.isLiked) {
    layers.push_back(ImageNode(ui::Image::systemNamed("heart.fill", 14))
                         .foregroundColor(ui::Color::white())
                         .padding(8)
                         .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                                ui::Alignment::bottomTrailing()));
  }
  ui::Node node = ZStack(std::move(layers)).aspectRatio(2.0 / 3.0, false).accessibilityIdentifier(feedTileIdentifier(item));
  // The item is copied into the closure, so a tap reports the item this node was drawn from even
  // if the tile is configured anew in the meantime.
  if (pictures.tap) node = node.onTapGesture([tap = pictures.tap, item] { tap(item); });
  return node;
}

// Lays the tiles out three to a row. An empty list gives a stack with no rows, which is why
// sectionNode leaves such grids out.
ui::Node tileGrid(std::vector<ui::Node> tiles) {
  std::vector<ui::Node> rows;
  for (std::size_t i = 0; i < tiles.size(); i += 3) {
    std::vector<ui::Node> row;
    for (std::size_t j = i; j < i + 3; ++j) {
      // Clear cells fill up the last row, or its tiles would share the full width and grow. With 7
      // tiles the third row holds one tile and two clear cells.
      row.push_back(j < tiles.size() ? std::move(tiles[j]) : Rectangle().fill(ui::Color::clear()).aspectRatio(2.0 / 3.0, false));
    }
    rows.push_back(HStack({.spacing = 2}, std::move(row)));
  }
  return VStack({.spacing = 2}, std::move(rows));
}

// A section shown by its own view: the view in step with the record, as
// tall as it measures itself.
ui::Node sectionViewNode(const FeedPromptSection& section) {
  // The closures share ownership of the section's view, so it outlives its section for as long as
  // this node is in use.
  std::shared_ptr<FeedSectionView> shown = section.sectionView;
  // The record as this node draws it, copied: the feed's records move when
  // its list changes, and a later pass may configure the view again.
  auto record = std::make_shared<const FeedPromptSection>(section);
  return Hosted([shown] { return shown->view(); },
                [shown, record](ui::View&) { shown->update(*record); },
                [shown](const ui::ProposedSize& proposal, ui::View&) -> std::optional<ui::Size> {
                  // The height depends on the width, so without a proposed width there is nothing
                  // to measure and no size is given.
                  if (!proposal.width) return std::nullopt;
                  return ui::Size{*proposal.width, shown->fittingHeight(*proposal.width)};
                })
      .accessibilityIdentifier("lumoraFeed.section");
}

// A section with its own view is drawn by that view alone, and the rest of this function is
// skipped. Otherwise the header, the image rows and the placeholders are stacked here.
ui::Node sectionNode(const FeedPromptSection& section, const FeedScreenPictures& pictures) {
  if (section.sectionView) return sectionViewNode(section).padding({0, 0, 8, 0});
  std::vector<ui::Node> parts;
  if (!section.isInitialFeed) {
    // A single space replaces an empty header, so the line keeps its height and the tiles don't
    // jump when text arrives.
    parts.push_back(Text(section.headerText.empty() ? " " : section.headerText)
                        .font(ui::Font::preferred(ui::TextStyle::headline))
                        .foregroundColor(ui::Color::white())
                        .lineLimit(2)
                        .padding({16, 16, 12, 16})
                        .maxWidth(1e300, ui::Alignment::leading()));
  }
  for (const auto& row : section.imageSections) {
    std::vector<ui::Node> tiles;
    for (const auto& tile : row.imageCells) {
      // Tiles without an image are skipped and the later ones move up, so the grid has no holes in
      // the middle.
      if (tile->image) tiles.push_back(tileNode(*tile, pictures));
    }
    // An empty grid would still count as a child of the stack and add its 2 points of spacing.
    if (!tiles.empty()) parts.push_back(tileGrid(std::move(tiles)));
  }
  if (section.hasPlaceholderRow) {
    std::vector<ui::Node> placeholders;
    for (int i = 0; i < FeedPromptSection::kPlaceholderCount; ++i) {
      placeholders.push_back(RoundedRectangle(6, true).fill(ui::Color::gray(0.14)).aspectRatio(2.0 / 3.0, false));
    }
    parts.push_back(tileGrid(std::move(placeholders)));
  }
  auto node = VStack({.spacing = 2}, std::move(parts));
  // Only the top corners are rounded, and the clip is applied before the outer padding so that the
  // 8 points below the section stay outside it.
  if (section.topCornerRadius > 0) {
    const double r = section.topCornerRadius;
    node = node.clipShape(unevenRoundedRectangle({r, r, 0, 0}));
  }
  return node.accessibilityIdentifier("lumoraFeed.section").padding({0, 0, 8, 0});
}

ui::Node errorBox() {
  return VStack({.spacing = 12},
                {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 28)).foregroundColor(ui::Color::gray(0.8)),
                 Text(LumoraInitialFeed::kFailedText).foregroundColor(ui::Color::white()),
                 Text("Retry")
                     .fontWeight(ui::FontWeight::semibold)
                     .foregroundColor(ui::Color::black())
                     .padding({8, 18, 8, 18})
                     .background(Capsule().fill(ui::Color::white()))})
      .padding(20);
}

}  // namespace

// Before an image has a URL, its job id and grid index tell it apart from others of the same job:
// job "a1" at index 2 gives "lumoraFeed.tile.a1_2". The identifier changes once the URL is known.
std::string feedTileIdentifier(const LumoraImage& item) {
  return "lumoraFeed.tile." + (item.imageURL ? *item.imageURL : item.jobId + "_" + std::to_string(item.gridIndex));
}

// The unknown kind returns at once and leaves no padding or identifier behind, so the feed starts
// at the very top. Each other kind sets `node` before the identifier is added.
ui::Node lumoraCameraRollView(const FeedStripLook& strip, const FeedStripActions& actions) {
  ui::Node node;
  switch (strip.kind) {
    case FeedStripLook::Kind::unknown: return EmptyNode();
    case FeedStripLook::Kind::photoGridGate: node = photoGridGate(strip, actions).padding({12, 0, 16, 0}); break;
    case FeedStripLook::Kind::minimalGate: node = minimalGate(actions).padding({12, 0, 16, 0}); break;
    case FeedStripLook::Kind::deniedFallback: node = deniedFallback().padding({12, 0, 16, 0}); break;
    case FeedStripLook::Kind::grid: node = photoGrid(strip, actions).padding({12, 0, 26, 0}); break;
  }
  return node.accessibilityIdentifier("cameraRoll");
}

std::string feedSectionScrollID(const std::string& localID) { return "lumoraFeed.section." + localID; }

ui::Node lumoraFeedScreenView(const LumoraFeedSections& sections, const LumoraInitialFeed::Indicators& indicators,
                              const FeedStripLook& strip, bool narrowContent, const FeedScreenPictures& pictures,
                              std::shared_ptr<ui::ScrollViewProxy> scroller,
                              std::function<void(const ui::ScrollGeometry&)> onScroll) {
  std::vector<ui::Node> column{lumoraCameraRollView(strip, pictures.strip)};
  if (indicators.spinnerRunning) column.push_back(ProgressView().tint(ui::Color::white()).padding({100, 0, 0, 0}));
  // At alpha 0 the box is left out, not just made invisible, as it would otherwise still push the
  // sections down.
  if (indicators.errorAlpha > 0) column.push_back(errorBox().opacity(indicators.errorAlpha).padding({60, 0, 0, 0}));
  for (const auto& section : sections.promptSections()) {
    // `attached` decides whether a section takes up space, while `alpha` only fades it: a section
    // at alpha 0 that is still attached keeps its height in the column.
    if (section->attached) {
      column.push_back(
          sectionNode(*section, pictures).opacity(section->alpha).id(feedSectionScrollID(section->prompt.localID)));
    }
  }
  auto content = VStack({.spacing = 0}, std::move(column)).accessibilityIdentifier("lumoraFeed.column");
  auto centred = narrowContent ? content.frame(std::nullopt, std::nullopt, kNarrowWidth, std::nullopt, std::nullopt,
                                               std::nullopt, ui::Alignment::top())
                               : content;
  // The capped column is centred in a frame of full width, so the scroll view covers the whole
  // screen and can be dragged from the side margins too.
  auto scroll = ScrollView(ui::ScrollAxis::vertical, centred.maxWidth(1e300, ui::Alignment::top()),
                           ui::ScrollOptions{.reader = std::move(scroller), .onScroll = std::move(onScroll)});
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, std::move(scroll))
      .background(ColorNode(ui::Color::black()).ignoresSafeArea());
}

}  // namespace zorb::imagegen
