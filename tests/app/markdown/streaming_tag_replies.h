// Replies holding each kind of reply markup tag, and the cuts a stream makes
// inside their tags, for the tests of tags still streaming.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/markdown/markdown_options.h"

namespace zorb::markdown::testing {

inline constexpr std::string_view kMask = "<|CODE_FENCE_MACRO|>";

inline std::string citation(const std::string& card, const std::string& id) {
  return "<zorb:render card_id=\"" + card + "\" card_type=\"citation_card\" type=\"render_inline_citation\">"
         "<argument name=\"citation_id\">" + id + "</argument></zorb:render>";
}

struct Reply {
  const char* name;
  ReplyTagKind kind;
  std::string text;
};

inline const Reply kReplies[] = {
    {"inline citations", ReplyTagKind::inlineRenderCard,
     "The guide explains the steps" + citation("cite-1", "1") + " and a post agrees" + citation("cite-2", "2") +
         ".\n\nThat is all.\n"},
    {"an inline citation in a list item", ReplyTagKind::inlineRenderCard,
     "Sources:\n\n- The fox guide" + citation("cite-1", "1") + "\n- A post\n"},
    {"a render card", ReplyTagKind::inlineRenderCard,
     "Today's weather:\n\n<zorb:render card_id=\"w-1\" card_type=\"weather_card\"></zorb:render>\n\nEnjoy the sun.\n"},
    {"a rich-content card", ReplyTagKind::inlineCard,
     "What people are saying:\n\n<zorb:richcontent id=\"posts-1\" type=\"vane_posts_card\"></zorb:richcontent>\n\n"
     "More below.\n"},
    {"an artifact holding code", ReplyTagKind::artifact,
     "Here are your notes:\n\n<ordaArtifact artifact_id=\"notes-1\" artifact_version_id=\"v1\" title=\"Trip notes\" "
     "contentType=\"text/markdown\">\n# Trip notes\n\n```python\nprint(\"day 1\")\n```\n\nPack light.\n"
     "</ordaArtifact>\n\nTell me what to change.\n"},
    {"a generated image", ReplyTagKind::inlineImage,
     "Here is your fox:\n\n<image_generation_card id=\"img-1\" query=\"a red fox\" size=\"1024x1024\" position=\"0\">"
     "</image_generation_card>\n\nDo you like it?\n"},
    {"image search results", ReplyTagKind::inlineSearchImage,
     "Lighthouses:\n\n<images_search_card id=\"s-1\" query=\"lighthouses\" size=\"4\" position=\"0\">"
     "</images_search_card>\n\nThe second is the oldest.\n"},
    {"a tool-use card", ReplyTagKind::toolUsageCard,
     "Let me look.\n\n<orda:tool_usage_card><orda:tool_usage_card_id>call-1</orda:tool_usage_card_id>"
     "<orda:tool_name>web_search</orda:tool_name><orda:tool_args>{\"q\":\"fox\"}</orda:tool_args>"
     "</orda:tool_usage_card>\n\nFound it.\n"},
};

inline bool isCitation(const std::string& tagText) { return tagText.find("render_inline_citation") != std::string::npos; }

// A cut of a reply inside one of its tags: where the tag begins and where
// the text is cut.
struct Cut {
  std::size_t tag, at;
};

// The cuts of `text` inside its tags of `kind`: from just after the tag's
// name to just before the end of its closing tag.
inline std::vector<Cut> cutsInsideTags(const std::string& text, ReplyTagKind kind) {
  const std::string name(ReplyTags::tagName(kind));
  const std::string opening = "<" + name, closing = "</" + name + ">";
  std::vector<Cut> cuts;
  for (std::size_t tag = text.find(opening); tag != std::string::npos;) {
    const std::size_t end = text.find(closing, tag) + closing.size();
    for (std::size_t at = tag + opening.size(); at < end; ++at) cuts.push_back({tag, at});
    tag = text.find(opening, end);
  }
  return cuts;
}

}  // namespace zorb::markdown::testing
