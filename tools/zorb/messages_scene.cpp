#include "tools/zorb/scenes.h"

#include <chrono>
#include <memory>

#include "app/root/driver.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// Long-presses `what` (the prompt's bubble, or its text) and picks
// `action` from the menu it shows, as a person does; `inset` presses that
// far inside its top leading corner instead of at its centre.
runtime::Task<Result<void>> pressAndChoose(AppRun& run, ui::ViewQuery what, std::string action, double inset) {
  ui::View* shown = nullptr;
  const bool found = co_await run.waitUntil([&] { return (shown = run.hands->findVisible(what)) != nullptr; }, 10s);
  if (!found) co_return Error("zorb", "the prompt does not show");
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

SceneStep pressAndChooseStep(ui::ViewQuery what, std::string action, double inset = 0) {
  return act([what, action, inset](AppRun& run, const SceneRun&) { return pressAndChoose(run, what, action, inset); });
}

// The prompt's text inside its bubble.
ui::ViewQuery promptText() {
  return [](const ui::View& v) {
    return dynamic_cast<const ui::AttributedTextView*>(&v) && v.superview() &&
           v.superview()->className() == "UserMessageBubbleView";
  };
}

std::string firstMessageID(AppRun& run) {
  const std::vector<models::Message> messages = root::shownMessages(*run.app);
  return messages.empty() ? std::string() : messages.front().localID;
}

// Waits until the conversation's first message is (`same`) or is not the
// one `first` holds, its turn finished.
SceneStep awaitFirstMessage(std::shared_ptr<std::string> first, bool same, std::string what) {
  return act([first, same, what](AppRun& run, const SceneRun&) -> runtime::Task<Result<void>> {
    return [](AppRun& run, std::shared_ptr<std::string> first, bool same, std::string what) -> runtime::Task<Result<void>> {
      auto reached = [&] {
        answerAppPrompts(run);
        return replyFinished(run) && (firstMessageID(run) == *first) == same;
      };
      const bool done = co_await run.waitUntil(reached, 60s);
      if (!done) co_return Error("zorb", what);
      run.settle(1);
      co_return Result<void>();
    }(run, first, same, what);
  });
}

// The switcher under the prompt: its backward chevron.
SceneStep tapEarlierVersion() {
  return actNow([](AppRun& run, const SceneRun&) -> Result<void> {
    ui::View* switcher = run.hands->findVisible(ui::byType("SiblingSwitcherActionView"));
    if (!switcher) return Error("zorb", "the prompt has no version switcher");
    // The backward chevron is the switcher's leading end.
    const ui::Rect frame = run.hands->frameInWindow(*switcher);
    run.hands->tap({frame.minX() + 6, frame.midY()});
    return {};
  });
}

// Sending the edit leaves the composer holding the keyboard. Pulling the
// transcript down onto the keyboard puts it away, as a person does to read
// the reply, so the composer is back at the foot of the screen.
SceneStep putKeyboardAway() {
  return actNow([](AppRun& run, const SceneRun&) -> Result<void> {
    ui::Window& window = run.app->window();
    if (!window.isKeyboardVisible()) return {};
    const ui::Rect bounds = window.bounds();
    const double from = bounds.height() * 0.3;
    const double onto = window.keyboardFrame().minY() + window.keyboardFrame().height() / 2;
    run.hands->drag(ui::Point{bounds.midX(), from}, ui::Point{0, onto - from}, 0.3);
    run.settle(1);
    if (window.isKeyboardVisible()) return Error("zorb", "a pull on the transcript leaves the keyboard up");
    return {};
  });
}

}  // namespace

// The edit: "Edit" from the bubble's menu (pressed in its padding, off the
// text) puts the prompt back into the composer, where the person adds to it
// and sends it again, then pulls the transcript to put the keyboard away;
// the switcher goes back to the first version; a long press on the prompt's
// text selects a word and shows its menu, where the person selects all of it.
ScreenScene messagesScene() {
  auto first = std::make_shared<std::string>();
  SceneStep keepFirst = actNow([first](AppRun& run, const SceneRun&) {
    *first = firstMessageID(run);
    return Result<void>();
  });
  return stepScene("messages", {},
                   {{sendScenePrompt(kDefaultPrompt), awaitReply(), keepFirst,
                     pressAndChooseStep(ui::byType("UserMessageBubbleView"), "Edit", 6), send(" Answer in one sentence."),
                     awaitFirstMessage(first, false, "the edit did not finish"), putKeyboardAway(), draw("messages-edited"),
                     tapEarlierVersion(), awaitFirstMessage(first, true, "the first version did not come back"),
                     draw("messages-first-version"), pressAndChooseStep(promptText(), "Select All"),
                     draw("messages-select")}});
}

}  // namespace zorb::tools
