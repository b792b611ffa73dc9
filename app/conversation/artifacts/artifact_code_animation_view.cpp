#include "app/conversation/artifacts/artifact_code_animation_view.h"

#include "app/conversation/artifacts/view_support.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

namespace {

using Lines = std::vector<ArtifactCodeDisplayedLine>;

ui::Timeline* timelineOf(ui::BuildContext& ctx) {
  ui::Window* w = ctx.window();
  return w ? &w->timeline() : nullptr;
}

// The line model a view owns: made once for its place in the tree.
std::shared_ptr<ArtifactCodeAnimationViewModel> ownedModel(ui::BuildContext& ctx) {
  struct Holder {
    std::shared_ptr<ArtifactCodeAnimationViewModel> model;
  };
  auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
  if (!holder->model) holder->model = ArtifactCodeAnimationViewModel::make(timelineOf(ctx));
  return holder->model;
}

}  // namespace

double lineBlurRadius(bool addBlur, std::size_t index, std::size_t count) {
  if (!addBlur || count == 0) return 0;
  if (index + 1 == count) return 6;
  if (index + 2 == count) return 2;
  return 0;
}

Node LinesAnimationView(bool addBlur, const Lines& displayedLines) {
  std::vector<Node> rows;
  for (std::size_t i = 0; i < displayedLines.size(); ++i) {
    const auto& line = displayedLines[i];
    Node text = Text(line.text).lineLimit(1).fixedSize();
    const double blur = lineBlurRadius(addBlur, i, displayedLines.size());
    Node row = OverlayView(2, blur > 0 ? text.blur(blur) : text);
    rows.push_back(row.transition(ui::AnyTransition::asymmetric(
                                      ui::AnyTransition::offset(0, 14).combined(ui::AnyTransition::opacity()),
                                      ui::AnyTransition::offset(0, -14).combined(ui::AnyTransition::opacity())))
                       .id(line.id));
  }
  Node column = VStack({.alignment = ui::HorizontalAlignment::leading}, std::move(rows))
                    .font(ui::Font::preferred(ui::TextStyle::caption2))
                    .foregroundColor(ui::Color::system(ui::SystemColor::label))
                    .fixedSize();
  return ColorNode(ui::Color::clear()).overlay(column, ui::Alignment::bottomLeading());
}

bool showsProgressRing(const CodeAnimationRow& row) { return !row.isFinished && !row.isExpanded; }
bool showsLinesLayer(const CodeAnimationRow& row, std::size_t lineCount) {
  return showsProgressRing(row) && lineCount > 2;
}

Node ArtifactCodeAnimationViewContent(const CodeAnimationRow& row, const Lines& displayedLines) {
  const ArtifactPreviewOptions& o = row.options;
  const bool ring = showsProgressRing(row);
  const bool lines = showsLinesLayer(row, displayedLines.size());
  std::vector<Node> items;
  if (ring) {
    items.push_back(OverlayView(2, CircleProgressView(3))
                        .frame(o.progressViewLength, o.progressViewLength)
                        .transition(ui::AnyTransition::opacity()
                                        .combined(ui::AnyTransition::scale(0.95))
                                        .combined(ui::AnyTransition::offset(-o.progressViewLength, 0)))
                        .id("ring"));
  }
  if (row.header) {
    Node title = Text(*row.header).fontWeight(ui::FontWeight::semibold);
    Node glow = AnimatedBlurredCircles()
                    .mask(Text(*row.header).fontWeight(ui::FontWeight::semibold))
                    .opacity(row.isExpanded && !row.isFinished ? 1 : 0);
    std::vector<Node> block{title.overlay(glow)};
    if (row.description) block.push_back(row.description());
    if (row.isExpanded && row.expandedDescription) block.push_back(row.expandedDescription());
    Node stack = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = o.verticalSpacing}, std::move(block));
    if (lines) stack = stack.frame(std::nullopt, std::nullopt, std::nullopt, o.showingLinesHeight, std::nullopt,
                                   std::nullopt, ui::Alignment::top());
    items.push_back(stack.maxWidth(1e300, ui::Alignment::leading()).id("title"));
  }
  if (row.showChevron) {
    items.push_back(ImageNode(ui::Image::systemNamed("chevron.forward"))
                        .rotationEffect(row.isExpanded ? 3.14159265358979 / 2 : 0)
                        .animation(spring(0.3), row.isExpanded)
                        .id("chevron"));
  }
  Node stack = HStack({.alignment = ui::VerticalAlignment::center, .spacing = o.horizontalSpacing}, std::move(items))
                   .padding(ui::Edge::horizontal, o.horizontalPadding)
                   .padding(ui::Edge::vertical, o.verticalPadding)
                   .maxWidth(1e300, ui::Alignment::leading());
  if (!lines) return stack;
  const double topInset = o.addExtraTopPadding && !row.isExpanded ? o.verticalPadding + 2 * o.linesTopPadding : 0;
  Node layer = LinesAnimationView(true, displayedLines)
                   .mask(LinearGradient({ui::Color::clear(), ui::Color::black()}, ui::UnitPoint::top(),
                                        ui::UnitPoint::bottom())
                             .padding(ui::Edge::horizontal, -40))
                   .mask(LinearGradient({ui::Color::black(), ui::Color::black(), ui::Color::black(), ui::Color::clear()},
                                        ui::UnitPoint::leading(), ui::UnitPoint::trailing())
                             .padding(ui::Edge::horizontal, -40))
                   .opacity(row.isFinished ? 0 : 1)
                   .allowsHitTesting(false)
                   .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -12)))
                   .padding(ui::Edge::top, topInset)
                   .padding(ui::Edge::leading, o.horizontalPadding + o.progressViewLength + o.horizontalSpacing)
                   .id("lines");
  return stack.background(layer);
}

Node ArtifactCodeAnimationView(std::shared_ptr<ArtifactCodeAnimationViewModel> model, std::string code,
                               CodeAnimationRow row) {
  return Component([model, code, row](ui::BuildContext& ctx) {
    auto lines = ctx.state<Lines>(Lines{});
    Node content = ArtifactCodeAnimationViewContent(row, lines.get())
                       .animation(spring(0.5), row.isFinished)
                       .onChange<std::string>(code, [model](const std::string&, const std::string& now) {
                         model->updateCode(now);
                       })
                       .onChange<bool>(row.isFinished, [model](const bool&, const bool& now) {
                         if (now) model->finish();
                       });
    return receiving(content, model->displayedLines, [lines](const Lines& list) {
      ui::withAnimation(spring(0.5), [&] { lines.set(list); });
    });
  });
}

Node ArtifactCodeAnimationViewWrapper(std::optional<std::string> header, std::string code, bool isFinished) {
  return Component([header, code, isFinished](ui::BuildContext& ctx) {
    auto model = ownedModel(ctx);
    CodeAnimationRow row;
    row.header = header;
    row.isFinished = isFinished;
    row.options = ArtifactPreviewOptions::artifactCard();
    return ArtifactCodeAnimationView(model, code, row);
  });
}

Node LinesAnimationViewWrapper(bool addBlur, std::string code) {
  return Component([addBlur, code](ui::BuildContext& ctx) {
    auto m = ownedModel(ctx);
    auto lines = ctx.state<Lines>(Lines{});
    Node view = LinesAnimationView(addBlur, lines.get())
                    .onAppear([m, code] { m->loadCode(code); })
                    .onChange<std::string>(code, [m](const std::string&, const std::string& now) { m->updateCode(now); });
    return receiving(view, m->displayedLines, [lines](const Lines& list) {
      ui::withAnimation(spring(0.5), [&] { lines.set(list); });
    });
  });
}

}  // namespace zorb::conversation::artifacts
