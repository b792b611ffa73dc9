// The sidebar's own pages drawn from the app for a signed-in person with a
// history (its Tasks row shows above the conversations): the
// history failing to load (the development backend fails its listing), and
// the tasks the sidebar's Tasks row presents: none, the editor of a new
// one, a list of tasks made in it, and the editor once the daily tasks'
// allowance is used up.
//
//   zorb --png tasks.png --screen tasks-list
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene tasksScene();
ScreenScene sidebarErrorScene();

}  // namespace zorb::tools
