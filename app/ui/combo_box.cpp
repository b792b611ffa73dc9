/*
 * Draws the card and its rows and carries touches between them. The card's drag gesture writes to
 * a shared model placed in the environment; each row observes it and resolves its own state from
 * the published point. Layout readers feed measurements back: the rows' height decides whether the
 * card scrolls, the card's frame drives the shrink, and a row's frame tells it whether the finger
 * is over it. A trigger is a row that runs its action when its state turns to triggered.
 */
#include "app/ui/combo_box.h"

#include <memory>

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// The card's model as rows observe it: a change of either published value
// redraws them.
class ComboBoxModelObject : public ui::ObservableObject {
 public:
  ComboBoxModelObject() {
    model.dragPoint.sink([this](const std::optional<ui::Point>&) { objectWillChange(); }).store(subscriptions_);
    model.isScrolling.sink([this](const bool&) { objectWillChange(); }).store(subscriptions_);
  }
  ComboBoxModel model;

 private:
  // Declared after model, so it is destroyed first and the sinks that capture this go before the
  // subjects do.
  runtime::CancellableSet subscriptions_;
};

const ui::ShapeSpec kCardShape{ui::ShapeKind::roundedRectangle, 20, true};

}  // namespace

ui::Node ComboBox(ComboBoxOptions options, std::vector<ui::Node> content) {
  return Component([options, content](ui::BuildContext& ctx) {
    auto object = ctx.state<std::shared_ptr<ComboBoxModelObject>>(std::make_shared<ComboBoxModelObject>()).get();
    auto frame = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    auto scale = ctx.state<double>(1);
    auto contentHeight = ctx.state<double>(0);
    const bool scrollable = ComboBoxModel::isScrollable(options.maxHeight, contentHeight.get());

    auto measured = [contentHeight](double padding) {
      return [contentHeight, padding](ui::Rect r) {
        // The padding is taken off so that both layouts report the bare rows. If rows in a
        // scrolling card shrink from 500 to 392, with padding 8 and a maximum of 400, the raw 408
        // would keep the card scrolling for no reason.
        if (contentHeight.get() != r.height() - 2 * padding) contentHeight.set(r.height() - 2 * padding);
      };
    };
    ui::Node rows = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = options.spacing}, content);
    ui::Node column =
        scrollable
            ? ScrollView(ui::ScrollAxis::vertical,
                         readFrame(rows.padding(ui::Edge::vertical, options.scrollPadding), ui::CoordinateSpace::local(),
                                   measured(options.scrollPadding)),
                         false)
                  .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, *options.maxHeight)
                  .id("scrolling")
            : readFrame(rows, ui::CoordinateSpace::local(), measured(0)).id("fixed");
    // The overlays refuse touches, which would otherwise stop at them above the rows. The border
    // is added after the clip and the shadow after the scale, so neither is cut to the card's
    // shape.
    ui::Node card = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, {column})
                        .background(BackgroundHighlightView(0.5, 0.1).allowsHitTesting(false))
                        .overlay(ColorNode(ui::Color::system(ui::SystemColor::systemBackground).opacity(0.2))
                                     .allowsHitTesting(false))
                        .clipShape(kCardShape)
                        .overlay(StrokeBorder::standard(kCardShape).allowsHitTesting(false))
                        .scaleEffect(scale.get(), options.scaleAnchor.value_or(ui::UnitPoint::center()))
                        .shadow(ui::Color::black().opacity(0.5), 32, 0, 10);
    // The finger's point moves the scale directly; the release springs it back.
    auto follow = [object, frame, scale](std::optional<ui::Point> point) {
      // A scroll leaves the scale where the last selecting move put it.
      if (object->model.isDragScrolling) return;
      double next = ComboBoxModel::scale(point, frame.get() ? std::optional(frame.get()->size) : std::nullopt);
      if (!point || !frame.get()) {
        ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { scale.set(1); });
      } else if (scale.get() != next) {
        scale.set(next);
      }
    };
    ui::Gesture drag = ui::Gesture::drag(
        0,
        [object, scrollable, follow](const ui::DragValue& d) {
          object->model.dragChanged(d.location, scrollable);
          follow(d.location);
        },
        [object, follow](const ui::DragValue&) {
          // The model must end the drag first: follow returns early while isDragScrolling is set,
          // so in the reverse order a card that shrank before it scrolled would stay shrunk.
          object->model.dragEnded();
          follow(std::nullopt);
        });
    return readFrame(card, ui::CoordinateSpace::named(kComboBoxCoordinateSpace),
                     [frame](ui::Rect r) {
                       if (frame.get() != r) frame.set(r);
                     })
        .simultaneousGesture(drag)
        .coordinateSpace(kComboBoxCoordinateSpace)
        .environmentObject(object);
  });
}

ui::Node ComboBoxItem(std::function<ui::Node(ComboBoxItemState)> content) {
  return Component([content](ui::BuildContext& ctx) {
    auto item = ctx.state<std::shared_ptr<ComboBoxItemModel>>(std::make_shared<ComboBoxItemModel>()).get();
    auto object = ctx.environmentObject<ComboBoxModelObject>();
    if (!object) return content(ComboBoxItemState::idle);
    ctx.observe(object);
    const ComboBoxModel& model = object->model;
    const bool scrolling = model.isScrolling.value() || model.isDragScrolling;
    // resolveState changes the row's memory, so call it once per build; a second call would turn
    // triggered into idle.
    const ComboBoxItemState state = item->resolveState(model.dragPoint.value(), scrolling);
    // The frame goes to the plain item model, not to build state, so measuring a row does not ask
    // for a rebuild.
    return readFrame(content(state), ui::CoordinateSpace::named(kComboBoxCoordinateSpace),
                     [item](ui::Rect r) { item->frame = r; });
  });
}

ui::Node ComboBoxTrigger(std::function<void()> action, std::function<ui::Node(ComboBoxItemState)> label) {
  return Component([action, label](ui::BuildContext& ctx) {
    auto isHovering = ctx.state<bool>(false);
    return ComboBoxItem([action, label, isHovering](ComboBoxItemState state) {
      // Hovering replaces only the label's look; onChange still watches the drag state, so a
      // hovered row can be triggered.
      return label(isHovering.get() ? ComboBoxItemState::hovering : state)
          .onHover([isHovering](bool in) { isHovering.set(in); })
          .onChange<ComboBoxItemState>(state, [action](const ComboBoxItemState&, const ComboBoxItemState& now) {
            if (now == ComboBoxItemState::triggered && action) action();
          });
    });
  });
}

}  // namespace zorb::appui
