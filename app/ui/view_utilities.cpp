/*
 * Builds declarative nodes that wrap a piece of content with a dismiss button, a geometry or
 * visibility report or a mask, and lays out children around a shared point. The reports come from
 * a hidden geometry reader in the content's background, so measuring does not alter the layout.
 * Wrappers that need the environment or memory between builds are Components, since both are
 * reached through the build context. The two-sided layout measures its children in the same way
 * when sizing and when placing, and the two passes must agree.
 */
#include "app/ui/view_utilities.h"

#include <algorithm>
#include <memory>

#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

const ui::PreferenceKey<ui::Size>& contentSizeKey() {
  static const ui::PreferenceKey<ui::Size> key{"ContentSizeReaderPreferenceKey", {}};
  return key;
}
const ui::PreferenceKey<ui::Rect>& contentFrameKey() {
  static const ui::PreferenceKey<ui::Rect> key{"ContentFrameReaderPreferenceKey", {}};
  return key;
}
const ui::PreferenceKey<bool>& visibilityKey() {
  static const ui::PreferenceKey<bool> key{"ViewVisibilityKey", false};
  return key;
}

// Several placements share a corner: primaryAction and topBarTrailing both give top trailing,
// cancellationAction and topBarLeading both give top leading.
ui::Alignment placementAlignment(ToolbarPlacement placement) {
  switch (placement) {
    case ToolbarPlacement::primaryAction:
    case ToolbarPlacement::topBarTrailing: return ui::Alignment::topTrailing();
    case ToolbarPlacement::cancellationAction:
    case ToolbarPlacement::topBarLeading: return ui::Alignment::topLeading();
    case ToolbarPlacement::bottomBar: return ui::Alignment::bottom();
  }
  // Reached only by a value outside the enumerators. The switch has no default case, so compilers
  // that check enum switches can warn when a placement is added.
  return ui::Alignment::topTrailing();
}

// What the instant size reader remembers across view updates.
struct InstantSizeReaderModel {
  // Empty until the first measurement, which keeps "never measured" apart from a measured size of
  // zero.
  std::optional<ui::Size> previousSize;
  std::function<void(ui::Size)> report;
};

}  // namespace

const ui::EnvironmentKey<std::function<void()>>& PresentationEnvironment::dismiss() {
  // The platform's own: a hosting controller's content closes it through
  // it, unless whoever presents sets another.
  static const ui::EnvironmentKey<std::function<void()>> key = ui::presentationDismiss();
  return key;
}

ui::Node ToolbarDismissButton(bool isClose, std::function<void()> action) {
  return Component([isClose, action](ui::BuildContext& ctx) {
    const ui::Color primary = ui::Color::system(ui::SystemColor::label);
    // The version is read from the environment, so it follows whatever the surrounding tree
    // supplies. It selects both the picture and the role below.
    const bool systemClose = ctx.environment(ui::SystemVersion::key()).isAtLeast(26);
    ui::Node label;
    if (isClose && systemClose) {
      label = ImageNode(ui::Image::systemNamed("xmark")).foregroundColor(primary);
    } else if (isClose) {
      // The disc is the primary label colour at 9 percent and the cross the same colour at half
      // strength, so both follow the label colour.
      label = ZStack({Circle().fill(primary.opacity(0.09)).frame(30, std::nullopt),
                      ImageNode(ui::Image::systemNamed("xmark", 10))
                          .font(ui::Font::systemFont(10, ui::FontWeight::heavy, ui::FontDesign::rounded))
                          .foregroundColor(primary.opacity(0.5))});
    } else {
      // The insets belong to the button's label: 15 above and below the arrow, and 20 on one side
      // only.
      label = ImageNode(ui::Image::systemNamed("arrow.backward"))
                  .fontWeight(ui::FontWeight::semibold)
                  .foregroundColor(primary)
                  .padding(ui::EdgeInsets{15, 0, 15, 20});
    }
    // The close role where the system has it, the cancel role elsewhere.
    const char* role = isClose && systemClose ? "close" : "cancel";
    // The role ends up in the identifier: a close button on system 26 gets
    // "toolbarDismissButton.close", while a close button on 25 and a back button on any version
    // get "toolbarDismissButton.cancel".
    return Button(label, [action] {
             // Calling an empty std::function throws, so a button without an action has to be
             // caught here.
             if (action) action();
           })
        .accessibilityLabel(isClose ? "Close" : "Back")
        .accessibilityIdentifier(std::string("toolbarDismissButton.") + role);
  });
}

ui::Node toolbarDismissButton(ui::Node content, ToolbarPlacement placement, bool isClose,
                              std::function<void()> additionalAction) {
  return Component([content, placement, isClose, additionalAction](ui::BuildContext& ctx) {
    auto dismiss = ctx.environment(PresentationEnvironment::dismiss());
    // Both callbacks are captured by value because the tap comes long after this build has
    // returned. The additional action runs first, while the content is still presented, and
    // outside the animation.
    ui::Node button = ToolbarDismissButton(isClose, [additionalAction, dismiss] {
      if (additionalAction) additionalAction();
      ui::withAnimation(ui::Animation::defaultAnimation(), [&] { dismiss(); });
    });
    // A toolbar item is as tall as the bar (44 points).
    return content.overlay(button.frame(std::nullopt, 44).padding(ui::EdgeInsets{0, 16, 0, 16}),
                           placementAlignment(placement));
  });
}

ui::Node instantSizeReader(ui::Node content, std::function<void(ui::Size)> size) {
  return Component([content, size](ui::BuildContext& ctx) {
    // Kept for the life of the reader, so a rebuild reports no size twice;
    // the report always goes to the newest callback.
    auto model = ctx.state<std::shared_ptr<InstantSizeReaderModel>>(std::make_shared<InstantSizeReaderModel>()).get();
    // The model outlives each build while the callback does not, so it is refreshed here; a report
    // still waiting then reaches the newest one.
    model->report = size;
    return content.background(GeometryReader([model](const ui::GeometryProxy& proxy) {
                                // Only the last size is kept. In a window, passes at 100x40,
                                // 100x40, 120x40 and 100x40 post three reports: the repeat is
                                // dropped, but the return to 100x40 counts as a change.
                                if (!model->previousSize || *model->previousSize != proxy.size) {
                                  model->previousSize = proxy.size;
                                  // Copied because the posted closure runs after this pass, when
                                  // the proxy reference may no longer be valid.
                                  ui::Size s = proxy.size;
                                  if (const ui::Window* w = proxy.view ? proxy.view->window() : nullptr) {
                                    // A reader gone by the next turn reports nothing.
                                    std::weak_ptr<InstantSizeReaderModel> weak = model;
                                    w->timeline().post(0, [weak, s] {
                                      if (auto m = weak.lock(); m && m->report) m->report(s);
                                    });
                                  }
                                }
                                return ColorNode(ui::Color::clear());
                              }).hidden());
  });
}

// The readers observe only their own preference, so a reader nested inside
// another's content never reports the outer one's value (nor the reverse).
// The hidden background takes no touches and draws nothing.
ui::Node readContentSize(ui::Node content, std::function<void(ui::Size)> size) {
  return content.background(GeometryReader([size](const ui::GeometryProxy& proxy) {
                              return ColorNode(ui::Color::clear())
                                  .preference(contentSizeKey(), proxy.size)
                                  .onPreferenceChange(contentSizeKey(), std::function<void(const ui::Size&)>(size));
                            }).hidden());
}

// The value is the frame in `space`, so a move without a change of size is reported too, unlike in
// readContentSize.
ui::Node readFrame(ui::Node content, ui::CoordinateSpace space, std::function<void(ui::Rect)> frame) {
  return content.background(GeometryReader([space, frame](const ui::GeometryProxy& proxy) {
                              return ColorNode(ui::Color::clear())
                                  .preference(contentFrameKey(), proxy.frame(space))
                                  .onPreferenceChange(contentFrameKey(), std::function<void(const ui::Rect&)>(frame));
                            }).hidden());
}

ui::Node onVisibilityChange(ui::Node content, std::function<void(bool)> onChange) {
  return Component([content, onChange](ui::BuildContext& ctx) {
    // Starting at false is what keeps a view first laid out off screen silent: its first value
    // equals the stored one.
    auto lastValue = ctx.state<bool>(false);
    return content.background(GeometryReader([lastValue, onChange](const ui::GeometryProxy& proxy) {
      bool visible = false;
      if (const ui::Window* w = proxy.view ? proxy.view->window() : nullptr) {
        // The reader's own rectangle, from its origin at (0, 0), is converted to window
        // coordinates to be comparable with the window's bounds. Without a window the view counts
        // as not visible.
        ui::Rect inWindow = proxy.view->convert(ui::Rect{0, 0, proxy.size.width, proxy.size.height}, nullptr);
        // Partial overlap is enough. Only the window's bounds are tested, so a view clipped by a
        // container in between still counts as visible.
        visible = inWindow.intersects(w->bounds());
      }
      return ColorNode(ui::Color::clear())
          .preference(visibilityKey(), visible)
          .onPreferenceChange(visibilityKey(), std::function<void(const bool&)>([lastValue, onChange](const bool& v) {
                                // Values false, true, true, false call `onChange` twice, with true
                                // and then false. The new value is stored before the call, so
                                // anything the callback sets off already compares against it.
                                if (v == lastValue.get()) return;
                                lastValue.set(v);
                                onChange(v);
                              }));
    }));
  });
}

// The mask is an opaque rectangle from which destinationOut erases wherever the shape is opaque;
// the shape's colour plays no part. With an outset of 10, a 100x50 view gets a 120x70 rectangle.
// The overlay is added after the padding, so the shape is aligned to the view's own bounds and not
// to the enlarged rectangle.
ui::Node reverseMask(ui::Node content, ui::Alignment alignment, double outset, ui::Node shape) {
  // Insets, not a length: a negative length means the default padding.
  return content.mask(Rectangle()
                          .padding(ui::EdgeInsets{-outset, -outset, -outset, -outset})
                          .overlay(shape.blendMode(ui::BlendMode::destinationOut), alignment));
}

double scaledMetric(const ui::BuildContext& ctx, double value) {
  return ui::FontMetrics(ui::TextStyle::body).scaledValue(value, ui::contentSizeCategory(ctx));
}

ui::Color randomColor() {
  // One engine per thread, seeded on that thread's first call, so concurrent calls share no state.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  // The distribution excludes its upper bound; taking the next double above 1 as the bound lets
  // 1.0 itself be drawn.
  std::uniform_real_distribution<double> unit(0.0, std::nextafter(1.0, 2.0));
  return ui::Color(unit(engine), unit(engine), unit(engine), 1);
}

// Whatever is neither leading nor trailing, or neither top nor bottom, counts as the middle: top
// trailing gives (1, 0), bottom gives (0.5, 1).
ui::UnitPoint unitPoint(ui::Alignment alignment) {
  double x = alignment.horizontal == ui::HorizontalAlignment::leading    ? 0
             : alignment.horizontal == ui::HorizontalAlignment::trailing ? 1
                                                                         : 0.5;
  double y = alignment.vertical == ui::VerticalAlignment::top      ? 0
             : alignment.vertical == ui::VerticalAlignment::bottom ? 1
                                                                   : 0.5;
  return {x, y};
}

ui::Node TwoSidedStack(std::vector<std::pair<ui::Node, std::optional<ui::Alignment>>> children) {
  std::vector<ui::UnitPoint> anchors;
  std::vector<ui::Node> nodes;
  // Both vectors are filled in step, because the layout matches an anchor to its child by index
  // alone.
  for (auto& [node, alignment] : children) {
    anchors.push_back(alignment ? unitPoint(*alignment) : ui::UnitPoint::topLeading());
    nodes.push_back(std::move(node));
  }
  return LayoutNode(std::make_shared<TwoSidedAlignmentLayout>(std::move(anchors)), std::move(nodes));
}

// Each child is set so that its anchor falls on (0, 0). A 100x40 child anchored top leading covers
// (0, 0) to (100, 40), a 60x20 child anchored bottom trailing covers (-60, -20) to (0, 0); the
// union starts at (-60, -20) and measures 160x60. Without children the result is an empty
// rectangle.
ui::Rect TwoSidedAlignmentLayout::unionRect(const ui::ProposedSize& proposal,
                                            std::vector<ui::LayoutSubview>& subviews) const {
  std::optional<ui::Rect> all;
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    ui::Size s = subviews[i].sizeThatFits(proposal);
    // A child beyond the end of the anchors falls back to top leading; placeSubviews must use the
    // same fallback or children would land outside the measured union.
    ui::UnitPoint a = i < anchors_.size() ? anchors_[i] : ui::UnitPoint::topLeading();
    ui::Rect r{-a.x * s.width, -a.y * s.height, s.width, s.height};
    all = all ? all->unionWith(r) : r;
  }
  return all.value_or(ui::Rect{});
}

ui::Size TwoSidedAlignmentLayout::sizeThatFits(const ui::ProposedSize& proposal,
                                               std::vector<ui::LayoutSubview>& subviews, std::any&) {
  return unionRect(proposal, subviews).size;
}

void TwoSidedAlignmentLayout::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                                            std::vector<ui::LayoutSubview>& subviews, std::any&) {
  // Measured afresh with the proposal given here, as the cache is not used. In the 160x60 example
  // with bounds starting at (10, 10), the common point becomes (70, 30), and the 60x20 child then
  // starts exactly at (10, 10).
  ui::Rect all = unionRect(proposal, subviews);
  // The common point, inside the bounds.
  ui::Point common{bounds.minX() - all.minX(), bounds.minY() - all.minY()};
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    ui::UnitPoint a = i < anchors_.size() ? anchors_[i] : ui::UnitPoint::topLeading();
    // The child's anchor, not its corner, is put on the common point. Passing the proposal it was
    // measured with keeps its size in line with the union.
    subviews[i].place(common, a, proposal);
  }
}

}  // namespace zorb::appui
