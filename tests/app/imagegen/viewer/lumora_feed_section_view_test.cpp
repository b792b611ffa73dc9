// The feed's sections shown by the viewer's prompt section: the feed's
// section logic with the real views handed in, its rows and the library's
// tiles following the records (new rows, changed items, truncation), the
// measured height, the scroll's tile window, and the tile tap and the
// header's delete reaching the feed.
#include "app/imagegen/viewer/lumora_feed_section_view.h"

#include <gtest/gtest.h>

#include "app/imagegen/feed/fake_feed_engine.h"
#include "app/imagegen/feed/lumora_feed_sections.h"
#include "app/imagegen/viewer/lightbox_test_fixture.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"

namespace zorb::imagegen {
namespace {

LumoraPrompt promptNamed(std::string id, std::string text) {
  LumoraPrompt p;
  p.localID = std::move(id);
  p.prompt = std::move(text);
  return p;
}

LumoraImageSection rowOf(std::int64_t id, const LumoraPrompt& prompt, int count, double progress = 100) {
  LumoraImageSection section{id, {}, prompt};
  for (int i = 0; i < count; ++i) {
    LumoraImage image;
    image.imageURL = "https://assets.zorb.dev/p/" + prompt.localID + "-" + std::to_string(id) + "-" + std::to_string(i);
    image.progress = progress;
    image.gridIndex = i;
    image.order = i;
    image.aspectRatio = 2.0 / 3.0;
    image.prompt = prompt;
    section.images.push_back(image);
  }
  return section;
}

class FeedSectionViewTest : public LightboxTest {
 protected:
  FeedSectionViewTest() {
    LightboxServices s = services();
    s.prompts.makeTile = [this] {
      auto tiles = std::make_shared<MediaTileServices>();
      tiles->timeline = &timeline_;
      ++tilesMade_;
      return std::make_shared<LumoraImageView>(tiles, nullptr);
    };
    sections_ = std::make_unique<LumoraFeedSections>(
        loop_, engine_,
        LumoraFeedSections::Host{.print = [](std::string_view) {},
                                 .views = lumoraFeedSectionViews(std::move(s)),
                                 .didTapImage = [this](const LumoraImage& item) { tapped_.push_back(item); }});
  }
  LumoraPromptSection& shown(std::size_t i) {
    auto view = sections_->promptSections().at(i)->sectionView;
    EXPECT_TRUE(view);
    return dynamic_cast<LumoraPromptSection&>(*view->view());
  }

  testing::FakeFeedEngine engine_;
  std::unique_ptr<LumoraFeedSections> sections_;
  std::vector<LumoraImage> tapped_;
  int tilesMade_ = 0;
};

TEST_F(FeedSectionViewTest, TheViewerSectionShowsTheFeedsRecordRowsAndTiles) {
  const auto first = promptNamed("p1", "a fox in the snow");
  sections_->applyPrompt(first);
  sections_->applyImageSection(rowOf(1, first, 6));
  ASSERT_EQ(sections_->promptSections().size(), 1u);
  LumoraPromptSection& section = shown(0);
  EXPECT_EQ(section.prompt.localID, "p1");
  EXPECT_EQ(section.promptView()->superview(), &section);  // a prompt with text shows its header
  ASSERT_EQ(section.imageSections().size(), 1u);
  EXPECT_EQ(section.imageSections()[0]->imageCells().size(), 6u);
  EXPECT_GE(tilesMade_, 6);  // and the placeholder row's

  // The record's height is the view's own measure at the feed's width.
  const auto& record = *sections_->promptSections()[0];
  EXPECT_DOUBLE_EQ(record.height, section.sizeThatFits({record.width, 1e9}).height);
  EXPECT_GT(record.height, 300);

  // A changed item reaches its tile; the same row is not added twice.
  auto changed = rowOf(1, first, 6);
  changed.images[2].videoProgress = 40;
  sections_->applyImageSection(changed);
  ASSERT_EQ(section.imageSections().size(), 1u);
  EXPECT_EQ(section.imageSections()[0]->imageCells()[2]->image()->videoProgress, 40);

  // A second prompt truncates the first: its view keeps as many tiles as the
  // record (four) and drops the placeholder row.
  const auto second = promptNamed("p2", "a heron");
  sections_->applyPrompt(second);
  ASSERT_EQ(sections_->promptSections().size(), 2u);
  sections_->layoutFeed();
  EXPECT_TRUE(shown(0).isTruncated);
  EXPECT_EQ(shown(0).placeholderSectionView()->superview(), nullptr);
  EXPECT_EQ(shown(0).imageSections()[0]->visibleImageCells().size(),
            sections_->promptSections()[0]->imageSections[0].imageCells.size());
  // The new one, once the feed's drawing places it, shows its placeholders.
  auto column = ui::View::make();
  column->addSubview(sections_->promptSections()[1]->sectionView->view());
  EXPECT_EQ(shown(1).placeholderSectionView()->superview(), &shown(1));
}

TEST_F(FeedSectionViewTest, SectionsTakeTheFeedsWidthOrSevenHundredPointsWithNarrowContentAndTilesHalfOfIt) {
  const struct {
    double viewWidth;
    bool narrow;
    double sectionWidth;
  } cases[] = {{390, false, 390}, {390, true, 390}, {1024, false, 1024}, {1024, true, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewWidth) + (c.narrow ? " narrow" : ""));
    LightboxServices s = services();
    s.prompts.makeTile = [this] {
      auto tiles = std::make_shared<MediaTileServices>();
      tiles->timeline = &timeline_;
      return std::make_shared<LumoraImageView>(tiles, nullptr);
    };
    LumoraFeedSections sections(
        loop_, engine_,
        LumoraFeedSections::Host{.gate = [&c](std::string_view gate) {
                                   return c.narrow && gate == LumoraFeedSections::kNarrowContentGate;
                                 },
                                 .print = [](std::string_view) {},
                                 .views = lumoraFeedSectionViews(std::move(s))});
    sections.viewport().viewWidth = c.viewWidth;
    const auto prompt = promptNamed("p1", "a fox in the snow");
    sections.applyPrompt(prompt);
    sections.applyImageSection(rowOf(1, prompt, 4));
    sections.layoutFeed();
    const auto& record = *sections.promptSections()[0];
    EXPECT_DOUBLE_EQ(record.width, c.sectionWidth);
    EXPECT_DOUBLE_EQ(record.x, (c.viewWidth - c.sectionWidth) / 2);  // centred

    // Two columns of tiles half the section wide, one and a half times as
    // tall as wide, without gaps.
    auto& view = dynamic_cast<LumoraPromptSection&>(*record.sectionView->view());
    view.setFrame({record.x, 0, record.width, record.height});
    view.layoutIfNeeded();
    sections.updateLayoutForScroll();
    view.layoutIfNeeded();
    const auto& cells = view.imageSections().at(0)->imageCells();
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const ui::Rect f = cells[i]->convert(cells[i]->bounds(), &view);
      EXPECT_DOUBLE_EQ(f.width(), c.sectionWidth / 2) << i;
      EXPECT_DOUBLE_EQ(f.height(), 1.5 * f.width()) << i;
      EXPECT_DOUBLE_EQ(f.minX(), (i % 2) * c.sectionWidth / 2) << i;
    }
    const ui::Rect first = cells[0]->convert(cells[0]->bounds(), &view);
    const ui::Rect third = cells[2]->convert(cells[2]->bounds(), &view);
    EXPECT_DOUBLE_EQ(third.minY(), first.maxY());
    EXPECT_LE(first.maxY() + first.height(), record.height + 0.5);
  }
}

TEST_F(FeedSectionViewTest, TilesTapAndHeaderDeleteReachTheFeed) {
  const auto first = promptNamed("p1", "a fox");
  engine_.requests["r1"] = first;
  sections_->applyPrompt(first);
  sections_->applyImageSection(rowOf(1, first, 3));
  LumoraPromptSection& section = shown(0);
  section.imageSectionViewDidTapImage(section.imageSections()[0]->imageCells()[1]->image().value());
  ASSERT_EQ(tapped_.size(), 1u);
  EXPECT_EQ(tapped_[0].imageURL, rowOf(1, first, 3).images[1].imageURL);

  section.promptBreakViewDidTapDelete();
  EXPECT_TRUE(sections_->promptSections().empty());
  EXPECT_EQ(engine_.discarded.count("r1"), 1u);
}

TEST_F(FeedSectionViewTest, RowsFarFromTheVisibleAreaGiveTheirTilesToTheSharedPool) {
  const auto first = promptNamed("p1", "a fox");
  sections_->applyPrompt(first);
  sections_->applyImageSection(rowOf(1, first, 8));
  auto& record = *sections_->promptSections()[0];
  shown(0).setFrame({0, 0, record.width, record.height});
  shown(0).layoutIfNeeded();
  // Scrolled far below the section: its row holds no tile.
  sections_->viewport().scrollViewHeight = 844;
  sections_->setContentOffsetY(record.y + record.height + 3000);
  sections_->updateLayoutForScroll();
  EXPECT_TRUE(shown(0).imageSections()[0]->imageCells().empty());
  // Back in view the tiles come from the pool: none is made anew.
  const int made = tilesMade_;
  sections_->setContentOffsetY(record.y);
  sections_->updateLayoutForScroll();
  EXPECT_EQ(shown(0).imageSections()[0]->imageCells().size(), 8u);
  EXPECT_EQ(tilesMade_, made);
}

}  // namespace
}  // namespace zorb::imagegen
