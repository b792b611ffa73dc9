#include "platform/ui/declarative/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui::nodes {

double sliderValue(double fraction, double minimum, double maximum, double step) {
  double v = minimum + std::clamp(fraction, 0.0, 1.0) * (maximum - minimum);
  if (step > 0) v = minimum + std::round((v - minimum) / step) * step;
  return std::clamp(v, std::min(minimum, maximum), std::max(minimum, maximum));
}

Node Slider(Binding<double> value, double minimum, double maximum, SliderOptions options) {
  const double d = options.thumbDiameter;
  return GeometryReader([value, minimum, maximum, options, d](const GeometryProxy& proxy) {
           const double width = proxy.size.width;
           const double usable = std::max(1.0, width - d);
           const double range = maximum - minimum;
           const double fraction = range == 0 ? 0 : std::clamp((value.get() - minimum) / range, 0.0, 1.0);
           auto write = [value, minimum, maximum, options, d, usable](double x) {
             value.set(sliderValue((x - d / 2) / usable, minimum, maximum, options.step));
           };
           Gesture drag;
           drag.kind = Gesture::Kind::drag;
           drag.minimumDistance = 0;
           drag.onDragChanged = [write](const DragValue& v) { write(v.location.x); };
           drag.onDragEnded = [write](const DragValue& v) { write(v.location.x); };
           Node track = ZStack(Alignment::leading(),
                               {Capsule().fill(Color::system(SystemColor::systemFill)).frame(std::nullopt, 4),
                                Capsule()
                                    .fill(Color::system(SystemColor::systemBlue))
                                    .frame(d / 2 + fraction * usable, 4)});
           Node thumb = Circle()
                            .fill(Color::white())
                            .shadow(Color::gray(0, 0.2), 3, 0, 1)
                            .frame(d, d)
                            .offset(fraction * usable, 0)
                            .accessibilityIdentifier(options.identifier + ".thumb");
           return ZStack(Alignment::leading(), {track, thumb})
               .frame(width, d, Alignment::leading())
               .contentShape(ShapeSpec{})
               .gesture(drag);
         })
      .frame(std::nullopt, d)
      .accessibilityIdentifier(options.identifier);
}

}  // namespace zorb::ui::nodes
