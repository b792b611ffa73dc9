#include "tools/zorb/scenes.h"

namespace zorb::tools {

const std::vector<ScreenScene>& screenScenes() {
  static const std::vector<ScreenScene> kScenes = [] {
    std::vector<ScreenScene> scenes;
    return scenes;
  }();
  return kScenes;
}

}  // namespace zorb::tools
