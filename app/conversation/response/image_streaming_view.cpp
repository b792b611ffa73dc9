/*
 * Draws one picture as it streams in: the revealed part on top, and a frosted, tinted area over
 * the rest that shrinks as progress grows. ImageStreamingView copies each new input into its own
 * state inside an animation, and contentFallback draws from that state, so the boundary glides
 * between updates. The wait before the first picture sets how slowly the partial steps move. A
 * subscription to the reply adds its state and image count, which decide the strength of the tint.
 */
#include "app/conversation/response/image_streaming_view.h"

#include <algorithm>
#include <cmath>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;
using Case = models::Message::State::Case;

namespace {

// The view's state: what is on screen and what it learnt of the reply.
struct StreamingState {
  // Starting at progress 0 rather than none selects the streaming branch of contentFallback, so
  // the tile begins fully frosted.
  StreamingImage shown{std::nullopt, std::nullopt, 0.0};
  // Seconds on the main loop's clock, taken when the state is first created; only differences from
  // it are meaningful.
  double appearTime = 0;
  // The spring response for partial steps, recomputed on input changes until a picture is on
  // screen and kept from then on.
  double animationDuration = 1.0;
  std::optional<models::Message::State> messageState;
  std::optional<int> generatedImagesCount;
};

Node errorBlock(ui::BuildContext& ctx, const std::string& error) {
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, 14)},
                {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 20))
                     .font(ui::Font::preferred(ui::TextStyle::title3))
                     .opacity(0.5),
                 Text(error)
                     .opacity(0.5)
                     .font(ui::Font::preferred(ui::TextStyle::callout))
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .padding(ui::Edge::horizontal, 25)})
      .accessibilityIdentifier("StreamingImageError");
}

// Tints the part still to come. An error removes the layer, and the gate decides only whether the
// tint shimmers, not whether it shows. At full progress the layer remains but turns transparent,
// so it can fade out with the animation.
Node shimmerLayer(const std::shared_ptr<ReplyServices>& services, const StreamingImage& r, const ui::Color& color,
                  double opacity, double p) {
  if (r.error) return EmptyNode();
  Node tint = ColorNode(color.withAlphaComponent(opacity));
  if (services->gate("ios_shimmering_enabled")) {
    tint = appui::shimmering(tint, true, {}, appui::shimmerDefaultGradient(), 0.8, appui::ShimmerMode::mask(),
                             appui::Shimmer::Direction::vertical);
  }
  return tint.opacity(p < 1 ? 1 : 0);
}

Node contentFallback(ui::BuildContext& ctx, const std::shared_ptr<ReplyServices>& services, const StreamingImage& r,
                     const ui::Color& color, double opacity) {
  // No progress means there is nothing to reveal: the picture fills the tile from the top edge,
  // the overflow is clipped, and an error lies over it.
  if (!r.progress) {
    Node still = ColorNode(ui::Color::clear());
    if (r.image) {
      still = still.overlay(ImageNode(*r.image).resizable().aspectRatio(std::nullopt, true), ui::Alignment::top());
    }
    if (r.error) still = still.overlay(errorBlock(ctx, *r.error));
    return still.clipped();
  }
  // Splits the height at p. With p = 0.25 and a height of 400, the mask shows the top 100 of the
  // picture, while the frosting and the tint each cover the lower 300.
  const double p = drawnProgress(*r.progress);
  StreamingImage drawn = r;
  return GeometryReader([services, drawn, color, opacity, p](const ui::GeometryProxy& proxy) {
    const double h = proxy.size.height;
    // Switching off animation here makes a newer picture replace the old one at once, while the
    // mask and the frosting around it still move with the spring.
    Node picture = drawn.image ? ImageNode(*drawn.image).resizable().aspectRatio(std::nullopt, false).animation(std::nullopt)
                               : EmptyNode();
    Node revealed = VStack({picture}).maxWidth().mask(VStack({.spacing = 0}, {Rectangle().frame(std::nullopt, p * h), Spacer(0)}));
    Node frosted = VStack({.spacing = 0}, {Spacer(0), appui::CustomBlurEffectViewRepresentable(20, ui::Color::system(ui::SystemColor::systemBackground), 0.6)
                                                          .frame(std::nullopt, (1 - p) * h)
                                                          .accessibilityIdentifier("StreamingImageFrosting")});
    Node tinted = VStack({.spacing = 0},
                         {Spacer(0), shimmerLayer(services, drawn, color, opacity, p).frame(std::nullopt, (1 - p) * h)});
    // Order is from back to front: the tint must follow the frosting, or the blur would cover it.
    std::vector<Node> layers{ColorNode(ui::Color::clear()), revealed, frosted, tinted};
    return ZStack(ui::Alignment::top(), std::move(layers));
  }).overlay(r.error ? errorBlock(ctx, *r.error) : EmptyNode());
}

}  // namespace

double drawnProgress(double progress) {
  // std::clamp returns NaN unchanged, because its comparisons are all false, and the layer heights
  // would then be NaN too. Other values are limited: 1.3 becomes 1 and -0.2 becomes 0.
  if (std::isnan(progress)) return 0;
  return std::clamp(progress, 0.0, 1.0);
}

// There is a tint only while the reply is loading or in progress. A single image gets 0.15;
// several images, or a count not yet known, get 0.05.
double streamingTintOpacity(const std::optional<models::Message::State>& state, std::optional<int> generatedImagesCount) {
  if (!state) return 0;
  if (!state->is(Case::loading) && !state->is(Case::inProgress)) return 0;
  return generatedImagesCount == 1 ? 0.15 : 0.05;
}

// Scales with the wait but never drops below 5 seconds: a wait of 0.5 gives 3.5 and is raised to
// 5, a wait of 2 gives 14.
double streamingAnimationDuration(double secondsWaited) { return std::max(7 * secondsWaited, 5.0); }

ui::Node ImageStreamingView(const StreamingImage& streamingImage, double finalAnimationDuration) {
  return Component([streamingImage, finalAnimationDuration](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto model = ctx.environmentObject<ZorbMessageViewModel>();
    // Without a main loop the time is 0, and the change handler below then leaves the duration at
    // its default.
    const double now = services->mainLoop() ? std::chrono::duration<double>(services->mainLoop()->clock().now().time_since_epoch()).count() : 0;
    auto state = ctx.state<StreamingState>(StreamingState{.appearTime = now});
    const StreamingState& s = state.get();
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    const ui::Color color = dark ? ui::Color::fromRGB24(0xF8F7F5, 1, ui::ColorSpace::displayP3)
                                 : ui::Color::system(ui::SystemColor::systemBlue);
    Node body = VStack({contentFallback(ctx, services, s.shown, color,
                                        streamingTintOpacity(s.messageState, s.generatedImagesCount))});
    body = body.onChange<StreamingImage>(streamingImage, [state, services, finalAnimationDuration](const StreamingImage&,
                                                                                                  const StreamingImage& next) {
      StreamingState updated = state.get();
      // Tests the picture shown so far, so it must run before shown is replaced. The change that
      // brings the first picture is thus the last to measure the wait.
      if (!updated.shown.image && services->mainLoop()) {
        const double t = std::chrono::duration<double>(services->mainLoop()->clock().now().time_since_epoch()).count();
        updated.animationDuration = streamingAnimationDuration(t - updated.appearTime);
      }
      updated.shown = next;
      // Without a progress there is no boundary to move, so the new content appears without
      // animation.
      if (!next.progress) {
        state.set(updated);
      } else {
        // The step to exactly 1 uses the caller's duration, so a finished picture need not wait
        // out the slow pace of the partial steps.
        const double response = *next.progress == 1 ? finalAnimationDuration : updated.animationDuration;
        ui::withAnimation(ui::Animation::spring(response, 1), [&] { state.set(updated); });
      }
    });
    if (!model) return body;
    return body.onReceive([model, state] {
      // Copies the state, changes only what differs and sets it at most once per message. Updates
      // that touch neither the reply's state nor its image count cause no redraw here.
      auto sub = std::make_shared<runtime::Cancellable>(model->messageUpdate.sink([state](const models::Message& m) {
        StreamingState updated = state.get();
        bool changed = false;
        if (!updated.messageState || !(*updated.messageState == m.state)) {
          updated.messageState = m.state;
          changed = true;
        }
        const int count = static_cast<int>(m.generatedImages.size());
        if (updated.generatedImagesCount != count) {
          updated.generatedImagesCount = count;
          changed = true;
        }
        if (changed) state.set(std::move(updated));
      }));
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace zorb::conversation::reply
