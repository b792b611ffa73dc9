#include "app/conversation/response/retry_views.h"

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/response/reply_services.h"
#include "app/chat/message_analytics.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

const ui::ShapeSpec kButtonShape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true};

appui::ButtonViewOptions buttonOptions() { return {.downDuration = 0.1, .upDuration = 0.5}; }

Node pressed(Node label, bool isPressed) { return label.opacity(isPressed ? 0.5 : 1).scaleEffect(isPressed ? 0.95 : 1); }

std::shared_ptr<ReplyServices> servicesOf(ui::BuildContext& ctx) {
  auto services = ctx.environmentObject<ReplyServices>();
  return services ? services : std::make_shared<ReplyServices>();
}

void regenerateFailed(const std::shared_ptr<ReplyServices>& services, const std::string& localID) {
  if (services->chat) {
    services->chat->regenerateResponse(localID, std::nullopt, chat::ChatViewModel::RegenerateOptions::isFailedMessage());
  }
}

// The shared button of the error views: symbol and text on a highlighted,
// outlined rounded rectangle.
Node errorActionButton(ui::BuildContext& ctx, std::string symbol, std::string title, std::function<void()> action) {
  const double spacing = appui::scaledMetric(ctx, 10);
  const double vertical = appui::scaledMetric(ctx, 10);
  const double horizontal = appui::scaledMetric(ctx, 20);
  return appui::ButtonView(
      std::move(action),
      [=](bool isPressed) {
        Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                          {ImageNode(ui::Image::systemNamed(symbol, 17)), Text(title).padding(ui::Edge::vertical, vertical)})
                       .fontWeight(ui::FontWeight::medium)
                       .padding(ui::Edge::horizontal, horizontal)
                       .foregroundColor(ui::Color::system(ui::SystemColor::label))
                       .background(appui::BackgroundHighlightView(0.5, 0.1)
                                       .clipShape(kButtonShape)
                                       .overlay(appui::StrokeBorder::standard(kButtonShape)));
        return pressed(row, isPressed);
      },
      buttonOptions());
}

Node errorLayout(ui::BuildContext& ctx, std::optional<std::string> text, Node button) {
  std::vector<Node> rows{ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 22))
                             .font(ui::Font::preferred(ui::TextStyle::title1))
                             .foregroundColor(ui::Color::system(ui::SystemColor::label))};
  if (text) rows.push_back(Text(*text).fontWeight(ui::FontWeight::medium));
  rows.push_back(std::move(button));
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, 18)}, std::move(rows))
      .padding(ui::Edge::top, appui::scaledMetric(ctx, 12))
      .padding(ui::Edge::bottom, appui::scaledMetric(ctx, 4))
      .maxWidth(1e300);
}

}  // namespace

bool editPromptOfReply(chat::ChatViewModel& chat, const models::Message& reply) {
  if (!chat.conversationsManager()) return false;
  const auto first = chat.conversationsManager()->list().selectedConversation().messages;
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i].localID == reply.localID) {
      index = i;
      break;
    }
  }
  if (!index) return false;
  const auto again = chat.conversationsManager()->list().selectedConversation().messages;
  if (*index == 0 || *index - 1 >= again.size()) return false;
  chat.beginEditingMessage(again[*index - 1]);
  return true;
}

ui::Node BigRetryButton(const models::Message& message, double horizontalSpacing, double verticalPadding,
                        double horizontalPadding) {
  return Component([message, horizontalSpacing, verticalPadding, horizontalPadding](ui::BuildContext& ctx) {
    auto services = servicesOf(ctx);
    const double spacing = appui::scaledMetric(ctx, horizontalSpacing);
    const double vertical = appui::scaledMetric(ctx, verticalPadding);
    const double horizontal = appui::scaledMetric(ctx, horizontalPadding);
    const ui::Color blue = ui::Color::system(ui::SystemColor::systemBlue);
    appui::StrokeBorder border{blue.withAlphaComponent(0.25), blue.withAlphaComponent(0.25), 2, 0.75};
    auto action = [services, message] {
      services->logEvent("chat_regenerate_pressed", chat::responseAnalyticsProperties(message),
                         telemetry::trackersWithoutProductAnalytics());
      regenerateFailed(services, message.localID);
    };
    return appui::ButtonView(
               action,
               [=](bool isPressed) {
                 Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                                   {ImageNode(ui::Image::systemNamed("arrow.clockwise", 17)),
                                    Text("Retry").padding(ui::Edge::vertical, vertical)})
                                .fontWeight(ui::FontWeight::medium)
                                .padding(ui::Edge::horizontal, horizontal)
                                .background(RoundedRectangle(16, true)
                                                .fill(blue.withAlphaComponent(0.1))
                                                .overlay(appui::StrokeBorder::standard(kButtonShape)
                                                             .environment(appui::StrokeBorder::standardStrokeBorder(), border)));
                 return pressed(row, isPressed);
               },
               buttonOptions())
        .foregroundColor(blue)
        .accessibilityLabel("Retry");
  });
}

ui::Node RetryOnErrorView(const models::Message& message) {
  return Component([message](ui::BuildContext& ctx) {
    auto services = servicesOf(ctx);
    auto action = [services, localID = message.localID] {
      services->logEvent("chat_regenerate_failed_message_pressed", nullptr, telemetry::trackersWithoutProductAnalytics());
      regenerateFailed(services, localID);
    };
    return errorLayout(ctx, kAnErrorOccurred, errorActionButton(ctx, "arrow.clockwise", "Retry", action).accessibilityLabel("Retry"));
  });
}

ui::Node FileSizeLimitErrorView(const models::Message& message) {
  return Component([message](ui::BuildContext& ctx) {
    auto services = servicesOf(ctx);
    std::optional<std::string> text;
    if (const Error* e = message.state.error()) text = e->message();
    std::weak_ptr<ReplyServices> weak = services;
    auto action = [weak, message] {
      auto s = weak.lock();
      if (s && s->chat) editPromptOfReply(*s->chat, message);
    };
    return errorLayout(ctx, text, errorActionButton(ctx, "pencil", "Edit", action).accessibilityLabel("Edit"));
  });
}

}  // namespace zorb::conversation::reply
