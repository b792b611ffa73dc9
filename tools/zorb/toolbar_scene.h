// The toolbar's scene: the assembled app signed in as a new person, who
// types in the composer, sends real turns and taps the toolbar's buttons,
// drawn in order:
//
//   toolbar-presets            a new chat: the preset row over the bar
//   toolbar-typeaheads         text typed with the keyboard up: the
//                              backend's suggestions over the bar
//   toolbar-follow-ups         after a real turn: the follow-up row led by
//                              the model-steering chip
//   toolbar-model-menu         the model button's menu over the bar
//   toolbar-read-aloud-playing, -paused
//                              a reply read aloud from its speech button,
//                              then paused from the bar
//   toolbar-read-aloud-loading, -failed
//                              replies whose speech the backend holds back
//                              or fails ("[read-aloud:...]" in the prompt)
//   toolbar-model-popover      the model button opened for the older
//                              popover (the chat screen's header of this
//                              build draws no popover: the button shows open)
//   toolbar-supplementary      the add button's panel in its own window
//   toolbar-supplementary-photos
//                              the panel with "Recent photos" opened on the
//                              device library's pictures (the three with the chat control menu's gate off:
//                              the person signs out and back in after the
//                              development flag values turned it off)
//
// `zorb toolbar DIR` draws them all in the four looks into DIR with an
// index.html; `zorb screens --png FILE --screen toolbar-follow-ups` draws one.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene toolbarScene();

}  // namespace zorb::tools
