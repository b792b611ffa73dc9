// SelectableTextView: one block of finished attributed text inside a
// declarative tree, shown by a CustomUITextView so that the user can select
// and copy it: read-only, never scrolling, as high as its text for the width
// offered, following the user's text size. Its coordinator remembers the
// last measurement (the text and text size it was made for), so that the
// frequent size questions of the declarative layout are answered without a
// new layout while the width (within 5 points), the text and the text size
// stay the same; it also builds the edit menu, which gains "Select All" and
// "Unselect" beside the system's suggestions.
//
// A value; the view, its coordinator and the bridge operations live on the
// main loop.
//
//   Node block = SelectableTextView{category, text, uuid}.body().fixedSize(false, true);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/custom_ui_text_view.h"
#include "platform/ui/core/content_size_category.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

class SelectableTextView {
 public:
  class Coordinator {
   public:
    Coordinator(std::optional<std::string> sizedText, ui::ContentSizeCategory dynamicTypeSize)
        : sizedText(std::move(sizedText)), dynamicTypeSize(dynamicTypeSize) {}

    // The plain text and text size of the last measurement.
    std::optional<std::string> sizedText;
    ui::ContentSizeCategory dynamicTypeSize;

    // The edit menu of `textView`'s selection: the suggestions in their
    // order with "Select All" (unless everything is selected or a
    // suggestion already has that title) and "Unselect" (for a selection
    // that is not empty) inserted as the second entries, "Select All" first.
    std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& textView, std::vector<ui::MenuElement> suggested) const;
  };

  ui::ContentSizeCategory dynamicTypeSize = ui::ContentSizeCategory::large;
  ui::AttributedString text;
  std::string uuid;

  std::shared_ptr<Coordinator> makeCoordinator() const;
  // A read-only, selectable text view without insets, padding or scrolling,
  // whose edit menu the coordinator builds.
  std::shared_ptr<CustomUITextView> makeUIView(const std::shared_ptr<Coordinator>& coordinator) const;
  // New text reaches the view only when its characters differ (the new part
  // fades in); a change of attributes alone is not applied.
  void updateUIView(CustomUITextView& view) const;
  // The size for a proposal (an absent width measures at the expanded
  // fitting width, an infinite one as 0 by 0); places the text's rules.
  ui::Size sizeThatFits(const ui::ProposedSize& proposal, CustomUITextView& view, Coordinator& coordinator) const;

  // The declarative node bridging to the view.
  ui::Node body() const;
};

}  // namespace zorb::markdown
