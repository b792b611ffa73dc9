// DeclarativeMarkdownView: one markdown text (a reply, a reasoning trace)
// shown through a content loader, which renders it off the main loop with
// the middle-generation renderer and delivers a finished view. The view
// shows the last view delivered to it and keeps showing it while a newer
// text renders. A text of a message can also be shown from the views the
// loader rendered ahead of time (exactly that message and text), and each
// evaluation without a delivered view announces the message on the loader.
// `instantLoad` renders synchronously on every evaluation instead.
//
// Each request carries a renderer configuration built afresh from the view
// environment (fonts, colours, spacing, list, table and theme settings,
// the formula scale following the text size), the view's options and the
// environment's registry of block directives.
//
// Built anywhere; evaluated on the main loop, where the loader delivers.
//
//   Node reply = DeclarativeMarkdownView{model, loader, text, messageID, MarkdownOptions::shared(), false}.body();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/block_directive_renderer.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/markdown_view_model.h"
#include "app/markdown/renderer_configuration.h"
#include "app/markdown/selectable_views/old_content_loader.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {
class BuildContext;
}

namespace zorb::markdown {

// The loader of the declarative markdown views: finished nodes, rendered
// with the registry of block directives of the view that asked.
using MarkdownContentLoader = OldContentLoader<ui::Node, std::shared_ptr<const BlockDirectiveRenderer>>;

struct DeclarativeMarkdownView {
  std::shared_ptr<MarkdownViewModel> markdownViewModel;
  std::shared_ptr<MarkdownContentLoader> contentLoader;
  std::string text;
  std::optional<std::string> messageID;
  MarkdownOptions markdownOptions;
  bool instantLoad = false;

  ui::Node body() const;
};

// The renderer configuration a markdown view builds from its environment,
// with `options`; the formula scale follows the text size of the traits.
RendererConfiguration rendererConfiguration(const ui::BuildContext& ctx, const MarkdownOptions& options);

}  // namespace zorb::markdown
