// ToolbarView: the toolbar's declarative content: the chat input bar with,
// above it, the follow-up row (with its steering chip) or, while follow-ups
// are shown inside the replies, the steering chip alone. The rows stand on
// the toolbar's top edge as an overlay, so showing or hiding them never
// changes the toolbar's height. The input bar is told whether presets and
// typeahead suggestions may show; it draws those rows itself.
//
// The measured size goes to the toolbar view model's `toolbarContentSize`
// (when it changes); the rows keep their touches under "FollowUp" and
// "ModelSteeringView".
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
};

ui::Node ToolbarView(ToolbarViewConfig config);

}  // namespace zorb::input
