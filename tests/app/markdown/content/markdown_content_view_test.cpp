/*
 * Tests how the content view turns a list of components into a stack of subviews and carries those
 * views from one list to the next. A typical test applies one list, remembers the views, applies a
 * second and compares by pointer, since keeping a view rather than rebuilding it is the behaviour
 * at stake. Views of fixed height stand in for real ones where exact frames and the number of
 * measurements matter. The remaining tests cover gates, the resize message to the cell, deep
 * nesting, and a streamed reply compared with one rendered whole.
 */
#include "app/markdown/content/markdown_content_view.h"

#include <gtest/gtest.h>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/components/incremental_renderer.h"
#include "app/markdown/content/markdown_block_quote_view.h"
#include "app/markdown/content/markdown_code_block_view.h"
#include "app/markdown/content/markdown_inline_image_view.h"
#include "app/markdown/content/markdown_task_card_view.h"
#include "app/markdown/content/markdown_text_view.h"
#include "app/markdown/renderer_configuration.h"
#include "app/models/image_generation_card.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

std::string shownText(ui::View* view) {
  // The cast also gives null for a null view, so an empty slot and a view of another kind both
  // read as not text.
  auto* text = dynamic_cast<MarkdownTextView*>(view);
  return text ? text->textView().text() : std::string("<not text>");
}

models::ZorbCard imageCard(const std::string& id, std::optional<double> progress, std::optional<std::string> url) {
  models::ImageGenerationCard payload{.id = id, .cardType = "image_generation_card"};
  // Without progress and address the card has no chunk at all, as opposed to a chunk with empty
  // fields. Progress is given in percent: 50 is shown as 0.5.
  if (progress || url) payload.imageChunk = models::ImageGenerationChunk{.imageURL = url, .progress = progress};
  return {.id = id, .cardType = "image_generation_card", .variant = "image_generation_card",
          .payload = models::makeCardPayload(payload)};
}

TEST(MarkdownContentViewTest, AppliesAListByDiffingItAgainstTheOneShown) {
  // For each position of the new list: the old position whose view it keeps
  // (by identity), kMade for a new view, kNone for no view.
  constexpr int kMade = -1;
  // Both markers are negative, so any value from 0 up can serve as an index into the old views.
  constexpr int kNone = -2;
  const struct {
    const char* name;
    ComponentList before, after;
    std::vector<int> views;
    std::vector<std::string> texts;  // what kept or made text views show
  } cases[] = {
      {"equal", {text("a"), text("b")}, {text("a"), text("b")}, {0, 1}, {"a", "b"}},
      {"append", {text("a")}, {text("a"), text("b")}, {0, kMade}, {"a", "b"}},
      {"last text grows", {text("a"), text("b")}, {text("a"), text("bc")}, {0, 1}, {"a", "bc"}},
      {"kind change at 2", {text("a"), text("b"), text("c")}, {text("a"), text("b"), code("x")}, {0, 1, kMade},
       {"a", "b", "<not text>"}},
      {"indent only", {text("a"), text("b")}, {text("a"), text("b", 24)}, {0, 1}, {"a", "b"}},
      {"shorter", {text("a"), text("b"), text("c")}, {text("a")}, {0}, {"a"}},
      {"empty", {text("a"), code("x")}, {}, {}, {}},
      {"nothing shown for some kinds", {text("a"), unsupported(), text("c")}, {text("a"), unsupported(), text("d")},
       {0, kNone, 2}, {"a", "<not text>", "d"}},
      {"kind that shows nothing replaces a view", {text("a"), text("b")}, {text("a"), unsupported()}, {0, kNone},
       {"a", "<not text>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded recorded;
    auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
    view->update(c.before, false);
    // A copy, not a reference: it keeps dropped views alive through the update. Otherwise a new
    // view could be allocated at a dropped one's address and pass for it in the pointer
    // comparisons below.
    const std::vector<std::shared_ptr<ui::View>> old = view->componentViews();
    view->update(c.after, true);

    // Each component has a slot, even one that shows nothing, so positions in the views and in the
    // list stay the same.
    ASSERT_EQ(view->componentViews().size(), c.after.size());
    std::size_t shown = 0;
    for (std::size_t i = 0; i < c.views.size(); ++i) {
      ui::View* now = view->componentViews()[i].get();
      if (c.views[i] == kNone) {
        EXPECT_EQ(now, nullptr) << i;
        continue;
      }
      ASSERT_NE(now, nullptr) << i;
      ++shown;
      EXPECT_EQ(now->superview(), view.get()) << i;
      if (c.views[i] >= 0) {
        EXPECT_EQ(now, old[static_cast<std::size_t>(c.views[i])].get()) << "kept by identity at " << i;
      } else {
        for (const auto& o : old) {
          EXPECT_NE(now, o.get()) << "made anew at " << i;
        }
      }
      EXPECT_EQ(shownText(now), c.texts[i]) << i;
    }
    // Slots without a view add no subview, so the count is of the shown ones; a view that was
    // replaced but left attached would make it larger.
    EXPECT_EQ(view->subviews().size(), shown) << "removed views left the content view";
    for (const auto& o : old) {
      const bool kept = std::find(view->componentViews().begin(), view->componentViews().end(), o) !=
                        view->componentViews().end();
      // An old slot may itself be null, for a kind that shows nothing.
      if (o && !kept) {
        EXPECT_EQ(o->superview(), nullptr) << "a dropped view is removed";
      }
    }
  }
}

TEST(MarkdownContentViewTest, AnEqualListChangesNothingButNeverEqualKindsAreReappliedEveryTime) {
  Recorded recorded;
  auto vm = recorded.viewModel();
  auto view = std::make_shared<MarkdownContentView>(vm);
  EXPECT_EQ(MarkdownContentView::firstChangedIndex({text("a"), text("b")}, {text("a"), text("b")}), std::nullopt);
  // When one list merely extends the other, the first change is the first position past the
  // shorter: 1 here.
  EXPECT_EQ(MarkdownContentView::firstChangedIndex({text("a")}, {text("a"), text("b")}), 1u);
  // An image component differs even from an equal one. It holds only an id, and the card behind
  // that id may have changed without the list showing it.
  EXPECT_EQ(MarkdownContentView::firstChangedIndex({text("a"), image("i")}, {text("a"), image("i")}), 1u);

  // Cards are set before the update because the view looks its card up by id while the list is
  // applied.
  vm->cards = {imageCard("i", 50, std::nullopt)};
  view->update({text("a"), image("i")}, true);
  auto* inline_ = dynamic_cast<MarkdownInlineImageView*>(view->componentViews()[1].get());
  ASSERT_NE(inline_, nullptr);
  EXPECT_EQ(inline_->streamingImageView().generatedImage().progress, 0.5);

  // Only the card changes; the list passed next is the same as before. The new progress reaches
  // the view because images are reapplied whether or not they compare equal.
  vm->cards = {imageCard("i", 100, "https://images.example/i.png")};
  auto* first = view->componentViews()[0].get();
  view->update({text("a"), image("i")}, true);
  EXPECT_EQ(view->componentViews()[0].get(), first);
  EXPECT_EQ(view->componentViews()[1].get(), inline_) << "updated in place";
  EXPECT_EQ(inline_->streamingImageView().generatedImage().progress, 1.0);
  EXPECT_EQ(inline_->streamingImageView().generatedImage().url, "https://images.example/i.png");
}

TEST(MarkdownContentViewTest, AnImageOrCardWithoutItsCardStillGetsAView) {
  Recorded recorded;
  auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
  view->update({image("missing"), card("missing")}, false);
  auto* inline_ = dynamic_cast<MarkdownInlineImageView*>(view->componentViews()[0].get());
  ASSERT_NE(inline_, nullptr);
  // With no card under that id the view shows a default image, with no progress or address left
  // over.
  EXPECT_EQ(inline_->streamingImageView().generatedImage(), models::GeneratedImage{});
  ASSERT_NE(view->componentViews()[1], nullptr);
  EXPECT_EQ(view->componentViews()[1]->sizeThatFits({300, 0}).height, 0) << "an empty card takes no space";
}

// A component view of a fixed height, for measuring and layout.
class FixedView : public ui::View, public MarkdownContent {
 public:
  FixedView(ViewComponent c, double height) : component_(std::move(c)), height_(height) {}
  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& c, bool) override { component_ = c; }
  // Records every size it is asked about, which is how a test sees what was measured and how
  // often. The width depends on the height, so a view 30 high is 130 wide unless offered less.
  ui::Size sizeThatFits(ui::Size size) const override {
    asked.push_back(size);
    return {std::min(size.width, 100.0 + height_), height_};
  }
  mutable std::vector<ui::Size> asked;

 private:
  ViewComponent component_;
  double height_;
};

class FixedContentView : public MarkdownContentView {
 public:
  using MarkdownContentView::MarkdownContentView;
  // Heights are used up in the order views are requested, across updates, and 0 stands for a
  // component that gets no view. Running past the end throws, so a test that rebuilds more views
  // than it listed fails.
  std::vector<double> heights;
  std::shared_ptr<ui::View> makeComponentView(const ViewComponent& c) override {
    const double h = heights.at(made++);
    return h > 0 ? std::make_shared<FixedView>(c, h) : nullptr;
  }
  std::size_t made = 0;
};

TEST(MarkdownContentViewTest, StacksViewsEighteenPointsApartAtTheirIndents) {
  Recorded recorded;
  auto view = std::make_shared<FixedContentView>(recorded.viewModel());
  view->heights = {20, 30, 0, 40};
  view->update({text("a"), text("b", 24), unsupported(), text("c")}, false);
  // The component without a view adds neither height nor a gap, so three views have two gaps: 126
  // in all. The width is the widest view's own, 100 + 40.
  EXPECT_EQ(view->sizeThatFits({300, 0}), (ui::Size{140, 20 + 18 + 30 + 18 + 40}));

  view->setFrame({0, 0, 300, 126});
  view->layoutIfNeeded();
  auto& second = dynamic_cast<FixedView&>(*view->componentViews()[1]);
  // Its top is 20 + 18 = 38, and the fourth view's is 38 + 30 + 18 = 86.
  EXPECT_EQ(second.frame(), (ui::Rect{24, 38, 130, 30}));
  EXPECT_EQ(second.asked.back(), (ui::Size{276, 0})) << "fitted to the width less its indent";
  EXPECT_EQ(view->componentViews()[3]->frame(), (ui::Rect{0, 86, 140, 40}));

  // A streamed update measures only what it touched.
  const std::size_t askedBefore = second.asked.size();
  // A fifth height, for the view this update makes. The view it replaces had been measured before,
  // so the count of 1 below belongs to a new view, and shows that sizing and layout share one
  // measurement.
  view->heights.push_back(40);
  view->update({text("a"), text("b", 24), unsupported(), text("c and more")}, true);
  view->sizeThatFits({300, 0});
  view->layoutSubviews();
  EXPECT_EQ(second.asked.size(), askedBefore) << "an unchanged block is not measured again";
  EXPECT_EQ(dynamic_cast<FixedView&>(*view->componentViews()[3]).asked.size(), 1u) << "the changed block is";

  view->update({}, false);
  EXPECT_EQ(view->sizeThatFits({300, 0}), (ui::Size{0, 0}));
}

// A block whose text grows without changing the reply's height (a short
// reply streaming in along its one line, in a quote or a table cell too) is
// laid out again: every text's frame follows it, where it would otherwise
// wrap inside the width of its first words.
TEST(MarkdownContentViewTest, TextGrowingAlongItsLineIsLaidOutAgainWithoutAResize) {
  const struct {
    const char* name;
    ComponentList before, after;
  } cases[] = {
      {"text", {text("Hello!")}, {text("Hello! You said: Hello there")}},
      {"quote", {text("As it says:"), quote({text("Measure")})},
       {text("As it says:"), quote({text("Measure twice, cut once.")})}},
      {"table cell", {table({"Name"}, {{"Ann"}})}, {table({"Name"}, {{"Annabel"}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TestApp app;
    Recorded recorded;
    auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
    app.window().addSubview(view);
    view->update(c.before, false);
    // The frame is set once, for the first list. The test never sets it again, so any later layout
    // has to come from the update itself.
    view->setFrame({0, 0, 358, view->sizeThatFits({358, 0}).height});
    app.layout();

    view->update(c.after, true);
    // Checks the premise of the case: if the height did change, the cell would resize the view and
    // the layout would follow from that.
    ASSERT_EQ(view->sizeThatFits({358, 0}).height, view->frame().height()) << "the reply keeps its height";
    app.advance(1);
    // Searches the whole tree below the content view, so texts inside quotes and table cells are
    // found too.
    const std::vector<ui::View*> texts = app.findAll(ui::byType("CustomUITextView"), view.get());
    ASSERT_FALSE(texts.empty());
    for (ui::View* shown : texts) {
      auto& textView = dynamic_cast<CustomUITextView&>(*shown);
      // Asks for the height the text needs at the width it really has. A frame still as wide as
      // the old words would need a second line and exceed its bounds; 0.5 allows for rounding.
      SCOPED_TRACE(textView.text());
      EXPECT_LE(textView.sizeThatFits({textView.bounds().width(), 0}).height, textView.bounds().height() + 0.5)
          << "the text wraps below its frame";
      const ui::Rect frame = app.frameInWindow(textView);
      // Climbs through every enclosing view up to the content view itself, since a text may fit
      // its own frame and still stick out of a cell or quote that kept an old size.
      for (ui::View* box = textView.superview(); box && box != view->superview(); box = box->superview()) {
        EXPECT_LE(frame.maxY(), app.frameInWindow(*box).maxY() + 0.5) << "the text runs out of a " << box->className();
      }
    }
  }
}

TEST(MarkdownContentViewTest, TaskProposalsShowOnlyWithTheirGateAndLaterViewsKeepTheirPlaces) {
  ZorbTaskMessageCard card{.name = "Walk", .cadence = TaskCadence::onceDaily, .timeOfDay = "09:00"};
  for (bool gate : {false, true}) {
    Recorded recorded;
    if (gate) recorded.gates.insert("ios_enable_zorb_tasks");
    auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
    view->update({text("a"), task(card), text("b")}, false);
    // Without the gate the slot stays but is null, so the text after it is still found at position
    // 2.
    EXPECT_EQ(view->componentViews()[1] != nullptr, gate);
    if (gate) {
      EXPECT_NE(dynamic_cast<MarkdownTaskCardView*>(view->componentViews()[1].get()), nullptr);
    }
    EXPECT_EQ(shownText(view->componentViews()[2].get()), "b");
  }
}

class Cell : public MarkdownContentViewDelegate {
 public:
  std::vector<std::string> resized;
  void markdownContentViewDidResize(const std::string& messageId) override { resized.push_back(messageId); }
};

TEST(MarkdownContentViewTest, ACardThatResizesTellsItsCellWhichReply) {
  Recorded recorded;
  auto model = recorded.viewModel();
  model->messageId = "m1";
  auto view = std::make_shared<MarkdownContentView>(model);
  view->cardViewDidResize();  // no cell: nothing to tell, nothing happens
  auto cell = std::make_shared<Cell>();
  view->delegate = cell;
  view->cardViewDidResize();
  // The message carries the view model's messageId, so a cell can tell which reply changed.
  EXPECT_EQ(cell->resized, std::vector<std::string>{"m1"});
  cell.reset();
  view->cardViewDidResize();  // the cell is gone: nothing happens
}

TEST(MarkdownContentViewTest, NestedQuotesAreBoundedInDepth) {
  Recorded recorded;
  ViewComponent nested = text("deepest");
  // Wraps the text in 2000 quotes, far deeper than the view is meant to build, so the limit and
  // not the input decides the depth.
  for (int i = 0; i < 2000; ++i) nested = quote({nested});
  auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
  view->update({text("before"), nested, text("after")}, false);
  ASSERT_EQ(view->componentViews().size(), 3u);
  EXPECT_EQ(shownText(view->componentViews()[2].get()), "after");
  int depth = 0;
  ui::View* v = view->componentViews()[1].get();
  while (auto* q = dynamic_cast<MarkdownBlockQuoteView*>(v)) {
    ++depth;
    // Follows the first child of each quote. The walk ends at an empty quote or at a child that is
    // not a quote, so the count does not depend on how the cut is shown.
    v = q->contentView().componentViews().empty() ? nullptr : q->contentView().componentViews()[0].get();
  }
  EXPECT_EQ(depth, MarkdownContentView::kMaxNestingDepth);
  EXPECT_FALSE(recorded.logs.empty()) << "the cut is logged";
  // Measuring recurses through the nested views too, so it must also cope with what is left.
  EXPECT_GT(view->sizeThatFits({390, 0}).height, 0);
}

// A reply streamed in small chunks through the incremental renderer ends
// showing what a fresh view of the whole reply shows, and blocks that have
// settled keep their views.
TEST(MarkdownContentViewTest, AStreamedReplyEndsAsAFreshViewOfTheWholeReply) {
  const std::string reply =
      "# Plan\n\nFirst a paragraph with *emphasis* and a [link](https://example.com).\n\n"
      "```python\ndef f(x):\n    return x * 2\n```\n\n"
      "> A quote\n> over two lines.\n\n"
      "| Name | Value |\n|---|---|\n| alpha | 1 |\n| beta | 2 |\n\n"
      "1. one\n2. two\n\nA closing paragraph that keeps going for a while.\n";
  ui::TestApp app;
  Recorded recorded;
  auto view = std::make_shared<MarkdownContentView>(recorded.viewModel());
  app.window().addSubview(view);
  // One renderer serves every pass, as it carries its state from one prefix of the reply to the
  // next.
  IncrementalRenderer renderer(RendererConfiguration::shared(), RendererServices{});
  ui::View* firstView = nullptr;
  // The bound goes one step past the size so the last pass covers the whole reply: for 20 bytes
  // the ends are 7, 14 and 21, the last clipped to 20. Cuts fall wherever they fall, in the middle
  // of words and markers.
  for (std::size_t end = 7; end < reply.size() + 7; end += 7) {
    view->update(renderer.render(std::string_view(reply).substr(0, std::min(end, reply.size()))), true);
    view->setFrame({0, 0, 358, view->sizeThatFits({358, 0}).height});
    app.advance(0.05);
    // The heading's view is noted once a second block exists, because until then the heading may
    // still be growing.
    if (!firstView && view->componentViews().size() > 1) firstView = view->componentViews()[0].get();
  }
  EXPECT_EQ(view->componentViews()[0].get(), firstView) << "the settled heading kept its view";
  // Lets work that was put off during streaming finish before the two views are compared.
  app.advance(1);

  auto fresh = std::make_shared<MarkdownContentView>(recorded.viewModel());
  fresh->update(ContentLoader::render(reply, false, RendererConfiguration::shared(), false, RendererServices{}), false);
  ASSERT_EQ(view->componentViews().size(), fresh->componentViews().size());
  for (std::size_t i = 0; i < fresh->componentViews().size(); ++i) {
    // Dereferencing inside typeid compares the views' real classes, not the shared base. Texts are
    // compared only for top-level text views; the total size checked last also takes in the code,
    // quote and table.
    ASSERT_EQ(typeid(*view->componentViews()[i]), typeid(*fresh->componentViews()[i])) << i;
    EXPECT_EQ(shownText(view->componentViews()[i].get()), shownText(fresh->componentViews()[i].get())) << i;
  }
  EXPECT_EQ(view->sizeThatFits({358, 0}), fresh->sizeThatFits({358, 0}));
}

}  // namespace
}  // namespace zorb::markdown
