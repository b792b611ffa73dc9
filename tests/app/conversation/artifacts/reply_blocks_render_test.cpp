// A reply of the development assistant streamed through the preprocessor
// and the middle renderer with the rich-block hooks installed: an artifact
// streams, registers, finishes and opens; charts, link blocks and tool
// cards take their blocks; a malformed tag shows nothing.
#include <gtest/gtest.h>

#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/artifacts/reply_block_views.h"
#include "app/markdown/markdown_options.h"
#include "app/markdown/markdown_preprocessor.h"
#include "app/markdown/markdown_view_model.h"
#include "app/markdown/selectable_views/less_old_renderer.h"
#include "platform/markdown/markup.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/artifact_pages.h"
#include "tools/devbackend/scripted_assistant.h"

namespace zorb::conversation::artifacts {
namespace {

using namespace ui::nodes;

// Answers yes for each feature name, and is handed to the preprocessor, the render services and
// the block hooks alike, so the three agree on what is switched on.
const markdown::FeatureGate kGate = [](std::string_view) { return true; };

// Takes raw reply text the whole way to a node: preprocess, parse, visit with the renderer, merge
// the pieces, then build the views. Parsing has to use the preprocessed text, the same string the
// renderer is given.
ui::Node render(const std::string& reply) {
  const std::string text = markdown::MarkdownPreprocessor::preprocess(reply, *markdown::RegexOptions::make(), kGate);
  markdown::LegacyRenderServices services;
  services.gate = kGate;
  // The hooks have to be in place before the renderer visits the document, since that visit
  // decides which view each block gets.
  installReplyBlockViews(services.views, kGate);
  auto configuration = markdown::RendererConfiguration::makeDefault();
  configuration.markdownOptions.shouldRenderToolUseCards = true;
  markdown::LessOldRenderer renderer(text, configuration, nullptr, services);
  auto document = markup::parseDocument(text);
  return markdown::makeViews(markdown::SelectableViewHierarchy::merged(renderer.visitChildren(document)), 12);
}

// Holds one app, one host and one model for a whole test, so successive calls of show act like a
// reply growing on screen and not like separate screens.
class StreamedReplyTest : public ::testing::Test {
 protected:
  // Takes the whole reply so far, not just the new part. The first call creates the host; later
  // calls replace the root in that same host and then let a little time pass, so each prefix is an
  // update of the previous one.
  void show(const std::string& reply) {
    ui::Node root = ScrollView(render(reply).padding(16)).environmentObject(model);
    if (!host) {
      host = &app.setRoot(root);
    } else {
      host->setRoot(root);
    }
    app.advance(0.05);
  }
  ui::TestApp app;
  ui::HostingController* host = nullptr;
  // Artifacts found while rendering are registered here. The model outlives the single renders,
  // which lets a test follow one artifact from generating to finished.
  std::shared_ptr<markdown::MarkdownViewModel> model = std::make_shared<markdown::MarkdownViewModel>();
};

TEST_F(StreamedReplyTest, AnArtifactStreamsRegistersFinishesAndOpens) {
  const std::string reply = devbackend::replyText("Make me a webpage");
  const std::size_t close = reply.find("</ordaArtifact>");
  // If the tag were missing, substr(0, npos) below would return the whole reply, and the
  // unfinished stages would not be tested.
  ASSERT_NE(close, std::string::npos);
  std::vector<std::string> opened;
  auto sub = model->activateRawArtifactIDFromMarkdown.sink([&](const std::string& id) { opened.push_back(id); });

  show(reply.substr(0, reply.find("artifact_version_id")));  // the open tag still arriving
  EXPECT_TRUE(model->rawArtifacts.value().empty());
  // The cut now lies after the complete open tag but inside the body. That is enough to register
  // the artifact as generating, while its title is not on screen yet.
  show(reply.substr(0, reply.find("<p>")));
  ASSERT_EQ(model->rawArtifacts.value().size(), 1u);
  EXPECT_TRUE(model->rawArtifacts.value()[0].isGenerating);
  EXPECT_FALSE(app.find(ui::byText("Landing page")));
  // Everything but the closing tag has arrived, so the last text of the body must already be in
  // the registered content.
  show(reply.substr(0, close));
  EXPECT_NE(model->rawArtifacts.value()[0].content.find("Baked every morning."), std::string::npos);
  show(reply);
  EXPECT_FALSE(model->rawArtifacts.value()[0].isGenerating);
  app.advance(0.6);
  ui::View* title = app.find(ui::byText("Landing page"));
  ASSERT_TRUE(title);
  EXPECT_TRUE(app.find(ui::byText("text/html")));
  app.tap(*title);
  app.advance(0.6);
  // The tap only publishes the artifact's id through the model. The list must hold exactly one id
  // before opened[0] is used below.
  ASSERT_EQ(opened, std::vector<std::string>{"page-1"});

  // The sheet runs in an app of its own but gets the same model, so the id alone is enough for it
  // to find the title and page registered by the reply.
  ui::TestApp sheet;
  sheet.setRoot(ArtifactSheetView(model, opened[0], true));
  sheet.advance(0.1);
  EXPECT_TRUE(sheet.find(ui::byText("Landing page")));
  EXPECT_TRUE(sheet.find(ui::byType("WebPageView")));
}

TEST_F(StreamedReplyTest, EachBlockKindFindsItsView) {
  show(devbackend::replyText("a chart, a drawing, a program, toolcards and malformed"));
  EXPECT_TRUE(app.find(ui::byText("Searching the web")));
  EXPECT_TRUE(app.find(ui::byText("Browsing")));
  EXPECT_TRUE(app.find(ui::byText("Executing code")));
  EXPECT_FALSE(app.find(ui::byText("lost")));  // the malformed tag shows nothing
  std::vector<std::string> ids;
  for (const auto& a : model->rawArtifacts.value()) ids.push_back(a.id);
  // Just these two register, in the order of the reply. The chart, the tool cards and the
  // malformed tag add nothing to the list.
  EXPECT_EQ(ids, (std::vector<std::string>{"svg-1", "prog-1"}));
  // The program's body is the program alone: its content type names the
  // language.
  EXPECT_EQ(model->rawArtifacts.value()[1].content.rfind("def fib(n):", 0), 0u);
  // No fence may be left anywhere in the content, neither around the program nor at its end.
  EXPECT_EQ(model->rawArtifacts.value()[1].content.find("```"), std::string::npos);
  // If no hook had taken the chart's fence, its JSON would be drawn as a code block and this text
  // would be found.
  EXPECT_FALSE(app.find(ui::byText("\"type\": \"bar\"")));  // a chart, not code
}

}  // namespace
}  // namespace zorb::conversation::artifacts
