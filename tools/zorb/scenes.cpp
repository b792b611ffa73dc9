#include "tools/zorb/scenes.h"

#include "tools/zorb/voice_scene.h"
#include "tools/zorb/sign_in_job.h"
#include "tools/zorb/toolbar_scene.h"

namespace zorb::tools {

const std::vector<ScreenScene>& screenScenes() {
  static const std::vector<ScreenScene> kScenes = [] {
    std::vector<ScreenScene> scenes;
    scenes.push_back(signInScene());
    scenes.push_back(conversationLongScene());
    scenes.push_back(whatsNewScene());
    scenes.push_back(atmosphericScene());
    scenes.push_back(conversationScene());
    scenes.push_back(composerScene());
    scenes.push_back(rootScene());
    scenes.push_back(messagesScene());
    scenes.push_back(mainScene());
    scenes.push_back(mainPagesScene());
    scenes.push_back(reasoningScene());
    scenes.push_back(repliesScene());
    scenes.push_back(tasksScene());
    scenes.push_back(sidebarErrorScene());
    scenes.push_back(lumoraScene());
    scenes.push_back(lumoraOpenedBeforeScene());
    scenes.push_back(lumoraMinimalGateScene());
    scenes.push_back(toolbarScene());
    scenes.push_back(toolbarSamplesScene());
    scenes.push_back(voiceScene());
    scenes.push_back(settingsScene());
    return scenes;
  }();
  return kScenes;
}

}  // namespace zorb::tools
