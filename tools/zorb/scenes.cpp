/*
 * Gathers the scenes into one list by calling each scene's function in turn, so the order of the
 * calls is the order callers see.
 */
#include "tools/zorb/scenes.h"

#include "tools/zorb/voice_scene.h"
#include "tools/zorb/sign_in_job.h"
#include "tools/zorb/toolbar_scene.h"

namespace zorb::tools {

const std::vector<ScreenScene>& screenScenes() {
  // Built on the first call; later calls return the same list.
  static const std::vector<ScreenScene> kScenes = {
      signInScene(), conversationLongScene(), whatsNewScene(), atmosphericScene(), conversationScene(),
      composerScene(), rootScene(), messagesScene(), mainScene(), mainPagesScene(), reasoningScene(),
      repliesScene(), tasksScene(), sidebarErrorScene(), lumoraScene(), lumoraOpenedBeforeScene(),
      lumoraMinimalGateScene(), toolbarScene(), voiceScene(), settingsScene(), viewerScene(),
  };
  return kScenes;
}

}  // namespace zorb::tools
