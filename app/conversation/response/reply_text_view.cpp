#include "app/conversation/response/reply_text_view.h"

#include "app/conversation/response/actions_view.h"
#include "app/conversation/response/generated_images_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/message/select_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "app/ui/view_utilities.h"
#include "platform/markdown/attributed_markdown.h"
#include "platform/markdown/markup.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/text_environment.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;

namespace {

ui::Node markdownBody(ui::BuildContext& ctx, const std::shared_ptr<ReplyServices>& services,
                      const std::shared_ptr<markdown::MarkdownViewModel>& model, const std::string& text,
                      const std::string& messageID) {
  markdown::MarkdownOptions options;  // no base address, the shared patterns, streaming on, cards on
  if (ctx.environment(accessibilityVoiceOverEnabledKey())) {
    const ui::Font body = ui::Font::preferred(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory);
    return Text(inlineMarkdownText(text, body));
  }
  if (services->gate(markdown::kMarkdownSelectionGate) && services->markdown && services->markdown->makeContentLoader) {
    return markdown::DeclarativeMarkdownView{model, services->markdown->makeContentLoader(), text, messageID, options, false}
        .body();
  }
  if (services->markdown && services->markdown->legacyView) return services->markdown->legacyView(model, text, options);
  return markdown::LegacyDeclarativeMarkdownView<markdown::OldRenderer>{model, text, options, {}, {}}.body();
}

}  // namespace

const ui::EnvironmentKey<bool>& accessibilityVoiceOverEnabledKey() {
  static const ui::EnvironmentKey<bool> key{"accessibilityVoiceOverEnabled", false};
  return key;
}

ui::AttributedString inlineMarkdownText(const std::string& text, const ui::Font& base) {
  ui::TextAttributes attributes;
  attributes.font = base;
  return markup::attributedStringFromInlineMarkdown(text, attributes);
}

ui::Node TextView(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel, std::string text,
                  std::string messageID, double verticalMargin, double lineSpacing) {
  return Component([model = std::move(markdownViewModel), text = std::move(text), messageID = std::move(messageID),
                    verticalMargin, lineSpacing](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    std::weak_ptr<ReplyServices> weak = services;
    return VStack({markdownBody(ctx, services, model, text, messageID)})
        .onAppear([weak, messageID] {
          // The loader learns that the reply's text is on screen.
          auto s = weak.lock();
          if (s && s->contentLoaded) s->contentLoaded(messageID);
        })
        .environment(ui::lineSpacingKey(), appui::scaledMetric(ctx, lineSpacing))
        .padding(ui::Edge::horizontal, 16)
        .padding(ui::Edge::vertical, verticalMargin)
        .maxWidth(1e300, ui::Alignment::leading())
        .contentShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 12, .continuous = true});
  });
}

std::shared_ptr<ui::Menu> textContextMenu(bool isSharedConversation, std::function<void()> copy,
                                          std::function<void()> select, std::function<void()> regenerate) {
  auto item = [](std::string title, std::string image, std::function<void()> handler) {
    ui::MenuAction a = ui::MenuAction::make(std::move(title), std::move(handler));
    a.imageName = std::move(image);
    return ui::MenuElement(std::move(a));
  };
  std::vector<ui::MenuElement> items{item("Copy", "square.on.square", std::move(copy)),
                                     item("Select", "selection.pin.in.out", std::move(select))};
  if (!isSharedConversation) items.push_back(item("Regenerate", "arrow.clockwise", std::move(regenerate)));
  return ui::Menu::make("", std::move(items));
}

ui::Node TextViewWrapper(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel,
                         models::Conversation conversation, std::string messageID,
                         std::string displayedZorbMessageContent, double verticalMargin, double appearDelay,
                         std::function<void()> copyToClipboard) {
  return Component([model = std::move(markdownViewModel), conversation = std::move(conversation),
                    messageID = std::move(messageID), text = std::move(displayedZorbMessageContent), verticalMargin,
                    appearDelay, copy = std::move(copyToClipboard)](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto presentingSelect = ctx.state<bool>(false);
    Node body = TextView(model, text, messageID, verticalMargin)
                    .accessibilityLabel("Message from zorb")
                    .maxWidth(1e300, ui::Alignment::leading());
    if (!services->gate(markdown::kMarkdownSelectionGate)) {
      const bool shared = conversation.shareLinkID.has_value();
      std::weak_ptr<ReplyServices> weak = services;
      body = body.contextMenu([shared, copy, presentingSelect, weak, messageID] {
        return textContextMenu(
            shared, [copy] { if (copy) copy(); }, [presentingSelect] { presentingSelect.set(true); },
            [weak, messageID] {
              auto s = weak.lock();
              if (s && s->chat) {
                s->chat->regenerateResponse(messageID, std::nullopt, chat::ChatViewModel::RegenerateOptions::none());
              }
            });
      });
    }
    body = body.sheet(presentingSelect.binding(), [text] { return message::SelectView(text); });
    ui::Animation fade = ui::Animation::spring(0.1, 1);
    fade.delay = appearDelay;
    return body.transition(ui::AnyTransition::opacity()).animation(fade);
  });
}

ui::Node ActionsViewWrapper(const models::Message& message, bool isLastMessage, std::function<void()> copyToClipboard) {
  // The bar keeps the text sizes up to extra-extra-large; the text around
  // it grows further.
  return ActionsView(message, isLastMessage, std::move(copyToClipboard)).padding(ui::Edge::horizontal, 16);
}

ui::Node GeneratedImagesViewWrapper(std::vector<models::GeneratedImage> generatedImages, double) {
  return Component([initial = std::move(generatedImages)](ui::BuildContext& ctx) {
    auto images = ctx.state<std::vector<models::GeneratedImage>>(initial);
    auto model = ctx.environmentObject<ZorbMessageViewModel>();
    Node grid = GeneratedImagesView(images.get()).padding(ui::Edge::horizontal, 16);
    if (!model) return grid;
    return grid.onReceive([model, images] {
      auto sub = std::make_shared<runtime::Cancellable>(model->messageUpdate.sink([images](const models::Message& m) {
        // An equal list leaves the state alone: the grid is not rebuilt.
        if (!(m.generatedImages == images.get())) images.set(m.generatedImages);
      }));
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace zorb::conversation::reply
