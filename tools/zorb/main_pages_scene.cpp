#include "tools/zorb/scenes.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

// A signed-in person's page behind the top bar's tab `tab`.
SceneShot page(const char* tab, const char* state) {
  return {signInWithGoogle("ann@example.com"), tapTab(tab), draw(state)};
}

}  // namespace

ScreenScene mainPagesScene() {
  return stepScene("main-pages", {},
                   {page("Ask", "main-chat"), page("Lumora", "main-lumora"), page("Companions", "main-companions")});
}

}  // namespace zorb::tools
