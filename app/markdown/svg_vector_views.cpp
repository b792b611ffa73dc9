/*
 * Builds the animated drawing of a parsed document in three nested levels. The dynamic view holds
 * the drawing until a bitmap is put into its state, the middle view fits the view box to the
 * wanted height, and the node view recurses through the element tree. Each node keeps its own
 * `shown` state, which its appearance flips to start the outline and fill animations. The `Legacy`
 * flag changes no behaviour here; it only selects which twin the next level uses.
 */
#include "app/markdown/svg_vector_views.h"

#include <chrono>
#include <memory>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Animation;
using ui::Node;

namespace {

using ui::hierarchical::primary;

// A spring of (response, damping fraction 1), optionally delayed.
Animation spring(double response, double delay = 0) {
  Animation a = Animation::spring(response, 1);
  a.delay = delay;
  return a;
}

constexpr double kInfinity = 1e300;

}  // namespace

template <bool Legacy>
Node BasicSVGNodeView<Legacy>::body() const {
  // The component's closure outlives this call, so it captures a copy of the node and not `this`.
  const SVGNode node = svgNode;
  return Component([node](ui::BuildContext& ctx) {
    // Starts false so that the first evaluation has an empty outline and a transparent fill;
    // `onAppear` sets it to true, and that change is what the springs animate.
    auto shown = ctx.state<bool>(false);
    std::vector<Node> layers;
    if (node.path && node.bounds) {
      auto path = std::make_shared<const ui::Path>(*node.path);
      const ui::Rect bounds = *node.bounds;
      ui::StrokeStyle style;
      style.lineWidth = node.strokeWidth.value_or(kSVGDefaultStrokeWidth);
      style.lineCap = ui::LineCap::butt;
      style.lineJoin = ui::LineJoin::bevel;
      style.miterLimit = 10;
      // A plain colour moved to the path's bounds and cut to its shape by the mask. Its spring is
      // delayed by 0.6 seconds, so it follows the outline.
      Node fill = ColorNode(node.fill == "none" ? ui::Color::clear() : primary())
                      .opacity(shown.get() ? 1 : 0)
                      .animation(spring(1.3, 0.6))
                      .offset(bounds.minX(), bounds.minY())
                      .mask(PathShape(path));
      Node outline = PathShape(path, 0, shown.get() ? 1 : 0)
                         .stroke(primary(), style)
                         .animation(spring(0.9))
                         .frame(bounds.width(), bounds.height())
                         .background(fill);
      // Path coordinates count from the view box's origin. Pinning each layer to the top left of
      // all the space offered keeps the layers on that common origin; centring them by their own
      // size would shift them apart.
      layers.push_back(outline.frame(std::nullopt, std::nullopt, kInfinity, std::nullopt, std::nullopt, kInfinity,
                                     ui::Alignment::topLeading()));
    }
    for (size_t i = 0; i < node.children.size(); ++i) {
      // The index is the child's identity, so its `shown` state stays with it when the parent is
      // evaluated again.
      layers.push_back(BasicSVGNodeView<Legacy>{node.children[i]}.body().id(std::to_string(i)));
    }
    // Applied to the finished stack, so a parent's transform also carries its children, as nested
    // transforms do in `SVGNode::draw`.
    return ZStack(ui::Alignment::center(), std::move(layers))
        .transformEffect(node.transform)
        .onAppear([shown] { ui::withAnimation(spring(0.9), [&] { shown.set(true); }); });
  });
}

template <bool Legacy>
Node BasicSVGView<Legacy>::body() const {
  const SVG document = svg;
  const double height = svg.size.height * sizeScale;
  const ui::Rect box = svg.viewBox;
  const double ratio = box.height() > 0 ? box.width() / box.height() : 1;
  Node drawing = GeometryReader([document, box](const ui::GeometryProxy& proxy) {
    // View-box units per point: a box 80 high shown 40 high gives 2, and the drawing is scaled by
    // 1/2. Before there is a height, 1 leaves it unscaled.
    double s = proxy.size.height > 0 ? box.height() / proxy.size.height : 1;
    // Laid out at view-box size first and scaled as a whole afterwards, so node coordinates need
    // no conversion. A box starting at y = -60 is moved down by 60.
    Node root = BasicSVGNodeView<Legacy>{document.node}
                    .body()
                    .frame(box.width(), box.height())
                    .frame(std::nullopt, std::nullopt, kInfinity, std::nullopt, std::nullopt, kInfinity)
                    .offset(-box.minX(), -box.minY())
                    .scaleEffect(1 / s, 1 / s, ui::UnitPoint::leading());
    return ColorNode(ui::Color::clear()).overlay(root, ui::Alignment::leading());
  });
  // The clear colour alone sets the layout size from the ratio and height; the drawing lies over
  // it and is measured against it.
  return ColorNode(ui::Color::clear())
      .aspectRatio(ratio)
      .frame(std::nullopt, height)
      .animation(spring(0.8))
      .overlay(drawing);
}

template <bool Legacy>
Node BasicDynamicSVGView<Legacy>::body() const {
  const BasicDynamicSVGView self = *this;
  return Component([self](ui::BuildContext& ctx) {
    auto svgImage = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto size = ctx.state<std::optional<ui::Size>>(std::nullopt);
    const ui::Rect box = self.svg.viewBox;
    const double height = self.svg.size.height * self.sizeScale;

    Node content;
    if (svgImage.get()) {
      content = ImageNode(svgImage.get()->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                    .resizable()
                    .foregroundColor(primary())
                    .aspectRatio(box.height() > 0 ? box.width() / box.height() : 1)
                    .frame(std::nullopt, height)
                    .animation(spring(0.8));
    } else {
      content = BasicSVGView<Legacy>{self.svg, self.sizeScale}.body();
    }
    std::optional<double> minimumWidth;
    // The measured width of the scroll view becomes the content's minimum, which centres a narrow
    // formula while a wide one can still scroll.
    if (size.get()) minimumWidth = size.get()->width;
    Node stack = VStack({content})
                     .padding(ui::Edge::vertical, 8)
                     .frame(minimumWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // After a delay on the main queue, the bitmap takes the drawing's place;
    // exchanges are never cancelled and do nothing for a view that is gone.
    auto exchange = [queue = self.mainQueue, svgImage](double seconds, ui::Image image) {
      if (!queue) return;
      queue->postAfter(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(seconds)),
                       [svgImage, image] { ui::withAnimation(spring(0.5), [&] { svgImage.set(image); }); });
    };
    return ScrollView(ui::ScrollAxis::horizontal, stack, false)
        .background(GeometryReader([size](const ui::GeometryProxy& proxy) {
          // Setting the state evaluates the view again, which brings control back here; without
          // the comparison that would go on forever.
          if (size.get() != proxy.size) size.set(proxy.size);
          return EmptyNode();
        }))
        .onAppear([exchange, image = self.image] {
          if (image) exchange(kSVGImageExchangeOnAppear, *image);
        })
        .template onChange<std::optional<ui::Image>>(self.image, [exchange](const auto&, const std::optional<ui::Image>& now) {
          // An image that is taken away starts no exchange, so a bitmap already shown stays.
          if (now) exchange(kSVGImageExchangeOnArrival, *now);
        });
  });
}

// The bodies are defined in this source file, so other files can link only against the
// instantiations listed here.
template struct BasicSVGNodeView<false>;
template struct BasicSVGNodeView<true>;
template struct BasicSVGView<false>;
template struct BasicSVGView<true>;
template struct BasicDynamicSVGView<false>;
template struct BasicDynamicSVGView<true>;

}  // namespace zorb::markdown
