#include "app/conversation/response/unified_reasoning_view.h"

#include <chrono>

#include "app/conversation/response/reasoning_title.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/typewriter_text_view.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

struct Header {
  foundation::Date shownDate;
  std::string string;
  bool operator==(const Header&) const = default;
};

foundation::Date nowOn(const std::shared_ptr<ReplyServices>& services) {
  if (!services->mainLoop()) return foundation::Date::fromReferenceSeconds(0);
  return foundation::Date::fromReferenceSeconds(
      std::chrono::duration<double>(services->mainLoop()->clock().now().time_since_epoch()).count());
}

Node shimmeringTitle(Node title, bool isFinished, const std::shared_ptr<ReplyServices>& services) {
  // The gate is asked only while the reply is unfinished.
  if (isFinished || !services->gate("ios_shimmering_enabled")) return title;
  return appui::shimmering(title, true, {}, {ui::Color::black(), ui::Color::white().withAlphaComponent(0.25), ui::Color::black()},
                           0.8, appui::ShimmerMode::mask(), appui::Shimmer::Direction::horizontal);
}

Node researchList(const std::vector<models::PlumbexItem>& items) {
  std::vector<Node> rows;
  for (const auto& item : items) {
    if (!item.header.empty()) rows.push_back(Text(item.header).fontWeight(ui::FontWeight::semibold));
    for (const auto& step : item.steps) {
      for (const auto& section : step.sections) {
        for (const auto& line : section.summaryLines) {
          rows.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8},
                                {Circle().fill(ui::Color::system(ui::SystemColor::secondaryLabel)).frame(5, 5).padding(ui::Edge::top, 7),
                                 Text(line).font(ui::Font::preferred(ui::TextStyle::subheadline)).fixedSize(false, true)}));
        }
      }
    }
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 18}, std::move(rows))
      .maxWidth(1e300, ui::Alignment::leading())
      .accessibilityIdentifier("ReasoningResearchList");
}

}  // namespace

std::optional<std::string> latestSummaryLine(const std::vector<models::PlumbexItem>& items) {
  if (items.empty() || items.back().steps.empty()) return std::nullopt;
  const auto& sections = items.back().steps.back().sections;
  if (sections.empty() || sections.back().summaryLines.empty()) return std::nullopt;
  return sections.back().summaryLines.back();
}

ui::Node UnifiedReasoningViewSheet(std::optional<std::string> thinkingTrace, std::vector<models::PlumbexItem> plumbexItems,
                                   bool isFinished, std::optional<foundation::Date> thinkingStartTime,
                                   std::optional<foundation::Date> thinkingEndTime) {
  return Component([=](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto model = ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>()).get();
    Node content = EmptyNode();
    if (!plumbexItems.empty()) {
      content = researchList(plumbexItems);
    } else if (thinkingTrace) {
      if (services->markdown && services->markdown->makeContentLoader) {
        content = markdown::DeclarativeMarkdownView{model, services->markdown->makeContentLoader(), *thinkingTrace, std::nullopt,
                                                    markdown::MarkdownOptions{}, false}
                      .body();
      } else if (services->markdown && services->markdown->legacyView) {
        content = services->markdown->legacyView(model, *thinkingTrace, markdown::MarkdownOptions{});
      } else {
        content = Text(*thinkingTrace);
      }
      content = content.fixedSize(false, true).maxWidth(1e300, ui::Alignment::leading()).accessibilityIdentifier("ReasoningText");
    }
    Node title = shimmeringTitle(Text(thinkingDurationTitle(thinkingStartTime, thinkingEndTime)).fontWeight(ui::FontWeight::medium),
                                 isFinished, services)
                     .padding(ui::Edge::top, 20)
                     .padding(ui::Edge::bottom, 12)
                     .maxWidth(1e300, ui::Alignment::leading());
    Node bar = HStack({title})
                   .padding(ui::Edge::horizontal, 16)
                   .background(appui::CustomBlurEffectViewRepresentable(24, ui::Color::system(ui::SystemColor::systemBackground), 0.75)
                                   .ignoresSafeArea());
    // The sheet's own background: the title bar's blur and the list stand
    // on it, not on the screen the sheet covers.
    return ScrollView(content.padding(ui::Edge::horizontal, 16).padding(ui::Edge::bottom, 12))
        .safeAreaInset(ui::Edge::top, bar)
        .background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea())
        .accessibilityIdentifier("UnifiedReasoningSheet");
  });
}

ui::Node UnifiedReasoningView(const models::Message& message, std::vector<models::PlumbexItem> plumbexItems,
                              std::vector<models::Post>, std::vector<models::WebSearchResult>, bool isFinished,
                              std::optional<foundation::Date> thinkingStartTime,
                              std::optional<foundation::Date> thinkingEndTime) {
  return Component([thinkingTrace = message.thinkingMessage, plumbexItems = std::move(plumbexItems), isFinished,
                    thinkingStartTime, thinkingEndTime](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto shownHeader = ctx.state<std::optional<Header>>(std::nullopt);
    auto isPresented = ctx.state<bool>(false);
    const bool showsLiveHeader = !thinkingEndTime && shownHeader.get() && !shownHeader.get()->string.empty();

    Node headline = showsLiveHeader
                        ? TypewriterTextView(shownHeader.get()->string, 0.012, 0.003)
                        : shimmeringTitle(Text(thinkingDurationTitle(thinkingStartTime, thinkingEndTime)), isFinished, services);
    const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 12, .continuous = true};
    Node card = appui::ButtonView(
        [isPresented] { isPresented.set(true); },
        [headline, shape, showsLiveHeader](bool isPressed) {
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 12},
                        {VStack({headline.accessibilityIdentifier("ReasoningHeadline")})
                             .padding(ui::Edge::vertical, 14)
                             .maxWidth(1e300, ui::Alignment::leading()),
                         ImageNode(ui::Image::systemNamed("chevron.forward", 13))
                             .font(ui::Font::preferred(ui::TextStyle::footnote))
                             .fontWeight(ui::FontWeight::medium)
                             .opacity(0.5)})
              .padding(ui::Edge::horizontal, 16)
              .background(appui::StrokeBorder::standard(shape))
              .contentShape(shape)
              .animation(ui::Animation::spring(0.3, 1), showsLiveHeader)
              .opacity(isPressed ? 0.5 : 1)
              .scaleEffect(isPressed ? 0.98 : 1);
        },
        {.downDuration = 0.1, .upDuration = 0.5});

    std::weak_ptr<ReplyServices> weak = services;
    card = card.onChange<std::optional<std::string>>(
        latestSummaryLine(plumbexItems), [shownHeader, weak](const std::optional<std::string>&, const std::optional<std::string>& line) {
          auto s = weak.lock();
          if (!line || !s) return;
          const std::string text = headlineFromSummaryLine(*line);
          const foundation::Date now = nowOn(s);
          const auto& current = shownHeader.get();
          if (!current || shouldReplaceHeadline(current->shownDate, current->string, now)) shownHeader.set(Header{now, text});
        });
    return card.accessibilityIdentifier("UnifiedReasoningCard")
        .padding(ui::Edge::horizontal, 16)
        .animation(ui::Animation::spring(0.5, 1), isFinished)
        .sheet(isPresented.binding(),
               [thinkingTrace, plumbexItems, isFinished, thinkingStartTime, thinkingEndTime] {
                 return UnifiedReasoningViewSheet(thinkingTrace, plumbexItems, isFinished, thinkingStartTime, thinkingEndTime);
               },
               {0.5, 1.0});
  });
}

ui::Node UnifiedReasoningViewSheetWrapper(std::shared_ptr<ZorbThinkingViewModelWrapper> zorbThinkingViewModelWrapper) {
  return Component([wrapper = std::move(zorbThinkingViewModelWrapper)](ui::BuildContext& ctx) -> Node {
    if (!wrapper) return EmptyNode();
    auto current = ctx.state<ZorbThinkingViewModel>(wrapper->thinkingViewModel.value());
    const ZorbThinkingViewModel& v = current.get();
    return UnifiedReasoningViewSheet(v.thinkingTrace, v.plumbexItems, v.isFinished, v.thinkingStartTime, v.thinkingEndTime)
        .onReceive([wrapper, current]() -> std::function<void()> {
          auto sub = std::make_shared<runtime::Cancellable>(
              wrapper->thinkingViewModel.sink([current](const ZorbThinkingViewModel& next) {
                if (!(next == current.get())) current.set(next);
              }));
          return [sub] { sub->cancel(); };
        });
  });
}

}  // namespace zorb::conversation::reply
