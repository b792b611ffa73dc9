// MarkdownViewWrapper and RawMarkdownView: a markdown text on screen
// without a loader or view model from the caller. The wrapper asks the
// feature gate "markdown_selection_enabled" on every evaluation: on, the
// declarative markdown view with a new content loader (selectable text
// rendered off the main loop); off, the legacy declarative view (rendered
// synchronously, no selection). The raw view always takes the declarative
// view, with options of its caller's choosing. Both pass default options
// (the wrapper) or the caller's, no message id and no instant loading, and
// each keeps one view model for as long as it keeps its identity.
//
// The loader and the legacy view come from the services: how loaders render
// and which renderer draws the legacy path are the app's wiring.
//
// Which renderer generation draws a reply (the same table is in README.md):
//
//   Picked by                         | Shown by (loader)               | Renderer (result)        | Folder
//   ----------------------------------|---------------------------------|--------------------------|------------------
//   nothing: the UIKit transcript's   | the transcript's content view   | Renderer                 | components/
//   reply cells always use it         | (ContentLoader)                 | (ViewHierarchy           |
//                                     |                                 | components)              |
//   ----------------------------------|---------------------------------|--------------------------|------------------
//   gate "markdown_selection_enabled" | DeclarativeMarkdownView         | LessOldRenderer          | selectable_views/
//   on; always for RawMarkdownView    | (OldContentLoader)              | (OldViewHierarchy: one   |
//   and other direct uses of          |                                 | view, selectable text)   |
//   DeclarativeMarkdownView           |                                 |                          |
//   ----------------------------------|---------------------------------|--------------------------|------------------
//   gate "markdown_selection_enabled" | LegacyDeclarativeMarkdownView   | OldRenderer              | view_contents/
//   off                               | (no loader: renders in its body | (ViewContent list,       |
//                                     | on the main loop)               | consolidated into one    |
//                                     |                                 | view)                    |
//
// Built anywhere; evaluated on the main loop.
//
//   MarkdownViewServices services{gate, [&] { return makeLoader(); }, legacyView};
//   Node artifact = MarkdownViewWrapper(services, markdown);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/markdown/feature_gate.h"
#include "app/markdown/selectable_views/declarative_markdown_view.h"

namespace zorb::markdown {

inline constexpr const char* kMarkdownSelectionGate = "markdown_selection_enabled";

struct MarkdownViewServices {
  FeatureGate featureGate;
  // A new content loader (one per evaluation).
  std::function<std::shared_ptr<MarkdownContentLoader>()> makeContentLoader;
  // The legacy declarative markdown view of (model, text, options).
  std::function<ui::Node(std::shared_ptr<MarkdownViewModel>, std::string, MarkdownOptions)> legacyView;
};

ui::Node MarkdownViewWrapper(MarkdownViewServices services, std::string text);
ui::Node RawMarkdownView(MarkdownViewServices services, std::string text, MarkdownOptions markdownOptions);

}  // namespace zorb::markdown
