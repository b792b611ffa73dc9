/*
 * Draws a play button beside a trim timeline and passes touches on to the view model, which holds
 * the positions. Start, end and playhead are fractions of the timeline's width W; they are
 * multiplied by W to place the views, while drags go back to the model as a distance in the
 * timeline together with W. The model's changes reach the screen through follow, which bumps a
 * counter in the view's state and so has the view built again. Whether a handle is being dragged
 * is the one other piece of state kept by the view itself.
 */
#include "app/voice/playback/playback_controls_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Makes the subscribing function that onReceive takes; calling it starts the subscription and
// returns the function that ends it. A current-value subject sends its present value on
// subscribing, and dropFirst discards that one, since the view has already been drawn with it. The
// count is not read for drawing; only its change matters.
template <class T>
std::function<std::function<void()>()> follow(runtime::CurrentValueSubject<T>& subject, ui::State<int> redraws) {
  runtime::Publisher<T> publisher = subject;
  return [publisher, redraws] {
    // The subscription is held through a shared pointer because std::function needs a copyable
    // callable; it lives as long as the returned function does.
    auto sub = std::make_shared<runtime::Cancellable>(
        publisher.dropFirst().sink([redraws](const T&) { redraws.set(redraws.get() + 1); }));
    return std::function<void()>([sub] { sub->cancel(); });
  };
}

ui::ShapeSpec continuousRect(double radius) {
  return ui::ShapeSpec{ui::ShapeKind::roundedRectangle, radius, true};
}

// A grabber's shape: outer corners rounded by `outer`, inner ones by `inner`.
ui::ShapeSpec grabberShape(bool leading, double outer, double inner) {
  ui::ShapeSpec shape{ui::ShapeKind::custom};
  shape.outline = [leading, outer, inner](double w, double h) {
    std::vector<std::pair<double, double>> points;
    auto corner = [&points](double cx, double cy, double r, double from, double to) {
      // Eight steps give nine points per corner, both ends included, so the four corners make an
      // outline of 36 points.
      constexpr int kSteps = 8;
      for (int i = 0; i <= kSteps; ++i) {
        const double a = from + (to - from) * i / kSteps;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    };
    const double pi = 3.14159265358979323846;
    const double tl = leading ? outer : inner, bl = leading ? outer : inner;
    const double tr = leading ? inner : outer, br = leading ? inner : outer;
    // No radius may exceed half the shorter side, or arcs on the same side would overlap. A 16 by
    // 56 grabber thus limits a radius of 12 to 8.
    const double clampTo = std::min(w, h) / 2;
    // The corners run clockwise from the top left, with y growing downwards, and the outline's
    // straight sides come from joining the end of one arc to the start of the next. For radius r
    // this first arc goes from (0, r) at pi to (r, 0) at 1.5 pi; changing the order would make the
    // outline cross itself.
    corner(std::min(tl, clampTo), std::min(tl, clampTo), std::min(tl, clampTo), pi, 1.5 * pi);
    corner(w - std::min(tr, clampTo), std::min(tr, clampTo), std::min(tr, clampTo), 1.5 * pi, 2 * pi);
    corner(w - std::min(br, clampTo), h - std::min(br, clampTo), std::min(br, clampTo), 0, 0.5 * pi);
    corner(std::min(bl, clampTo), h - std::min(bl, clampTo), std::min(bl, clampTo), 0.5 * pi, pi);
    return points;
  };
  return shape;
}

ui::Node highlightBackground(double cornerRadius) {
  const ui::ShapeSpec shape = continuousRect(cornerRadius);
  return appui::BackgroundHighlightView(0.5, 0.1).clipShape(shape).overlay(appui::StrokeBorder::standard(shape));
}

}  // namespace

ui::Color sharedAccentColor() { return appui::dynamicColor(0xFFB000, 0xFFFFFF); }

ui::Node PlaybackControlsView(PlaybackControlsViewModel& viewModel, std::filesystem::path videoURL, bool isEnabled,
                              PlaybackControlsViewMetrics m) {
  // The closures below keep this pointer, not a copy of the model, so the model must outlive the
  // view.
  PlaybackControlsViewModel* model = &viewModel;
  return Component([model, videoURL, isEnabled, m](ui::BuildContext& ctx) {
    auto redraws = ctx.state<int>(0);
    auto isDraggingHandle = ctx.state<bool>(false);
    const ui::Color accent = sharedAccentColor();
    const double grabberOverhang = m.grabberHitTestWidth - m.grabberWidth;

    // Button.
    ui::Node button =
        Button(ImageNode(ui::Image::systemNamed(model->isPlaying.value() ? "pause.fill" : "play.fill"))
                   .font(ui::Font::preferred(ui::TextStyle::title3))
                   .foregroundColor(accent)
                   .opacity(isEnabled ? 1 : 0.25)
                   .frame(m.height, m.height),
               [model] { model->togglePlayback(); })
            .buttonStyle([m](const ui::ButtonStyleConfiguration& c) {
              // The press fades only the label, because opacity is applied before the background;
              // the scale comes last and shrinks both together.
              return c.label.opacity(c.isPressed ? 0.5 : 1)
                  .background(highlightBackground(m.cornerRadius))
                  .scaleEffect(c.isPressed ? 0.97 : 1);
            })
            .accessibilityIdentifier("playback.button");

    // Timeline. The reader spans the padding around the timeline as well, so
    // that the grabbers standing in it take touches; positions are shifted
    // by the padding and drags are read from the timeline's own start.
    const double pad = m.grabberWidth / 2 + m.grabberHitTestWidth / 2;
    // With a grabber 16 wide in a touch area of 44, pad is 8 + 22 = 30. At start 0 the touch area
    // then spans -14 to 30 in the reader, and the grabber centred in it is drawn from 0 to 16,
    // flush with the left edge.
    ui::Node timeline = GeometryReader([model, m, accent, isEnabled, isDraggingHandle, grabberOverhang,
                                        pad](const ui::GeometryProxy& proxy) {
      // In a reader narrower than both pads the width becomes 0 instead of negative.
      const double W = std::max(0.0, proxy.size.width - 2 * pad);
      const double start = model->start.value(), end = model->end.value();
      // Drag locations in the timeline's space: where the touch began there,
      // plus how far it has moved.
      auto dragIn = [W](std::function<double()> originX, std::function<void(double, double)> changed,
                        std::function<void()> ended) {
        // Both callbacks share this value: the first change of a drag fills it and the end empties
        // it, so that the next drag measures afresh.
        auto origin = std::make_shared<std::optional<double>>();
        return ui::Gesture::drag(
            0,
            [origin, originX, changed, W](const ui::DragValue& v) {
              // Taken once per drag, because originX reads the model's position, which the drag
              // itself moves; reading it again would count the movement twice. With W 340 and
              // start 0.25 the leading grabber's origin is 85 - 44 = 41, so a touch at 30 inside
              // it begins at 71, and a move of 20 reports 91.
              if (!*origin) *origin = v.startLocation.x + originX();  // in the timeline
              changed(**origin + v.translation.x, W);
            },
            [origin, ended](const ui::DragValue&) {
              origin->reset();
              ended();
            });
      };
      // The selection reaches half the overhang past each end so that its bars meet the drawn
      // grabbers, which sit centred in their wider touch areas. With the sizes 16 and 44 the
      // overhang is 28: at start 0 the selection begins at 30 - 14 = 16, just where the leading
      // grabber's shape ends.
      const double selectionX = start * W - grabberOverhang / 2;
      const double selectionWidth = grabberOverhang + (end - start) * W;
      // Only the thin bars at top and bottom are visible; the content shape lets the clear middle
      // take drags too, and these move the playhead, not the selection.
      ui::Node selection =
          ZStack(ui::Alignment{ui::HorizontalAlignment::center, ui::VerticalAlignment::top},
                 {Rectangle().fill(ui::Color::clear()),
                  VStack({.spacing = 0}, {Rectangle().fill(accent).frame(std::nullopt, 2), Spacer(),
                                          Rectangle().fill(accent).frame(std::nullopt, 2)})})
              .frame(selectionWidth, m.height)
              .contentShape(ui::ShapeSpec{ui::ShapeKind::rectangle})
              .gesture(dragIn([model, W, grabberOverhang] { return model->start.value() * W - grabberOverhang / 2; },
                              [model](double x, double w) { model->dragPlayhead(x, w); }, [model] { model->endDrag(); }))
              .accessibilityIdentifier("playback.selection")
              .offset(pad + selectionX, 0);
      auto grabber = [&](bool leading) {
        // The touch areas lie outside the selected range: the leading one ends at start and the
        // trailing one begins at end, so they do not overlap even when the two are equal.
        const double x = leading ? start * W - m.grabberHitTestWidth : end * W;
        return ZStack({ShapeNode(grabberShape(leading, m.cornerRadius, m.grabberInnerCornerRadius))
                           .fill(accent)
                           .frame(m.grabberWidth, m.height),
                       ImageNode(ui::Image::systemNamed(leading ? "chevron.compact.backward" : "chevron.compact.forward"))
                           .font(ui::Font::preferred(ui::TextStyle::title3))
                           .foregroundColor(ui::Color::black())})
            .frame(m.grabberHitTestWidth, m.height)
            .contentShape(ui::ShapeSpec{ui::ShapeKind::rectangle})
            .gesture(dragIn(
                [model, W, leading, m] {
                  return leading ? model->start.value() * W - m.grabberHitTestWidth : model->end.value() * W;
                },
                [model, leading, isDraggingHandle](double px, double w) {
                  // Hides the playhead while either handle moves; the end callback below brings it
                  // back.
                  isDraggingHandle.set(true);
                  leading ? model->dragStartHandle(px, w) : model->dragEndHandle(px, w);
                },
                [model, isDraggingHandle] {
                  isDraggingHandle.set(false);
                  model->endDrag();
                }))
            .accessibilityIdentifier(leading ? "playback.start" : "playback.end")
            .offset(pad + x, 0);
      };
      const double playheadOpacity = isDraggingHandle.get() ? 0 : (isEnabled ? 1 : 0);
      // The clear colour gives the inner stack the reader's full width, so the offsets count from
      // its left edge. The grabbers follow the selection to lie above it where they overlap. The
      // playhead is drawn over them all but takes no touches, which would otherwise be lost to the
      // views beneath.
      return ZStack(ui::Alignment{ui::HorizontalAlignment::leading, ui::VerticalAlignment::center},
                    {ZStack(ui::Alignment{ui::HorizontalAlignment::leading, ui::VerticalAlignment::center},
                            {ColorNode(ui::Color::clear()).frame(proxy.size.width, m.height), selection, grabber(true),
                             grabber(false)}),
                     ShapeNode(ui::ShapeSpec{ui::ShapeKind::capsule, 0, true})
                         .fill(accent)
                         .frame(m.playheadWidth, m.playheadHeight)
                         .shadow(ui::Color::black().opacity(0.75), 2)
                         .accessibilityIdentifier("playback.playhead")
                         .offset(pad + model->currentPosition.value() * W - m.playheadWidth / 2, 0)
                         .allowsHitTesting(false)
                         .opacity(playheadOpacity)
                         .animation(ui::Animation{.curve = ui::Animation::Curve::easeOut}, playheadOpacity)});
    });
    // Dimming comes before the highlight is added, so a disabled track fades its waveform and
    // handles but keeps its background at full strength.
    ui::Node track = timeline.frame(std::nullopt, m.height)
                         .coordinateSpace("PlaybackControlsView")
                         .background(appui::WaveFormView(model->waveform.value())
                                         .padding(ui::Edge::horizontal, m.grabberWidth)
                                         .padding(ui::Edge::vertical, 14)
                                         .opacity(0.7))
                         .opacity(isEnabled ? 1 : 0.25)
                         .background(highlightBackground(m.cornerRadius))
                         .accessibilityIdentifier("playback.timeline");
    // Each model value read while building has its own follow below; a newly drawn value needs one
    // too, or its changes will not cause a redraw.
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = appui::scaledMetric(ctx, m.horizontalSpacing)},
                  {button, track})
        .task([model, videoURL] { model->load(videoURL); })
        .onReceive(follow(model->isPlaying, redraws))
        .onReceive(follow(model->start, redraws))
        .onReceive(follow(model->end, redraws))
        .onReceive(follow(model->currentPosition, redraws))
        .onReceive(follow(model->waveform, redraws));
  });
}

}  // namespace zorb::voice
