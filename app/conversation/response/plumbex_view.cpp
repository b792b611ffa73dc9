/*
 * Builds the card from the research items and the streamed text, deriving its values again
 * whenever the timer text calls `cardFor`. `PlumbexView` takes its services from the environment,
 * flattens the items into sources for the link and summary lines for the gated list, and hands
 * ThinkingPreviewView the pieces to lay out. Two state values steer it across builds:
 * `isExpanded`, toggled by the preview's action and cleared after the answer starts, and
 * `hasSteps`, set by the subscription to the streamed text.
 */
#include "app/conversation/response/plumbex_view.h"

#include <chrono>
#include <cstdio>
#include <unordered_map>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/thinking_preview_view.h"
#include "app/conversation/response/thinking_timer_text.h"
#include "app/ui/button_view.h"
#include "app/ui/separated_stacks.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

std::string plumbexTitle(const std::string& plumbexPreset) { return plumbexPreset == "deeper" ? "Plumbexer" : "Plumbex"; }

namespace {

// Appends `value` unless an equal one is already in `out`; `key` narrows
// the comparison to the values that share it.
template <class T>
void appendDistinct(std::vector<T>& out, std::unordered_map<std::string, std::vector<std::size_t>>& seen,
                    const std::string& key, const T& value) {
  // The key only picks the candidates and `==` decides, so two posts that share an id but differ
  // in content both stay. Positions are stored rather than pointers because `out` may reallocate
  // as it grows.
  auto& candidates = seen[key];
  for (std::size_t i : candidates) {
    if (out[i] == value) return;
  }
  candidates.push_back(out.size());
  out.push_back(value);
}

}  // namespace

PlumbexSources plumbexSources(const std::vector<models::PlumbexItem>& items) {
  PlumbexSources sources;
  // Declared outside the loops so that a source repeated in a later section or item is dropped
  // too. Posts and results need a map each, since the stored positions index different vectors.
  std::unordered_map<std::string, std::vector<std::size_t>> seenPosts, seenResults;
  for (const auto& item : items) {
    for (const auto& [section, results] : models::PlumbexItem::flattenSections(item.steps)) {
      for (const auto& post : results.postResults) appendDistinct(sources.posts, seenPosts, post.postId, post);
      for (const auto& result : results.webSearchResults) appendDistinct(sources.webResults, seenResults, result.url, result);
    }
  }
  return sources;
}

std::vector<std::string> plumbexSummaryLines(const std::vector<models::PlumbexItem>& items, std::size_t limit) {
  std::vector<std::string> lines;
  for (const auto& item : items) {
    for (const auto& step : item.steps) {
      for (const auto& section : step.sections) {
        for (const auto& line : section.summaryLines) {
          // Checked before adding, so a limit of 0 gives an empty list; with a limit of 50 and 60
          // lines, reaching the 51st returns the first 50 and leaves all four loops at once.
          if (lines.size() == limit) return lines;
          lines.push_back(line);
        }
      }
    }
  }
  return lines;
}

std::shared_ptr<PlumbexServices> plumbexServicesFor(const ReplyServices& services) {
  auto out = std::make_shared<PlumbexServices>();
  out->faviconServiceOrigin = services.faviconServiceOrigin;
  out->loop = services.mainLoop();
  if (services.chat && services.chat->conversationsManager()) {
    // Held weakly so that the closure does not keep the store alive; once the store is gone, a
    // request does nothing. Without a chat or a store, `openSources` is left unassigned.
    std::weak_ptr<chat::ConversationsManager> store = services.chat->conversationsManager();
    out->openSources = [store](const chat::SourcesIDWrapper& request) {
      if (auto s = store.lock()) s->channels().askToOpenSources(request);
    };
  }
  return out;
}

ui::Node PlumbexView(std::string plumbexPreset, bool finishedThinking,
                     std::shared_ptr<runtime::CurrentValueSubject<std::string>> plumbexAssistantString,
                     bool normalMessageExists, std::vector<models::PlumbexItem> plumbexItems) {
  return Component([=](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto plumbex = ctx.environmentObject<PlumbexServices>();
    // Research services already in the environment win; otherwise they are derived from the
    // reply's on this build.
    if (!plumbex) plumbex = plumbexServicesFor(*services);
    auto isExpanded = ctx.state<bool>(false);
    auto hasSteps = ctx.state<bool>(false);
    const std::string title = plumbexTitle(plumbexPreset);

    auto cardFor = [=](bool noFirstToken, bool done, long seconds) -> Node {
      // Both conditions are needed: the preset "deeper" reads "Plumbexer Completed" only when a
      // first token has arrived and `done` is set, and plain "Plumbexer" otherwise.
      const std::string header = !noFirstToken && done ? title + " Completed" : title;

      std::vector<Node> description;
      if (!noFirstToken) {
        // Counts from one, so 0 elapsed seconds reads "1s" and 59 reads "60s".
        description.push_back(Text(std::to_string(seconds + 1) + "s").opacity(0.5).accessibilityIdentifier("PlumbexSeconds"));
      }
      const PlumbexSources sources = plumbexSources(plumbexItems);
      if (sources.count() > 0) {
        // Captures a copy of the sources, so a tap sends the same lists that the label counted.
        auto open = [services, sources] {
          if (!services->chat || !services->chat->conversationsManager()) return;
          services->chat->conversationsManager()->channels().askToOpenSources(
              {foundation::Uuid::random().uuidString(), sources.webResults, sources.posts, 0, false});
        };
        const std::string label = std::to_string(sources.count()) + " sources";
        description.push_back(appui::ButtonView(open, [label](bool pressed) {
                                return Text(label)
                                    .foregroundColor(ui::Color::dynamic(ui::Color::fromRGB24(0x0069FF), ui::Color::fromRGB24(0x00B0FF)))
                                    .opacity(pressed ? 0.5 : 1)
                                    .scaleEffect(pressed ? 0.98 : 1);
                              }).accessibilityIdentifier("PlumbexSources"));
      }
      Node line = appui::BulletedHStack({.spacing = 14, .bulletLength = 2,
                                         .bulletColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75)},
                                        std::move(description))
                      .font(ui::Font::preferred(ui::TextStyle::footnote))
                      .padding(ui::Edge::top, 3);

      auto expanded = [services, plumbex, plumbexItems, finishedThinking, hasSteps]() -> Node {
        if (services->gate("simplified_plumbex_enabled")) {
          const auto lines = plumbexSummaryLines(plumbexItems, 50);
          // Returns before the stack is built, so no padding is laid out around an empty list.
          if (lines.empty()) return EmptyNode();
          std::vector<Node> rows;
          for (const auto& l : lines) {
            rows.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8},
                                  {Circle().frame(3, 3).frame(std::nullopt, 21), Text(l)}));
          }
          return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 10}, std::move(rows))
              .opacity(0.75)
              .padding(ui::Edge::horizontal, 16)
              .padding(ui::Edge::top, 10)
              .padding(ui::Edge::bottom, 16)
              .maxWidth(1e300, ui::Alignment::leading())
              .accessibilityIdentifier("PlumbexSummaryLines");
        }
        // The steps view finds `plumbex` through the environment set here. The two springs follow
        // different values: the shorter one the first arrival of text, the longer one a change in
        // the items.
        return PlumbexContentView{plumbexItems, finishedThinking, {.stepsShouldAutoCollapseWhenFinished = true}}
            .body()
            .environmentObject(plumbex)
            .padding(ui::Edge::leading, 5)
            .padding(ui::Edge::top, 6)
            .padding(ui::Edge::bottom, 12)
            .animation(ui::Animation::spring(0.3, 1), hasSteps.get())
            .animation(ui::Animation::spring(0.5, 1), plumbexItems)
            .maxWidth(1e300, ui::Alignment::leading());
      };
      ThinkingPreview preview;
      preview.isFinished = finishedThinking;
      preview.isExpanded = isExpanded.get();
      preview.header = header;
      preview.content = runtime::Publisher<std::string>(*plumbexAssistantString);
      preview.showChevron = true;
      preview.action = [isExpanded] { isExpanded.set(!isExpanded.get()); };
      preview.description = [line] { return line; };
      preview.expandedContent = expanded;
      preview.expandedDescription = [] { return EmptyNode(); };
      preview.activeAdditionalCornerRadius = 1.5;
      return ThinkingPreviewView(std::move(preview))
          .padding(ui::Edge::horizontal, 16)
          .onChange<bool>(normalMessageExists, [services, isExpanded](const bool&, const bool& now) {
            // Only a change to true folds the card. The delayed closure sets false whatever the
            // state is by then, so a card opened by hand within the half second folds as well.
            if (!now || !services->chat) return;
            services->chat->loop().asyncAfter(std::chrono::milliseconds(500), [isExpanded] {
              ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { isExpanded.set(false); });
            });
          });
    };
    Node card = ThinkingTimerText(cardFor);
    return card.onReceive([plumbexAssistantString, hasSteps] {
      // `hasSteps` is a latch: the first non-empty text sets it and nothing here clears it.
      // Testing it first avoids a state write for each further piece of streamed text.
      auto sub = std::make_shared<runtime::Cancellable>(plumbexAssistantString->sink([hasSteps](const std::string& text) {
        if (!text.empty() && !hasSteps.get()) hasSteps.set(true);
      }));
      // The returned closure shares ownership of the subscription, which keeps it alive until the
      // closure cancels it.
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace zorb::conversation::reply
