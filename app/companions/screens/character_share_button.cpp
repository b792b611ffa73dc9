/*
 * Builds the Save button afresh from a plain state value and keeps nothing between builds. The
 * state decides the label, the colours and whether taps count; the shared button builder adds
 * padding, background and press effect, and the progress fill is laid over its result.
 */
#include "app/companions/screens/character_share_button.h"

#include <algorithm>
#include <cmath>

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

ui::Color shareSheetButtonColor() { return ui::Color::dynamic(ui::Color::fromRGB24(0xFFB000), ui::Color::white()); }

ui::Color shareSheetNearBlack() { return ui::Color::fromRGB24(0x0A0A0A, 1, ui::ColorSpace::displayP3); }

ui::Node ShareButton(ui::Color backgroundColor, std::function<void()> action, ui::Node label, ui::ShapeSpec shape,
                     ShareButtonMetrics metrics) {
  // Captured by copy because the builder runs again when the pressed state changes, after this
  // function has returned and its parameters are gone.
  return appui::ButtonView(std::move(action), [=](bool pressed) {
    // Padding comes before the frame, so the minimum height counts it: with the default metrics a
    // label 20 high gives 20 + 2 * 16 = 52 and is raised to 55.
    return label.padding(ui::Edge::horizontal, metrics.horizontalPadding)
        .padding(ui::Edge::vertical, metrics.verticalPadding)
        .frame(std::nullopt, std::nullopt, std::nullopt, metrics.minHeight, std::nullopt, std::nullopt)
        .background(appui::BackgroundHighlightView(0.5, 0.1)
                        .overlay(ColorNode(backgroundColor))
                        .clipShape(shape)
                        .overlay(appui::StrokeBorder::standard(shape)))
        .opacity(pressed ? 0.5 : 1)
        .scaleEffect(pressed ? 0.98 : 1);
  });
}

ui::Node VideoProgressOverlay(double progress) {
  // Written as a negated test so that a NaN progress also draws nothing. At 0.4 on a button 300
  // wide the fill is 120 wide; the cap below keeps 1.2 from overrunning it.
  if (!(progress > 0)) return EmptyNode();
  const double fraction = std::min(progress, 1.0);
  // The fill is laid out at its scaled width (the same picture as scaling a
  // full-width fill about the leading edge).
  return GeometryReader([fraction](const ui::GeometryProxy& proxy) {
           return ZStack(ui::Alignment::leading(),
                         {Rectangle()
                              .fill(ui::Color::white().opacity(0.24))
                              .frame(proxy.size.width * fraction, proxy.size.height)
                              .accessibilityIdentifier("exportProgress")});
         })
      .allowsHitTesting(false);
}

bool characterShareSaveBusy(const CharacterShareSaveState& state) { return state.isLoading && !state.videoReady; }

ui::Node CharacterShareSaveButton(const CharacterShareSaveState& state, std::function<void()> save) {
  const bool busy = characterShareSaveBusy(state);
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
  ui::Node label = HStack({.spacing = 0}, {Text(busy ? "Exporting..." : "Save")
                                               .fontWeight(ui::FontWeight::bold)
                                               .foregroundColor(busy ? shareSheetButtonColor() : shareSheetNearBlack())})
                       .maxWidth();
  ui::Node button = ShareButton(state.isLoading ? ui::Color::clear() : shareSheetButtonColor(), std::move(save),
                                std::move(label), capsule);
  // The fill is a plain rectangle above the button, so the capsule clip that follows has to round
  // its corners; with hit testing off it lets touches through to the button.
  if (state.progress) button = button.overlay(VideoProgressOverlay(*state.progress));
  return button.clipShape(capsule)
      .disabled(busy)
      .transition(ui::TransitionKind::opacity)
      .padding(ui::Edge::bottom, 12)
      .accessibilityIdentifier("saveClipButton");
}

}  // namespace zorb::companions
