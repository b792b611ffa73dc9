/*
 * Builds the widgets' node trees from a look, which alone decides the colours; no state is kept.
 * Glyphs are drawn to fill a frame, linkStyle puts a shape behind and a border over them, and link
 * marks the result with its address. After layout the render entry finds the marked views and
 * reports their regions. The lock-screen views and the control carry no such mark.
 */
#include "extensions/widget/widget_views.h"

#include "extensions/handoff/speech_activity.h"
#include "platform/ui/drawing/graphics_context.h"

namespace zorb::widget {
namespace {

using namespace ui;
using namespace ui::nodes;

// Colour sets of the catalogue.
Color buttonContainer(const WidgetLook& look) {
  return look.dark ? Color::fromRGB24(0x2C2C2E) : Color::fromRGB24(0xF2F2F7);
}
Color buttonBorder(const WidgetLook& look) {
  return look.dark ? Color::fromRGB24(0x3A3A3C) : Color::fromRGB24(0xE5E5EA);
}
// What an accentable image is drawn in: the brand ink, or the accent (white)
// in the accented mode.
Color ink(const WidgetLook& look) {
  // Checked before `dark`, so the accented mode looks the same in both appearances.
  if (look.accented) return Color::white();
  return look.dark ? Color::fromRGB24(0xF5F5F7) : Color::fromRGB24(0x1D1D1F);
}

// Image placeholders: shapes that fill the frame they are given.
Node widgetLogoSymbol(Color color) {
  return ZStack({Circle().fill(color), Circle().stroke(Color::black().opacity(0.35), 3).padding(8)});
}
// The capsule has no width of its own and takes what the circle leaves: in the 76.41 pt frame of
// the compose widget, 76.41 - 20 - 4 = 52.41 pt.
Node logoHorizontal(Color color) {
  return HStack({.spacing = 4}, {Circle().fill(color).frame(20, 20), Capsule().fill(color).frame(std::nullopt, 8)});
}
Node composeGlyph(Color color) {
  return ZStack({RoundedRectangle(5, true).stroke(color, 2).padding(2), Capsule().fill(color).frame(10, 2)});
}
// Five bars share the width equally, and the factors shorten each one relative to the frame's
// height. In a 24 pt frame a bar is (24 - 4 * 2) / 5 = 3.2 pt wide, and the first is 0.35 * 24 =
// 8.4 pt tall.
Node waveformGlyph(Color color) {
  std::vector<Node> bars;
  for (double h : {0.35, 0.8, 1.0, 0.6, 0.3}) {
    bars.push_back(Capsule().fill(color).scaleEffect(1, h));
  }
  return HStack({.spacing = 2}, std::move(bars));
}

// The link style: the shape filled behind the content ("button-container",
// at 0.1 opacity in the accented mode) and stroked over it 3 pt wide
// ("button-border"; butt caps, miter joins, limit 10, no dash).
Node linkStyle(Node content, const ShapeSpec& shape, const WidgetLook& look) {
  StrokeStyle stroke;
  stroke.lineWidth = 3;
  stroke.lineCap = LineCap::butt;
  stroke.lineJoin = LineJoin::miter;
  stroke.miterLimit = 10;
  // Only the fill fades in the accented mode; the border keeps its full colour.
  const Color fill = look.accented ? buttonContainer(look).opacity(0.1) : buttonContainer(look);
  return content.background(ShapeNode(shape).fill(fill)).overlay(ShapeNode(shape).stroke(buttonBorder(look), stroke));
}

// Must be applied outermost, after the padding and shape, so the reported region covers the whole
// button and not just its glyph.
Node link(std::string_view url, Node label) { return label.accessibilityIdentifier("link:" + std::string(url)); }

// The circle measures 24 + 2 * 20 = 64 pt across, whatever the glyph.
Node circleLink(std::string_view url, Node glyph, const WidgetLook& look) {
  return link(url, linkStyle(glyph.frame(24, 24).padding(20), ShapeSpec{ShapeKind::circle}, look));
}

}  // namespace

// Accepts every family name known here, including those no widget of the bundle lists; nullopt for
// anything else, case differences included.
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name) {
  if (name == "systemSmall") return WidgetFamily::systemSmall;
  if (name == "systemMedium") return WidgetFamily::systemMedium;
  if (name == "systemLarge") return WidgetFamily::systemLarge;
  if (name == "accessoryCircular") return WidgetFamily::accessoryCircular;
  if (name == "accessoryRectangular") return WidgetFamily::accessoryRectangular;
  if (name == "control") return WidgetFamily::control;
  return std::nullopt;
}

Color widgetContainerColor(const WidgetLook& look) {
  if (look.accented) return Color::fromRGB24(0x3A3A3C);
  return look.dark ? Color::fromRGB24(0x1C1C1E) : Color::white();
}

// Only the small family has a layout; the others give an empty view, which also has no links.
Node composeWidgetView(WidgetFamily family, const WidgetLook& look) {
  if (family != WidgetFamily::systemSmall) return EmptyNode();
  const Color color = ink(look);
  // maxWidth comes after the fixed frame, so the capsule stretches across the widget while the
  // logo keeps its size. The capsule is 28 + 2 * 17 = 62 pt tall.
  Node logo = link(handoff::kWidgetLinkLogo,
                   linkStyle(logoHorizontal(color).frame(76.41, 28).padding(Edge::vertical, 17).maxWidth(),
                             ShapeSpec{ShapeKind::capsule, 0, /*continuous=*/true}, look));
  // The spacer pushes the two circles to the edges. In a widget 170 pt wide, the 12 pt side
  // padding leaves 146 pt, so 146 - 2 * 64 = 18 pt remain between them.
  Node row = HStack({circleLink(handoff::kWidgetLinkCompose, composeGlyph(color), look), Spacer(),
                     circleLink(handoff::kWidgetLinkVoiceMode, waveformGlyph(color), look)});
  return VStack({std::move(logo), std::move(row)}).padding(Edge::horizontal, 12);
}

// The identifier set below lacks the "link:" prefix, so it is not reported as a region; render
// gives this widget a whole-widget link instead.
Node lockScreenWidgetView(const WidgetLook& look) {
  (void)look;
  // The logo symbol in the primary hierarchical style: the lock screen tints
  // it; white here.
  return ImageNode(Image::named("zorb_logo_symbol", {64, 64}).withRenderingMode(ImageRenderingMode::alwaysTemplate))
      .resizable()
      .aspectRatio(std::nullopt)
      .foregroundColor(Color::white())
      .frame(64, 64)
      .accessibilityIdentifier("lockScreenLogo");
}

Node voiceLockScreenWidgetView(const WidgetLook& look) {
  (void)look;
  // At 48 pt the bars come out (48 - 8) / 5 = 8 pt wide.
  return waveformGlyph(Color::white()).frame(48, 48);
}

// The padding makes the disc 24 + 2 * 14 = 52 pt across. The label is real text, so this view
// depends on the faces render passes along.
Node controlView(const WidgetLook& look) {
  return VStack({.spacing = 6}, {widgetLogoSymbol(ink(look)).frame(24, 24).padding(14).background(
                                     Circle().fill(buttonContainer(look))),
                                 Text("Open Zorb").font(Font::preferred(TextStyle::caption1)).lineLimit(1).foregroundColor(ink(look))});
}

}  // namespace zorb::widget
