#include "tools/zorb/messages_scene.h"

#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/kit/sibling_switcher_action_view.h"
#include "app/root/zorb_app.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/chat_job.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// Long-presses `what` (the prompt's bubble, or its text) and picks
// `action` from the menu it shows, as a person does; `inset` presses that
// far inside its top leading corner instead of at its centre.
runtime::Task<Result<void>> pressAndChoose(AppRun& run, ui::ViewQuery what, std::string action, double inset = 0) {
  ui::View* shown = nullptr;
  if (!co_await run.waitUntil([&] { return (shown = run.hands->findVisible(what)) != nullptr; }, 10s)) {
    co_return Error("zorb", "the prompt does not show");
  }
  const ui::Rect frame = run.hands->frameInWindow(*shown);
  run.hands->longPress(inset > 0 ? ui::Point{frame.minX() + inset, frame.minY() + inset}
                                 : ui::Point{frame.midX(), frame.midY()});
  ui::SystemRecorder& system = run.app->window().system();
  if (!system.chooseMenuAction(action)) {
    std::string offered;
    if (system.menuOpen && !system.menus.empty()) {
      for (const auto& child : system.menus.back()->children) {
        if (const auto* a = std::get_if<ui::MenuAction>(&child)) offered += " " + a->title;
      }
    }
    co_return Error("zorb", "the prompt's menu has no " + action + " (it has:" + offered + ")");
  }
  run.settle(1);
  co_return Result<void>();
}

ui::ViewQuery promptBubble() { return ui::byType("UserMessageBubbleView"); }

// The prompt's text inside its bubble.
ui::ViewQuery promptText() {
  return [](const ui::View& v) {
    return dynamic_cast<const ui::AttributedTextView*>(&v) && v.superview() &&
           v.superview()->className() == "UserMessageBubbleView";
  };
}

runtime::Task<Result<void>> drawMessages(AppRun& run, const SceneRun& scene) {
  const std::string prompt = scene.prompt.empty() ? std::string(kDefaultPrompt) : scene.prompt;
  chat::ConversationsManager& store = *run.app->conversations();
  if (auto sent = co_await sendAsAPersonWould(run, prompt); !sent) co_return sent.error();
  if (auto reply = co_await waitForReply(run, 60s); !reply) co_return reply.error();
  const std::string first = store.list().selectedConversation().messages.front().localID;

  // The edit: "Edit" from the bubble's menu (pressed in its padding, off
  // the text) puts the prompt back into the composer, where the person
  // adds to it and sends it again.
  if (auto chosen = co_await pressAndChoose(run, promptBubble(), "Edit", 6); !chosen) co_return chosen.error();
  if (auto sent = co_await sendAsAPersonWould(run, " Answer in one sentence."); !sent) co_return sent.error();
  auto edited = [&] {
    answerAppPrompts(run);
    return replyFinished(run) && store.list().selectedConversation().messages.front().localID != first;
  };
  if (!co_await run.waitUntil(edited, 60s)) co_return Error("zorb", "the edit did not finish");
  run.settle(1);
  if (auto written = co_await drawLooks(run, scene, "messages-edited"); !written) co_return written;

  if (scene.wants("messages-first-version")) {
    // The switcher under the prompt: its backward chevron.
    auto* switcher = dynamic_cast<conversation::SiblingSwitcherActionView*>(
        run.hands->findVisible(ui::byType("SiblingSwitcherActionView")));
    if (!switcher) co_return Error("zorb", "the prompt has no version switcher");
    run.hands->tap(switcher->backwardButton());
    auto switched = [&] { return store.list().selectedConversation().messages.front().localID == first; };
    if (!co_await run.waitUntil(switched, 5s)) co_return Error("zorb", "the first version did not come back");
    run.settle(1);
    if (auto written = co_await drawLooks(run, scene, "messages-first-version"); !written) co_return written;
  }
  if (scene.wants("messages-select")) {
    // A long press on the prompt's text selects a word and shows its
    // menu, where the person selects all of it.
    if (auto chosen = co_await pressAndChoose(run, promptText(), "Select All"); !chosen) co_return chosen.error();
    if (auto written = co_await drawLooks(run, scene, "messages-select"); !written) co_return written;
  }
  co_return Result<void>();
}

}  // namespace

ScreenScene messagesScene() {
  return {"messages",
          {"messages-edited", "messages-first-version", "messages-select"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "messages", {}, drawMessages);
          }};
}

}  // namespace zorb::tools
