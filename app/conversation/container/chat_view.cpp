/*
 * Layers the chat screen, the optional canvas and the fitting buttons, and ties them to the view
 * models' publishers. Sinks attached in onReceive copy the published flags into the component's
 * state, from which the body is built. The fitting buttons never write that state: they change the
 * MainScreenState, and the change comes back through the same sinks. Reconnect and scene signals
 * leave the body alone and start detached tasks on the main loop.
 */
#include "app/conversation/container/chat_view.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;
using ui::Node;

// Serves "Done" directly and "Cancel" as its last step. With full-screen mode off, the paging
// switch is left as it stands.
void finishAppearanceFitting(MainScreenState& main) {
  main.isFittingModeEnabled.send(false);
  if (main.isFullscreenModeEnabled.value()) {
    main.isFullscreenModeEnabled.send(false);
    main.disableHorizontalPaging.send(false);
  }
}

void cancelAppearanceFitting(const std::shared_ptr<MainScreenState>& main) {
  // `done` goes to a function that the main state itself holds; a strong pointer kept there would
  // make the state own itself.
  std::weak_ptr<MainScreenState> weak = main;
  auto done = [weak] {
    if (auto m = weak.lock()) finishAppearanceFitting(*m);
  };
  // Fitting mode stays on until the handler calls `done`. Without a handler nothing else would end
  // it, so `done` runs at once.
  if (main->stopAppearanceFitting) {
    main->stopAppearanceFitting(done);
  } else {
    done();
  }
}

namespace {

const ui::ShapeSpec& capsule() {
  static const ui::ShapeSpec shape{ui::ShapeKind::capsule, 0, true};
  return shape;
}

// The order of the modifiers matters: padding and the outer frame come before the background, so
// it fills the whole button. A text 50 wide gives a capsule 82 by 40, which is also the touch
// area.
Node fittingLabel(const std::string& text, ui::Color foreground, Node background) {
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

// The fitting mode's two buttons, at either end of a row along the top.
Node fittingButtons(const std::shared_ptr<MainScreenState>& main) {
  std::weak_ptr<MainScreenState> weak = main;
  // The border lies over the button and must let touches through, or it would take the taps.
  Node cancel = Button(fittingLabel("Cancel", ui::Color::white(), appui::BackgroundHighlightView(0.5, 0.1))
                           .overlay(appui::StrokeBorder::standard(capsule()).allowsHitTesting(false)),
                       [weak] {
                         if (auto m = weak.lock()) cancelAppearanceFitting(m);
                       })
                    .accessibilityIdentifier("fittingCancel");
  Node done = Button(fittingLabel("Done", ui::Color::black(), Capsule().fill(ui::Color::white())),
                     [weak] {
                       if (auto m = weak.lock()) finishAppearanceFitting(*m);
                     })
                  .accessibilityIdentifier("fittingDone");
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, {cancel, Spacer(), done})
      .padding(ui::Edge::top, 64)
      .padding(ui::Edge::horizontal, 16)
      .transition(ui::TransitionKind::opacity);
}

}  // namespace

Node ChatView(ChatViewParts parts) {
  // Checked before the component is made, since the builder below uses all three without testing
  // them. The optional parts are tested where they are used.
  if (!parts.mainViewModel || !parts.chatViewModel || !parts.makeChatScreen) {
    std::fprintf(stderr, "ChatView: made without its main view model, chat view model or chat screen\n");
    std::abort();
  }
  return Component([parts](ui::BuildContext& ctx) {
    // Seeded from the current values, so the first build is right before any sink is attached.
    auto isCharacterPresented = ctx.state<bool>(parts.mainViewModel->isCharacterPresented.value());
    auto isFitting = ctx.state<bool>(parts.mainViewModel->isFittingModeEnabled.value());
    auto showEducation = ctx.state<std::optional<std::string>>(std::nullopt);

    // Both layers keep their identity when they change places, so the chat
    // screen's controller is made once.
    Node screen = HostedController(parts.makeChatScreen).accessibilityIdentifier("chatViewController").id("chatScreen");
    Node body;
    if (parts.voiceCanvas) {
      const bool gate = parts.chatViewModel->host().checkGate(kCameraUIImprovementsGate);
      Node canvas = parts.voiceCanvas().id("voiceCanvas");
      // ZStack draws its last child on top, so the order of the list is the whole difference
      // between the two cases.
      body = ChatViewRules::canvasOnTop(gate, isCharacterPresented.get()) ? ZStack({screen, canvas})
                                                                          : ZStack({canvas, screen});
    } else {
      body = ZStack({screen});
    }
    const bool fitting = isFitting.get();
    body = body.overlay(fitting ? fittingButtons(parts.mainViewModel) : EmptyNode(), ui::Alignment::topLeading())
               .animation(ui::Animation::easeInOut(), fitting);
    // Applied after the overlay, so the age check's modifier wraps the fitting buttons too.
    if (parts.ageVerification) body = parts.ageVerification(body);

    // The sinks hold the chat view model weakly, so a subscription alone does not keep it alive.
    // The loop is held as a plain pointer and must outlive them.
    std::weak_ptr<chat::ChatViewModel> weakChat = parts.chatViewModel;
    auto main = parts.mainViewModel;
    runtime::MainLoop* loop = &parts.loop;
    auto scene = parts.sceneDidBecomeActive;
    auto education = parts.showEducation;
    return body
        .onReceive([main, weakChat, loop, scene, education, isCharacterPresented, isFitting,
                    showEducation]() -> std::function<void()> {
          auto subscriptions = std::make_shared<runtime::CancellableSet>();
          main->isCharacterPresented.sink([isCharacterPresented](bool on) {
            // A value the state already holds is not written again.
            if (on != isCharacterPresented.get()) isCharacterPresented.set(on);
          }).store(*subscriptions);
          main->isFittingModeEnabled.sink([isFitting](bool on) {
            if (on != isFitting.get()) isFitting.set(on);
          }).store(*subscriptions);
          if (education) {
            education->sink([showEducation](const std::optional<std::string>& tip) {
              ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { showEducation.set(tip); });
            }).store(*subscriptions);
          }
          if (auto chat = weakChat.lock()) {
            // A reply the server is still writing: the screen reattaches to it.
            chat->conversationsManager()->tasks().reconnectConversation()
                .sink([weakChat, loop](const std::optional<models::Conversation>& conversation) {
                  auto c = weakChat.lock();
                  // The conversation sent serves as a signal only; the id passed on is that of the
                  // conversation selected when it arrives.
                  if (!c || !conversation) return;
                  const std::string selected = c->conversationsManager()->list().selectedConversationLocalID().value();
                  // The lambda captures nothing and takes its values as parameters, because a
                  // coroutine copies parameters into its own frame, while captures would die with
                  // the temporary lambda at the first suspension. The strong pointer keeps the
                  // chat view model alive until the reconnection ends.
                  runtime::spawnDetached(*loop, [](std::shared_ptr<chat::ChatViewModel> c,
                                                   std::string id) -> runtime::Task<void> {
                    (void)co_await c->reconnectToInflightResponse(std::move(id));
                  }(c, selected));
                })
                .store(*subscriptions);
          }
          if (scene) {
            // With activations at 0, 10.0, 10.2 and 10.4 seconds, the first is dropped, 10.0
            // starts a reload, and 10.4 stands for the rest of the burst once the second is over.
            ChatViewRules::resumeSignals(*scene, *loop)
                .sink([weakChat, loop](const std::monostate&) {
                  runtime::spawnDetached(*loop, [](std::weak_ptr<chat::ChatViewModel> weak) -> runtime::Task<void> {
                    // Locked only when the task runs: if the chat view model is gone by then,
                    // nothing happens; otherwise it is held until the reload ends.
                    if (auto c = weak.lock()) co_await c->reloadForReconnect();
                  }(weakChat));
                })
                .store(*subscriptions);
          }
          // This function carries the set, so the subscriptions last as long as it is kept, and
          // running it ends them together. Tasks already started are detached and go on.
          return [subscriptions] { subscriptions->clear(); };
        })
        .accessibilityIdentifier("chatView");
  });
}

}  // namespace zorb::conversation
