/*
 * Builds the export sheet as a tree of declarative nodes that is built again when the observed
 * model changes. Each build first passes the clip's library identifier to the destinations, then
 * lays out the header, the clip with its optional message bubble, and the row of share buttons.
 * Taps travel the other way: to the model for playing, to the shared row for a destination, and to
 * the caller's function for closing.
 */
#include "app/companions/screens/clip_export_sheet.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kSmallSpacing = 8;
constexpr double kTextSpacing = 12;
constexpr double kBaseSpacing = 16;
constexpr double kLargeSpacing = 25;
constexpr double kIconSide = 64;

ui::Color sheetBackground() { return ui::Color(10.0 / 255, 10.0 / 255, 10.0 / 255, 1, ui::ColorSpace::displayP3); }
ui::Color messageColor() { return ui::Color::dynamic(ui::Color::fromRGB24(0xFFB000), ui::Color::white()); }

// Makes one button from a snapshot of the destination. The fields are copied into locals because
// the callbacks run after the loop's reference is gone, and the shared pointer keeps the row alive
// for the tap. Opacity and enabled state are fixed here too, so a change in them shows only once
// the row is built again.
ui::Node destinationButton(const ClipShareDestination& d, std::shared_ptr<ClipShareDestinations> row) {
  const ClipShareRoute route = d.route;
  const ui::Image icon = ui::Image::named(d.imageAsset, {kIconSide, kIconSide});
  const std::string title = d.title;
  const double inset = d.iconInset;
  return appui::ButtonView([row, route] { row->tap(route); },
                           [icon, title, inset](bool pressed) {
                             // The two paddings add up inside the 64-point frame: with an inset of
                             // 0 the picture gets 64 - 2 * 16 = 32 points, and with an inset of 4
                             // it gets 24. Background and clip come after the paddings, so they
                             // cover the whole tile and not just the picture.
                             ui::Node label =
                                 VStack({.spacing = kSmallSpacing},
                                        {ImageNode(icon)
                                             .resizable()
                                             .fontWeight(ui::FontWeight::bold)
                                             .padding(kBaseSpacing)
                                             .padding(inset)
                                             .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                             .background(appui::BackgroundHighlightView(0.5, 0.1))
                                             .clipShape({ui::ShapeKind::roundedRectangle, 22, true})
                                             .frame(kIconSide, kIconSide)
                                             .accessibilityIdentifier("destination-icon-" + title),
                                         Text(title).font(ui::Font::preferred(ui::TextStyle::footnote)
                                                              .withWeight(ui::FontWeight::semibold))});
                             return label.opacity(pressed ? 0.5 : 1)
                                 .scaleEffect(pressed ? 0.98 : 1)
                                 .padding(kTextSpacing);
                           })
      .opacity(d.opacity)
      .disabled(!d.enabled)
      .accessibilityIdentifier("destination-" + title);
}

// Entering and leaving differ: the bubble grows from half size while fading in, and swells
// slightly to 1.05 while fading out. The transition runs when the node joins or leaves the tree,
// which the sheet does by testing for an empty message.
ui::Node messageBubble(const std::string& message) {
  ui::AnyTransition insertion = ui::AnyTransition::scale(0.5).combined(ui::AnyTransition::opacity());
  ui::AnyTransition removal = ui::AnyTransition::scale(1.05).combined(ui::AnyTransition::opacity());
  return HStack({.spacing = 8},
                {ImageNode(ui::Image::systemNamed("checkmark.circle.fill"))
                     .font(ui::Font::preferred(ui::TextStyle::headline)),
                 Text(message).font(ui::Font::preferred(ui::TextStyle::callout))})
      .foregroundColor(messageColor())
      .padding(kTextSpacing)
      .background(sheetBackground().opacity(0.24))
      .clipShape({ui::ShapeKind::roundedRectangle, 16, true})
      .transition(ui::AnyTransition::asymmetric(insertion, removal))
      .accessibilityIdentifier("message-bubble");
}

// Uses the same 64-point tile and corner radius of 22 as the destination icons; keep them in step
// if either changes.
ui::Node playBadge() {
  return ImageNode(ui::Image::systemNamed("play.fill", 28))
      .font(ui::Font::systemFont(28))
      .foregroundColor(messageColor())
      .frame(64, 64)
      .background(appui::BackgroundHighlightView(0.5, 0.1))
      .clipShape({ui::ShapeKind::roundedRectangle, 22, true})
      .overlay(appui::StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 22, true}))
      .transition(ui::AnyTransition::opacity())
      .accessibilityIdentifier("play-badge");
}

}  // namespace

// Buttons follow the order of the destinations list. The stack's own spacing is 0 because each
// label already carries 12 points of padding, which puts 24 points between neighbours.
ui::Node ClipShareDestinationsRow(std::shared_ptr<ClipShareDestinations> destinations) {
  std::vector<ui::Node> buttons;
  for (const auto& d : destinations->destinations()) buttons.push_back(destinationButton(d, destinations));
  return HStack({.spacing = 0}, std::move(buttons))
      .maxWidth()
      .padding(ui::Edge::vertical, kTextSpacing)
      .padding(ui::Edge::horizontal, kLargeSpacing)
      .accessibilityIdentifier("destinations");
}

// The clip is built in layers on a clear base that sets its shape: preview picture, then video,
// then clipping, then the badge while paused. The picture therefore shows wherever the player
// draws nothing. The explicit content shape makes the whole rectangle take taps, as the base
// itself is clear. The callbacks share ownership of the model, so it lives as long as they do.
ui::Node CharacterShareExportSheet(std::shared_ptr<ClipExportSheetModel> model,
                                   std::shared_ptr<ClipShareDestinations> destinations, ui::Image preview,
                                   std::function<void()> dismiss, ClipVideoPlayerFactory players) {
  return Component([model, destinations, preview, dismiss, players](ui::BuildContext& ctx) {
    // Ties this component to the model, so its change notices, such as a new message or a play
    // toggle, cause a new build.
    ctx.observe(model);
    // Must come before the row is built below, since the buttons copy their state then. A finished
    // save writes the identifier before it sets its message, so the build caused by that message
    // already finds the identifier here.
    destinations->setLocalVideoIdentifier(model->localVideoIdentifier());
    ui::Node close = Button(ImageNode(ui::Image::systemNamed("xmark"))
                                .font(ui::Font::preferred(ui::TextStyle::caption1).withWeight(ui::FontWeight::medium))
                                .frame(30, 30)
                                .background(appui::BackgroundHighlightView(0.5, 0.1))
                                .clipShape({ui::ShapeKind::circle}),
                            [dismiss] {
                              // The close function may be empty, in which case the tap does
                              // nothing.
                              if (dismiss) dismiss();
                            })
                         .buttonStyle(appui::PlainButtonStyle())
                         .accessibilityIdentifier("close");
    // The close button answers taps up to 15 points outside its circle: a
    // clear 60-point circle on the same centre, inside the header's padding.
    ui::Node grownClose = ColorNode(ui::Color::clear())
                              .frame(30 + 2 * 15, 30 + 2 * 15)
                              .contentShape({ui::ShapeKind::circle})
                              .onTapGesture([dismiss] {
                                if (dismiss) dismiss();
                              })
                              .padding(ui::Edge::trailing, kBaseSpacing - 15)
                              .accessibilityIdentifier("close-area");
    // The larger tap area is overlaid after the padding, so it is placed from the header's outer
    // edge. Its centre lies 1 + 30 = 31 points in, matching the visible circle's 16 + 15 = 31. The
    // header is 32 + 2 * 16 = 64 points high, enough for the 60-point area.
    ui::Node header = ZStack(ui::Alignment::trailing(),
                             {Text("Share").font(ui::Font::preferred(ui::TextStyle::headline)).frame(std::nullopt, 32).maxWidth(),
                              std::move(close)})
                          .padding(kBaseSpacing)
                          .overlay(std::move(grownClose), ui::Alignment::trailing());
    // The picture fills a 2:3 frame that fits the area; the badge lies over it.
    ui::Node clip = ColorNode(ui::Color::clear())
                        .aspectRatio(2.0 / 3.0)
                        .overlay(ImageNode(preview).resizable().aspectRatio(std::nullopt, true))
                        .overlay(ClipVideoView(model->videoURL(), model->isPlaying(), players))
                        .clipped()
                        .overlay(model->isPlaying() ? EmptyNode() : playBadge())
                        .contentShape({ui::ShapeKind::rectangle})
                        .onTapGesture([model] { model->togglePlaying(); })
                        .accessibilityIdentifier("clip");
    // Equal spacers above and below keep the clip centred vertically when the area is taller than
    // it.
    std::vector<ui::Node> previewLayers = {VStack({Spacer(), std::move(clip), Spacer()})};
    // Added after the clip so that it is drawn on top. An empty message means no bubble.
    if (!model->saveMessage().empty()) previewLayers.push_back(messageBubble(model->saveMessage()));
    ui::Node previewArea = ZStack(std::move(previewLayers))
                               .maxWidth()
                               .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
                               .clipShape({ui::ShapeKind::roundedRectangle, 24, true})
                               .padding(ui::Edge::vertical, kBaseSpacing)
                               .padding(ui::Edge::horizontal, 2 * kLargeSpacing);
    // The row is a bottom inset and not a third child of the stack, so the content above gives up
    // space for it. Only the background ignores the safe area. Appearing again is harmless: the
    // model starts no save while one runs or once an identifier exists.
    return VStack({.spacing = 0}, {std::move(header), std::move(previewArea)})
        .safeAreaInset(ui::Edge::bottom, ClipShareDestinationsRow(destinations))
        .foregroundColor(ui::Color::white())
        .background(ColorNode(sheetBackground()).ignoresSafeArea())
        .onAppear([model] { model->onAppear(); });
  });
}

}  // namespace zorb::companions
