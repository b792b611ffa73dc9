/*
 * Draws a schematic map: a plain background, coordinate lines, pins and a caption. Longitude and
 * latitude are scaled linearly over the view's size, and the grid and the pins use the same
 * formula, so they stay aligned. A drag applies that scaling in reverse and writes the moved
 * region to the caller's binding, from which the next build draws. The view itself keeps no
 * camera, just the region where a drag began. Handing a place to the system's maps application is
 * a separate function that shares none of this.
 */
#include "app/ui/map_view.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

namespace {

using namespace ui::nodes;

// The spans are divisors in the scaling, so they must be positive as well as finite.
bool finite(const MapRegion& r) {
  return std::isfinite(r.center.latitude) && std::isfinite(r.center.longitude) && std::isfinite(r.latitudeSpan) &&
         std::isfinite(r.longitudeSpan) && r.latitudeSpan > 0 && r.longitudeSpan > 0;
}

// The region when a drag began, so that the pan follows the finger.
struct Pan {
  // Empty between drags; the first movement fills it and the end of the drag clears it.
  std::optional<MapRegion> start;
};

ui::Node mapGrid(const MapRegion& region, ui::Size size) {
  std::vector<ui::Node> lines;
  const ui::Color line = ui::Color::system(ui::SystemColor::label).opacity(0.12);
  if (!finite(region) || size.width <= 0 || size.height <= 0) return ZStack(ui::Alignment::topLeading(), {});
  const double west = region.center.longitude - region.longitudeSpan / 2;
  const double north = region.center.latitude + region.latitudeSpan / 2;
  for (double lon : mapGridLines(west, region.longitudeSpan)) {
    const double x = (lon - west) / region.longitudeSpan * size.width;
    lines.push_back(Rectangle().fill(line).frame(0.5, size.height).offset(x, 0));
  }
  // The lines are counted up from the southern edge, but y grows downwards from the north, so the
  // first line is the lowest on screen.
  for (double lat : mapGridLines(north - region.latitudeSpan, region.latitudeSpan)) {
    const double y = (north - lat) / region.latitudeSpan * size.height;
    lines.push_back(Rectangle().fill(line).frame(size.width, 0.5).offset(0, y));
  }
  return ZStack(ui::Alignment::topLeading(), std::move(lines)).allowsHitTesting(false);
}

}  // namespace

// A coordinate outside the region still gets a point, one beyond the view's edges; nullopt means
// that the region or the coordinate is unusable. With a centre at latitude 50 and longitude 10,
// spans of 4 and a view of 400 by 400, the north-west corner is (52, 8), so latitude 51, longitude
// 9 lands at (100, 100).
std::optional<ui::Point> mapPoint(MapCoordinate coordinate, const MapRegion& region, ui::Size size) {
  if (!finite(region) || !std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude)) return std::nullopt;
  const double west = region.center.longitude - region.longitudeSpan / 2;
  const double north = region.center.latitude + region.latitudeSpan / 2;
  return ui::Point{(coordinate.longitude - west) / region.longitudeSpan * size.width,
                   (north - coordinate.latitude) / region.latitudeSpan * size.height};
}

// Picks a step of 1, 2, 5 or 10 times a power of ten, the smallest that is at least a fifth of the
// span, and returns its multiples within the range. From 8.3 with a span of 4, rough is 0.8 and
// magnitude 0.1, so the step is 1 and the lines are 9, 10, 11 and 12.
std::vector<double> mapGridLines(double from, double span) {
  std::vector<double> out;
  if (!std::isfinite(from) || !std::isfinite(span) || span <= 0) return out;
  const double rough = span / 5;
  const double magnitude = std::pow(10, std::floor(std::log10(rough)));
  double step = magnitude;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (rough <= m * magnitude) {
      step = m * magnitude;
      break;
    }
  }
  // The small tolerance keeps a last line that rounding pushed just past the end. The cap of 12
  // also ends the loop when v is so large that adding the step no longer changes it.
  for (double v = std::ceil(from / step) * step; v <= from + span + step * 1e-9 && out.size() < 12; v += step) {
    // Repeated addition can leave a tiny remainder where 0 is meant; it is returned as exactly 0.
    out.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
  }
  return out;
}

std::string mapCaption(const MapRegion& region) {
  char text[128];
  std::snprintf(text, sizeof text, "%.4f, %.4f \u00b7 %.4f\u00b0 \u00d7 %.4f\u00b0", region.center.latitude,
                region.center.longitude, region.latitudeSpan, region.longitudeSpan);
  return text;
}

void openInMaps(ui::Window* window, const std::string& name, MapCoordinate coordinate) {
  if (!window || !std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude)) return;
  char ll[64];
  std::snprintf(ll, sizeof ll, "%.6f,%.6f", coordinate.latitude, coordinate.longitude);
  // Everything but unreserved characters is escaped, "&" and "=" included,
  // so a name cannot add query items.
  std::string query;
  // The bytes are read as unsigned because isalnum is undefined for negative values other than
  // EOF. UTF-8 text is escaped byte by byte: a space becomes %20 and "é" becomes %C3%A9.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      query.push_back(static_cast<char>(c));
    } else {
      // Room for the percent sign, two hexadecimal digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      query += escaped;
    }
  }
  window->system().openURL("maps://?q=" + query + "&ll=" + ll);
}

ui::Node MapView(ui::Binding<MapRegion> camera, std::vector<MapAnnotation> annotations, MapInteractionModes modes) {
  return Component([camera = std::move(camera), annotations = std::move(annotations), modes](ui::BuildContext& ctx) {
    // camera.set() during a drag can rebuild the node. The shared pointer in its state carries the
    // drag's start across rebuilds, and writing through it sets no state.
    auto pan = ctx.state<std::shared_ptr<Pan>>(std::make_shared<Pan>()).get();
    const MapRegion region = camera.get();
    return GeometryReader([region, annotations, camera, pan, modes](const ui::GeometryProxy& proxy) {
      const ui::Size size = proxy.size;
      std::vector<ui::Node> layers;
      layers.push_back(ColorNode(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
      layers.push_back(mapGrid(region, size));
      for (const MapAnnotation& a : annotations) {
        auto at = mapPoint(a.coordinate, region, size);
        if (!at) continue;
        // A 44-point box centred on the coordinate holds the pin.
        layers.push_back(a.content.frame(44, 44).offset(at->x - 22, at->y - 22).id(a.id).accessibilityLabel(a.title));
      }
      layers.push_back(Text(mapCaption(region))
                           .font(ui::Font::preferred(ui::TextStyle::caption2))
                           .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                           .padding(6)
                           .accessibilityIdentifier("map.caption")
                           .offset(0, std::max(0.0, size.height - 28)));
      // Pins panned past an edge are cut at it, as a map's annotations are:
      // the map draws nothing over what lies around it.
      ui::Node map = ZStack(ui::Alignment::topLeading(), std::move(layers))
                         .frame(size.width, size.height, ui::Alignment::topLeading())
                         .clipped();
      // The drag handler divides by the width and the height, so a map with an empty side gets no
      // gesture.
      if (!modes.pan || size.width <= 0 || size.height <= 0) return map;
      return map.contentShape({ui::ShapeKind::rectangle})
          .gesture(ui::Gesture::drag(
              10,
              [camera, pan, region, size](const ui::DragValue& drag) {
                // The translation counts from the start of the drag, so it is applied to the
                // region saved then, not to the current one. From longitude 10 with a span of 4 on
                // a 400-point width, a translation of 100 gives 9 and one of 200 gives 8; adding
                // to the current region would give 7.
                if (!pan->start) pan->start = region;
                // The map keeps its spans: a drag across the whole map moves
                // the region by one span, against the finger.
                MapRegion moved = *pan->start;
                moved.center.longitude -= drag.translation.x / size.width * pan->start->longitudeSpan;
                // Latitude takes the opposite sign because it grows upwards while y grows
                // downwards.
                moved.center.latitude += drag.translation.y / size.height * pan->start->latitudeSpan;
                camera.set(moved);
              },
              [pan](const ui::DragValue&) { pan->start.reset(); }));
    });
  });
}

}  // namespace zorb::appui
