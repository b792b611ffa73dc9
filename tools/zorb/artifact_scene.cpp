#include "tools/zorb/artifact_scene.h"

#include <chrono>
#include <utility>

#include "app/root/zorb_app.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The development backend's keyword ("program") for a reply with a Python
// artifact.
constexpr const char* kPrompt = "Write me a program for the Fibonacci numbers";

runtime::Task<Result<void>> drawArtifact(AppRun& run, const SceneRun& scene) {
  if (auto sent = co_await sendAsAPersonWould(run, kPrompt); !sent) co_return sent.error();
  if (auto reply = co_await waitForReply(run, 60s); !reply) co_return reply.error();
  // The card takes the tap as a whole.
  if (!co_await tapWhenShown(run, ui::byType("ArtifactView"), 10s)) co_return Error("zorb", "the reply shows no artifact card");
  if (!co_await showsWithin(run, ui::byId("artifact-close"), 10s)) co_return Error("zorb", "the artifact sheet did not open");
  // The code comes in plain and is then drawn highlighted in its place:
  // drawn once the two no longer lie over each other.
  auto settled = [&] {
    for (ui::Window* window : run.app->windows().windows()) {
      for (const ui::LayoutFinding& f : ui::layoutAudit(*window)) {
        if (f.kind == ui::LayoutFindingKind::textOverlap) return false;
      }
    }
    return true;
  };
  if (!co_await run.waitUntil(settled, 10s)) co_return Error("zorb", "the artifact sheet's code did not settle");
  co_return co_await drawLooks(run, scene, "artifact-sheet");
}

}  // namespace

ScreenScene artifactScene() {
  return {"artifact", {"artifact-sheet"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "artifact", {}, drawArtifact);
          }};
}

}  // namespace zorb::tools
