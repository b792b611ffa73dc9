// The prompt section: header and rows stacked, the placeholder row, the
// sticky header while scrolling (kept inside its section when the section
// shrinks or the header opens for editing), rows updated by id, and an
// edited prompt sent again with the upsampler skipped.
#include "app/imagegen/viewer/lumora_prompt_section.h"

#include <gtest/gtest.h>

#include "app/imagegen/viewer/lumora_prompt_break_view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

LumoraPrompt promptOf(const std::string& text) {
  LumoraPrompt prompt;
  prompt.localID = "p1";
  prompt.prompt = text;
  return prompt;
}

LumoraImageSection sectionOf(std::int64_t id, int count) {
  LumoraImageSection section;
  section.id = id;
  section.prompt = promptOf("a fox");
  for (int i = 0; i < count; ++i) {
    LumoraImage item;
    item.order = i;
    item.gridIndex = i;
    section.images.push_back(item);
  }
  return section;
}

class PromptSectionTest : public ::testing::Test {
 protected:
  std::shared_ptr<LumoraPromptSection> make(const std::string& text, bool placeholders) {
    auto section = std::make_shared<LumoraPromptSection>(engine_, promptOf(text), placeholders);
    host_->addSubview(section);
    return section;
  }
  void place(LumoraPromptSection& section) {
    section.setFrame({0, 0, 390, section.sizeThatFits({390, 0}).height});
    section.layoutIfNeeded();
  }
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {}, timeline_);
  std::shared_ptr<ui::View> host_ = [this] {
    auto v = ui::View::make({0, 0, 390, 844});
    window_->addSubview(v);
    return v;
  }();
  PromptSectionEngine engine_;
};

TEST_F(PromptSectionTest, StacksHeaderRowsAndPlaceholders) {
  auto section = make("a fox in the snow", true);
  const double header = section->promptView()->sizeThatFits({390, 0}).height;
  const double placeholderRows = section->placeholderSectionView()->sizeThatFits({390, 0}).height;
  EXPECT_GT(placeholderRows, 0);
  EXPECT_DOUBLE_EQ(section->sizeThatFits({390, 0}).height, 8 + header + 8 + placeholderRows);

  section->addImageSection(sectionOf(4, 2));
  section->addImageSection(sectionOf(4, 4));  // the same id updates its row
  ASSERT_EQ(section->imageSections().size(), 1u);
  EXPECT_EQ(section->imageSections()[0]->imageSection().images.size(), 4u);
  section->addImageSection(sectionOf(5, 2));
  ASSERT_EQ(section->imageSections().size(), 2u);
  place(*section);
  const ui::Rect first = section->imageSections()[0]->frame();
  const ui::Rect second = section->imageSections()[1]->frame();
  EXPECT_DOUBLE_EQ(first.minY(), 8 + header + 8);
  EXPECT_DOUBLE_EQ(second.minY(), first.maxY());
  EXPECT_DOUBLE_EQ(section->placeholderSectionView()->frame().minY(), second.maxY());
  // The header covers the rows it overlaps.
  EXPECT_EQ(section->subviews().back().get(), section->promptView().get());

  // Truncated: no placeholder height.
  section->isTruncated = true;
  EXPECT_DOUBLE_EQ(section->sizeThatFits({390, 0}).height, second.maxY());
}

TEST_F(PromptSectionTest, EmptyPromptTakesNoRoom) {
  auto section = make("", false);
  EXPECT_FALSE(section->promptView()->superview());
  section->addImageSection(sectionOf(1, 2));
  place(*section);
  EXPECT_DOUBLE_EQ(section->imageSections()[0]->frame().minY(), 0);
  EXPECT_DOUBLE_EQ(section->sizeThatFits({390, 0}).height, section->imageSections()[0]->frame().height());
}

TEST_F(PromptSectionTest, HeaderStaysAtTheVisibleTopUntilTheEnd) {
  auto section = make("a fox in the snow", false);
  section->promptStickyTopThreshold = -48;
  section->promptContentInsets = {0, 48, 0, 48};
  for (int i = 0; i < 3; ++i) section->addImageSection(sectionOf(i, 4));
  place(*section);
  const double height = section->bounds().height();
  const double header = section->promptView()->frame().height();
  struct Case {
    double visibleTop;
    double offset;
    bool adjusted;
  };
  const Case cases[] = {
      {-500, 8, false},                             // the section below the visible top
      {-20, 8, true},                               // past the threshold: inset for the buttons
      {300, 300, true},                             // follows the visible top
      {height + 100, height - header - 22, true},   // pushed out by the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visibleTop);
    section->updateLayoutForScroll({0, c.visibleTop, 390, 844});
    EXPECT_DOUBLE_EQ(section->promptOffset(), c.offset);
    EXPECT_DOUBLE_EQ(section->promptView()->frame().minY(), c.offset);
    EXPECT_EQ(section->isContentAdjusted(), c.adjusted);
    EXPECT_DOUBLE_EQ(section->promptView()->frame().minX(), c.adjusted ? 48 : 0);
  }
}

// A section whose header a scroll left low in it, laid out again smaller
// (the window narrower, the tiles smaller) before the next scroll: the
// header stays inside it, where touches reach it, and not over whatever
// lies below.
TEST_F(PromptSectionTest, TheHeaderStaysInsideASectionThatShrinks) {
  auto section = make("a fox in the snow", false);
  for (int i = 0; i < 3; ++i) section->addImageSection(sectionOf(i, 4));
  section->setFrame({0, 0, 1024, section->sizeThatFits({1024, 0}).height});
  section->layoutIfNeeded();
  const double wide = section->bounds().height();
  section->updateLayoutForScroll({0, wide + 100, 1024, 1366});
  const double header = section->promptView()->frame().height();
  ASSERT_DOUBLE_EQ(section->promptOffset(), wide - header - 22);

  place(*section);  // 390 wide
  const double narrow = section->bounds().height();
  ASSERT_LT(narrow, wide - header - 22);
  EXPECT_DOUBLE_EQ(section->promptView()->frame().minY(), narrow - header - 22);
  EXPECT_DOUBLE_EQ(section->promptOffset(), narrow - header - 22);
  ui::View& pill = *section->promptView()->backgroundView();
  const ui::Rect drawn = pill.convert(pill.bounds(), section.get());
  ui::View* hit = section->hitTest({drawn.midX(), drawn.midY()});
  EXPECT_TRUE(hit && hit->isDescendant(&pill)) << "the centre of the header's pill takes no touch";
}

// A header that a scroll left at the end of its section, then opened for
// editing (its editor is taller than the collapsed header): the editor
// keeps the 22 points above the section's end, so that all of it takes
// touches and none lies over the next section.
TEST_F(PromptSectionTest, AnEditorOpenedAtTheEndOfItsSectionStaysInsideIt) {
  auto section = make("a fox in the snow", false);
  for (int i = 0; i < 3; ++i) section->addImageSection(sectionOf(i, 4));
  place(*section);
  const double height = section->bounds().height();
  section->updateLayoutForScroll({0, height + 100, 390, 844});
  ASSERT_DOUBLE_EQ(section->promptOffset(), height - section->promptView()->frame().height() - 22);

  section->promptView()->beginEditing();
  timeline_.advance(1);
  section->layoutIfNeeded();
  const ui::Rect editor = section->promptView()->frame();
  ASSERT_TRUE(section->promptView()->isEditing);
  ASSERT_GT(editor.height(), 64);
  EXPECT_DOUBLE_EQ(editor.maxY(), height - 22);
  const ui::Point bottom{editor.midX(), editor.maxY() - 4};
  ui::View* hit = section->hitTest(bottom);
  EXPECT_TRUE(hit && hit->isDescendant(section->promptView().get())) << "the editor's bottom takes no touch";
}

TEST_F(PromptSectionTest, EditedPromptIsSentAgainWithTheUpsamplerSkipped) {
  std::vector<std::pair<LumoraPrompt, std::string>> sent;
  std::vector<std::string> events;
  std::vector<bool> editing;
  std::optional<LumoraPrompt> last;
  engine_.lastPrompt = [&] { return last; };
  engine_.sendPrompt = [&](const LumoraPrompt& p, const std::string& id) { sent.push_back({p, id}); };
  engine_.record = [&](const std::string& name, const std::map<std::string, std::optional<std::string>>& props) {
    events.push_back(name + " " + props.at("type").value_or(""));
  };
  engine_.setEditingPrompt = [&](bool on) { editing.push_back(on); };
  auto section = make("a fox", false);

  section->promptBreakViewDidSubmitText("a fox at dawn ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first.prompt, "a fox at dawn ");
  EXPECT_TRUE(sent[0].first.properties->skipUpsampler);
  EXPECT_TRUE(sent[0].first.properties->flags.empty());
  EXPECT_NE(sent[0].first.localID, "p1");
  EXPECT_EQ(events, std::vector<std::string>{"image_feed_text_sent edit_prompt"});
  EXPECT_EQ(editing, std::vector<bool>{false});

  LumoraProperties kept;
  kept.flags = {{"style", "film"}};
  last = promptOf("before");
  last->properties = kept;
  section->promptBreakViewDidSubmitText("again");
  EXPECT_EQ(sent[1].first.properties->flags.at("style"), "film");
  EXPECT_TRUE(sent[1].first.properties->skipUpsampler);
  EXPECT_NE(sent[0].second, sent[1].second);
}

}  // namespace
}  // namespace zorb::imagegen
