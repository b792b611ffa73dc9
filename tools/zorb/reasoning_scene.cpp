#include "tools/zorb/scenes.h"

#include <chrono>

#include "app/root/driver.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// Asked with the development backend's research-trace marker planned for
// the turn, so that the person's text shows no marker.
constexpr const char* kResearchPrompt = "When did the first punched-card loom run?";

runtime::Task<Result<void>> drawReasoning(AppRun& run, const SceneRun& scene) {
  const std::string prompt = scene.prompt.empty() ? std::string(kResearchPrompt) : scene.prompt;
  if (scene.prompt.empty()) {
    if (!run.localBackend) co_return Error("zorb", "the research scene needs the development backend in the program");
    run.localBackend->markNextTurn("researchtrace");
  }
  if (auto sent = co_await sendAsAPersonWould(run, prompt); !sent) co_return sent.error();
  // While the trace comes in: the reply's research section, live.
  auto tracing = [&] {
    answerAppPrompts(run);
    const std::optional<models::Message> m = lastReply(run);
    return m && m->plumbexItems.size() >= 2 && generatingReply(run);
  };
  if (scene.wants("reasoning-turn-section")) {
    if (!co_await run.waitUntil(tracing, 30s)) co_return Error("zorb", "the reply streamed no research trace");
    if (auto written = co_await drawLooks(run, scene, "reasoning-turn-section"); !written) co_return written;
  }
  auto finished = co_await waitForReply(run, 60s);
  if (!finished) co_return finished.error();
  if (finished->plumbexItems.empty()) co_return Error("zorb", "the reply has no research trace");
  // Once it has finished: the thinking display over the answer.
  if (auto written = co_await drawLooks(run, scene, "reasoning-turn-thinking"); !written) co_return written;
  if (scene.wants("reasoning-turn-trace")) {
    // The reply's thinking display opens the reasoning sheet.
    if (!co_await tapWhenShown(run, ui::byType("ZorbThinkingView"), 5s)) co_return Error("zorb", "the reply has no thinking display");
    auto sheetShown = [&] {
      for (ui::Window* window : run.app->windows().windows()) {
        if (!window->isHidden() && ui::WindowDriver(*window).findVisible(ui::byId("UnifiedReasoningSheet"))) return true;
      }
      return false;
    };
    if (!co_await run.waitUntil(sheetShown, 5s)) co_return Error("zorb", "the reasoning sheet did not open");
    if (auto written = co_await drawLooks(run, scene, "reasoning-turn-trace"); !written) co_return written;
  }
  co_return Result<void>();
}

}  // namespace

ScreenScene reasoningScene() {
  return {"reasoning",
          {"reasoning-turn-trace", "reasoning-turn-section", "reasoning-turn-thinking"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            // Much slower than the default, so that the trace is still
            // streaming while every look is drawn, also on a busy machine.
            runAppScene(loop, std::move(run), std::move(done), "reasoning", {.tokenInterval = 500ms}, drawReasoning);
          }};
}

}  // namespace zorb::tools
