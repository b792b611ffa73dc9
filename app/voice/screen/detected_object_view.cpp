/*
 * Boxes from the voice session pass through one subscription into two pieces of node state, the
 * last accepted rectangle and a visibility flag, and the layer is drawn from both. The rectangle
 * is written plainly while the flag changes inside an animation, so only opacity and glow fade.
 * Each accepted box also posts a delayed fade to the window's timeline.
 */
#include "app/voice/screen/detected_object_view.h"

#include "app/ui/stroke_border.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::voice {

using namespace ui::nodes;

// Both sides must exceed 0.99: a box 1.0 wide and 0.5 high is still drawn.
bool coversWholePicture(const UnitRect& box) { return box.width > 0.99 && box.height > 0.99; }

ui::Node DetectedObjectView(VoiceManager& voice) {
  return Component([voice = &voice](ui::BuildContext& ctx) {
    auto boundingBox = ctx.state<UnitRect>(UnitRect{});
    auto show = ctx.state<bool>(false);
    // The window as of the latest evaluation: the first may come before the
    // view is in one, and the subscription made then outlives it.
    auto window = ctx.state<std::shared_ptr<ui::Window*>>(std::make_shared<ui::Window*>(nullptr)).get();
    *window = ctx.window();
    const UnitRect box = boundingBox.get();
    const bool shown = show.get();

    ui::Node layer = GeometryReader([box, shown](const ui::GeometryProxy& proxy) {
      const double W = proxy.size.width, H = proxy.size.height;
      const ui::ShapeSpec frame{ui::ShapeKind::roundedRectangle, 30, true};
      ui::Node border = appui::StrokeBorder::strokeInside(frame, ui::Color::white(), 4);
      ui::Node drawn = border.background(Rectangle().fill(ui::Color::white().withAlphaComponent(0.03)))
                           .frame(box.width * W, box.height * H)
                           .accessibilityIdentifier("detectedObject.box")
                           .shadow(ui::Color::white(), shown ? 10 : 0)
                           .opacity(shown ? 1 : 0);
      // The spacer holds the stack at the full layer size, so the offset counts from the layer's
      // top-leading corner: x 0.25 in a width of 400 gives 100.
      return ZStack(ui::Alignment::topLeading(), {Spacer().frame(W, H), drawn.offset(box.x * W, box.y * H)})
          .frame(W, H, ui::Alignment::topLeading());
    });
    return ColorNode(ui::Color::clear())
        .ignoresSafeArea()
        .background(layer.ignoresSafeArea())
        .allowsHitTesting(false)
        .onReceive(followPublisher<UnitRect>(
            voice->status().drawBoundingBox(), [boundingBox, show, window](const UnitRect& r) {
              if (coversWholePicture(r)) return;
              boundingBox.set(r);
              ui::withAnimation(ui::Animation::defaultAnimation(), [&] { show.set(true); });
              // The captured rectangle tells this box from a later one. With A at 0 s and B at 1
              // s, A's timer finds B at 2 s and leaves it; B's own timer hides it at 3 s.
              auto fade = [boundingBox, show, r] {
                if (boundingBox.get() == r) ui::withAnimation(ui::Animation::defaultAnimation(), [&] { show.set(false); });
              };
              if (*window) (*window)->timeline().post(kDetectedObjectDuration, fade);
            }));
  });
}

}  // namespace zorb::voice
