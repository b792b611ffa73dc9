/*
 * Draws an artifact's card with two faces, live code and a finished summary, and ties it to the
 * reply's view model. State slots hold which face shows, the active and pressed looks, the last
 * global frame and the visibility. Data goes out through the model's publishers: the artifact list
 * on appearing and on change, the frame when generation ends, the id on a tap. It comes back
 * through two of them, which set the active look and the visibility by comparing ids, so cards of
 * one reply need distinct ids.
 */
#include "app/conversation/artifacts/artifact_preview.h"

#include "app/conversation/artifacts/artifact_code_animation_view.h"
#include "app/conversation/artifacts/preview_decorations.h"
#include "app/conversation/artifacts/view_support.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using markdown::RawArtifact;
using ui::Node;

// Works on its own copy of the list, so the caller's stays as it was. A match keeps its place:
// registering a new b in {a, b, c} gives {a, new b, c}, while d gives {a, b, c, d}.
std::vector<RawArtifact> registeredArtifacts(std::vector<RawArtifact> list, const RawArtifact& artifact) {
  for (RawArtifact& a : list) {
    if (a.id == artifact.id) {
      a = artifact;
      return list;
    }
  }
  list.push_back(artifact);
  return list;
}

// Sends a whole new list rather than changing the held one, so whoever listens to rawArtifacts
// gets the update as one value.
void registerArtifact(markdown::MarkdownViewModel& model, const RawArtifact& artifact) {
  model.rawArtifacts.send(registeredArtifacts(model.rawArtifacts.value(), artifact));
}

Node FinalArtifactPreview(const RawArtifact& artifact, bool isActive, double imageLength, double spacing) {
  const ui::Color primary = ui::Color::system(ui::SystemColor::label);
  std::vector<Node> row;
  if (!isActive) {
    // The icon moves by its own width plus the gap: with the defaults, 26 and 10, the transition's
    // offset is -36.
    row.push_back(ImageNode(ui::Image::systemNamed(artifact.iconName()))
                      .font(ui::Font::preferred(ui::TextStyle::title2))
                      .frame(imageLength, std::nullopt)
                      .padding(ui::Edge::trailing, spacing)
                      .transition(ui::AnyTransition::offset(-(imageLength + spacing), 0)
                                      .combined(ui::AnyTransition::opacity()))
                      .id("icon"));
  }
  std::vector<Node> texts{Text(artifact.title).fontWeight(ui::FontWeight::bold).lineLimit(1)};
  if (!isActive) texts.push_back(Text(artifact.kind).opacity(0.5).id("kind"));
  // 1e300 stands for no limit: the text column takes the width the icon leaves, and its text stays
  // at the leading edge.
  row.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2}, std::move(texts))
                    .maxWidth(1e300, ui::Alignment::leading()));
  Node body = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(row))
                  .foregroundColor(primary);
  body = isActive ? body.padding(ui::Edge::vertical, 10).padding(ui::Edge::horizontal, 14) : body.padding(16);
  return body.background(ColorNode(primary.withAlphaComponent(isActive ? 0.05 : 0))
                             .clipShape({ui::ShapeKind::roundedRectangle, 12, true}));
}

Node ArtifactPreview(RawArtifact artifact, ArtifactPreviewOptionsOfCard options) {
  return Component([artifact, options](ui::BuildContext& ctx) -> Node {
    auto model = ctx.environmentObject<markdown::MarkdownViewModel>();
    auto showFinal = ctx.state<bool>(false);
    auto isActive = ctx.state<bool>(false);
    auto pressing = ctx.state<bool>(false);
    auto frame = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    auto shown = ctx.state<bool>(true);
    if (!model) return EmptyNode();
    // Null while the card is in no window; the finishing step below then has no clock to wait on.
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;

    Node face = VStack({showFinal.get() ? FinalArtifactPreview(artifact, isActive.get()).id("final")
                                        : ArtifactCodeAnimationViewWrapper(std::nullopt, artifact.content, false)
                                              .id("streaming")});
    const double radius = isActive.get() ? 12 : 16;
    face = face.background(AnimatedBlurredCircles()
                               .clipShape({ui::ShapeKind::roundedRectangle, radius, true})
                               .opacity(isActive.get() ? 0 : 1)
                               .opacity(showFinal.get() ? 0 : 1))
               .overlay(appui::StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 16, true}))
               .animation(spring(0.7), isActive.get())
               .animation(spring(0.3), showFinal.get())
               .contentShape({ui::ShapeKind::rectangle});

    const std::string id = artifact.id;
    Node button = Button(
                      face,
                      [model, id] { model->activateRawArtifactIDFromMarkdown.send(id); },
                      [pressing](bool p) {
                        ui::withAnimation(spring(p ? 0.15 : 0.3), [&] { pressing.set(p); });
                      })
                      .buttonStyle(appui::UnstyledButtonStyle())
                      .disabled(!options.tapsEnabled)
                      .scaleEffect(pressing.get() ? 0.96 : 1);
    Node card = appui::readFrame(button, ui::CoordinateSpace::global(),
                                 [frame](ui::Rect r) {
                                   // Reports that repeat the stored rect are dropped, so they
                                   // cause no state write.
                                   if (frame.get() != r) frame.set(r);
                                 })
                    .opacity(shown.get() ? 1 : 0)
                    .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.9)))
                    .animation(spring(0.6));

    card = card.onAppear([model, artifact, showFinal] {
                 // An artifact that is already complete gets its final face here, since the
                 // isGenerating handler below reacts to a change and would not run for it.
                 if (!artifact.isGenerating) showFinal.set(true);
                 registerArtifact(*model, artifact);
               })
               .onChange<RawArtifact>(artifact,
                                      [model](const RawArtifact&, const RawArtifact& now) { registerArtifact(*model, now); })
               .onChange<bool>(artifact.isGenerating, [model, id, frame, showFinal, timeline](const bool&, const bool& now) {
                 if (now) return;
                 // The frame is empty until the first layout report; in that case nothing is sent.
                 if (frame.get()) model->rawArtifactFinishedWithFrame.send({id, *frame.get()});
                 if (timeline) {
                   timeline->post(0.5, [showFinal] { showFinal.set(true); });
                 } else {
                   showFinal.set(true);
                 }
               });
    card = receiving(card, model->rawArtifactIDWasActivated, [isActive, id](const std::optional<std::string>& active) {
      // Both an empty active id and another card's id give false, so activating b clears the look
      // of a.
      const bool now = active && *active == id;
      if (now != isActive.get()) isActive.set(now);
    });
    card = receiving(card, model->rawArtifactToggleVisibility, [shown, id](const std::pair<std::string, bool>& v) {
      // A hidden card goes to opacity 0 but stays in the tree, so it keeps its place and can still
      // receive the call to show again.
      if (v.first == id) shown.set(v.second);
    });
    return card;
  });
}

}  // namespace zorb::conversation::artifacts
