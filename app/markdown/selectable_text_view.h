// SelectableTextView: one block of finished attributed text in a
// declarative tree, shown by a `CustomUITextView` so that the user can
// select and copy it. Read-only, never scrolls, no insets or padding; sizes
// itself to its text for the width it is offered and follows the user's
// text size. Its edit menu adds "Select All" (unless all is selected or the
// system already offers it) and "Unselect" (for a selection) as second
// entries.
//
// Measuring text is the expensive part of layout, so `sizeThatFits` answers
// the current size while the offered width stays within 5 points of it and
// the text and text size are the ones last measured. New text whose plain
// string equals the shown one is ignored; other new text goes through
// `updateAttributedText`, which fades in what was appended.
//
// Values built anywhere; the view and its coordinator live on the main loop
// (the coordinator as long as its text view).
//
//   Node run = SelectableTextView{ContentSizeCategory::large, text, "uuid"}.body()
//                  .fixedSize(false, true);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/custom_ui_text_view.h"
#include "platform/ui/core/content_size_category.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

struct SelectableTextView {
  // The text view's delegate: it remembers the last size computation and
  // builds the edit menu.
  class Coordinator : public ui::AttributedTextViewDelegate {
   public:
    explicit Coordinator(ui::ContentSizeCategory dynamicTypeSize) : dynamicTypeSize(dynamicTypeSize) {}
    std::optional<std::string> sizedText;
    ui::ContentSizeCategory dynamicTypeSize;

    std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                       const std::vector<ui::MenuElement>& suggested) override;
  };

  // The text view of one SelectableTextView; it keeps its coordinator.
  class TextView : public CustomUITextView {
   public:
    std::shared_ptr<Coordinator> coordinator;
  };

  ui::ContentSizeCategory dynamicTypeSize = ui::ContentSizeCategory::large;
  ui::AttributedString text;
  std::string uuid;  // the caller's identity for the view; not read here

  std::shared_ptr<Coordinator> makeCoordinator() const;
  // The configured text view: selectable, not editable, no scrolling, clear,
  // no insets or padding, fonts following the text size.
  std::shared_ptr<TextView> makeUIView(std::shared_ptr<Coordinator> coordinator) const;
  void updateUIView(TextView& view) const;
  // The size the view takes for `proposal` (no width: the platform's
  // expanded fitting width; an infinite one: 0 by 0); measures (and places
  // the rules of thematic breaks) only when the reuse rule above does not
  // hold. The layout's infinite proposal (1e300) counts as infinite.
  ui::Size sizeThatFits(const ui::ProposedSize& proposal, TextView& view) const;

  // The view in a declarative tree; the text size comes from the traits.
  ui::Node body() const;
};

// `transform(view)` when `condition` holds, else `view` unchanged.
template <class Transform>
ui::Node applyIf(ui::Node view, bool condition, Transform transform) {
  return condition ? transform(std::move(view)) : view;
}

}  // namespace zorb::markdown
