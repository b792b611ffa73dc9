/*
 * Mounts the same run of words inside and outside a table and checks which view shows it: a label
 * in the table, a selectable but not editable text view elsewhere.
 */
#include "app/markdown/selectable_views/view_content_consolidated_text.h"

#include <gtest/gtest.h>

#include "app/markdown/custom_ui_text_view.h"
#include "app/markdown/markdown_environment.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"

namespace zorb::markdown {
namespace {

TEST(ViewContentConsolidatedTextTest, InsideATableTheRunIsPlainTextElsewhereSelectable) {
  for (bool inTable : {true, false}) {
    MarkdownOptions options = MarkdownOptions::shared();
    options.isInTable = inTable;
    ui::TestApp app;
    app.setRoot(ViewContentConsolidatedText(ui::AttributedString("Some words"), "id")
                    .environment(markdownOptionsKey(), options));
    app.advance(0.1);
    auto* text = dynamic_cast<CustomUITextView*>(app.find(ui::byType("CustomUITextView")));
    // The two lookups are exact opposites, so a run shown by both views, or by neither, fails in
    // either pass of the loop.
    EXPECT_EQ(text != nullptr, !inTable);
    EXPECT_EQ(dynamic_cast<ui::Label*>(app.find(ui::byText("Some words"))) != nullptr, inTable);
    if (text) {
      EXPECT_TRUE(text->isSelectable);
      EXPECT_FALSE(text->isEditable);
      EXPECT_EQ(text->text(), "Some words");
      EXPECT_GT(app.frameInWindow(*text).height(), 0);
    }
  }
}

}  // namespace
}  // namespace zorb::markdown
