// SelectableViewHierarchy: the middle-generation renderer's OldViewHierarchy
// made of declarative nodes: open texts joined by the rules of
// OldViewHierarchy and finished views. A text closed in by views, or left
// open when the views are made, becomes one ViewContentConsolidatedText (a
// selectable text view); `makeViews` stacks a whole hierarchy into one view.
//
// Values; built on the loader's render queues (nodes may be made on any
// thread) and shown on the main loop.
//
//   SelectableViewHierarchy h = SelectableViewHierarchy::merged(renderer.visitChildren(document));
//   ui::Node reply = makeViews(h, configuration.componentSpacing);
#pragma once

#include "app/markdown/selectable_views/old_view_hierarchy.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

struct HierarchyTextViews {
  // The text with defaults filled in where runs have none (paragraph
  // spacing 12 and line spacing 2, the label colour, the body font) and
  // every line feed at its very end removed.
  static ui::AttributedString finishedText(const ui::AttributedString& text);
  // ViewContentConsolidatedText of the finished text, with a new identity.
  static ui::Node makeTextView(const ui::AttributedString& text);
  static ui::Node padded(ui::Node view, double leading);
};

using SelectableViewHierarchy = OldViewHierarchy<ui::Node, HierarchyTextViews>;

// A text leaf: its text view alone; anything else: its views (open texts
// made into text views) in a leading-aligned stack with `spacing` between
// them, each identified by its position.
ui::Node makeViews(const SelectableViewHierarchy& hierarchy, double spacing);

}  // namespace zorb::markdown
