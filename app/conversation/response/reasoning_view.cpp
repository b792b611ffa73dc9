/*
 * Draws the thinking section of a reply from three pieces: a timer callback that supplies the
 * header's state, a card that is folded or expanded, and a markdown text fed by the reply's
 * message model. ReasoningView keeps the expansion state and builds the card anew in the timer
 * callback. When expanded, the card takes its body from ReasoningMessageViewLatex, which
 * subscribes to paragraph updates and passes the joined string to paragraphView. Services and the
 * model come from the environment; default services stand in when there are none, and without a
 * model the text stays empty.
 */
#include "app/conversation/response/reasoning_view.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/thinking_preview_view.h"
#include "app/conversation/response/thinking_timer_text.h"
#include "app/markdown/markdown_environment.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "app/markdown/view_contents/old_markdown_font_group.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

// The unit agreeing with `count` in the current locale's plural rules.
std::string secondsUnit(long count) {
  // Asks ICU for the plural category of the count, so in English 1 gives "second" and 4 gives
  // "seconds". If the rules cannot be loaded, a plain comparison with 1 decides.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale::getDefault(), status));
  if (U_FAILURE(status) || !rules) return count == 1 ? "second" : "seconds";
  std::string keyword;
  rules->select(static_cast<int32_t>(count)).toUTF8String(keyword);
  return keyword == "one" ? "second" : "seconds";
}

Node paragraphView(const std::shared_ptr<ReplyServices>& services, const std::shared_ptr<markdown::MarkdownViewModel>& model,
                   const std::string& text, const std::string& messageID, double verticalPadding) {
  markdown::MarkdownOptions options;  // no base address, the shared patterns, streaming on, cards on
  const ui::Font footnote = ui::Font::preferred(ui::TextStyle::footnote);
  Node body = EmptyNode();
  // The selectable renderer needs both the gate and a content loader factory; with either missing,
  // the old renderer draws the text. This test also covers the component below, which calls
  // makeContentLoader without checking it again.
  if (services->gate(markdown::kMarkdownSelectionGate) && services->markdown && services->markdown->makeContentLoader) {
    const ui::Font mono = ui::Font::monospacedSystemFont(footnote.pointSize());
    body = Component([=](ui::BuildContext& ctx) {
      // The fonts start from the group in the environment and the fields set here replace theirs,
      // so the other fields keep their inherited values. The changed group goes back into the
      // environment for the text alone.
      markdown::MarkdownFontGroup fonts = ctx.environment(markdown::markdownFontGroupKey());
      fonts.body = footnote;
      fonts.tableBody = footnote;
      fonts.tableHeader = footnote.withWeight(ui::FontWeight::bold);
      fonts.codeBlock = mono;
      fonts.inlineCode = mono;
      return markdown::DeclarativeMarkdownView{model, services->markdown->makeContentLoader(), text, messageID, options, false}
          .body()
          .environment(markdown::markdownFontGroupKey(), fonts);
    });
  } else {
    body = Component([=](ui::BuildContext& ctx) {
      markdown::OldMarkdownFontGroup fonts = ctx.environment(markdown::oldMarkdownFontGroupKey());
      fonts.body = footnote;
      fonts.tableBody = footnote;
      fonts.tableHeader = footnote.bold();
      fonts.codeBlock = ui::Font::monospacedSystemFont(footnote.pointSize(), ui::FontWeight::bold);
      Node legacy = services->markdown && services->markdown->legacyView
                        ? services->markdown->legacyView(model, text, options)
                        : markdown::LegacyDeclarativeMarkdownView<markdown::OldRenderer>{model, text, options, {}, {}}.body();
      return legacy.environment(markdown::oldMarkdownFontGroupKey(), fonts);
    });
  }
  return VStack({.spacing = 0}, {body.padding(ui::Edge::horizontal, 16).padding(ui::Edge::vertical, verticalPadding)})
      .accessibilityIdentifier("ReasoningParagraph");
}

}  // namespace

// Missing timing is tested first, so isDone and seconds do not matter then. Otherwise the unit is
// chosen from the count after one is added: with the default prefixes in English, 0 gives
// "Thinking for 1 second", and 8 with isDone gives "Thought for 9 seconds".
std::string reasoningHeaderText(const featureflags::ParameterStore& zorb3, bool hasNoTiming, bool isDone, long seconds) {
  if (hasNoTiming) return zorb3.getString("r_timer_0", "thoughts");
  const std::string prefix = isDone ? zorb3.getString("r_timer_1", "Thought for") : zorb3.getString("r_timer_2", "Thinking for");
  const long count = seconds + 1;
  return prefix + " " + std::to_string(count) + " " + secondsUnit(count);
}

std::string joinedParagraphs(const std::vector<message::ReasoningParagraph>& paragraphs) {
  std::string out;
  for (const auto& p : paragraphs) out += p.text + "\n\n";
  return out;
}

Node ReasoningMessageViewLatex() {
  return Component([](ui::BuildContext& ctx) -> Node {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto model = ctx.environmentObject<message::ZorbMessageViewModel>();
    auto paragraphs = ctx.state<std::vector<message::ReasoningParagraph>>({});
    // Made once, for as long as the text keeps its place.
    auto markdownModel =
        ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>()).get();
    const std::string messageID = model ? model->messageUpdate.value().localID : std::string();
    const double padding = appui::scaledMetric(ctx, 6);
    Node text = paragraphView(services, markdownModel, joinedParagraphs(paragraphs.get()), messageID, padding);
    if (!model) return text;
    // The returned closure holds the subscription and cancels it when called. The sink writes into
    // the state, which is what makes the text rebuild with the new paragraphs.
    return text.onReceive([model, paragraphs]() -> std::function<void()> {
      auto sub = std::make_shared<runtime::Cancellable>(
          model->paragraphsUpdate.sink([paragraphs](const std::vector<message::ReasoningParagraph>& next) {
            // Equal texts (whatever the indexes) leave the laid-out text alone.
            if (next != paragraphs.get()) paragraphs.set(next);
          }));
      return [sub] { sub->cancel(); };
    });
  });
}

Node ReasoningView(bool finishedThinking, std::string thinkingMessage) {
  return Component([finishedThinking, thinkingMessage = std::move(thinkingMessage)](ui::BuildContext& ctx) -> Node {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    // Held outside the timer callback, so a new tick redraws the card without changing whether it
    // is open.
    auto isShowingThinkingTrace = ctx.state<bool>(false);
    return ThinkingTimerText([=](bool hasNoTiming, bool isDone, long seconds) -> Node {
      const std::string header = reasoningHeaderText(services->store("zorb3"), hasNoTiming, isDone, seconds);
      const bool gate = services->gate(kRawThinkingTraceGate);
      // With the gate on, a reply without timing still gets a card, under the "r_timer_0" header.
      if (!gate && hasNoTiming) return EmptyNode();
      const bool expanded = gate && isShowingThinkingTrace.get();
      ThinkingPreview card;
      card.isFinished = finishedThinking;
      card.isExpanded = expanded;
      card.header = header;
      card.content = justText(thinkingMessage);
      card.showChevron = gate;
      card.action = [gate, isShowingThinkingTrace] {
        if (gate) isShowingThinkingTrace.set(!isShowingThinkingTrace.get());
      };
      card.description = [expanded]() -> Node {
        if (expanded) return EmptyNode();
        return Text("Tap to read my mind")
            .lineLimit(1)
            .opacity(0.5)
            .font(ui::Font::preferred(ui::TextStyle::subheadline))
            .padding(ui::Edge::top, 1.5)
            .accessibilityIdentifier("ReasoningHint");
      };
      // The markdown text is made when the card calls this. The huge maximum width lets it fill
      // the row, aligned to the leading edge.
      card.expandedContent = [] {
        return ReasoningMessageViewLatex().padding(ui::Edge::bottom, 16).maxWidth(1e300, ui::Alignment::leading());
      };
      card.expandedDescription = [] { return EmptyNode(); };
      card.activeAdditionalCornerRadius = 1.5;
      return ThinkingPreviewView(std::move(card)).padding(ui::Edge::horizontal, 16);
    });
  });
}

}  // namespace zorb::conversation::reply
