// Real-world replies rendered through both older renderers into views that a
// window lays out, whole and as the prefixes a streamed reply passes through.
#include <gtest/gtest.h>

#include "app/markdown/selectable_views/markdown_content_loader.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "corpus_fixture.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/attributed_text_view.h"

namespace zorb::markdown {
namespace {

const char* const kCorpus[] = {"tables.md", "nested_lists.md", "code.md", "mathematics.md", "citations.md",
                               "mixed_streaming.md"};

using testing::readCorpus;

LegacyRenderServices services() {
  LegacyRenderServices s;
  s.gate = [](std::string_view) { return true; };
  s.typesetter.inlineSVG = testing::standInInlineFormula;
  return s;
}

// The legacy markdown view of a text: preprocessed, parsed and rendered by
// the oldest renderer, consolidated at the top.
ui::Node oldestPath(const std::string& text) {
  auto model = std::make_shared<MarkdownViewModel>();
  return LegacyDeclarativeMarkdownView<OldRenderer>{model, text, MarkdownOptions{}, services().gate, services()}.body();
}

ui::Node middlePath(const std::string& text) {
  return renderSelectableView(MarkdownContentLoader::prepareText(text), RendererConfiguration::shared(), nullptr, services());
}

// The words of the text the window shows, joined.
std::string corpusShownText(ui::TestApp& app) {
  std::string out;
  for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty(); })) {
    out += ui::shownText(*v) + "\n";
  }
  return out;
}

TEST(LegacyCorpusTest, RepliesShowTheirTextThroughBothOlderRenderers) {
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"tables.md", "Plan"},
      {"nested_lists.md", "a compiler"},
      {"code.md", "def fib(n):"},
      {"mathematics.md", "from $5 to $10"},
      {"citations.md", "6,650 km"},
  };
  for (const auto& c : cases) {
    const std::string text = readCorpus(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    for (auto path : {&oldestPath, &middlePath}) {
      ui::TestApp app;
      app.setRoot(ui::nodes::ScrollView(path(text)));
      app.advance(0.1);
      EXPECT_NE(corpusShownText(app).find(c.shown), std::string::npos) << c.file << "\n" << app.dump();
    }
  }
}

TEST(LegacyCorpusTest, EveryStreamedPrefixRendersAndLaysOut) {
  for (const char* file : kCorpus) {
    const std::string text = readCorpus(file);
    for (std::size_t cut = 1; cut < text.size(); cut += 41) {
      for (auto path : {&oldestPath, &middlePath}) {
        ui::TestApp app;
        app.setRoot(ui::nodes::ScrollView(path(text.substr(0, cut))));
        app.layout();
      }
    }
  }
}

}  // namespace
}  // namespace zorb::markdown
