/*
 * Draws the map with its pins and the strip of rows over it, held together by one selection in
 * CardState. A pin tap and a strip scroll both end in select, which stores the place and lets
 * scrollPositionChanged move the camera; the look of the pins and the strip's position are in turn
 * read from the stored selection. Pins exist for places with coordinates while rows exist for the
 * whole list, so the two sides are matched by place equality and never by index.
 */
#include "app/cards/kinds/places/place_card_view.h"

#include <memory>
#include <utility>

#include "app/ui/button_view.h"
#include "app/ui/map_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

constexpr double kMapHeight = 400;
constexpr double kFocusSpan = 0.006;

// The callers here pass a place that has coordinates, either from an annotation or after a check,
// so the default coordinate is just a fallback.
appui::MapCoordinate coordinateOf(const Place& place) {
  return place.coordinates ? appui::MapCoordinate{place.coordinates->latitude, place.coordinates->longitude}
                           : appui::MapCoordinate{};
}

appui::MapRegion startingRegion(const PlaceCard& card) {
  const PlacesRegion r = placesRegion(card.places, 0.01);
  return {{r.centerLatitude, r.centerLongitude}, r.latitudeSpan, r.longitudeSpan};
}

// The strip's target id of the place at `index`.
std::string rowId(std::size_t index) { return "place:" + std::to_string(index); }

// The card's view state, made once with the card's identity.
struct CardState {
  std::vector<PlaceAnnotation> annotations;
  ui::State<std::optional<Place>> scrollPosition;
  ui::State<appui::MapRegion> cameraPosition;
};

void focusCamera(const CardState& state, const PlaceAnnotation& annotation) {
  ui::withAnimation(ui::Animation::defaultAnimation(), [&] {
    state.cameraPosition.set({coordinateOf(annotation.place), kFocusSpan, kFocusSpan});
  });
}

// The camera stays where it is when the selection is cleared or when the selected place has no
// pin. The first equal annotation wins, so places that share an id all lead to the first of them
// that is pinned.
void scrollPositionChanged(const CardState& state, const std::optional<Place>& place) {
  if (!place) return;
  for (const PlaceAnnotation& a : state.annotations) {
    if (a.place == *place) {
      focusCamera(state, a);
      return;
    }
  }
}

// Selecting a place: the state changes, and a change moves the camera.
void select(const CardState& state, std::optional<Place> place) {
  const std::optional<Place>& now = state.scrollPosition.get();
  // A change means that one side is empty and the other is not, or that both hold places with
  // different ids; two empty selections are equal. Stopping here keeps a repeated report of the
  // same place, such as the strip settling on the row of a pin just tapped, from starting the
  // camera animation again.
  const bool changed = now.has_value() != place.has_value() || (now && place && !(*now == *place));
  if (!changed) return;
  state.scrollPosition.set(place);
  scrollPositionChanged(state, place);
}

ui::Node pin(const CardState& state, const PlaceAnnotation& annotation, double padding) {
  const std::optional<Place>& selected = state.scrollPosition.get();
  const bool isSelected = selected && *selected == annotation.place;
  ui::Node glyph = ImageNode(ui::Image::systemNamed("mappin")).foregroundColor(ui::Color::white()).padding(padding);
  // With nothing selected, neither opacity nor scale is applied and the pins are full size. With a
  // selection, the matching pin gets 1 and 1, the others 0 for the glyph and 0.25 for the scale.
  // If the selected place has no pin, no pin matches and all of them shrink.
  if (selected) glyph = glyph.opacity(isSelected ? 1 : 0);
  const ui::Color red = ui::Color::system(ui::SystemColor::systemRed);
  ui::Node label = glyph
                       .background(LinearGradient({red.withAlphaComponent(0.85), red}, ui::UnitPoint::top(),
                                                  ui::UnitPoint::bottom()))
                       .clipShape({ui::ShapeKind::circle});
  if (selected) label = label.scaleEffect(isSelected ? 1 : 0.25);
  // The action runs after this function has returned, so it holds its own copies of the state and
  // the place. The full-size identifier "place.pin" is the one placeCardKind names in the taps of
  // its selected variant; change both together.
  return Button(std::move(label),
                [state, place = annotation.place] {
                  ui::withAnimation(ui::Animation::defaultAnimation(), [&] { select(state, place); });
                })
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier(std::string("place.pin") + (selected && !isSelected ? ".small" : ""));
}

}  // namespace

ui::Node PlaceCardView(models::ZorbCard zorbCard, PlaceCard placeCard, PlaceCardViewOptions options) {
  (void)zorbCard;  // kept by the card as its source; nothing is read from it
  return Component([card = std::move(placeCard), options](ui::BuildContext& ctx) {
    std::optional<Place> initial;
    // An index at or past the end, which includes any index into an empty list, is ignored and the
    // card starts without a selection.
    if (options.initialSelection && *options.initialSelection < card.places.size()) {
      initial = card.places[*options.initialSelection];
    }
    // The pins get their ids once, with the card's identity.
    auto annotations = ctx.state<std::vector<PlaceAnnotation>>(placeAnnotations(card.places));
    appui::MapRegion camera = startingRegion(card);
    // The initial selection does not pass through select, so the close-up has to be set up here.
    // Without a matching pin the camera keeps the box around the pins.
    for (const PlaceAnnotation& a : annotations.get()) {
      if (initial && a.place == *initial) {
        camera = {coordinateOf(a.place), kFocusSpan, kFocusSpan};
        break;
      }
    }
    // The initial selection and camera are worked out at each evaluation but count just when the
    // state is first made; later evaluations see the values that taps and swipes have set.
    CardState state{annotations.get(), ctx.state<std::optional<Place>>(initial), ctx.state<appui::MapRegion>(camera)};
    const double pinPadding = appui::scaledMetric(ctx, 8);
    const double horizontalSpacing = appui::scaledMetric(ctx, 14);
    const double horizontalPadding = appui::scaledMetric(ctx, 16);
    const double verticalPadding = appui::scaledMetric(ctx, 14);
    const double bottomPadding = appui::scaledMetric(ctx, 16);
    ui::Window* window = ctx.window();

    std::vector<appui::MapAnnotation> pins;
    for (const PlaceAnnotation& a : state.annotations) {
      pins.push_back({a.id, a.place.displayName.text, coordinateOf(a.place), pin(state, a, pinPadding)});
    }
    // Translates between the strip, which knows rows by their text ids, and the selection, which
    // is a place. Reading gives the first row whose place equals the selected one.
    ui::Binding<std::optional<std::string>> position(
        [state, places = card.places]() -> std::optional<std::string> {
          const std::optional<Place>& selected = state.scrollPosition.get();
          if (!selected) return std::nullopt;
          for (std::size_t i = 0; i < places.size(); ++i) {
            if (places[i] == *selected) return rowId(i);
          }
          return std::nullopt;
        },
        [state, places = card.places](std::optional<std::string> id) {
          std::optional<Place> place;
          // An absent id ends the loop at once and an unknown one matches no row; both leave the
          // place empty, which clears the selection.
          for (std::size_t i = 0; id && i < places.size(); ++i) {
            if (rowId(i) == *id) place = places[i];
          }
          select(state, std::move(place));
        });

    return VStack({GeometryReader([=, places = card.places](const ui::GeometryProxy& geometry) {
                     // The strip's content margins take two paddings on each side, so a row fills
                     // exactly what is left: a width of 390 with padding 16 gives 390 - 64 = 326.
                     // The lower bound keeps the width from going negative in a very narrow
                     // layout.
                     const double rowWidth = std::max(0.0, geometry.size.width - 4 * horizontalPadding);
                     std::vector<ui::Node> rows;
                     for (std::size_t i = 0; i < places.size(); ++i) {
                       const Place& place = places[i];
                       // The row's id must be the same rowId text that the position binding reads
                       // and writes, or a swipe could not be traced back to its place.
                       rows.push_back(
                           appui::ButtonView(
                               [window, place] {
                                 // Places without coordinates have a row too, and pressing it does
                                 // nothing.
                                 if (place.coordinates) {
                                   appui::openInMaps(window, place.displayName.text, coordinateOf(place));
                                 }
                               },
                               [place, row = options.row](bool pressed) {
                                 return PlaceRowView(place, row)
                                     .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                     .scaleEffect(pressed ? 0.95 : 1);
                               })
                               .frame(rowWidth, std::nullopt)
                               .accessibilityIdentifier("place.row")
                               .id(rowId(i)));
                     }
                     ui::Node strip = ScrollView(
                         ui::ScrollAxis::horizontal,
                         HStack({.alignment = ui::VerticalAlignment::center, .spacing = horizontalSpacing}, std::move(rows))
                             .fixedSize(false, true),
                         ui::ScrollOptions{.showsIndicators = false,
                                           .position = position,
                                           .viewAligned = true,
                                           .contentMargins = {0, 2 * horizontalPadding, verticalPadding, 2 * horizontalPadding}})
                                          .fixedSize(false, true)
                                          .accessibilityIdentifier("place.strip");
                     return VStack({.spacing = 0},
                                   {appui::MapView(state.cameraPosition.binding(), pins)
                                        .accessibilityIdentifier("place.map")
                                        .overlay(std::move(strip), ui::Alignment::bottom())});
                   })
                       .frame(std::nullopt, kMapHeight)
                       .padding(ui::Edge::bottom, bottomPadding)});
  });
}

}  // namespace zorb::cards
