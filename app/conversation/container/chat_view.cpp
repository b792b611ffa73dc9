#include "app/conversation/container/chat_view.h"

#include <chrono>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

const ui::ShapeSpec& capsule() {
  static const ui::ShapeSpec shape{ui::ShapeKind::capsule, 0, true};
  return shape;
}

void leaveFittingMode(const ChatViewMainModel& main) {
  if (main.isFittingModeEnabled) main.isFittingModeEnabled->send(false);
  if (main.isFullscreenModeEnabled && main.isFullscreenModeEnabled->value()) {
    main.isFullscreenModeEnabled->send(false);
    if (main.disableHorizontalPaging) main.disableHorizontalPaging->send(false);
  }
}

runtime::Task<void> cancelFitting(ChatViewMainModel main) {
  if (main.revertStagedAppearance) {
    if (auto revert = main.revertStagedAppearance()) co_await std::move(*revert);
  }
  leaveFittingMode(main);
}

ui::Node fittingLabel(const std::string& text, ui::Color foreground, ui::Node background) {
  return Text(text)
      .font(ui::Font::systemFont(15, ui::FontWeight::medium))
      .foregroundColor(foreground)
      .frame(std::nullopt, 20)
      .padding(ui::Edge::horizontal, 16)
      .frame(std::nullopt, 40)
      .background(std::move(background))
      .clipShape(capsule())
      .contentShape(capsule());
}

ui::Node fittingButtons(runtime::MainLoop& loop, const ChatViewMainModel& main) {
  ui::Node cancel = Button(fittingLabel("Cancel", ui::Color::white(), appui::BackgroundHighlightView(0.5, 0.1))
                               .overlay(appui::StrokeBorder::standard(capsule()).allowsHitTesting(false)),
                           [&loop, main] { runtime::spawnDetached(loop, cancelFitting(main)); })
                        .accessibilityIdentifier("fittingCancel");
  ui::Node done = Button(fittingLabel("Done", ui::Color::black(), Capsule().fill(ui::Color::white())),
                         [main] { leaveFittingMode(main); })
                      .accessibilityIdentifier("fittingDone");
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, {cancel, Spacer(), done})
      .padding(ui::Edge::top, 64)
      .padding(ui::Edge::horizontal, 16)
      .transition(ui::TransitionKind::opacity);
}

}  // namespace

ui::Node ChatView(ChatViewDependencies dependencies) {
  auto d = std::make_shared<ChatViewDependencies>(std::move(dependencies));
  return Component([d](ui::BuildContext& ctx) {
    auto isCharacterPresented = ctx.state<bool>(false);
    auto isFittingMode = ctx.state<bool>(d->main.isFittingModeEnabled && d->main.isFittingModeEnabled->value());
    auto showEducation = ctx.state<std::optional<std::string>>(std::nullopt);

    ui::Node screen = HostedController(d->makeChatViewController).accessibilityIdentifier("chatViewController");
    ui::Node canvas = d->makeVoiceCanvas ? d->makeVoiceCanvas() : EmptyNode();
    const bool improvements = d->gate && d->gate("ios_camera_ui_improvements_enabled");
    const bool onTop = ChatViewRules::canvasOnTop(improvements, isCharacterPresented.get());
    ui::Node stack = onTop ? ZStack({screen, canvas}) : ZStack({canvas, screen});

    const bool fitting = isFittingMode.get();
    stack = stack.overlay(fitting ? fittingButtons(d->loop, d->main) : EmptyNode(), ui::Alignment::topLeading())
                .animation(ui::Animation::easeInOut(), fitting);

    std::weak_ptr<ChatViewDependencies> weak = d;
    return stack
        .onReceive([weak, isCharacterPresented, isFittingMode, showEducation] {
          auto subs = std::make_shared<runtime::CancellableSet>();
          auto d = weak.lock();
          if (!d) return std::function<void()>([] {});
          if (auto* presented = d->main.isCharacterPresented) {
            subs->push_back(presented->sink([isCharacterPresented](bool v) {
              if (isCharacterPresented.get() != v) isCharacterPresented.set(v);
            }));
          }
          if (auto* fittingMode = d->main.isFittingModeEnabled) {
            subs->push_back(fittingMode->sink([isFittingMode](bool v) {
              if (isFittingMode.get() != v) isFittingMode.set(v);
            }));
          }
          if (d->showEducation) {
            subs->push_back(d->showEducation->sink([showEducation](const std::optional<std::string>& id) {
              ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { showEducation.set(id); });
            }));
          }
          if (auto chat = d->chat) {
            auto& loop = d->loop;
            std::weak_ptr<chat::ChatViewModel> weakChat = chat;
            subs->push_back(chat->conversationsManager->tasks().reconnectConversation().sink(
                [weakChat, &loop](const std::optional<models::Conversation>& conversation) {
                  auto c = weakChat.lock();
                  if (!conversation || !c) return;
                  const std::string selected = c->conversationsManager->list().selectedConversationLocalID().value();
                  runtime::spawnDetached(loop, [](std::shared_ptr<chat::ChatViewModel> c,
                                                  std::string id) -> runtime::Task<void> {
                    (void)co_await c->reconnectToInflightResponse(std::move(id));
                  }(c, selected));
                }));
            if (d->sceneDidBecomeActive) {
              subs->push_back(ChatViewRules::resumeSignals(*d->sceneDidBecomeActive, loop)
                                  .sink([weakChat, &loop](std::monostate) {
                                    runtime::spawnDetached(loop, [](std::weak_ptr<chat::ChatViewModel> weak)
                                                                     -> runtime::Task<void> {
                                      if (auto c = weak.lock()) co_await c->reloadForReconnect();
                                    }(weakChat));
                                  }));
            }
          }
          return std::function<void()>([subs] { subs->clear(); });
        })
        .accessibilityIdentifier("chatView");
  });
}

}  // namespace zorb::conversation
