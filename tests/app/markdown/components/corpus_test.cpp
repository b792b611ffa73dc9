// Real-world replies rendered through the whole pipeline, whole and as the
// streamed prefixes a reply passes through, with every gate on.
#include <gtest/gtest.h>

#include "app/markdown/components/content_loader.h"
#include "tests/app/markdown/corpus_fixture.h"

namespace zorb::markdown {
namespace {

using testing::readCorpus;

RendererServices allOn() {
  RendererServices s;
  s.gate = [](std::string_view) { return true; };
  s.typesetter.inlineSVG = testing::standInInlineFormula;
  s.typesetter.displayImage = [](const std::string&) -> Result<ui::Image> { return ui::Image::named("f", {4, 4}); };
  return s;
}

std::map<std::size_t, int> kinds(const ComponentList& list) {
  std::map<std::size_t, int> counts;
  for (const auto& c : list) counts[c.content.index()]++;
  return counts;
}

template <class T>
constexpr std::size_t kind() {
  return ViewComponentContent(T{}).index();
}

TEST(MarkdownCorpusTest, RepliesRenderToTheExpectedBlocks) {
  const struct {
    const char* file;
    std::vector<std::pair<std::size_t, int>> atLeast;
  } cases[] = {
      {"tables.md", {{kind<component::Table>(), 2}}},
      {"nested_lists.md", {{kind<component::CodeBlock>(), 1}, {kind<component::BlockQuote>(), 1}}},
      {"code.md", {{kind<component::CodeBlock>(), 3}, {kind<component::WebView>(), 1}, {kind<component::Task>(), 1}}},
      {"mathematics.md", {{kind<component::LaTeX>(), 4}}},
      {"citations.md",
       {{kind<component::Card>(), 1}, {kind<component::ImageGeneration>(), 1}, {kind<component::Artifact>(), 1}}},
      {"mixed_streaming.md", {{kind<component::Artifact>(), 1}, {kind<component::LaTeX>(), 1}}},
  };
  for (const auto& c : cases) {
    const std::string text = readCorpus(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    ComponentList list = ContentLoader::render(text, false, RendererConfiguration::shared(), false, allOn());
    auto counts = kinds(list);
    EXPECT_EQ(counts[kind<component::Unsupported>()], 0) << c.file;
    for (auto [k, n] : c.atLeast) EXPECT_GE(counts[k], n) << c.file << " kind " << k;
  }
}

TEST(MarkdownCorpusTest, CitationsAndArtifactsSurviveTheWholePipeline) {
  ComponentList list =
      ContentLoader::render(readCorpus("citations.md"), false, RendererConfiguration::shared(), false, allOn());
  bool citation = false, pill = false;
  for (const auto& c : list) {
    if (auto text = std::get_if<component::Text>(&c.content)) {
      for (const auto& run : text->text().runs()) {
        if (run.attributes.link && run.attributes.link->starts_with("zorb://citation?card_id=card-1")) citation = true;
        if (run.attributes.link && text->text().substring(run.range).string() == " 10 ") pill = true;
      }
      EXPECT_EQ(text->text().string().find("<br>-"), std::string::npos);
    }
    if (auto artifact = std::get_if<component::Artifact>(&c.content)) {
      EXPECT_FALSE(artifact->isGenerating);
      EXPECT_NE(artifact->content.find("```python"), std::string::npos) << artifact->content;
    }
  }
  EXPECT_TRUE(citation);
  EXPECT_TRUE(pill);
}

TEST(MarkdownCorpusTest, EveryStreamedPrefixRenders) {
  for (const char* file : {"tables.md", "nested_lists.md", "code.md", "mathematics.md", "citations.md", "mixed_streaming.md"}) {
    const std::string text = readCorpus(file);
    for (std::size_t cut = 1; cut < text.size(); cut += 13) {
      ComponentList list = ContentLoader::render(text.substr(0, cut), false, RendererConfiguration::shared(), false, allOn());
      EXPECT_FALSE(list.empty()) << file << " at " << cut;
    }
  }
}

}  // namespace
}  // namespace zorb::markdown

namespace zorb::markdown {
namespace {

TEST(MarkdownCorpusTest, AStreamingArtifactDoesNotShowItsOwnClosingFence) {
  const std::string open =
      "Intro\n\n<ordaArtifact artifact_id=\"a\" artifact_version_id=\"v\" title=\"T\" contentType=\"text/plain\">\n";
  static const struct {
    const char* body;
    const char* content;
  } cases[] = {
      {"Still being", "Still being"},
      {"code:\n```py\nx = 1\n```", "code:\n```py\nx = 1\n```"},
      {"code:\n```py\nx = 1", "code:\n```py\nx = 1"},
  };
  for (const auto& c : cases) {
    ComponentList list = ContentLoader::render(open + c.body, false, RendererConfiguration::shared(), false, {});
    ASSERT_EQ(list.size(), 2u) << c.body;
    const auto& artifact = std::get<component::Artifact>(list[1].content);
    EXPECT_TRUE(artifact.isGenerating);
    EXPECT_EQ(artifact.content, c.content);
  }
}

TEST(MarkdownCorpusTest, FormulasTypesetThroughTheRealTypesetter) {
  RendererServices services{.typesetter = FormulaTypesetter::using_(LaTeXRenderer::shared())};
  ComponentList list = ContentLoader::render("Let $x^2$ be\n\n$$\n\\frac{a}{b}\n$$\n", false,
                                             RendererConfiguration::shared(), false, services);
  ASSERT_EQ(list.size(), 2u);
  const auto& text = std::get<component::Text>(list[0].content).text();
  EXPECT_EQ(text.attributes(4).alternateDescription, "x^2");
  ASSERT_TRUE(text.attributes(4).attachment);
  EXPECT_FALSE(text.attributes(4).attachment->image->isEmpty());
  const auto& formula = std::get<component::LaTeX>(list[1].content);
  EXPECT_EQ(formula.latexString, "\n\\frac{a}{b}\n");
  EXPECT_FALSE(formula.image().isEmpty());
}

}  // namespace
}  // namespace zorb::markdown
