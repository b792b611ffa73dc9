/*
 * Turns an activity state and a look into a node tree, keeping nothing between calls. A
 * presentation name is first mapped to an enumerator, from which activityView picks the tree. The
 * lock screen and the expanded island share expandedView; the other presentations are small marks
 * of fixed size. Only that shared view carries buttons, and the identifiers put on them are what
 * the render entry looks for after layout.
 */
#include "extensions/widget/activity_views.h"

#include "platform/ui/drawing/graphics_context.h"

namespace zorb::widget {
namespace {

using namespace ui;
using namespace ui::nodes;

constexpr double kButtonBase = 40;
constexpr double kIconSize = 20;

Color accentOrange() { return Color{1.0, 99.0 / 255, 8.0 / 255, 1}; }

Node logoSymbol(Color color) {
  return ZStack({Circle().fill(color), Circle().stroke(Color::black().opacity(0.35), 3).padding(8)});
}

// Icon placeholders of the catalogue, drawn in `color` within a 20 pt frame.
Node slash(Color color) { return Capsule().fill(color).frame(2.5, 22).rotationEffect(-0.785398); }
// The prefix picks the glyph and the suffix only adds the slash, so "zorb-mic-muted" is the
// "zorb-mic" glyph struck through. A name with neither known prefix, "zorb-close" among them,
// draws the cross.
Node icon(std::string_view name, Color color) {
  const bool muted = name.ends_with("-muted");
  Node base;
  if (name.starts_with("zorb-mic")) {
    base = Capsule().fill(color).frame(8, 14);
  } else if (name.starts_with("zorb-speaker")) {
    base = HStack({.spacing = 1}, {RoundedRectangle(1).fill(color).frame(5, 8), Rectangle().fill(color).frame(6, 14)});
  } else {
    base = ZStack({Capsule().fill(color).frame(2.5, 20).rotationEffect(0.785398),
                   Capsule().fill(color).frame(2.5, 20).rotationEffect(-0.785398)});
  }
  // The slash is stacked last so it lies over the glyph. Turned by 45 degrees, its 22 pt length
  // spans about 16 pt each way and stays within the 20 pt frame.
  if (muted) base = ZStack({std::move(base), slash(color)});
  return base.frame(kIconSize, kIconSize);
}

// `isActive` means the muting or deafening is on, which tints the disc orange, dims the icon and
// adds its slash. `role` is compared with the look's pressed name only; `intent` is what a host
// gets back for the button.
Node audioButton(std::string_view image, std::string_view intent, bool isActive, const ActivityLook& look,
                 std::string_view role) {
  const double size = kButtonBase * look.textScale;
  StrokeStyle border;
  border.lineWidth = 2;
  const std::string asset = isActive ? std::string(image) + "-muted" : std::string(image);
  // Layers run from back to front. When inactive, the two white discs at 0.1 add up to 1 - 0.9 *
  // 0.9 = 0.19 coverage. The border's 1 pt padding is half its line width, which keeps a line
  // centred on the path inside the frame.
  Node label = ZStack({Circle().fill(Color::white().opacity(0.1)),
                       Circle().fill(isActive ? accentOrange().opacity(0.5) : Color::white().opacity(0.1)),
                       Circle().stroke(Color::white().opacity(0.03), border).padding(1),
                       icon(asset, Color::white().opacity(isActive ? 0.4 : 0.8))})
                   .frame(size, size);
  // The button style: pressed, the label shrinks to 0.97 at half opacity.
  if (look.pressed == role) label = label.scaleEffect(0.97).opacity(0.5);
  return label.accessibilityIdentifier("intent:" + std::string(intent));
}

Node expandedView(const handoff::SpeechContentState& state, const ActivityLook& look) {
  Node titles = VStack({.alignment = HorizontalAlignment::leading},
                       {Text("Zorb").font(Font::preferred(TextStyle::caption1)).fontWeight(FontWeight::bold)
                            .lineLimit(1)
                            .foregroundColor(Color::white()),
                        Text(state.muted ? "Muted" : "Listening...").lineLimit(1).foregroundColor(Color::white().opacity(0.5))});
  // The last arguments must stay equal to the names ActivityLook::pressed takes. Close passes
  // false, so it never shows the active look. At text scale 1 the row is 3 * 40 + 2 * 8 = 136 pt
  // wide, at 2 it is 256 pt.
  Node buttons = HStack({.spacing = 8}, {audioButton("zorb-mic", "VoiceModeMuteIntent", state.muted, look, "mute"),
                                         audioButton("zorb-speaker", "VoiceModeDeafenIntent", state.deafened, look,
                                                     "deafen"),
                                         audioButton("zorb-close", "VoiceModeCloseIntent", false, look, "close")});
  return HStack({.spacing = 12}, {logoSymbol(Color::white()).frame(36, 36), std::move(titles), Spacer(),
                                  std::move(buttons)})
      .padding(Edge::horizontal, 16)
      .padding(Edge::vertical, 16);
}

}  // namespace

// The match is exact and case-sensitive; renderActivity turns nullopt into an error message.
std::optional<ActivityPresentation> activityPresentationNamed(std::string_view name) {
  if (name == "lockScreen") return ActivityPresentation::lockScreen;
  if (name == "expanded") return ActivityPresentation::expanded;
  if (name == "compactLeading") return ActivityPresentation::compactLeading;
  if (name == "compactTrailing") return ActivityPresentation::compactTrailing;
  if (name == "minimal") return ActivityPresentation::minimal;
  return std::nullopt;
}

Node activityView(ActivityPresentation presentation, const handoff::SpeechContentState& state,
                  const ActivityLook& look) {
  switch (presentation) {
    case ActivityPresentation::lockScreen:
    case ActivityPresentation::expanded:
      return expandedView(state, look);
    case ActivityPresentation::compactLeading:
      return logoSymbol(Color::white()).frame(26, 26).padding(Edge::leading, 1);
    case ActivityPresentation::compactTrailing: {
      // The system symbols "mic" and "mic.slash", in the default foreground.
      Node mic = Capsule().fill(Color::white()).frame(6, 11);
      // The slash is scaled to 0.7, about 15 pt long, to suit the 16 pt frame.
      if (state.muted) mic = ZStack({std::move(mic), slash(Color::white()).scaleEffect(0.7)});
      return mic.frame(16, 16);
    }
    case ActivityPresentation::minimal:
      return logoSymbol(Color::white()).frame(24, 24);
  }
  // Every enumerator returns above; this covers a value cast from outside the enumeration.
  return EmptyNode();
}

}  // namespace zorb::widget
