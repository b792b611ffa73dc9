// Replies whose reply markup tags are cut by the stream: at every cut from the
// end of a tag's name to the end of its closing tag, the rendered blocks show
// neither the fence mask nor a tag's raw text as code (save the tags this
// renderer shows as code: tool-use cards always, card tags with the inline
// cards gate off), and the streamed render of each cut equals its whole one.
#include <gtest/gtest.h>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/components/incremental_renderer.h"
#include "tests/app/markdown/component_difference.h"
#include "tests/app/markdown/streaming_tag_replies.h"

namespace zorb::markdown::streaming_tags {
namespace {

using testing::Cut;
using testing::cutsInsideTags;
using testing::firstDifference;
using testing::isCitation;
using testing::kMask;
using testing::kReplies;
using testing::Reply;

RendererServices tagServices(bool gatesOn) {
  RendererServices s;
  if (gatesOn) s.gate = [](std::string_view) { return true; };
  return s;
}

ComponentList renderWhole(const std::string& text, const RendererServices& s) {
  return ContentLoader::render(text, false, RendererConfiguration::shared(), false, s);
}

// Every component, nested ones included, in document order.
void forEachComponent(const ComponentList& list, const std::function<void(const ViewComponent&)>& f) {
  for (const ViewComponent& c : list) {
    f(c);
    using namespace component;
    if (auto* quote = std::get_if<BlockQuote>(&c.content)) forEachComponent(quote->content, f);
    if (auto* table = std::get_if<Table>(&c.content)) {
      forEachComponent(table->headers, f);
      forEachComponent(table->rows, f);
    }
    if (auto* row = std::get_if<TableRow>(&c.content)) forEachComponent(row->cells, f);
    if (auto* cell = std::get_if<TableCell>(&c.content)) forEachComponent(cell->content, f);
  }
}

// The texts a component shows.
std::vector<std::string> shownTexts(const ViewComponent& c) {
  using namespace component;
  if (auto* text = std::get_if<Text>(&c.content)) return {text->text().string()};
  if (auto* code = std::get_if<CodeBlock>(&c.content)) return {code->code};
  if (auto* artifact = std::get_if<Artifact>(&c.content)) return {artifact->title, artifact->content};
  if (auto* web = std::get_if<WebView>(&c.content)) return {web->code};
  return {};
}

// Whether this renderer shows a tag of `kind` as a plain code block of its
// text: tool-use cards always; card tags with the inline cards gate off,
// except render tags that are, or may still turn out to be, inline citations
// (their opening tag has not arrived whole).
bool showsAsCode(ReplyTagKind kind, bool gatesOn, const std::string& tagText) {
  if (kind == ReplyTagKind::toolUsageCard) return true;
  if (kind == ReplyTagKind::artifact || gatesOn) return false;
  return kind != ReplyTagKind::inlineRenderCard || (!isCitation(tagText) && tagText.find('>') != std::string::npos);
}

TEST(StreamingTagsTest, ATagCutByTheStreamShowsNeitherTheMaskNorItsRawText) {
  for (bool gatesOn : {true, false}) {
    const RendererServices s = tagServices(gatesOn);
    for (const Reply& reply : kReplies) {
      IncrementalRenderer streamed(RendererConfiguration::shared(), s);
      for (const Cut& cut : cutsInsideTags(reply.text, reply.kind)) {
        const std::string version = reply.text.substr(0, cut.at);
        const std::string label = std::string(reply.name) + (gatesOn ? " (gates on)" : " (gates off)") + " cut at " +
                                  std::to_string(cut.at) + ":\n" + version;
        const ComponentList list = renderWhole(version, s);
        const std::string tagText = version.substr(cut.tag);
        const bool code = showsAsCode(reply.kind, gatesOn, tagText);
        bool codeShown = false;
        forEachComponent(list, [&](const ViewComponent& c) {
          for (const std::string& t : shownTexts(c)) EXPECT_EQ(t.find(kMask), std::string::npos) << label;
          auto* block = std::get_if<component::CodeBlock>(&c.content);
          if (!block || !block->code.starts_with("<")) return;
          ASSERT_TRUE(code) << "a raw tag shown as code: " << block->code << "\n" << label;
          // Exactly what has arrived of the tag, none of the fences around it.
          EXPECT_EQ(block->code, tagText.substr(0, tagText.find_last_not_of(" \n") + 1)) << label;
          codeShown = true;
        });
        if (code) {
          EXPECT_TRUE(codeShown) << label;
        }
        if (reply.kind == ReplyTagKind::inlineRenderCard && isCitation(reply.text)) {
          forEachComponent(list, [&](const ViewComponent& c) {
            EXPECT_FALSE(std::holds_alternative<component::Card>(c.content)) << "an inline citation shown as a card\n"
                                                                            << label;
          });
        }
        ASSERT_EQ(firstDifference(streamed.render(version), list), "") << label;
      }
    }
  }
}

TEST(StreamingTagsTest, AnArtifactStillStreamingShowsItsBodySoFar) {
  const Reply& reply = kReplies[4];
  const std::string opening = "contentType=\"text/markdown\">";
  const std::size_t bodyStart = reply.text.find(opening) + opening.size();
  const std::size_t closing = reply.text.find("</ordaArtifact>");
  for (std::size_t cut = bodyStart; cut < closing; ++cut) {
    const std::string version = reply.text.substr(0, cut);
    const ComponentList list = renderWhole(version, tagServices(false));
    ASSERT_EQ(list.size(), 2u) << version;
    const auto& artifact = std::get<component::Artifact>(list[1].content);
    EXPECT_TRUE(artifact.isGenerating);
    const std::string body = version.substr(bodyStart);
    const std::size_t first = body.find_first_not_of(" \n"), last = body.find_last_not_of(" \n");
    EXPECT_EQ(artifact.content, first == std::string::npos ? "" : body.substr(first, last - first + 1)) << version;
  }
}

TEST(StreamingTagsTest, FinishedRepliesRenderTheirTags) {
  using namespace component;
  for (bool gatesOn : {true, false}) {
    const RendererServices s = tagServices(gatesOn);
    for (const Reply& reply : kReplies) {
      const ComponentList list = renderWhole(reply.text, s);
      const std::string label = std::string(reply.name) + (gatesOn ? " (gates on)" : " (gates off)");
      std::vector<std::string> links, cards, code;
      forEachComponent(list, [&](const ViewComponent& c) {
        EXPECT_FALSE(std::holds_alternative<Unsupported>(c.content)) << label;
        if (auto* text = std::get_if<Text>(&c.content)) {
          for (const auto& run : text->text().runs()) {
            if (run.attributes.link) links.push_back(*run.attributes.link);
          }
        }
        if (auto* card = std::get_if<Card>(&c.content)) cards.push_back(card->id);
        if (auto* image = std::get_if<ImageGeneration>(&c.content)) cards.push_back(image->id);
        if (auto* block = std::get_if<CodeBlock>(&c.content)) code.push_back(block->code);
        if (auto* artifact = std::get_if<Artifact>(&c.content)) {
          EXPECT_FALSE(artifact->isGenerating) << label;
          EXPECT_EQ(artifact->content, "# Trip notes\n\n```python\nprint(\"day 1\")\n```\n\nPack light.") << label;
        }
      });
      const std::string tagText = reply.text.substr(reply.text.find("<" + std::string(ReplyTags::tagName(reply.kind))));
      if (isCitation(reply.text)) {
        ASSERT_FALSE(links.empty()) << label;
        EXPECT_TRUE(links[0].starts_with("zorb://citation?card_id=cite-1&card_type=citation_card")) << label;
        EXPECT_TRUE(cards.empty() && code.empty()) << label;
      } else if (showsAsCode(reply.kind, gatesOn, tagText)) {
        ASSERT_EQ(code.size(), 1u) << label;
        EXPECT_TRUE(code[0].starts_with("<" + std::string(ReplyTags::tagName(reply.kind)))) << label;
      } else if (reply.kind != ReplyTagKind::artifact) {
        EXPECT_EQ(cards.size(), 1u) << label;
        EXPECT_TRUE(code.empty()) << label;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::markdown::streaming_tags
