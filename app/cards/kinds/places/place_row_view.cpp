/*
 * Builds one row of the strip from a place. PlaceRowView stacks the name, the address and the
 * features the place reports; PlaceFeaturesView lays those features side by side with dots between
 * them, and featureItem picks the drawing by the kind of content. The hours and rating texts come
 * from separate functions that build no nodes and take the time and locale they need as arguments,
 * so their results can be checked without a view.
 */
#include "app/cards/kinds/places/place_row_view.h"

#include <cstdio>
#include <utility>

#include "app/cards/zorb_card_chrome.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

// The final else takes whatever the two tests above it leave, which today is just PriceLevel. A
// new alternative in PlaceFeature::Content needs its own branch before it.
ui::Node featureItem(const Place& place, const PlaceFeature& feature, models::Date now,
                     const foundation::FormatLocale& locale) {
  return std::visit(
      [&](const auto& content) -> ui::Node {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, PlaceOpeningHours>) {
          std::optional<ui::AttributedString> text = openingHoursText(content, now, locale);
          return text ? Text(std::move(*text)) : EmptyNode();
        } else if constexpr (std::is_same_v<T, PlaceFeature::Rating>) {
          // The count is appended to the same string, so rating and count are one text: 4.5 with
          // 120 ratings reads "4.5 (120)", with " (120)" at half strength. Without a count the
          // rating stands alone.
          ui::AttributedString label(ratingText(content.value));
          if (place.userRatingsTotal) {
            ui::TextAttributes faded;
            faded.foregroundColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5);
            label.append(ui::AttributedString(" (" + std::to_string(*place.userRatingsTotal) + ")", faded));
          }
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
                        {ImageNode(ui::Image::systemNamed("star.fill"))
                             .foregroundColor(ui::Color::system(ui::SystemColor::systemYellow)),
                         Text(std::move(label)).fontWeight(ui::FontWeight::medium)});
        } else {
          std::vector<ui::Node> symbols;
          // The loop counts from 0 and the level from 1, hence i + 1: level 2 gives opacities 1,
          // 1, 0.3, 0.3. Drawing all four at each level keeps the item equally wide.
          for (int i = 0; i < 4; ++i) symbols.push_back(Text("$").opacity(i + 1 <= content.symbols ? 1 : 0.3).id(std::to_string(i)));
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 1}, std::move(symbols))
              .accessibilityIdentifier("place.price");
        }
      },
      feature.content);
}

}  // namespace

ui::AttributedString openingHoursLabel(bool isOpen, const PlaceOpeningHours& hours, models::Date now,
                                       const foundation::FormatLocale& locale) {
  // An open place is described by when it closes and a closed one by when it opens; the other time
  // is not looked at.
  const std::optional<models::Date>& at = isOpen ? hours.nextCloseTime : hours.nextOpenTime;
  const std::string time = at ? formatPlaceHour(*at, now, locale) : std::string();
  ui::AttributedString label(std::string(isOpen ? "Open until " : "Closed until ") + time);
  const ui::AttributedString word(isOpen ? "Open" : "Closed");
  // The search runs on UTF-16 units because the attribute range is given in them. For "Open until
  // 9pm" it finds 0 and colours the range 0, 4; for a closed place the range is 0, 6.
  const std::size_t found = label.utf16().find(word.utf16());
  if (found != std::u16string::npos) {
    ui::TextAttributes coloured;
    coloured.foregroundColor = ui::Color::system(isOpen ? ui::SystemColor::systemGreen : ui::SystemColor::systemRed);
    label.addAttributes(coloured, {found, word.length()});
  }
  return label;
}

std::optional<ui::AttributedString> openingHoursText(const PlaceOpeningHours& hours, models::Date now,
                                                     const foundation::FormatLocale& locale) {
  if (!hours.openNow) return std::nullopt;
  // A closing time already behind now contradicts the stored openNow, so no text is given: with
  // closing at 21:00 and now at 22:00 the hours vanish. At exactly 21:00 they still show, as the
  // comparison is strict.
  if (*hours.openNow && hours.nextCloseTime && *hours.nextCloseTime < now) return std::nullopt;
  return openingHoursLabel(*hours.openNow, hours, now, locale);
}

std::string ratingText(double rating) {
  char text[64];
  // One decimal is kept even for whole numbers, so 4 reads "4.0" and 4.46 reads "4.5". The size
  // argument bounds the output to the buffer, cutting a huge value short.
  std::snprintf(text, sizeof text, "%.1f", rating);
  return text;
}

ui::Node PlaceFeaturesView(const Place& place, std::vector<PlaceFeature> placeFeatures, PlaceRowOptions options) {
  return Component([place, placeFeatures = std::move(placeFeatures), options](ui::BuildContext& ctx) {
    const double spacing = appui::scaledMetric(ctx, 6);
    const double circle = appui::scaledMetric(ctx, 2.75);
    // The clock is read once per evaluation, so the items of a row share one moment. A time given
    // in the options replaces it.
    const models::Date now = options.now.value_or(models::Date::fromSystemTime(std::chrono::system_clock::now()));
    std::vector<ui::Node> items;
    for (std::size_t i = 0; i < placeFeatures.size(); ++i) {
      const PlaceFeature& feature = placeFeatures[i];
      // The item and its dot stand side by side in the row, so the row's
      // spacing also parts an item from its dot.
      items.push_back(featureItem(place, feature, now, options.locale).id(feature.id));
      // A dot follows each feature except the last, so three features make five nodes. The dot's
      // id is built from its feature's id, which keeps the two apart while tying them together.
      if (i + 1 < placeFeatures.size()) {
        items.push_back(Circle()
                           .fill(ui::Color::system(ui::SystemColor::label))
                           .frame(circle, circle)
                           .opacity(0.25)
                           .padding(ui::Edge::horizontal, circle * 0.5)
                           .accessibilityIdentifier("place.dot")
                           .id(feature.id + "-dot"));
      }
    }
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(items))
        .font(ui::Font::preferred(ui::TextStyle::subheadline));
  });
}

ui::Node PlaceRowView(Place place, PlaceRowOptions options) {
  return Component([place = std::move(place), options](ui::BuildContext& ctx) {
    const double verticalSpacing = appui::scaledMetric(ctx, 6);
    const double horizontalPadding = appui::scaledMetric(ctx, 16);
    const double verticalPadding = appui::scaledMetric(ctx, 16);
    std::vector<ui::Node> lines{
        Text(place.displayName.text).font(ui::Font::preferred(ui::TextStyle::headline)).lineLimit(1)};
    if (place.formattedAddress) {
      lines.push_back(Text(*place.formattedAddress).lineLimit(2).opacity(0.5).accessibilityIdentifier("place.address"));
    }
    // A place with no features adds no line at all; an empty one would still take up the stack's
    // spacing. The check comes before the list is moved into the view.
    if (std::vector<PlaceFeature> features = place.features(); !features.empty()) {
      lines.push_back(PlaceFeaturesView(place, std::move(features), options));
    }
    // The clip and the border share this one shape, so the stroke follows the cut edge; change the
    // radius here and both move together.
    const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 16, true};
    // The backdrop: the system background, nearly opaque, stands in for a
    // thick material, which this UI layer does not blur.
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = verticalSpacing}, std::move(lines))
        .padding(ui::Edge::horizontal, horizontalPadding)
        .padding(ui::Edge::vertical, verticalPadding)
        .maxWidth(1e300, ui::Alignment::leading())
        .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300, ui::Alignment::top())
        .background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground).withAlphaComponent(0.92)))
        .clipShape(shape)
        .overlay(ZorbCardStrokeBorder(shape));
  });
}

}  // namespace zorb::cards
