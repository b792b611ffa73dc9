/*
 * Draws the appearance editor and connects its taps to the view model. AvatarOutfitPicker takes a
 * snapshot of the model on each build and passes it, with a set of actions, to
 * AvatarOutfitPickerContent, which puts the selected tab's grid beneath a tab bar. A tapped item
 * starts a detached task on the main loop; the ring moves when the model later reports a changed
 * appearance, not at the tap itself. The selected tab is view state and never reaches the model.
 * Appearing starts the editing session and disappearing commits it.
 */
#include "app/companions/screens/avatar_outfit_picker.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "app/ui/button_view.h"
#include "app/ui/haptic_impact.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

// The ring's outline is the tile's grown by kRingGrowth on every side, so its corner radius is 24
// + 4 = 28, which keeps the two curves parallel.
constexpr double kTileCorner = 24;
// This is also the room withRing adds around its content, so spacings next to a ringed item
// subtract it to keep the visible gaps right.
constexpr double kRingGrowth = 4;

// These overloads give the grid template one way to read an id, whether the item stores it as a
// field or, like a background, computes it.
std::string itemIdOf(const AvatarAppearance::Outfit& o) { return o.id; }
std::string itemIdOf(const AvatarAppearance::HairStyle& h) { return h.id; }
std::string itemIdOf(const AvatarAppearance::Background& b) { return b.id(); }

// The selection ring 4 points outside `content`, stroked inside its
// outline; every tile keeps the ring's room so a selection moves nothing.
ui::Node withRing(ui::Node content, ui::ShapeSpec grown, bool selected) {
  ui::Node padded = content.padding(kRingGrowth);
  if (!selected) return padded;
  // A stroke of 2 centred on its path reaches 1 point to either side; the padding of 1 draws the
  // path in by that much, so the ring does not spill past the room reserved for it.
  return padded.overlay(ShapeNode(std::move(grown)).stroke(ui::Color::white().opacity(0.4), 2).padding(1));
}

// The row a tile stands in, as a scroll target's id.
std::string rowIdOf(std::size_t index) { return "row-" + std::to_string(index / 3); }

// The tiles in rows of three under `header`. Each row is a scroll target and
// scrolling rests with a row at the top margin; a tapped tile's row is
// scrolled to at once, before its change is applied.
template <class Mock, class Select>
ui::Node grid(const std::vector<Mock>& mocks, double aspectRatio, std::optional<std::string> selectedId,
              Select select, std::optional<ui::Node> header, std::function<void()> tapped) {
  // Everything is captured by value because the component builds after this function has returned,
  // and may build again.
  return Component([mocks, aspectRatio, selectedId, select, header, tapped](ui::BuildContext& ctx) {
    // Held as view state so that the scroll position survives the rebuilds that follow a
    // selection; it is empty until something sets it.
    auto scrollPosition = ctx.state<std::optional<std::string>>(std::nullopt);
    std::vector<ui::Node> rows;
    // The stack below already puts 16 points between its children, so 6 more under the header make
    // a gap of 22.
    if (header) rows.push_back(header->padding(ui::Edge::bottom, 22 - 16));
    for (std::size_t i = 0; i < mocks.size(); i += 3) {
      std::vector<ui::Node> cells;
      for (std::size_t j = i; j < i + 3; ++j) {
        // Fills a short last row with clear cells of the same flexible width, so its tiles keep
        // their column size. With 7 items the row starting at 6 has one tile and two fillers;
        // without them the single tile would stretch across the row. The height of 1 keeps a
        // filler from making the row taller.
        if (j >= mocks.size()) {
          cells.push_back(ColorNode(ui::Color::clear()).frame(std::nullopt, 1).frame(94, std::nullopt, 1e300,
                                                                                      std::nullopt, std::nullopt,
                                                                                      std::nullopt));
          continue;
        }
        const auto& mock = mocks[j];
        // Compares ids alone, so the worn item is recognised even if its other fields differ from
        // the catalogue's.
        const bool selected = selectedId && *selectedId == itemIdOf(mock.item);
        // Copied for the button's action, which can run after the references in this loop have
        // gone.
        auto item = mock.item;
        const std::string row = rowIdOf(j);
        cells.push_back(Button(AppearanceItemView(mock.bundleImageName, mock.title, aspectRatio, selected),
                               [select, item, tapped, scrollPosition, row] {
                                 ui::withAnimation(ui::Animation{}, [&] { scrollPosition.set(row); });
                                 if (tapped) tapped();
                                 select(item);
                               })
                            .frame(94, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt)
                            .accessibilityIdentifier("tile-" + itemIdOf(mock.item)));
      }
      // Here i is the row's first index, so rowIdOf gives the id its three tiles scroll to:
      // indices 6, 7 and 8 all yield "row-2".
      rows.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 24}, std::move(cells)).id(rowIdOf(i)));
    }
    ui::ScrollOptions options;
    options.showsIndicators = false;
    options.position = scrollPosition.binding();
    options.viewAligned = true;
    // The grid lies beneath the tab bar, which is 56 points high (a 20-point title with 18 above
    // and below). The top margin of 64 makes the first row rest 8 points below the bar.
    options.contentMargins = ui::EdgeInsets{64, 16, 16, 16};
    return ScrollView(ui::ScrollAxis::vertical, VStack({.spacing = 16}, std::move(rows)), options);
  });
}

// The tab bar: the tabs side by side along the top, then the underline
// (the last subview) centred under the selected tab, its bottom 10 points
// above the bar's (8 below the title, whose bottom lies 18 above the bar's).
// One underline placed by the selection, so a selection changed inside an
// animation slides it from the old tab to the new.
class OutfitTabBarLayout final : public ui::CustomLayout {
 public:
  explicit OutfitTabBarLayout(std::optional<std::size_t> selected) : selected_(selected) {}

  // Adds up the tab widths and takes the greatest height. The underline, as the last subview, adds
  // nothing. The loop tests i + 1 < size because size - 1 would wrap round to a huge number for an
  // empty list.
  ui::Size sizeThatFits(const ui::ProposedSize&, std::vector<ui::LayoutSubview>& subviews, std::any&) override {
    ui::Size size{0, 0};
    for (std::size_t i = 0; i + 1 < subviews.size(); ++i) {
      const ui::Size tab = subviews[i].sizeThatFits(ui::ProposedSize::unspecified());
      size.width += tab.width;
      size.height = std::max(size.height, tab.height);
    }
    return size;
  }

  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&, std::vector<ui::LayoutSubview>& subviews,
                     std::any&) override {
    // With no subviews, back() below would be undefined.
    if (subviews.empty()) return;
    double x = bounds.minX();
    std::optional<double> centre;
    for (std::size_t i = 0; i + 1 < subviews.size(); ++i) {
      const ui::Size tab = subviews[i].sizeThatFits(ui::ProposedSize::unspecified());
      subviews[i].place({x, bounds.minY()}, ui::UnitPoint::topLeading(), {tab.width, tab.height});
      // With tabs 60 and 50 wide and the second selected, x stands at 60 past the left edge, so
      // the centre is 60 + 50 / 2 = 85.
      if (selected_ && *selected_ == i) centre = x + tab.width / 2;
      x += tab.width;
    }
    // Without a selected tab the underline waits, unseen, under the first.
    subviews.back().place({centre.value_or(bounds.minX()), bounds.maxY() - 10}, ui::UnitPoint::bottom(),
                          {16.0, 2.0});
  }

 private:
  std::optional<std::size_t> selected_;
};

// Builds the tabs and then the underline; OutfitTabBarLayout relies on that order, and on the
// index counting tabs from zero.
ui::Node OutfitTabsView(const std::vector<OutfitTab>& tabs, OutfitTab selected, std::function<void(OutfitTab)> selectTab) {
  std::vector<ui::Node> items;
  std::optional<std::size_t> selectedIndex;
  for (OutfitTab tab : tabs) {
    const bool isSelected = tab == selected;
    // Read before the push, the size is the index this tab is about to take.
    if (isSelected) selectedIndex = items.size();
    items.push_back(appui::ButtonView([selectTab, tab] { if (selectTab) selectTab(tab); },
                                      [tab, isSelected](bool pressed) {
                                        return Text(outfitTabTitle(tab))
                                            .font(ui::Font::systemFont(15, ui::FontWeight::medium))
                                            .foregroundColor(isSelected ? ui::Color::white()
                                                                        : ui::Color::white().opacity(0.6))
                                            .frame(std::nullopt, 20)
                                            .contentShape({ui::ShapeKind::rectangle})
                                            .padding(ui::Edge::horizontal, 8)
                                            .padding(ui::Edge::vertical, 18)
                                            .scaleEffect(pressed ? 0.95 : 1);
                                      })
                        .accessibilityIdentifier("tab-" + outfitTabTitle(tab)));
  }
  // The underline is made transparent rather than left out when no tab is selected. The layout
  // treats the last subview as the underline, so without it the last tab would be squeezed into 16
  // by 2 points.
  items.push_back(Rectangle()
                      .fill(ui::Color::white())
                      .frame(16, 2)
                      .opacity(selectedIndex ? 1 : 0)
                      .accessibilityIdentifier("tab-underline"));
  return LayoutNode(std::make_shared<OutfitTabBarLayout>(selectedIndex), std::move(items));
}

}  // namespace

// The title also ends the tab's accessibility identifier, such as "tab-Hair", so rewording it
// changes that identifier too.
std::string outfitTabTitle(OutfitTab tab) {
  switch (tab) {
    case OutfitTab::outfit: return "Outfit";
    case OutfitTab::hair: return "Hair";
    case OutfitTab::stage: return "Stage";
  }
  // Reached just for a value outside the enumerators.
  return "";
}

double outfitPickerDetentHeight(bool compactWidth) { return compactWidth ? 320 : 390; }

// Takes hue in degrees and the other two in percent. The double fmod brings any finite hue into 0
// to 360, negatives included: -30 becomes 330. For h 210, s 50, v 80 the sector value is 3.5,
// chroma 0.4 and x 0.2, so case 3 gives (0, 0.2, 0.4); adding m = 0.4 yields (0.4, 0.6, 0.8).
ui::Color hairSwatchColor(const ColorHSV& c) {
  // HSB to RGB.
  const double h = std::fmod(std::fmod(c.h, 360) + 360, 360) / 60;
  const double s = std::clamp(c.s / 100, 0.0, 1.0);
  const double v = std::clamp(c.v / 100, 0.0, 1.0);
  const double chroma = v * s;
  // The middle channel rises and falls between neighbouring sectors, from 0 at an even h up to
  // chroma at an odd one.
  const double x = chroma * (1 - std::fabs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    // Covers sector 5, from magenta back to red.
    default: r = chroma, b = x; break;
  }
  // Lifts all three channels equally so that the largest equals v.
  const double m = v - chroma;
  return ui::Color(r + m, g + m, b + m, 1);
}

ui::Node AppearanceItemView(const std::string& image, const std::string& title, double aspectRatio, bool isSelected) {
  // The same shape clips the picture and carries its border, so the two edges coincide.
  const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, kTileCorner, true};
  // The width is fixed at 120 and the height follows from the ratio: 0.75 asks for a 120 by 160
  // image, 1.0 for 120 by 120.
  ui::Node picture = ImageNode(ui::Image::named(image, {120, 120 / aspectRatio}))
                         .resizable()
                         .aspectRatio(aspectRatio)
                         .background(ui::Color::white().opacity(0.12))
                         .clipShape(shape)
                         .overlay(appui::StrokeBorder::standard(shape));
  // The ring's room already puts 4 points under the picture, so a spacing of 8 leaves the visible
  // 12 above the title.
  return VStack({.spacing = 12 - kRingGrowth},
                {withRing(std::move(picture), {ui::ShapeKind::roundedRectangle, kTileCorner + kRingGrowth, true},
                          isSelected),
                 Text(title)
                     .font(ui::Font::systemFont(15, ui::FontWeight::medium))
                     .foregroundColor(isSelected ? ui::Color::white() : ui::Color::white().opacity(0.6))
                     .frame(std::nullopt, 20)});
}

// Shown as the hair grid's header, so it scrolls with the styles and is disabled together with
// them. A swatch tap does not go through the grid's `tapped` callback.
ui::Node HairColorPicker(const std::vector<AvatarAppearance::HairColor>& colors, std::optional<std::string> selectedId,
                         std::function<void(const AvatarAppearance::HairColor&)> select) {
  std::vector<ui::Node> swatches;
  for (const auto& colour : colors) {
    const bool selected = selectedId && *selectedId == colour.id;
    ui::Node swatch = ColorNode(hairSwatchColor(colour.uiColor))
                          .frame(40, 40)
                          .clipShape({ui::ShapeKind::circle})
                          .overlay(appui::StrokeBorder::standard({ui::ShapeKind::circle}));
    swatches.push_back(Button(withRing(std::move(swatch), {ui::ShapeKind::circle}, selected), [select, colour] { select(colour); })
                           .buttonStyle(appui::PlainButtonStyle())
                           .accessibilityIdentifier("swatch-" + colour.id));
  }
  // Neighbouring swatches each bring 4 points of ring room, so a spacing of 8 shows as 16 between
  // the circles.
  return ScrollView(ui::ScrollAxis::horizontal, HStack({.spacing = 16 - 2 * kRingGrowth}, std::move(swatches)),
                    false)
      .maxWidth(1e300, ui::Alignment::leading());
}

// Keeps no state of its own: the tab, the worn items and the loading flag all come from `state`. A
// missing appearance or item gives an empty selected id, which rings no tile.
ui::Node AvatarOutfitPickerContent(const OutfitPickerState& state, OutfitPickerActions actions) {
  const auto& current = state.current;
  ui::Node content;
  switch (state.selectedTab) {
    case OutfitTab::outfit:
      content = grid(state.catalogue.outfits, 0.75,
                     current && current->outfit ? std::optional(current->outfit->id) : std::nullopt,
                     actions.selectOutfit, std::nullopt, actions.tileTapped);
      break;
    case OutfitTab::hair:
      content = grid(state.catalogue.hairStyles, 1.0,
                     current && current->hairStyle ? std::optional(current->hairStyle->id) : std::nullopt,
                     actions.selectHairStyle,
                     HairColorPicker(state.catalogue.hairColors,
                                     current && current->hairColor ? std::optional(current->hairColor->id) : std::nullopt,
                                     actions.selectHairColor),
                     actions.tileTapped);
      break;
    case OutfitTab::stage:
      content = grid(state.catalogue.backgrounds, 0.75,
                     current && current->background ? std::optional(current->background->id()) : std::nullopt,
                     actions.selectBackground, std::nullopt, actions.tileTapped);
      break;
  }
  // The top tenth fades out under the tab bar.
  std::vector<ui::GradientView::Stop> fade = {{0, ui::Color::clear()}, {0.1, ui::Color::clear()},
                                              {0.15, ui::Color::black().opacity(0.25)}, {0.2, ui::Color::black()},
                                              {1, ui::Color::black()}};
  // The mask sits on the scroll view, not on its rows, so the fade stays put while they move. At a
  // height of 320 full opacity begins at 64, moved up to 60 by the offset, so a first row resting
  // at 64 is unfaded. Disabling applies to this content alone; tabs can still be switched during
  // an apply.
  content = content.mask(LinearGradient(fade, ui::UnitPoint::top(), ui::UnitPoint::bottom()).offset(0, -4))
                .disabled(state.isLoading);
  // The tab bar comes second in the stack so that it draws over the grid.
  return ZStack(ui::Alignment::top(), {std::move(content), OutfitTabsView(state.tabs, state.selectedTab, actions.selectTab)})
      .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300, ui::Alignment::top());
}

// The loop is captured by reference and must outlive the component and its actions.
ui::Node AvatarOutfitPicker(std::shared_ptr<AvatarOutfitPickerViewModel> model, runtime::MainLoop& loop,
                            OutfitPickerHooks hooks) {
  return Component([model, &loop, hooks](ui::BuildContext& ctx) {
    ctx.observe(model);
    auto tab = ctx.state<OutfitTab>(OutfitTab::outfit);
    OutfitPickerState state{model->tabs(), tab.get(), model->controller().collection(), model->current(),
                            model->isLoading()};
    std::weak_ptr<AvatarOutfitPickerViewModel> weak = model;
    // Makes the task from a live model and lets it run on its own; a tap that arrives after the
    // model has gone does nothing.
    auto run = [&loop, weak](auto make) {
      if (auto m = weak.lock()) runtime::spawnDetached(loop, make(*m));
    };
    ui::Window* window = ctx.window();
    auto haptic = [window] { appui::HapticImpact::perform(window, appui::ImpactStyle::light, "hapticFeedbackGeneral"); };
    // Filled by position, so the entries must follow the field order of OutfitPickerActions; the
    // last one, the haptic, is tileTapped.
    OutfitPickerActions actions{
        // The underline and the content change inside an ease-in-out at 1.5 times its speed.
        [tab](OutfitTab t) {
          ui::Animation ease{ui::Animation::Curve::easeInOut};
          ease.speed = 1.5;
          ui::withAnimation(ease, [&] { tab.set(t); });
        },
        [run](const AvatarAppearance::Outfit& o) { run([o](AvatarOutfitPickerViewModel& m) { return m.selectOutfit(o); }); },
        [run](const AvatarAppearance::HairStyle& h) { run([h](AvatarOutfitPickerViewModel& m) { return m.selectHairStyle(h); }); },
        [run](const AvatarAppearance::HairColor& c) { run([c](AvatarOutfitPickerViewModel& m) { return m.selectHairColor(c); }); },
        [run](const AvatarAppearance::Background& b) { run([b](AvatarOutfitPickerViewModel& m) { return m.selectBackground(b); }); },
        haptic,
    };
    // Watches the worn appearance itself, so a swatch tap or a change from elsewhere is felt when
    // it takes effect.
    return AvatarOutfitPickerContent(state, std::move(actions))
        .onChange<std::optional<AvatarAppearance>>(model->current(),
                  [haptic](const std::optional<AvatarAppearance>&, const std::optional<AvatarAppearance>&) { haptic(); })
        .onAppear([model, hooks] {
          // These two handlers hold the model strongly, unlike the tap actions, so there is still
          // a model to commit when the screen goes. The hook runs before the editor starts.
          if (hooks.cancelEnvironmentGeneration) hooks.cancelEnvironmentGeneration();
          model->startEditing();
        })
        .onDisappear([model, hooks] {
          if (hooks.outfitEditorClosed) hooks.outfitEditorClosed();
          model->finishEditing();
        });
  });
}

}  // namespace zorb::companions
