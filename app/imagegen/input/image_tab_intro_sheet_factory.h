// The image tab's intro sheet as the chat screen presents it: the chat
// screen lies below the image tab, so the assembly hands it this factory.
// The content's dismiss runs from the sheet's close button, its action from
// "Try it out".
//
// Declarative node; built on the main loop.
//
//   inputs.makeSheet = imageTabIntroSheetFactory();
#pragma once

#include "app/conversation/screen/lumora_intro.h"

namespace zorb::imagegen {

conversation::screen::ImageTabIntroSheetFactory imageTabIntroSheetFactory();

}  // namespace zorb::imagegen
