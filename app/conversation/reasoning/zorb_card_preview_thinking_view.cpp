/*
 * Shows a run's thinking as a small card, in one of two forms chosen by the reasoning mode: a
 * titled button with the latest lines, or a deck of tool-use cards. Each form passes incoming
 * lines or cards to a model that publishes them in its own time, and draws what that model has
 * published; without an event loop there is no model and the input is drawn directly.
 * Subscriptions bump a version counter in state, which makes the component build again and read
 * the current values. Search, post and tool results reach the nested cards through a markdown view
 * model filled during the build.
 */
#include "app/conversation/reasoning/zorb_card_preview_thinking_view.h"

#include <algorithm>

#include "app/conversation/artifacts/tool_card_view.h"
#include "app/conversation/reasoning/animated_zorb_logo_shape.h"
#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/conversation/reasoning/thinking_trace_lines.h"
#include "app/conversation/reasoning/zorb_card_preview_thinking_view_model.h"
#include "app/conversation/reasoning/zorb_card_preview_tool_use_model.h"
#include "app/markdown/markdown_environment.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace ui::nodes;
using ui::Node;
using Item = markdown::ToolUsageItem;

namespace {

using ui::hierarchical::primary;

// Returns default-constructed services when the environment has none, so the pointer can be used
// directly. `loop` and `makeContentLoader` may still be unset and are tested where they are used.
std::shared_ptr<PlumbexServices> previewServicesIn(ui::BuildContext& ctx) {
  auto services = ctx.environmentObject<PlumbexServices>();
  return services ? services : std::make_shared<PlumbexServices>();
}

// Keeps the order of first appearance and drops repeats, also those within `values` itself. It
// needs only equality, at the price of a linear search per element, which suits short lists.
template <class T>
void appendDistinct(std::vector<T>& out, const std::vector<T>& values) {
  for (const auto& v : values) {
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
}

// Re-evaluates the component on every new thinking state of `wrapper`.
Node observingThinking(Node content, const std::shared_ptr<ZorbThinkingViewModelWrapper>& wrapper, ui::State<int> version) {
  return content.onReceive([wrapper, version]() -> std::function<void()> {
    // The first delivery only repeats the state the component was just built from, so it is
    // skipped; counting it would cause a needless rebuild on subscribing.
    auto first = std::make_shared<bool>(true);
    auto sub = std::make_shared<runtime::Cancellable>(
        wrapper->thinkingViewModel.sink([version, first](const ZorbThinkingViewModel&) {
          if (std::exchange(*first, false)) return;
          // The number itself is not read by the builders; changing the state cell is what causes
          // the new build.
          version.set(version.get() + 1);
        }));
    // Returned as the cleanup step: it owns the subscription and ends it.
    return [sub] { sub->cancel(); };
  });
}

// Fills the markdown view model the cards and lines read their results from.
void feed(markdown::MarkdownViewModel& model, const GatheredResults& results) {
  // Runs during a build, so each subject is sent to only when its value differs; sending without
  // the test would notify the subscribers on every build.
  if (model.vanePosts.value() != results.postResults) model.vanePosts.send(results.postResults);
  if (model.webResults.value() != results.webSearchResults) model.webResults.send(results.webSearchResults);
  if (model.toolUsageResults.value() != results.toolUsageResults) model.toolUsageResults.send(results.toolUsageResults);
}

// Rows come in from 40 points below and leave 30 points upwards, fading both ways, so the list
// appears to move up.
ui::AnyTransition rowTransition() {
  return ui::AnyTransition::asymmetric(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, 40)),
                                       ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -30)));
}

// The deck's rows.
Node deckRows(const std::vector<Item>& items, bool isExpanded, int autoCollapseCount) {
  std::vector<Node> rows;
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count; ++i) {
    // Scale, opacity, offset and height limit all follow from the row's position, the count and
    // whether the deck is open, so opening the deck changes only these values and not the set of
    // rows.
    const ToolUseStackStyle style = toolUseStackStyle(i, count, autoCollapseCount, isExpanded);
    Node card = compactMarkdownFonts(artifacts::ToolUsageCardView(items[static_cast<std::size_t>(i)]));
    Node row = HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8}, {std::move(card)})
                   .scaleEffect(style.scale)
                   .opacity(style.opacity)
                   .padding(ui::Edge::bottom, style.scale == 1 ? 8 : 0);
    // The limit must come before the clip, which cuts the card to this height, and the offset
    // comes after both so that it moves the cut card as a whole.
    if (style.heightLimit) row = row.frame(std::nullopt, *style.heightLimit, ui::Alignment::top());
    rows.push_back(row.clipped()
                       .offset(0, style.offset)
                       .transition(rowTransition())
                       .accessibilityIdentifier("ToolUseRow")
                       .id(items[static_cast<std::size_t>(i)].toolId));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows));
}

// The card's revealed lines, each a small markdown text (a card block draws
// as its tool-use card, without bullet or padding).
Node cardLines(const std::vector<std::string>& lines, const std::shared_ptr<markdown::MarkdownViewModel>& model,
               const std::shared_ptr<PlumbexServices>& services) {
  std::vector<Node> rows;
  for (const auto& line : lines) {
    // A leading "<" is the only test for a card block, so such a line gets neither the bullet nor
    // the padding.
    const bool card = line.starts_with("<");
    std::vector<Node> row;
    // The 3-point bullet sits in a slot 16 points high, which places it beside the first line of
    // text when the row is aligned to the top.
    if (!card) row.push_back(Circle().fill(primary()).frame(3, 3).frame(std::nullopt, 16));
    Node text;
    // Markdown needs a content loader; without one the line is shown as plain text, markup
    // included.
    if (services->makeContentLoader) {
      markdown::MarkdownOptions options = markdown::MarkdownOptions::shared();
      // This is a copy, so clearing the base address leaves the shared options unchanged.
      options.baseURL.reset();
      text = markdown::DeclarativeMarkdownView{model, services->makeContentLoader(), line, std::nullopt, options, true}
                 .body();
    } else {
      text = Text(line).multilineTextAlignment(ui::TextAlignment::left);
    }
    row.push_back(compactMarkdownFonts(std::move(text)));
    Node r = HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8}, std::move(row));
    if (!card) r = r.padding(ui::Edge::horizontal, 8).padding(ui::Edge::vertical, 1);
    // The text itself is the row's identity: a line that moves up keeps its row, while a changed
    // text counts as one row leaving and another entering.
    rows.push_back(r.transition(rowTransition()).id(line));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, std::move(rows));
}

// Lines draw inside their frame and 8 points below it, and fade out over
// 8 points as they move up past the top edge.
Node linesMask() {
  // The mask is opaque from the top edge to 8 points below the bottom, with a gradient band in the
  // 8 points above. A row moving up therefore fades across the band and is gone beyond it.
  return GeometryReader([](const ui::GeometryProxy& proxy) {
    const double w = proxy.size.width;
    const double h = proxy.size.height;
    return ZStack(ui::Alignment::topLeading(),
                  {ui::nodes::LinearGradient({ui::Color::clear(), ui::Color::black()}, ui::UnitPoint::top(),
                                             ui::UnitPoint::bottom())
                       .frame(w, 8)
                       .offset(0, -8),
                   Rectangle().fill(ui::Color::black()).frame(w, h + 8)})
        .frame(w, h, ui::Alignment::topLeading());
  });
}

// The titled form of the card. It does not subscribe to the wrapper itself; the enclosing view
// rebuilds it with fresh summary lines on each new thinking state.
Node regularContent(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::vector<std::string> summaryLines,
                    std::function<void()> action) {
  return Component([wrapper, summaryLines, action](ui::BuildContext& ctx) -> Node {
    auto services = previewServicesIn(ctx);
    auto version = ctx.state<int>(0);
    const ZorbThinkingViewModel vm = wrapper->thinkingViewModel.value();
    // Kept in state so that the timing carries on across rebuilds. The model releases lines at a
    // throttled pace, which keeps a burst of new lines from replacing each other too fast to read.
    auto model = ctx.state<std::shared_ptr<ZorbCardPreviewThinkingViewModel>>(
                        services->loop ? ZorbCardPreviewThinkingViewModel::make(
                                             ZorbCardPreviewThinkingViewModel::TimingMode::throttle(1.1), *services->loop)
                                       : nullptr)
                     .get();
    auto markdownModel =
        ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>()).get();
    const bool finished = vm.isFinished;
    // Draws the paced lines when there is a model, otherwise the summary lines as they are, cut to
    // the newest two in both cases.
    const std::vector<std::string> lines =
        visibleCardLines(model ? model->publishedLines.value() : summaryLines);

    std::vector<Node> titleRow;
    if (!finished) titleRow.push_back(AnimatedZorbLogoShape(true).frame(22, 22));
    Node title = Text(cardPreviewTitle(vm));
    if (!finished) {
      title = appui::shimmering(std::move(title), true, {},
                                {ui::Color::black(), ui::Color::white().withAlphaComponent(0.25), ui::Color::black()},
                                0.75, appui::ShimmerMode::mask(), appui::Shimmer::Direction::horizontal);
    }
    titleRow.push_back(std::move(title));
    std::vector<Node> header = {HStack({.alignment = ui::VerticalAlignment::center, .spacing = 10}, std::move(titleRow))};
    // While the run goes on, the spacer pushes the chevron to the trailing edge; when finished,
    // the chevron follows the title directly.
    if (!finished) header.push_back(Spacer());
    header.push_back(ImageNode(ui::Image::systemNamed("chevron.forward",
                                                      ui::Font::preferred(ui::TextStyle::subheadline).pointSize()))
                         .font(ui::Font::preferred(ui::TextStyle::subheadline))
                         .opacity(0.5));
    std::vector<Node> stack = {HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4}, std::move(header))
                                   .padding(ui::Edge::horizontal, finished ? 0 : 6)
                                   .padding(ui::Edge::vertical, finished ? 0 : 6)
                                   .maxWidth(1e300, ui::Alignment::leading())};
    if (!finished && !lines.empty()) {
      // Filled only when lines are drawn, and without the model's own tool results, so just those
      // found in the steps are included.
      feed(*markdownModel, gatheredResults(vm, false));
      stack.push_back(cardLines(lines, markdownModel, services).mask(linesMask()).accessibilityIdentifier("CardLines"));
    }
    // The larger radius goes with the taller card that holds lines; a card with only its title
    // uses 16.
    const double radius = lines.empty() || finished ? 16 : 24;
    const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = radius, .continuous = true};
    Node button = appui::ButtonView(
        [action] {
          if (action) action();
        },
        [stack, finished, shape](bool pressed) {
          Node label = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 6}, stack)
                           .opacity(pressed ? 0.5 : 1)
                           .scaleEffect(pressed ? 0.98 : 1)
                           .padding(finished ? 0 : 8)
                           .clipShape(shape);
          if (!finished) {
            label = label.background(appui::BackgroundHighlightView(0.5, 0.1)
                                         .clipShape(shape)
                                         .overlay(appui::StrokeBorder::standard(shape))
                                         .accessibilityIdentifier("CardBackground"));
          }
          return label.foregroundColor(primary());
        },
        {.downDuration = 0.1, .upDuration = 0.5});
    // Serves as the key of the line animation: a change in the published lines animates the
    // layout, while other rebuilds do not.
    const std::vector<std::string> published = model ? model->publishedLines.value() : std::vector<std::string>{};
    Node out = button.animation(ui::Animation::spring(0.3, 1), finished)
                   .animation(ui::Animation::spring(0.5, 1), published)
                   .onAppear([model, summaryLines] {
                     // The whole list is handed over here and again on each change below, so the
                     // model has to work out which lines are new.
                     if (model) model->appendNewLines(summaryLines);
                   })
                   .onChange<std::vector<std::string>>(summaryLines,
                                                       [model](const auto&, const auto& now) {
                                                         if (model) model->appendNewLines(now);
                                                       });
    if (model) {
      out = out.onReceive([model, version]() -> std::function<void()> {
        // The model publishes on its own schedule, so the component needs this second subscription
        // to be rebuilt when a held-back line comes out.
        auto sub = std::make_shared<runtime::Cancellable>(model->publishedLines.sink(
            [version](const std::vector<std::string>&) { version.set(version.get() + 1); }));
        return [sub] { sub->cancel(); };
      });
    }
    return out;
  });
}

}  // namespace

GatheredResults gatheredResults(const ZorbThinkingViewModel& model, bool ownToolResults) {
  GatheredResults out;
  // Gathered apart so that duplicates are removed only among the steps' tool results; the model's
  // own are not compared with them.
  std::vector<models::ToolUsageResult> rowsTools;
  for (const auto& item : model.plumbexItems) {
    for (const auto& [section, results] : models::PlumbexItem::flattenSections(item.steps)) {
      appendDistinct(out.postResults, results.postResults);
      appendDistinct(out.webSearchResults, results.webSearchResults);
      appendDistinct(rowsTools, results.toolUsageResults);
    }
  }
  // The model's own results come first and the steps' results follow, so an entry present in both
  // appears twice.
  if (ownToolResults) out.toolUsageResults = model.toolUsageResults;
  out.toolUsageResults.insert(out.toolUsageResults.end(), rowsTools.begin(), rowsTools.end());
  return out;
}

// A finished run has a fixed title whatever its items say. Before that only the last item counts:
// if its header is empty the title is "Thinking", even when an earlier item has one.
std::string cardPreviewTitle(const ZorbThinkingViewModel& model) {
  if (model.isFinished) return "Thoughts";
  if (!model.plumbexItems.empty() && !model.plumbexItems.back().header.empty()) return model.plumbexItems.back().header;
  return "Thinking";
}

std::vector<std::string> visibleCardLines(const std::vector<std::string>& published) {
  // Also guards the iterator arithmetic below, which needs at least two elements. Of a, b and c
  // the result is b and c.
  if (published.size() < 3) return published;
  return {published.end() - 2, published.end()};
}

Node compactMarkdownFonts(Node content) {
  const ui::Font footnote = ui::Font::preferred(ui::TextStyle::footnote);
  // Takes the footnote's point size, so code lines up with the text around it.
  const ui::Font code = ui::Font::monospacedSystemFont(footnote.pointSize());
  using markdown::MarkdownTextType;
  // Each call wraps the content once more and sets the font of one text type, so the types not
  // named here keep whatever font they had.
  content = markdown::markdownFont(std::move(content), ui::Font::preferred(ui::TextStyle::caption1), MarkdownTextType::caption);
  content = markdown::markdownFont(std::move(content), footnote, MarkdownTextType::callout);
  content = markdown::markdownFont(std::move(content), footnote, MarkdownTextType::body);
  content = markdown::markdownFont(std::move(content), footnote, MarkdownTextType::tableBody);
  content = markdown::markdownFont(std::move(content), footnote.withWeight(ui::FontWeight::bold), MarkdownTextType::tableHeader);
  content = markdown::markdownFont(std::move(content), code, MarkdownTextType::codeBlock);
  return markdown::markdownFont(std::move(content), code, MarkdownTextType::inlineCode);
}

// Lays the items out as a deck that is stacked until tapped. The open state belongs to this view,
// and the cards learn of it through the markdown view model placed in their environment.
Node FunctionCallItemsView(std::vector<Item> items, GatheredResults results, int autoCollapseCount) {
  return Component([items, results, autoCollapseCount](ui::BuildContext& ctx) -> Node {
    auto isExpanded = ctx.state<bool>(false);
    auto markdownModel =
        ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>()).get();
    // A deck this small is shown open from the start. The stored state stays false, so it gets no
    // Collapse button: with a count of 3, three items are open and four are stacked.
    const bool fewItems = static_cast<int>(items.size()) <= autoCollapseCount;
    const bool expanded = isExpanded.get() || fewItems;
    feed(*markdownModel, results);
    // Tells the cards whether they are open, and only on a change, since this also runs on every
    // build.
    if (markdownModel->toolUseCardsExpanded.value() != expanded) markdownModel->toolUseCardsExpanded.send(expanded);

    std::vector<Node> stack;
    if (isExpanded.get()) {
      stack.push_back(appui::ButtonView(
                          [isExpanded] { isExpanded.set(false); },
                          [](bool pressed) {
                            return HStack({.alignment = ui::VerticalAlignment::center},
                                          {Text("Collapse"),
                                           ImageNode(ui::Image::systemNamed(
                                               "chevron.up", ui::Font::preferred(ui::TextStyle::footnote).pointSize()))})
                                .font(ui::Font::preferred(ui::TextStyle::footnote))
                                .padding(ui::Edge::horizontal, 14)
                                .padding(ui::Edge::vertical, 7)
                                .background(Capsule().fill(adaptiveInk().withAlphaComponent(0.05)))
                                .foregroundColor(primary())
                                .opacity(pressed ? 0.5 : 1)
                                .scaleEffect(pressed ? 0.98 : 1);
                          },
                          {.downDuration = 0.1, .upDuration = 0.5})
                          .accessibilityIdentifier("CollapsePill"));
    }
    Node deck = deckRows(items, expanded, autoCollapseCount)
                    .environmentObject(markdownModel)
                    .accessibilityIdentifier("ToolUseDeck");
    // While stacked, a clear rectangle lies over the whole deck and takes the tap that opens it.
    // Once open it must go, or it would cover the cards and take the taps meant for them.
    if (!expanded) {
      deck = deck.overlay(Rectangle()
                              .fill(ui::Color::clear())
                              .contentShape({})
                              .onTapGesture([isExpanded] { isExpanded.set(!isExpanded.get()); })
                              .accessibilityIdentifier("DeckOverlay"));
    }
    stack.push_back(std::move(deck));
    // Keyed on the stored state alone, so new items arriving do not set off this animation.
    return VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 8}, std::move(stack))
        .animation(ui::Animation::spring(0.3, 1), isExpanded.get());
  });
}

// Shows the logo until there is something to list, then the deck. The subscription to the thinking
// state and the one to the published items bump the same counter, so either can cause a rebuild.
Node FunctionCallContent(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::vector<std::string> toolUseCards,
                         std::vector<std::string> summaryLines) {
  return Component([wrapper, toolUseCards, summaryLines](ui::BuildContext& ctx) -> Node {
    auto services = previewServicesIn(ctx);
    auto version = ctx.state<int>(0);
    auto shown = ctx.state<bool>(false);
    auto model = ctx.state<std::shared_ptr<ZorbCardPreviewToolUseModel>>(
                        services->loop ? ZorbCardPreviewToolUseModel::make(*services->loop) : nullptr)
                     .get();
    const ZorbThinkingViewModel vm = wrapper->thinkingViewModel.value();
    Node content;
    if (summaryLines.empty() && toolUseCards.empty()) {
      content = AnimatedZorbLogoShape(true)
                    .frame(22, 22)
                    .scaleEffect(shown.get() ? 1 : 0.96)
                    .opacity(shown.get() ? 1 : 0)
                    .accessibilityIdentifier("FunctionCallLogo");
    } else {
      std::vector<Item> items;
      // Tool-use cards take precedence; the summary lines are turned into items only when there
      // are no cards.
      if (!toolUseCards.empty()) {
        // The published items may lag behind `toolUseCards`, because the model adds new ones in
        // its own time.
        items = model ? model->publishedItems.value() : toolUsageItemsOfCards(toolUseCards);
      } else {
        items = toolUsageItemsOfCards(thinkingTraceLines(summaryLines));
      }
      // Includes the model's own tool results, unlike the titled card, and stacks the deck from
      // four items on.
      content = FunctionCallItemsView(std::move(items), gatheredResults(vm, true), 3);
    }
    const std::vector<Item> published = model ? model->publishedItems.value() : std::vector<Item>{};
    ui::Window* window = ctx.window();
    Node out = VStack({std::move(content)})
                   .maxWidth(1e300, ui::Alignment::leading())
                   .animation(ui::Animation::spring(0.75, 1), published)
                   .onAppear([model, toolUseCards, shown, window] {
                     // Cards already present when the view appears are shown together; only those
                     // that come later go through the paced `appendNewItems`.
                     if (model) model->showAtOnce(toolUsageItemsOfCards(toolUseCards));
                     if (!window) {
                       // Without a window there is no timeline to wait on, so the logo is made
                       // visible at once instead of staying at opacity 0.
                       shown.set(true);
                       return;
                     }
                     window->timeline().post(0.2, [shown] {
                       ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(true); });
                     });
                   })
                   .onChange<std::vector<std::string>>(toolUseCards, [model](const auto&, const auto& now) {
                     if (model) model->appendNewItems(toolUsageItemsOfCards(now));
                   });
    if (model) {
      out = out.onReceive([model, version]() -> std::function<void()> {
        // Published items reach the screen only through a rebuild, which this subscription causes.
        auto sub = std::make_shared<runtime::Cancellable>(
            model->publishedItems.sink([version](const std::vector<Item>&) { version.set(version.get() + 1); }));
        return [sub] { sub->cancel(); };
      });
    }
    return observingThinking(out, wrapper, version);
  });
}

// The entry point: it picks the form of the card, fades it in and reports its size through the
// wrapper.
Node ZorbCardPreviewThinkingView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::function<void()> action) {
  return Component([wrapper, action](ui::BuildContext& ctx) -> Node {
    auto version = ctx.state<int>(0);
    auto shown = ctx.state<bool>(false);
    const ZorbThinkingViewModel vm = wrapper->thinkingViewModel.value();
    const std::vector<std::string> summaryLines = models::PlumbexItem::allSummaryLines(vm.plumbexItems);
    Node content;
    if (vm.reasoningMode == ReasoningMode::functionCall) {
      // This form does not receive `action`, so a tap here opens or collapses the deck and does
      // not call it. It also handles its own fade-in.
      content = FunctionCallContent(wrapper, vm.toolUseCards, summaryLines).maxWidth();
    } else {
      content = regularContent(wrapper, summaryLines, action)
                    .scaleEffect(shown.get() ? 1 : 0.96)
                    .opacity(shown.get() ? 1 : 0);
    }
    ui::Window* window = ctx.window();
    Node sized = appui::readContentSize(VStack({std::move(content)}), [wrapper](ui::Size size) {
      // Sends only a size that differs, so repeated layout passes with the same result do not
      // notify the observers of the size.
      if (wrapper->size.value() != size) wrapper->size.send(size);
    });
    // The content hangs from the top of a clear node as an overlay, so its measured height is its
    // own and does not set the height of the outer view.
    Node out = ColorNode(ui::Color::clear())
                   .overlay(std::move(sized), ui::Alignment::top())
                   .onAppear([shown, window] {
                     if (!window) {
                       shown.set(true);
                       return;
                     }
                     // Waits 0.2 s, then animates from 96 % scale and opacity 0 to full size.
                     window->timeline().post(0.2, [shown] {
                       ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(true); });
                     });
                   });
    return observingThinking(out, wrapper, version);
  });
}

}  // namespace zorb::conversation
