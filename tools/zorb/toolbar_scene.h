// The toolbar's scene: signs in through the session job, puts the chat
// screen with its toolbar in each look over a real chat view model (the
// toolbar's development flag values in force: presets, typeaheads from the
// backend, the backend's model list), and draws, in order:
//
//   toolbar-presets            a new chat: the preset row over the bar
//   toolbar-typeaheads         text typed with the keyboard up: the
//                              backend's suggestions over the bar
//   toolbar-follow-ups         after a real turn: the follow-up row led by
//                              the model-steering chip
//   toolbar-model-menu         the model menu over the bar
//   toolbar-model-popover      the model popover over the bar
//   toolbar-supplementary      the supplementary panel in its own window
//   toolbar-read-aloud-loading, -playing, -paused, -failed
//                              the read-aloud bar over a scripted player
//
// `zorb --png-toolbar DIR` draws them all in the four looks into DIR with an
// index.html; `zorb --png FILE --screen toolbar-follow-ups` draws one.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene toolbarScene();

}  // namespace zorb::tools
