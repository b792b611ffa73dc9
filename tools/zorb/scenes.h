// Every scene of the app program (scene.h), in the order the gallery draws
// them. Each scene lives in a file of its own and is listed here once.
#pragma once

#include <vector>

#include "tools/zorb/scene.h"

namespace zorb::tools {

const std::vector<ScreenScene>& screenScenes();

}  // namespace zorb::tools
