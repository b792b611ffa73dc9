// Replies whose reply markup tags are cut by the stream, rendered by both
// older renderers: at every cut from the end of a tag's name to the end of
// its closing tag, no block view is handed the fence mask, an inline citation
// still streaming is handed to no view, a tag these renderers show as code is
// handed exactly the tag text that has arrived, and a streaming artifact's
// body leaves out the fence written around it.
#include <gtest/gtest.h>

#include "app/markdown/markdown_preprocessor.h"
#include "app/markdown/selectable_views/less_old_renderer.h"
#include "app/markdown/selectable_views/markdown_content_loader.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "tests/app/markdown/recording_block_views.h"
#include "tests/app/markdown/streaming_tag_replies.h"

namespace zorb::markdown::legacy_streaming_tags {
namespace {

using testing::Cut;
using testing::cutsInsideTags;
using testing::isCitation;
using testing::kMask;
using testing::kReplies;
using testing::RecordedBlocks;
using testing::Reply;

LegacyRenderServices recording(const std::shared_ptr<RecordedBlocks>& r) {
  LegacyRenderServices s;
  s.views = testing::recordingBlockViews(r);
  return s;
}

// What the middle generation hands its block views for `text`.
std::shared_ptr<RecordedBlocks> middle(const std::string& text) {
  auto r = std::make_shared<RecordedBlocks>();
  const std::string prepared = MarkdownContentLoader::prepareText(text);
  LessOldRenderer renderer(prepared, RendererConfiguration::shared(), nullptr, recording(r));
  (void)renderer.visitChildren(markup::parseDocument(prepared));
  return r;
}

// What the oldest generation hands its block views for `text`.
std::shared_ptr<RecordedBlocks> oldest(const std::string& text) {
  auto r = std::make_shared<RecordedBlocks>();
  const std::string prepared = MarkdownPreprocessor::preprocess(text, *RegexOptions::shared());
  OldRenderer renderer(prepared, OldRendererConfiguration::makeDefault(), {}, nullptr, recording(r));
  (void)renderer.visitChildren(markup::parseDocument(prepared));
  return r;
}

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \n"), last = s.find_last_not_of(" \n");
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

TEST(LegacyStreamingTagsTest, ATagCutByTheStreamReachesNoViewMaskedOrFenced) {
  const struct {
    const char* name;
    std::shared_ptr<RecordedBlocks> (*render)(const std::string&);
    bool readsToolUseCards, readsArtifacts;
  } generations[] = {{"middle", middle, true, true}, {"oldest", oldest, false, false}};
  for (const auto& generation : generations) {
    for (const Reply& reply : kReplies) {
      for (const Cut& cut : cutsInsideTags(reply.text, reply.kind)) {
        const std::string version = reply.text.substr(0, cut.at);
        const std::string tagText = version.substr(cut.tag);
        const std::string label = std::string(generation.name) + ", " + reply.name + " cut at " +
                                  std::to_string(cut.at) + ":\n" + version;
        const std::shared_ptr<RecordedBlocks> r = generation.render(version);
        const bool mayBeCitation = reply.kind == ReplyTagKind::inlineRenderCard &&
                                   (isCitation(tagText) || tagText.find('>') == std::string::npos);
        const bool shownAsCode = !mayBeCitation && reply.kind != ReplyTagKind::artifact &&
                                 !(reply.kind == ReplyTagKind::toolUsageCard && generation.readsToolUseCards);
        std::vector<std::string> tagCode;
        for (const auto& [language, code] : r->code) {
          EXPECT_EQ(code.find(kMask), std::string::npos) << label;
          if (code.starts_with("<")) tagCode.push_back(code);
        }
        if (shownAsCode) {
          ASSERT_EQ(tagCode.size(), 1u) << label;
          EXPECT_EQ(tagCode[0], trimmed(tagText)) << label;
        } else {
          EXPECT_TRUE(tagCode.empty()) << "a raw tag shown as code: " << tagCode[0] << "\n" << label;
        }
        for (const RawArtifact& artifact : r->artifacts) {
          EXPECT_EQ(artifact.content.find(kMask), std::string::npos) << label;
          const std::size_t body = tagText.find('>') + 1;
          EXPECT_EQ(artifact.content, trimmed(tagText.substr(body))) << label;
        }
        if (reply.kind == ReplyTagKind::artifact && generation.readsArtifacts && tagText.find('>') != std::string::npos) {
          EXPECT_EQ(r->artifacts.size(), 1u) << label;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zorb::markdown::legacy_streaming_tags
