/*
 * Puts off the choice between plain and selectable text until the component is built, because the
 * table flag and text size come from the build context. The closure therefore owns the text and
 * the identity.
 */
#include "app/markdown/selectable_views/view_content_consolidated_text.h"

#include "app/markdown/markdown_environment.h"
#include "app/markdown/selectable_text_view.h"

namespace zorb::markdown {

using namespace ui::nodes;

ui::Node ViewContentConsolidatedText(ui::AttributedString stringText, std::string uuid) {
  return Component([stringText = std::move(stringText), uuid = std::move(uuid)](ui::BuildContext& ctx) {
    if (ctx.environment(markdownOptionsKey()).isInTable) return Text(stringText);
    SelectableTextView view{ctx.traits().preferredContentSizeCategory, stringText, uuid};
    return view.body().fixedSize(false, true);
  });
}

}  // namespace zorb::markdown
