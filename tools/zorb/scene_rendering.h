// The markdown renderer services of the program's scenes that still make
// their own chat view model or reply cells instead of drawing the assembled
// app: the app's kind (the typesetter, the highlighter, the card library's
// views), made once for each loop that asks and kept until the process
// exits.
//
// Main loop only.
//
//   auto chat = chat::ChatViewModel::create({..., .rendering = sceneMarkdown(loop)->renderer, ...});
#pragma once

#include <memory>

#include "app/markdown/content/markdown_content_services.h"
#include "platform/runtime/main_loop.h"

namespace zorb::tools {

const std::shared_ptr<const markdown::MarkdownContentServices>& sceneMarkdown(runtime::MainLoop& loop);

}  // namespace zorb::tools
