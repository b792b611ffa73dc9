// Replies of the development backend sent and streamed through the chat view
// model and the conversation store, rendered by the content loader into a
// content view as they arrive: every keyword's reply ends with the views its
// final text asks for, made once and updated in place.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/components/incremental_renderer.h"
#include "app/markdown/content/markdown_block_quote_view.h"
#include "app/markdown/content/markdown_code_block_view.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/content/markdown_task_card_view.h"
#include "app/markdown/content/markdown_web_view.h"
#include "app/markdown/content/new_markdown_table_view.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/content_fixture.h"
#include "tools/devbackend/scripted_assistant.h"

namespace zorb::markdown {
namespace {

template <class V>
int count(const MarkdownContentView& view) {
  int n = 0;
  for (const auto& v : view.componentViews()) n += dynamic_cast<V*>(v.get()) != nullptr;
  return n;
}

class StoreRepliesTest : public chat::testing::ChatViewModelFixture {};

TEST_F(StoreRepliesTest, EachKeywordsReplyStreamsThroughTheStoreIntoItsViews) {
  const struct {
    const char* prompt;
    std::function<int(const MarkdownContentView&)> count;
    int views;
  } cases[] = {
      // (The artifact's long reply streams for longer than the fixture waits;
      // the backend replies test streams it without the store.)
      {"make a table", count<NewMarkdownTableView>, 1},
      {"show code", count<MarkdownCodeBlockView>, 2},
      {"a quote please", count<MarkdownBlockQuoteView>, 1},
      {"draw a chart", count<MarkdownWebView>, 1},
      {"remind me", count<MarkdownTaskCardView>, 1},
  };
  RendererServices rendering;
  rendering.gate = [](std::string_view) { return true; };
  ui::TestApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    testing::Recorded recorded;
    recorded.gates = {"ios_enable_zorb_tasks"};
    auto contentViewModel = recorded.viewModel();
    auto view = std::make_shared<MarkdownContentView>(contentViewModel);
    app.window().addSubview(view);

    store_->startNewConversation();
    const auto localID = store_->list().selectedConversationLocalID().value();
    models::Composition composition;
    composition.text = c.prompt;
    complete(vm_->sendComposition(composition, false));

    // Each text the store holds while the reply streams is applied as the
    // transcript applies it; the views made along the way stay.
    IncrementalRenderer renderer(RendererConfiguration::shared(), rendering);
    std::string shown;
    int updates = 0;
    std::vector<const ui::View*> firstViews;
    runUntil([&] {
      const models::Message reply = last();
      if (reply.sender == models::Sender::zorb && reply.message != shown) {
        shown = reply.message;
        view->update(renderer.render(shown), true);
        ++updates;
        if (firstViews.empty() && c.count(*view) > 0) {
          for (const auto& v : view->componentViews()) firstViews.push_back(v.get());
        }
      }
      return noTaskFor(localID);
    });
    ASSERT_TRUE(lastIs(models::Message::State::Case::finished)) << c.prompt;
    EXPECT_GT(updates, 2) << "the reply arrived in steps";
    EXPECT_EQ(last().message, devbackend::replyText(c.prompt));

    const ComponentList final =
        ContentLoader::render(last().message, false, RendererConfiguration::shared(), false, rendering);
    view->update(final, true);
    view->setFrame({0, 0, 358, view->sizeThatFits({358, 0}).height});
    app.advance(1);
    EXPECT_EQ(c.count(*view), c.views);
    ASSERT_EQ(view->componentViews().size(), final.size());
    for (std::size_t i = 0; i < final.size(); ++i) {
      if (MarkdownContentView::viewClass(final[i].content)) {
        EXPECT_TRUE(view->componentViews()[i]) << i;
      }
    }
    // The block the keyword asked for kept the view it got when it first
    // showed.
    std::size_t kept = 0;
    for (const auto& v : view->componentViews()) {
      kept += std::find(firstViews.begin(), firstViews.end(), v.get()) != firstViews.end();
    }
    EXPECT_GE(kept, 1u);
    view->removeFromSuperview();
  }
}

}  // namespace
}  // namespace zorb::markdown
