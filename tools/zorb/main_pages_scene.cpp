#include <chrono>
#include <utility>

#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/main_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The tabs are a signed-in person's: after "Skip" on the sign-in screen the
// person signs in with Google from the top bar; then the three tabs are
// tapped in turn, each page drawn in every look.
runtime::Task<Result<void>> drawPages(AppRun& run, const SceneRun& scene) {
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  const std::pair<const char*, const char*> pages[] = {{"main-chat", "Ask"}, {"main-lumora", "Lumora"}, {"main-companions", "Companions"}};
  for (const auto& [state, tab] : pages) {
    if (!scene.wants(state)) continue;
    if (!co_await tapTabAsAPersonWould(run, tab)) co_return Error("zorb", std::string("the tab ") + tab + " is not there to tap");
    if (auto drawn = co_await drawLooks(run, scene, state); !drawn) co_return drawn;
  }
  co_return Result<void>();
}

}  // namespace

ScreenScene mainPagesScene() {
  return {"main-pages",
          {"main-chat", "main-lumora", "main-companions"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "main-pages", {}, drawPages);
          }};
}

}  // namespace zorb::tools
