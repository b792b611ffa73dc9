// MapView: a map of a region of the Earth, as a headless stand-in for the
// phone's map framework (no map tiles are fetched or drawn). It keeps the
// camera region (bound both ways: a one-finger drag pans it when panning is
// allowed, and a new region from the caller moves it), its annotations and
// its interaction modes, and draws a placeholder: a plain background, a
// latitude and longitude grid over the region, each annotation's content
// centred at its coordinate placed linearly within the region, and a
// caption with the region's centre and spans.
//
// An annotation whose coordinate is not finite gets no pin. Longitudes are
// not wrapped: a region whose span crosses the 180th meridian shows the
// numbers as they are.
//
// openInMaps hands a place to the system's maps app, which the UI layer's
// system recorder records as a "maps:" address carrying the name and the
// coordinate.
//
// Built on the main loop.
//
//   Node map = MapView(camera.binding(), {{.id = "p1", .title = "Cafe", .coordinate = {48.85, 2.35}, .content = pin}});
#pragma once

#include <string>
#include <vector>

#include "platform/ui/core/point.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::ui {
class Window;
}

namespace zorb::appui {

struct MapCoordinate {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const MapCoordinate&, const MapCoordinate&) = default;
};

struct MapRegion {
  MapCoordinate center;
  double latitudeSpan = 0.02;
  double longitudeSpan = 0.02;
  friend bool operator==(const MapRegion&, const MapRegion&) = default;
};

struct MapInteractionModes {
  bool pan = true;
  bool zoom = true;
  bool rotate = true;
  bool pitch = true;
};

struct MapAnnotation {
  std::string id;
  std::string title;
  MapCoordinate coordinate;
  ui::Node content;
};

ui::Node MapView(ui::Binding<MapRegion> camera, std::vector<MapAnnotation> annotations,
                 MapInteractionModes interactionModes = {});

// Where `coordinate` lies in a map of `size` showing `region`: west to east
// left to right, north to south top to bottom; none for a coordinate or a
// region that is not finite, or an empty span.
std::optional<ui::Point> mapPoint(MapCoordinate coordinate, const MapRegion& region, ui::Size size);
// The grid lines of one axis within [from, from + span]: multiples of a
// 1-2-5 step giving three to ten lines.
std::vector<double> mapGridLines(double from, double span);
// "48.8550, 2.3450 · 0.0200° × 0.0200°" (centre; latitude and longitude spans).
std::string mapCaption(const MapRegion& region);

// Opens the place in the system's maps app.
void openInMaps(ui::Window* window, const std::string& name, MapCoordinate coordinate);

}  // namespace zorb::appui
