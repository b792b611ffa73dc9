// The Lumora page's camera-roll strip drawn from the app for a signed-in
// person: the gate asking for photo access (tall on a new device, text
// only under its flag, collapsed from the fourth opening of the app on),
// and photo access denied or limited in the device's settings.
//
//   zorb --png gate.png --screen feed-gate-collapsed
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene lumoraScene();
ScreenScene lumoraOpenedBeforeScene();
ScreenScene lumoraMinimalGateScene();

}  // namespace zorb::tools
