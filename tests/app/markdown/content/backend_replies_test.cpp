// The development backend's replies, one per keyword, rendered by the
// markdown pipeline as a streamed reply is and shown by a content view:
// each shows the block kinds it asks for, and every block gets its view.
#include <gtest/gtest.h>

#include "app/cards/card_parsers.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/components/incremental_renderer.h"
#include "app/markdown/renderer_configuration.h"
#include "app/markdown/content/artifact_view.h"
#include "app/markdown/content/markdown_block_quote_view.h"
#include "app/markdown/content/markdown_code_block_view.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/content/markdown_task_card_view.h"
#include "app/markdown/content/markdown_text_view.h"
#include "app/markdown/content/markdown_web_view.h"
#include "app/markdown/content/markdown_zorb_card_view.h"
#include "app/models/zorb_card.h"
#include "app/markdown/content/new_markdown_table_view.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/content_fixture.h"
#include "tools/devbackend/scripted_assistant.h"

namespace zorb::markdown {
namespace {

using namespace testing;

template <class V>
int count(const MarkdownContentView& view) {
  int n = 0;
  for (const auto& v : view.componentViews()) n += dynamic_cast<V*>(v.get()) != nullptr;
  return n;
}

TEST(BackendRepliesTest, EveryKeywordsReplyShowsTheBlocksItAsksFor) {
  const struct {
    const char* prompt;
    std::function<bool(const MarkdownContentView&)> shows;
  } cases[] = {
      {"make a table", [](const auto& v) { return count<NewMarkdownTableView>(v) == 1; }},
      {"show code", [](const auto& v) { return count<MarkdownCodeBlockView>(v) == 2; }},
      {"a quote please", [](const auto& v) { return count<MarkdownBlockQuoteView>(v) == 1; }},
      {"draw a chart", [](const auto& v) { return count<MarkdownWebView>(v) == 1; }},
      {"remind me", [](const auto& v) { return count<MarkdownTaskCardView>(v) == 1; }},
      {"write an artifact", [](const auto& v) { return count<ArtifactView>(v) == 1; }},
      {"a mixed reply", [](const auto& v) {
         return count<NewMarkdownTableView>(v) > 20 && count<MarkdownBlockQuoteView>(v) > 20 &&
                count<MarkdownCodeBlockView>(v) > 20;
       }},
  };
  RendererServices rendering;
  rendering.gate = [](std::string_view) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    ui::TestApp app;
    Recorded recorded;
    recorded.gates = {"ios_enable_zorb_tasks"};
    auto vm = recorded.viewModel();
    auto view = std::make_shared<MarkdownContentView>(vm);
    app.window().addSubview(view);
    const std::string text = devbackend::replyText(c.prompt);
    // Streamed in word-sized steps, as the transcript applies them.
    IncrementalRenderer renderer(RendererConfiguration::shared(), rendering);
    for (std::size_t end = 0; end < text.size(); end += 97) {
      view->update(renderer.render(std::string_view(text).substr(0, end)), true);
    }
    const ComponentList final = ContentLoader::render(text, false, RendererConfiguration::shared(), false, rendering);
    view->update(final, true);
    view->setFrame({0, 0, 358, view->sizeThatFits({358, 0}).height});
    app.advance(1);
    EXPECT_TRUE(c.shows(*view));
    for (std::size_t i = 0; i < final.size(); ++i) {
      if (MarkdownContentView::viewClass(final[i].content)) {
        EXPECT_TRUE(view->componentViews()[i]) << i;
      }
    }
    EXPECT_GT(view->bounds().height(), 0);
    if (std::string(c.prompt) == "write an artifact") {
      ASSERT_EQ(vm->rawArtifacts.value().size(), 1u);
      EXPECT_FALSE(vm->rawArtifacts.value()[0].isGenerating);
      EXPECT_NE(vm->rawArtifacts.value()[0].content.find("## Day 12"), std::string::npos);
    }
  }
}

TEST(BackendRepliesTest, CitationsPostsAndUsersShowWithTheirStreamedCards) {
  ui::TestApp app;
  Recorded recorded;
  recorded.cardView = socialNetworkCardView;
  recorded.gates = {"ios_process_with_citations"};
  auto vm = recorded.viewModel();
  devbackend::Turn turn{"conv-1", "citations, posts and users", "u1", "m1", "", "model"};
  for (const auto& chunk : devbackend::scriptReply(turn)) {
    if (!chunk.has_card_attachment()) continue;
    auto card = cards::sharedZorbCardDecoder()->fromJSONString(chunk.card_attachment().json_data(), models::Date::fromUnixSeconds(0));
    ASSERT_TRUE(card.ok()) << card.error().describe();
    vm->cards.push_back(*card);
  }
  RendererServices rendering;
  rendering.gate = [](std::string_view) { return true; };
  auto view = std::make_shared<MarkdownContentView>(vm);
  app.window().addSubview(view);
  view->update(ContentLoader::render(devbackend::replyText(turn.prompt), false, RendererConfiguration::shared(), false,
                                     rendering),
               false);
  view->setFrame({0, 0, 358, view->sizeThatFits({358, 0}).height});
  app.advance(1);

  std::vector<std::string> pills;
  int hosting = 0;
  for (const auto& v : view->componentViews()) {
    if (auto* text = dynamic_cast<MarkdownTextView*>(v.get())) {
      text->textView().attributedText().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
        if (a.attachment && a.alternateDescription) pills.push_back(*a.alternateDescription);
      });
    }
    if (auto* card = dynamic_cast<MarkdownZorbCardView*>(v.get())) hosting += card->isHosting();
  }
  EXPECT_EQ(pills, (std::vector<std::string>{"example.com", "@ada"}));
  EXPECT_EQ(hosting, 2);
  EXPECT_TRUE(app.find(ui::byText("Charles Babbage")));
  EXPECT_TRUE(app.find(ui::byText("The difference engine, revisited.")));
}

}  // namespace
}  // namespace zorb::markdown
