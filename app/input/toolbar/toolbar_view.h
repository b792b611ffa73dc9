// ToolbarView: the toolbar's declarative content at the bottom of the chat
// screen: the three input bars side by side, of which the pager shows one
// (the image page's controls, forced dark, one page width to the right of
// the chat bar, and the companion bar two widths to the right, shown only on
// the companions page without grid or loading avatar), and above them, as an
// overlay on the toolbar's top edge that never changes its height, the
// follow-up row (led by the steering chip) or, while follow-ups are shown
// inside the replies, the steering chip alone, with the jump-to-bottom
// button. The chat bar is told whether presets and typeaheads may show; it
// draws those rows itself.
//
// The measured size goes to the toolbar view model's `toolbarContentSize`
// and the app's copy, the window frame to `toolbarContentFrame`; the rows
// keep their touches under "FollowUp", "ModelSteeringView" and
// "JumpDownWrapper" (the last only while the transcript is not at its
// bottom). A downward swipe (under 8 points across, over 10 down, no text
// selected) dismisses the keyboard and pauses button presses for 1 s. The
// toolbar fades out in full-screen mode and while a reasoning paragraph is
// selected.
//
// Declarative node; built on the main loop.
//
//   Node toolbar = ToolbarView({.toolbar = model, .chat = chat, .composer = composer, .content = content,
//                               .makeInputBar = [&](bool presets, bool typeaheads) { return bar(presets); }});
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/chat/chat_view_model.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_rows.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct ToolbarViewConfig {
  std::shared_ptr<ToolbarViewModel> toolbar;
  // None (a picture): chips do nothing.
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<CompositionManager> composer;
  std::shared_ptr<ToolbarContentModel> content;
  std::function<bool(const std::string& gate)> gate;
  // What the content model does not know: keyboard, voice mode, pager,
  // education tip, companion, read-aloud bar, typeaheads; none: defaults.
  std::function<ToolbarRowInputs()> inputs;
  // The chat input bar, told whether presets and typeaheads may show.
  std::function<ui::Node(bool showPresets, bool showTypeaheads)> makeInputBar;
  // The image page's controls and the companion bar (told whether
  // typeaheads may show and whether the pager shows it); none: nothing in
  // their place.
  std::function<ui::Node()> makeImageControls;
  std::function<ui::Node(bool showTypeaheads, bool visible)> makeCompanionBar;
  // The jump-to-bottom button, which wraps the button itself (not the room
  // around it) in the touch region it is handed; none: no button.
  std::function<ui::Node(std::function<ui::Node(ui::Node)> touchRegion)> makeJumpDownButton;
  // The transcript's scroll state, which the follow-up row scrolls; none:
  // it scrolls nothing.
  std::shared_ptr<appui::ZorbScrollViewModel> scroll;
  // Kept alive with the toolbar: what answers its action signals.
  std::shared_ptr<void> actions;
};

ui::Node ToolbarView(ToolbarViewConfig config);

}  // namespace zorb::input
