/*
 * Builds the toolbar's panel of input actions and recent photos, and holds the rules behind it:
 * placement, choosing an action and adding a photo to the composition. The toolbar view model's
 * presenting flag decides whether the panel shows. Choosing an action, picking a photo, tapping
 * the background and dragging far enough all end by clearing that flag through one helper. The
 * toolbar also publishes its content frame, which the panel keeps as state to line the actions up
 * with it.
 */
#include "app/input/toolbar/supplementary_view.h"

#include <algorithm>
#include <chrono>

#include "app/input/add_menu.h"
#include "app/ui/button_view.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;
using models::CompositionAction;

namespace {

constexpr auto kCloseAfterPick = std::chrono::milliseconds(50);
// The bottom inset must exceed this for the keyboard to count as up; exactly 100 still counts as
// down.
constexpr double kKeyboardUpInset = 100;
constexpr double kIconLength = 38;
// Given as a maximum width or height, it lets a frame grow to all the space offered.
constexpr double kInf = 1e300;

void close(const std::shared_ptr<ToolbarViewModel>& toolbar) {
  if (toolbar) toolbar->setPresentingSupplementary(false);
}

// Filled disc for the input actions, a thin ring for the generation ones.
ui::Node actionIcon(CompositionAction action, std::string_view asset) {
  const bool ring = action == CompositionAction::makeImage || action == CompositionAction::editImage ||
                    action == CompositionAction::makeApp;
  const ui::Color primary = ui::Color::system(ui::SystemColor::label);
  // Template rendering drops the asset's own colours, so the foreground colour set below decides
  // how the icon looks. On a filled disc that is the background colour, which keeps the contrast
  // in light and dark mode.
  ui::Node image = ImageNode(ui::Image::named(std::string(asset), {22, 22}).withRenderingMode(
      ui::ImageRenderingMode::alwaysTemplate));
  ui::Node disc = ring ? Circle().stroke(primary.withAlphaComponent(0.16), 1.5).overlay(image.foregroundColor(primary))
                       : Circle().fill(primary).overlay(image.foregroundColor(ui::Color::system(ui::SystemColor::systemBackground)));
  return disc.frame(kIconLength, kIconLength);
}

ui::Node actionRow(const SupplementaryEnvironment& env, const AddMenu::Row& row) {
  const auto action = row.action;
  // The tap runs after this function has returned, so the handler owns a copy of the environment
  // instead of holding the reference.
  auto shared = std::make_shared<SupplementaryEnvironment>(env);
  return Button(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 24},
                       {actionIcon(action, row.asset), Text(std::string(row.title))})
                    .padding(ui::Edge::leading, 12)
                    .padding(ui::Edge::trailing, 36)
                    .padding(ui::Edge::vertical, 14)
                    .frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, std::nullopt,
                           ui::Alignment::leading())
                    .contentShape({ui::ShapeKind::rectangle}),
                [shared, action] { Supplementary::choose(*shared, action); })
      .buttonStyle(appui::PlainButtonStyle())
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .accessibilityIdentifier("supplementaryAction:" + std::string(models::rawValue(action)));
}

// Lays out two groups of rows, side by side and bottom-aligned in a regular width, otherwise
// stacked. The clear 10 by 36 block between them therefore acts as a 10-point gap across or a
// 36-point gap down.
ui::Node actionsList(const SupplementaryEnvironment& env, bool regularWidth) {
  const bool companion = env.isCompanionSelected && env.isCompanionSelected();
  const auto sections = AddMenu::sections(companion);
  std::vector<ui::Node> groups;
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<ui::Node> rows;
    if (i < sections.size()) {
      for (const auto& row : sections[i]) rows.push_back(actionRow(env, row));
    }
    groups.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows)));
    // The gap between the groups stays when the second is empty.
    if (i == 0) groups.push_back(ColorNode(ui::Color::clear()).frame(10, 36));
  }
  ui::Node list = regularWidth
                      ? HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 0}, std::move(groups))
                      : VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(groups));
  // The vertical fixed size lets the list keep its full height although it is laid over a strip
  // only 50 points high; without it the rows would be squeezed into that strip.
  return list.font(ui::Font::preferred(ui::TextStyle::title2))
      .fixedSize(false, true)
      .frame(std::nullopt, std::nullopt, 680, std::nullopt, std::nullopt, std::nullopt, ui::Alignment::center())
      .padding(ui::Edge::trailing, regularWidth ? 64 : 12)
      .accessibilityIdentifier("supplementaryActions");
}

ui::Node photosSection(const SupplementaryEnvironment& env, bool largeWidth) {
  return Component([env, largeWidth](ui::BuildContext& ctx) {
    // The environment's value only seeds this state. Later toggles change the state, which redraws
    // the section, and are then reported through setPhotosExpanded so the host can remember them.
    auto expanded = ctx.state<bool>(env.isPhotosExpanded && env.isPhotosExpanded());
    const bool open = expanded.get();
    auto setExpanded = env.setPhotosExpanded;
    ui::Node header =
        Button(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 10},
                      {Text("Recent photos"),
                       ImageNode(ui::Image::systemNamed("chevron.forward")).rotationEffect(open ? 3.14159265358979 / 2 : 0)})
                   .opacity(0.5)
                   .contentShape({ui::ShapeKind::rectangle}),
               [expanded, setExpanded] {
                 const bool now = !expanded.get();
                 expanded.set(now);
                 if (setExpanded) setExpanded(now);
               })
            .font(ui::Font::preferred(ui::TextStyle::title2))
            .fontWeight(ui::FontWeight::semibold)
            .foregroundColor(ui::Color::system(ui::SystemColor::label))
            .accessibilityIdentifier("recentPhotosHeader");
    std::vector<ui::Node> items{header};
    if (open) {
      std::vector<ui::Node> tiles;
      auto shared = std::make_shared<SupplementaryEnvironment>(env);
      // The hook is called only while the section is open, and again on each rebuild. Without a
      // hook the strip is empty but still takes its place under the header.
      for (const auto& photo : env.recentPhotos ? env.recentPhotos() : std::vector<RecentPhoto>{}) {
        ui::Node tile = photo.thumbnail ? ImageNode(*photo.thumbnail).resizable().aspectRatio(std::nullopt, true)
                                        : ColorNode(ui::Color::system(ui::SystemColor::secondarySystemFill));
        // Copied because the tap handler outlives the list the loop runs over.
        const auto item = photo.item;
        tiles.push_back(tile.frame(120, 120)
                            .clipped()
                            .onTapGesture([shared, item] {
                              // The result is ignored: tapping a photo that is already attached
                              // adds nothing, yet the panel closes all the same.
                              if (shared->composer) Supplementary::pickPhoto(*shared->composer, item);
                              auto toolbar = shared->toolbar;
                              if (shared->loop) {
                                // The delayed closure captures the toolbar pointer itself, so the
                                // view model stays alive until the close runs even if the panel
                                // has gone by then.
                                shared->loop->asyncAfter(kCloseAfterPick, [toolbar] { close(toolbar); });
                              } else {
                                close(toolbar);
                              }
                            })
                            .accessibilityIdentifier("recentPhoto:" + item.itemIdentifier));
      }
      ui::Node strip = ScrollView(ui::ScrollAxis::horizontal, HStack({.spacing = 2}, std::move(tiles)), false);
      items.push_back(strip.frame(std::nullopt, largeWidth ? std::optional<double>() : std::optional<double>(120))
                          .clipShape(ui::ShapeSpec{ui::ShapeKind::roundedRectangle, 16, true})
                          .accessibilityIdentifier("recentPhotos"));
    }
    ui::Node stack = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, std::move(items));
    // With little height the photos form a column up to 350 points wide at the trailing edge,
    // beside the actions. Otherwise they sit at the top in a block at most 700 points wide.
    if (largeWidth) {
      return stack.frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, kInf, ui::Alignment::topLeading())
          .frame(std::nullopt, std::nullopt, 350, std::nullopt, std::nullopt, std::nullopt)
          .padding(24)
          .frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, kInf, ui::Alignment::trailing());
    }
    return stack.frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, std::nullopt, ui::Alignment::leading())
        .padding(ui::Edge::horizontal, 16)
        .padding(ui::Edge::vertical, 48)
        .frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, kInf, ui::Alignment::top())
        .frame(std::nullopt, std::nullopt, 700, std::nullopt, std::nullopt, std::nullopt);
  });
}

}  // namespace

// Finds the actions' vertical padding and whether the keyboard is up. An inset of 300 gives 312,
// clearing the keyboard by 12 points; an inset of 80, or none, gives the resting 48.
Supplementary::Placement Supplementary::placement(std::optional<double> inset) {
  if (inset && *inset > kKeyboardUpInset) return {true, *inset + 12};
  return {false, 48};
}

// Closing comes after the action, so the panel ends up hidden whatever the action did to the
// presenting flag. Without a toolbar only the haptic can happen.
void Supplementary::choose(const SupplementaryEnvironment& env, CompositionAction action) {
  if (env.hapticFeedbackGeneral && env.hapticFeedbackGeneral() && env.lightImpact) env.lightImpact();
  if (env.toolbar) env.toolbar->perform(action);
  close(env.toolbar);
}

// Collects the attachments that came from the photo picker, in composition order. Those without a
// source, or from another kind of source, are skipped, so they never enter the picker selection.
std::vector<models::PhotosPickerItem> Supplementary::pickerItems(const models::Composition& composition) {
  std::vector<models::PhotosPickerItem> out;
  for (const auto& a : composition.attachments) {
    if (!a.source) continue;
    if (const auto* item = a.source->pickerItem()) out.push_back(*item);
  }
  return out;
}

// Walks the library's assets from the back, so A, B, C with a limit of 2 gives C, then B. An image
// that cannot be read still counts towards the limit and is returned without a thumbnail, which
// the strip draws as a plain grey tile. The files are read during the call, so a larger limit
// makes it slower.
std::vector<RecentPhoto> Supplementary::recentPhotos(const photos::PhotoLibrary& library, std::size_t limit) {
  auto assets = library.pickerAssets();
  std::vector<RecentPhoto> out;
  for (auto it = assets.rbegin(); it != assets.rend() && out.size() < limit; ++it) {
    RecentPhoto photo{{it->localIdentifier}, std::nullopt};
    if (auto picture = ui::readImageFile(it->file)) photo.thumbnail = *picture;
    out.push_back(std::move(photo));
  }
  return out;
}

// The composer is handed the whole selection, not just the addition, so the current picker items
// are gathered first. With A and B attached, tapping C sets A, B, C; tapping B returns false and
// leaves the composer untouched.
bool Supplementary::pickPhoto(CompositionManager& composer, const models::PhotosPickerItem& item) {
  auto items = pickerItems(composer.composition());
  if (std::find(items.begin(), items.end(), item) != items.end()) return false;
  items.push_back(item);
  composer.setPhotosPickerSelection(items);
  return true;
}

ui::Node ToolbarSupplementaryView(SupplementaryEnvironment env) {
  return Component([env = std::move(env)](ui::BuildContext& ctx) {
    auto frame = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    const auto& traits = ctx.traits();
    const bool shown = env.toolbar && env.toolbar->isPresentingSupplementary();
    const auto place = Supplementary::placement(env.keyboardAdditionalBottomInset ? env.keyboardAdditionalBottomInset()
                                                                                  : std::nullopt);
    // Despite the name, this tests for a compact height, as on a phone held sideways. It is
    // independent of regularWidth, and both can be true.
    const bool largeWidth = traits.verticalSizeClass == ui::SizeClass::compact;
    const bool regularWidth = traits.horizontalSizeClass == ui::SizeClass::regular;
    // Until the toolbar has reported a frame, 16 is assumed. Another 16 is added below, so the
    // actions start 32 points in, or 36 for a toolbar whose left edge is at 20.
    const double leading = frame.get() ? frame.get()->minX() : 16;

    // The list stays in the tree while hidden, transparent, shrunk and blurred, so that both
    // opening and closing can animate. The scale is anchored to the side the list hangs from, and
    // the downward shift applies only with the keyboard down.
    ui::Node list = actionsList(env, regularWidth)
                        .opacity(shown ? 1 : 0)
                        .scaleEffect(shown ? 1 : 0.5, shown ? 1 : 0.2,
                                     place.keyboardUp ? ui::UnitPoint::leading() : ui::UnitPoint::bottomLeading())
                        .blur(shown ? 0 : 40)
                        .offset(shown ? 0 : -10, shown || place.keyboardUp ? 0 : 10)
                        .animation(ui::Animation::spring(shown ? 0.35 : 0.6, 1), shown);
    // The list is an overlay, so its height does not affect the layout of the strip. With the
    // keyboard up it is centred vertically on the strip; otherwise its bottom edge is pinned there
    // and it grows upwards.
    ui::Node actions = ColorNode(ui::Color::clear())
                           .frame(std::nullopt, 50)
                           .overlay(list, place.keyboardUp ? ui::Alignment::leading() : ui::Alignment::bottomLeading())
                           .padding(ui::Edge::vertical, place.verticalPadding)
                           .padding(ui::Edge::leading, leading)
                           .padding(ui::Edge::leading, 16)
                           .frame(std::nullopt, std::nullopt, kInf, std::nullopt, std::nullopt, kInf,
                                  ui::Alignment::bottomLeading());
    // Unlike the actions, the photos leave the tree while the panel is hidden, so the photo hook
    // is not called then.
    ui::Node content = ZStack({actions, shown ? photosSection(env, largeWidth) : EmptyNode()});

    auto toolbar = env.toolbar;
    // Touches the rows do not take reach the whole panel's gestures.
    ui::Node root = ZStack({ColorNode(ui::Color::clear()), content})
                        .contentShape({ui::ShapeKind::rectangle})
                        .onTapGesture([toolbar] { close(toolbar); })
                        .simultaneousGesture(ui::Gesture::drag(10, [toolbar](const ui::DragValue& v) {
                          if (Supplementary::dragCloses(v.translation.y)) close(toolbar);
                        }));
    if (toolbar) {
      // Rebuilds the panel when the view model changes; the presenting flag read above depends on
      // this.
      ctx.observe(toolbar);
      root = root.onReceive([toolbar, frame] {
        auto sub = std::make_shared<runtime::Cancellable>(
            toolbar->toolbarContentFrame.sink([frame](const std::optional<ui::Rect>& f) {
              // Setting the state triggers a rebuild, so an unchanged frame is dropped here.
              if (frame.get() != f) frame.set(f);
            }));
        // The returned cleanup owns the subscription and cancels it, so no frame is delivered to
        // the state of a panel that has been removed.
        return [sub] { sub->cancel(); };
      });
    }
    return root.accessibilityIdentifier("toolbarSupplementary");
  });
}

}  // namespace zorb::input
