#include "app/conversation/container/chat_view.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/background_highlight_view.h"
#include "platform/runtime/task.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace std::chrono_literals;
using namespace ui::nodes;
using ui::Node;

void finishAppearanceFitting(MainViewModel& main) {
  main.isFittingModeEnabled.send(false);
  if (main.isFullscreenModeEnabled.value()) {
    main.isFullscreenModeEnabled.send(false);
    main.disableHorizontalPaging.send(false);
  }
}

void cancelAppearanceFitting(const std::shared_ptr<MainViewModel>& main) {
  std::weak_ptr<MainViewModel> weak = main;
  auto done = [weak] {
    if (auto m = weak.lock()) finishAppearanceFitting(*m);
  };
  if (main->stopAppearanceFitting) {
    main->stopAppearanceFitting(done);
  } else {
    done();
  }
}

namespace {

Node fittingButton(const std::string& title, bool primary, std::function<void()> action) {
  Node label = Text(title)
                   .font(ui::Font::systemFont(15, ui::FontWeight::medium))
                   .foregroundColor(primary ? ui::Color::black() : ui::Color::white())
                   .frame(std::nullopt, 20)
                   .padding(ui::Edge::horizontal, 16)
                   .frame(std::nullopt, 40);
  const ui::ShapeSpec capsule{.kind = ui::ShapeKind::capsule};
  label = primary ? label.background(Capsule().fill(ui::Color::white()))
                  : label.background(appui::BackgroundHighlightView(0.5, 0.1)).clipShape(capsule);
  return Button(label.contentShape(capsule), std::move(action)).accessibilityIdentifier("chat.fitting." + title);
}

// The fitting mode's two buttons at the top-leading corner.
Node fittingButtons(const std::shared_ptr<MainViewModel>& main) {
  std::weak_ptr<MainViewModel> weak = main;
  return HStack({fittingButton("Cancel", false,
                               [weak] {
                                 if (auto m = weak.lock()) cancelAppearanceFitting(m);
                               }),
                 fittingButton("Done", true,
                               [weak] {
                                 if (auto m = weak.lock()) finishAppearanceFitting(*m);
                               })})
      .padding(ui::Edge::top, 64)
      .padding(ui::Edge::horizontal, 16)
      .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::topLeading())
      .transition(ui::AnyTransition::opacity());
}

}  // namespace

Node ChatView(ChatViewParts parts) {
  if (!parts.mainViewModel || !parts.chatViewModel || !parts.makeChatScreen) {
    std::fprintf(stderr, "ChatView: made without its main view model, chat view model or chat screen\n");
    std::abort();
  }
  return Component([parts](ui::BuildContext& ctx) {
    auto isCharacterPresented = ctx.state<bool>(parts.mainViewModel->isCharacterPresented.value());
    auto isFitting = ctx.state<bool>(parts.mainViewModel->isFittingModeEnabled.value());
    Node screen = HostedController(parts.makeChatScreen).accessibilityIdentifier("chat.screen");
    std::vector<Node> layers;
    if (parts.voiceCanvas) {
      // Over the chat screen; behind it, with the camera interface gate on,
      // unless a companion is up.
      const bool gate = parts.chatViewModel->host().checkGate(kCameraUIImprovementsGate);
      const bool front = !gate || isCharacterPresented.get();
      if (front) {
        layers = {screen, parts.voiceCanvas()};
      } else {
        layers = {parts.voiceCanvas(), screen};
      }
    } else {
      layers = {screen};
    }
    Node body = ZStack(std::move(layers));
    if (isFitting.get()) body = ZStack({body, fittingButtons(parts.mainViewModel)});
    if (parts.ageVerification) body = parts.ageVerification(body);

    std::weak_ptr<chat::ChatViewModel> weakChat = parts.chatViewModel;
    auto main = parts.mainViewModel;
    runtime::MainLoop* loop = &parts.loop;
    auto scene = parts.sceneDidBecomeActive;
    return body.onReceive([main, weakChat, loop, scene, isCharacterPresented, isFitting]() -> std::function<void()> {
      auto subscriptions = std::make_shared<runtime::CancellableSet>();
      main->isCharacterPresented.sink([isCharacterPresented](bool on) {
        if (on != isCharacterPresented.get()) isCharacterPresented.set(on);
      }).store(*subscriptions);
      main->isFittingModeEnabled.sink([isFitting](bool on) {
        if (on != isFitting.get()) ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { isFitting.set(on); });
      }).store(*subscriptions);
      if (auto chat = weakChat.lock()) {
        // A reply the server is still writing: the screen reattaches to it.
        chat->conversationsManager->tasks().reconnectConversation()
            .sink([weakChat, loop](const std::optional<models::Conversation>& conversation) {
              auto c = weakChat.lock();
              if (!c || !conversation) return;
              const std::string selected = c->conversationsManager->list().selectedConversationLocalID().value();
              runtime::spawnDetached(*loop, [](std::shared_ptr<chat::ChatViewModel> c, std::string id) -> runtime::Task<void> {
                (void)co_await c->reconnectToInflightResponse(std::move(id));
              }(c, selected));
            })
            .store(*subscriptions);
      }
      if (scene) {
        scene->dropFirst()
            .throttle(1s, *loop, true)
            .sink([weakChat, loop](const std::monostate&) {
              if (auto c = weakChat.lock()) runtime::spawnDetached(*loop, c->reloadForReconnect());
            })
            .store(*subscriptions);
      }
      return [subscriptions] { subscriptions->clear(); };
    });
  });
}

}  // namespace zorb::conversation
