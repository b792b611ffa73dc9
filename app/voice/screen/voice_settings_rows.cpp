/*
 * Builds the cards and switch rows of the settings sheet as components that scale their paddings
 * at each build. The selectable card derives text colour, border and fill from one `selected` flag
 * and reports taps through a closure. Both switch rows end in one helper that disables the
 * switch's own hit testing and flips the binding from a tap on the whole row, so a tap has a
 * single path to the stored value.
 */
#include "app/voice/screen/voice_settings_rows.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/voice_bar_support.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Shared by clip, outline and tap area, so what is drawn and what can be tapped have the same
// bounds.
const ui::ShapeSpec kRowShape{ui::ShapeKind::roundedRectangle, 16, true};

// The content takes no hits, so a tap on the switch isn't handled twice; the wrapping stack
// carries the gesture instead. The binding is read at tap time, not at build time, so two quick
// taps from off write on and then off.
ui::Node flipOnTap(ui::Node content, ui::Binding<bool> isOn) {
  return VStack({content.allowsHitTesting(false)}).contentShape(kRowShape).onTapGesture([isOn] { isOn.set(!isOn.get()); });
}

}  // namespace

ui::Node VoiceItemView(std::string name, std::string description, bool selected, std::function<void()> action,
                       VoiceItemMetrics m) {
  return Component([name, description, selected, action, m](ui::BuildContext& ctx) {
    const double vSpacing = appui::scaledMetric(ctx, m.verticalSpacing);
    const double hPadding = appui::scaledMetric(ctx, m.horizontalPadding);
    const double vPadding = appui::scaledMetric(ctx, m.verticalPadding);
    const double extra = appui::scaledMetric(ctx, m.additionalBottomPadding);
    const double maxWidth = appui::scaledMetric(ctx, m.maxWidth);
    // Selection shows in the text colour, the border and a light tint over the fill, so a change
    // to the look of a selected card has to touch all three.
    const ui::Color text = selected ? selectionAccent() : ui::Color::system(ui::SystemColor::label);
    const ui::Color primary = ui::Color::system(ui::SystemColor::label);
    // Handed to the standard outline through the environment below, so the card keeps the shared
    // outline view and changes only its colours.
    appui::StrokeBorder border = selected ? appui::StrokeBorder{selectionAccent().opacity(0.5), selectionAccent().opacity(0.5), 2, 0.75}
                                          : appui::StrokeBorder{primary.opacity(0.05), primary.opacity(0.1), 2, 0.75};
    // Clipping comes before the shadow; the other way round, the clip would cut the shadow off.
    ui::Node fill = ZStack({appui::BackgroundHighlightView(0.5, 0.1),
                            selected ? ColorNode(selectionAccent().opacity(0.1)) : EmptyNode()})
                        .clipShape(kRowShape)
                        .shadow(ui::Color::black().opacity(0.05), 10, 0, 8);
    // The bottom gets the extra padding on top of the vertical one: with the default metrics at
    // scale 1, 12 above and 13.5 below. One line for each text keeps a long description from
    // making its card taller.
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = vSpacing},
                  {Text(name).font(ui::Font::preferred(ui::TextStyle::callout)).fontWeight(ui::FontWeight::medium).lineLimit(1),
                   Text(description).font(ui::Font::preferred(ui::TextStyle::footnote)).lineLimit(1)})
        .foregroundColor(text)
        .padding(ui::Edge::horizontal, hPadding)
        .padding(ui::Edge::top, vPadding)
        .padding(ui::Edge::bottom, vPadding + extra)
        .background(fill)
        .overlay(appui::StrokeBorder::standard(kRowShape).environment(appui::StrokeBorder::standardStrokeBorder(), border))
        .frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, std::nullopt)
        .contentShape(kRowShape)
        .onTapGesture([selected, action] {
          // `selected` is the value from the last build, so the guard goes by what the card shows.
          if (!selected && action) action();
        })
        .accessibilityLabel(name)
        .accessibilityIdentifier("voiceItem." + name);
  });
}

ui::Node ToggleView(std::string title, ui::Binding<bool> isOn, double innerHorizontalPadding, double verticalPadding) {
  return Component([title, isOn, innerHorizontalPadding, verticalPadding](ui::BuildContext& ctx) {
    ui::Node row = Toggle(title, isOn)
                       .tint(ui::Color::system(ui::SystemColor::systemBlue))
                       .padding(ui::Edge::horizontal, appui::scaledMetric(ctx, innerHorizontalPadding))
                       .padding(ui::Edge::vertical, appui::scaledMetric(ctx, verticalPadding))
                       .background(appui::StrokeBorder::standard(kRowShape));
    // The identifier is made from the visible title, so rewording the title changes it too.
    return flipOnTap(row, isOn).accessibilityIdentifier("voiceSettingsToggle." + title);
  });
}

ui::Node AdvancedListeningToggleView(std::string title, std::string subTitle, ui::Binding<bool> isOn,
                                     double innerHorizontalPadding, double verticalPadding) {
  return Component([title, subTitle, isOn, innerHorizontalPadding, verticalPadding](ui::BuildContext& ctx) {
    const double h = appui::scaledMetric(ctx, innerHorizontalPadding);
    // Resizable and used as a background, the picture takes the card's size instead of setting it,
    // and the clip cuts off what spills over. It is decoration, hence hidden from accessibility.
    ui::Node picture = ImageNode(ui::Image::named("AdvancedListening", ui::Size{360, 160}))
                           .resizable()
                           .aspectRatio(std::nullopt, true)
                           .accessibilityHidden();
    // The spacer holds 160 points free after the texts, which keeps them clear of the switch at
    // the trailing end. The text is white in light and dark mode alike because it lies on the
    // picture.
    ui::Node texts = HStack({.alignment = ui::VerticalAlignment::center},
                            {VStack({.alignment = ui::HorizontalAlignment::leading},
                                    {Text(title), Text(subTitle).font(ui::Font::preferred(ui::TextStyle::footnote)).opacity(0.7)})
                                 .foregroundColor(ui::Color::white()),
                             Spacer(160)})
                         .padding(ui::Edge::horizontal, h);
    // The switch and its vertical padding, 40 by default, give the card its height; picture and
    // texts are layered behind and over it without adding to it.
    ui::Node card = Toggle("", isOn)
                        .tint(ui::Color::system(ui::SystemColor::systemBlue))
                        .padding(ui::Edge::horizontal, h)
                        .padding(ui::Edge::vertical, appui::scaledMetric(ctx, verticalPadding))
                        .background(picture)
                        .clipShape(kRowShape)
                        .overlay(texts, ui::Alignment::leading())
                        .background(appui::StrokeBorder::standard(kRowShape));
    return flipOnTap(card, isOn).accessibilityIdentifier("voiceSettingsToggle." + title);
  });
}

}  // namespace zorb::voice
