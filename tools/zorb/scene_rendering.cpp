#include "tools/zorb/scene_rendering.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/cards/zorb_card_view.h"
#include "app/markdown/content/reply_rendering.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

const std::shared_ptr<const markdown::MarkdownContentServices>& sceneMarkdown(runtime::MainLoop& loop) {
  // One per loop, kept for the life of the process: the scenes' views hold
  // its services.
  static std::map<runtime::MainLoop*, markdown::ReplyRendering*> made;
  markdown::ReplyRendering*& rendering = made[&loop];
  if (!rendering) {
    auto created = markdown::ReplyRendering::create(
        {.loop = &loop, .cardView = [](const models::ZorbCard& card) { return cards::ZorbCardView(card); }});
    if (!created) {
      std::fprintf(personMessages(), "zorb: %s\n", created.error().describe().c_str());
      std::exit(1);
    }
    rendering = created->release();
  }
  return rendering->services();
}

}  // namespace zorb::tools
