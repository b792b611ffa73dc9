// The library screen over a saved list: newest first in two columns, the
// window of built tiles with the pool, tiles that stay not configured
// again, one page request at a time only further down, and an empty window
// after removals far down.
#include "app/imagegen/library/lumora_library_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

// The grid is plain arithmetic on a width, so it is checked here without any view. Two columns
// make each cell half the width, with a height of 1.5 times that; three posts need two rows,
// giving 2 x 292.5 = 585, and index 3 falls in the second row's right cell.
TEST(LibraryGridTest, WindowContentAndPaging) {
  const LibraryGrid grid{390};  // cells 195 x 292.5
  EXPECT_EQ(grid.contentHeight(0), 0);
  EXPECT_EQ(grid.contentHeight(3), 585);
  EXPECT_EQ(grid.frame(3), (ui::Rect{195, 292.5, 195, 292.5}));
  // Both ends of an expected window are inclusive indices, clipped to the count, so three posts
  // end at 2. For 100 posts at 2925 the viewport starts at row 10 and ends at 3688 / 292.5 = 12.6,
  // rounded up to 13; one more row on each side gives rows 9 to 14, that is indices 18 to 29.
  static const struct {
    std::size_t count;
    double offset;
    std::optional<std::pair<std::size_t, std::size_t>> window;
  } cases[] = {
      {0, 0, std::nullopt},
      {3, 0, std::pair<std::size_t, std::size_t>{0, 2}},
      {100, 0, std::pair<std::size_t, std::size_t>{0, 9}},         // at least five rows
      {100, 2925, std::pair<std::size_t, std::size_t>{18, 29}},    // rows 9 to 14
      {10, 2925, std::nullopt},                                    // scrolled past a shrunk list
  };
  // The label names the failing row as count@offset, for example 100@2925.
  for (const auto& c : cases) EXPECT_EQ(grid.window(c.count, c.offset, 763), c.window) << c.count << "@" << c.offset;
  // 40 posts: the request starts once ceil((y + h) / ch) reaches 10.
  EXPECT_FALSE(grid.shouldLoadMore(40, 1868, 763, false, -1));  // ceil(2631 / 292.5) = 9
  EXPECT_TRUE(grid.shouldLoadMore(40, 2163, 763, false, -1));   // 10 rows
  EXPECT_FALSE(grid.shouldLoadMore(40, 2200, 763, true, -1)) << "one request at a time";
  // The last argument is the offset of the previous request, with -1 for none so far. An equal
  // offset is refused, so the comparison is strict.
  EXPECT_FALSE(grid.shouldLoadMore(40, 2163, 763, false, 2163)) << "only further down than the last";
  EXPECT_FALSE(grid.shouldLoadMore(0, 100, 763, false, -1));
}

// The key joins picture address and job id, so one picture saved under two jobs still gets two
// tiles. Without an address the job id stands alone, with no separator.
TEST(LibraryGridTest, TileKeys) {
  LumoraImage item;
  item.jobId = "job";
  EXPECT_EQ(libraryTileKey(item), "job");
  item.imageURL = "https://i/1.png";
  EXPECT_EQ(libraryTileKey(item), "https://i/1.png_job");
}

// Members are built in the order declared, so clock has to stay above window, which is made from
// it. The library reads saved by reference through the savedPosts service: a test edits the vector
// and then calls savedPostsChanged to have the edit picked up.
struct LibraryViewTest : ::testing::Test {
  ui::ManualTimeline clock;
  std::shared_ptr<ui::Window> window = ui::Window::make({390, 844}, {47, 0, 34, 0}, clock);
  std::vector<LumoraPost> saved;
  int pageRequests = 0;
  std::function<void()> finishPage;
  std::vector<std::string> opened;
  std::shared_ptr<LumoraLibraryView> library;

  // The same number gives the same address and job id each time, so a test can rebuild a post
  // later and find its tile by key.
  static LumoraPost post(int i) {
    LumoraPost p;
    p.image.imageURL = "https://assets.zorb.dev/i/" + std::to_string(i) + ".png";
    p.image.jobId = "job-" + std::to_string(i);
    p.image.gridIndex = 0;
    p.image.progress = 100;
    return p;
  }
  // Posts are appended to whatever saved already holds, so make(0) builds the library over a list
  // the test prepared itself. Tiles exist on return because the layout is forced here.
  void make(int count) {
    for (int i = 0; i < count; ++i) saved.push_back(post(i));
    library = std::make_shared<LumoraLibraryView>(LumoraLibraryView::Services{
        .timeline = &clock,
        .savedPosts = [this]() -> const std::vector<LumoraPost>& { return saved; },
        .loadMoreSavedPosts =
            [this](std::function<void()> done) {
              ++pageRequests;
              // The callback is kept instead of run, which leaves the request in progress until
              // the test calls finishPage.
              finishPage = std::move(done);
            },
        .picture = [](const LumoraImage&) { return std::optional(ui::Image::fromPixels(ui::PixelBuffer(2, 3))); },
        .openViewer = [this](const LumoraImage& item) { opened.push_back(*item.imageURL); }});
    library->setFrame(window->bounds());
    window->addSubview(library);
    window->layoutIfNeeded();
  }
  // Setting the offset is followed by a forced layout, so tiles and page requests are up to date
  // when this returns.
  void scrollTo(double y) {
    library->scrollView()->setContentOffset({0, y});
    window->layoutIfNeeded();
  }
  // Gives null when the post has no tile at the moment, for instance because it lies outside the
  // built window.
  std::shared_ptr<LumoraImageView> tileOf(int i) {
    auto it = library->visibleViews().find(libraryTileKey(post(i).image));
    return it == library->visibleViews().end() ? nullptr : it->second;
  }
};

TEST_F(LibraryViewTest, NewestFirstInTwoColumns) {
  make(3);
  ASSERT_EQ(library->visibleViews().size(), 3u);
  // Sizes are taken from the scroll view's own bounds, so the expected frames follow the width it
  // was really given.
  const double cw = library->scrollView()->bounds().width() / 2;
  EXPECT_EQ(tileOf(2)->frame(), (ui::Rect{0, 0, cw, cw * 1.5})) << "the last saved is top left";
  EXPECT_EQ(tileOf(1)->frame().minX(), cw);
  EXPECT_EQ(tileOf(0)->frame(), (ui::Rect{0, cw * 1.5, cw, cw * 1.5}));
  // Three posts fill two rows, each 1.5 cw high.
  EXPECT_EQ(library->scrollView()->contentSize().height, cw * 3);
  EXPECT_EQ(library->scrollView()->frame().minY(), 47 + 48);
  EXPECT_EQ(library->closeButton()->frame(), (ui::Rect{390 - 8 - 40, 47, 40, 40}));
  EXPECT_EQ(pageRequests, 0);
}

TEST_F(LibraryViewTest, TilesAreRecycledWithinTheWindow) {
  make(200);
  const std::size_t built = library->tilesCreated();
  EXPECT_EQ(library->visibleViews().size(), 10u);
  // Posts are shown in reverse, so the last of the 200 is the top left tile.
  auto top = tileOf(199);
  const std::size_t configured = library->tileConfigurations();
  // An offset of 100 is still inside the first row and gives the same rows as offset 0, so no tile
  // has a reason to change.
  scrollTo(100);  // the top tile stays in the window
  EXPECT_EQ(tileOf(199), top);
  EXPECT_EQ(library->tileConfigurations(), configured) << "moved, not configured again";
  EXPECT_EQ(top->image()->jobId, "job-199");
  EXPECT_TRUE(top->isLiked()) << "everything in the library is a favourite";
  // Steps of 80 are shorter than a row, so the window moves by small amounts as it does under a
  // finger. The way back checks reuse in the upward direction too.
  for (double y = 0; y < 9000; y += 80) scrollTo(y);
  for (double y = 9000; y > 0; y -= 80) scrollTo(y);
  // The allowance of four covers the window growing from five rows at the top to at most seven
  // further down, which is also where the limit of 14 visible tiles comes from.
  EXPECT_LE(library->tilesCreated(), built + 4) << "scrolling reuses pooled tiles";
  EXPECT_LE(library->visibleViews().size(), 14u);
  // A tile is either on screen or in the pool. A smaller sum would mean one was dropped, a larger
  // one that a tile is counted in both.
  EXPECT_EQ(library->visibleViews().size() + library->reusePoolSize(), library->tilesCreated());
}

TEST_F(LibraryViewTest, OnePageRequestAtATimeOnlyFurtherDown) {
  make(40);
  const double ch = library->scrollView()->bounds().width() / 2 * 1.5;
  const double h = library->scrollView()->bounds().height();
  // The viewport's bottom is then at 9 ch - 1, which rounds up to nine rows, one short of the ten
  // that 40 posts need.
  scrollTo(9 * ch - h - 1);
  EXPECT_EQ(pageRequests, 0);
  scrollTo(9 * ch - h + 1);  // the viewport's bottom passes the end of the ninth row
  EXPECT_EQ(pageRequests, 1);
  // This is further down than the last request, so the running request is the one thing holding
  // back another.
  scrollTo(9 * ch - h + 50);
  EXPECT_EQ(pageRequests, 1) << "a request is running";
  // The page ends without adding posts, so the count stays 40 and the threshold stays at ten rows.
  finishPage();
  // Scrolling up and returning to the exact offset of the last request must not ask again; the
  // later step to + 60 goes beyond it and does.
  scrollTo(9 * ch - h - 20);
  scrollTo(9 * ch - h + 1);
  EXPECT_EQ(pageRequests, 1) << "not further down than the last request";
  scrollTo(9 * ch - h + 60);
  EXPECT_EQ(pageRequests, 2);
}

TEST_F(LibraryViewTest, LongPressMenuRemovesTheFavourite) {
  saved = {post(0)};
  saved[0].image.progress = 100;
  std::vector<std::string> unliked;
  // Built by hand because this test needs the unlike service. No confirmUnfavorite is given, and
  // the menu action then reaches unlike directly.
  library = std::make_shared<LumoraLibraryView>(LumoraLibraryView::Services{
      .timeline = &clock,
      .savedPosts = [this]() -> const std::vector<LumoraPost>& { return saved; },
      .unlike = [&](const LumoraImage& item) { unliked.push_back(*item.imageURL); }});
  library->setFrame(window->bounds());
  window->addSubview(library);
  window->layoutIfNeeded();
  auto tile = tileOf(0);
  ASSERT_TRUE(tile);
  auto menu = tile->mainMenu();
  ASSERT_TRUE(menu);
  window->system().showMenu(menu);
  ASSERT_TRUE(window->system().chooseMenuAction("Remove from Favorites"));
  EXPECT_EQ(unliked, std::vector<std::string>{*post(0).image.imageURL});
  saved[0].image.isModerated = true;
  library->savedPostsChanged();
  // The tile is configured directly, so the menu check does not depend on whether the library
  // configures it again after the change.
  tile->configure(saved[0].image, false);
  EXPECT_FALSE(tile->mainMenu()) << "a moderated item offers no menu";
}

// unlikeImage hands a callback to confirmUnfavorite and removes nothing itself; the removal
// happens when that callback runs. removeFavorite skips this step.
TEST_F(LibraryViewTest, UnfavouriteOnlyWhenConfirmed) {
  saved = {post(0), post(1)};
  std::function<void()> confirm;
  library = std::make_shared<LumoraLibraryView>(LumoraLibraryView::Services{
      .timeline = &clock,
      .savedPosts = [this]() -> const std::vector<LumoraPost>& { return saved; },
      .unlike =
          [this](const LumoraImage& item) {
            // The service changes the very list the library reads, so the library has to read it
            // again after the call to drop the tile.
            std::erase_if(saved, [&](const LumoraPost& p) { return p.image.imageURL == item.imageURL; });
          },
      .confirmUnfavorite = [&](std::function<void()> confirmed) { confirm = std::move(confirmed); }});
  library->setFrame(window->bounds());
  window->addSubview(library);
  window->layoutIfNeeded();
  ASSERT_EQ(library->visibleViews().size(), 2u);
  library->unlikeImage(post(1).image);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(saved.size(), 2u) << "nothing before the user confirms";
  confirm = nullptr;  // cancelled: the sheet went away without confirming
  EXPECT_EQ(saved.size(), 2u);
  library->unlikeImage(post(1).image);
  confirm();
  EXPECT_EQ(saved.size(), 1u);
  // No layout is forced from the test here, so the library must have updated its tiles within the
  // confirm call.
  EXPECT_EQ(library->visibleViews().size(), 1u) << "laid out again at once";
  library->removeFavorite(post(0).image);  // the viewer's unlike: no confirmation
  EXPECT_TRUE(library->visibleViews().empty());
}

TEST_F(LibraryViewTest, RemovalsFarDownLeaveAnEmptyWindowThenEmptyList) {
  make(60);
  // The offset is 20 rows down, 5850 at a cell height of 292.5, while the four posts left below
  // fill just two rows. The window must come out empty instead of indexing past the end of the
  // list.
  scrollTo(20 * library->scrollView()->bounds().width() / 2 * 1.5);
  saved.resize(4);
  library->savedPostsChanged();
  EXPECT_TRUE(library->visibleViews().empty());
  saved.clear();
  library->savedPostsChanged();
  EXPECT_TRUE(library->visibleViews().empty());
  EXPECT_EQ(library->scrollView()->contentSize().height, 0);
  // A post without a picture address is not shown.
  saved = {post(1)};
  saved[0].image.imageURL.reset();
  library->savedPostsChanged();
  EXPECT_TRUE(library->visibleViews().empty());
}

}  // namespace
}  // namespace zorb::imagegen

#include <filesystem>

namespace zorb::imagegen {
namespace {

TEST_F(LibraryViewTest, SavingAStillAsksForPermissionOrSaves) {
  const auto folder = std::filesystem::temp_directory_path() / "lumora_library_view_test_photos";
  // A failed ASSERT leaves the test before the clean-up at its end, so pictures from such a run
  // are cleared first; they would upset the asset count.
  std::filesystem::remove_all(folder);
  photos::PhotoLibrary photoLibrary(folder);
  std::vector<std::string> toasts;
  std::vector<std::string> events;
  library = std::make_shared<LumoraLibraryView>(LumoraLibraryView::Services{
      .timeline = &clock,
      .savedPosts = [this]() -> const std::vector<LumoraPost>& { return saved; },
      .photoLibrary = &photoLibrary,
      .showToast = [&](const LumoraToastMessage& m) { toasts.push_back(m.message); },
      .logEvent = [&](const std::string& name, const ImageAnalyticsProperties& p) {
        // at throws when the source property is missing, so an event logged without it fails the
        // test, while a present but empty value is recorded as an empty string.
        events.push_back(name + ":" + p.at("source").value_or(""));
      }});
  // The library has to be in the window because the permission alert is looked up in that window's
  // system. No frame or layout is needed, as no tile takes part.
  window->addSubview(library);
  ui::PixelBuffer pixels(8, 8);
  const ui::Image picture = ui::Image::fromPixels(pixels);

  // With adding denied, saveImage shows an alert offering Settings and does not report a saved
  // picture.
  photoLibrary.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::denied);
  library->saveImage(post(0).image, picture);
  ASSERT_EQ(window->system().alerts.size(), 1u);
  EXPECT_EQ(window->system().alerts[0].title, "Save to Library");
  EXPECT_TRUE(window->system().chooseAlertAction(0, "Settings"));
  EXPECT_EQ(window->system().openedURLs, std::vector<std::string>{"app-settings:"});
  EXPECT_TRUE(toasts.empty());

  photoLibrary.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  library->saveImage(post(0).image, picture);
  // Comparing whole lists also proves that the denied attempt left no toast or event behind.
  EXPECT_EQ(toasts, std::vector<std::string>{"Image saved to Photos"});
  EXPECT_EQ(events, std::vector<std::string>{"image_feed_image_saved:library"});
  // Add-only access was enough to save; read access is granted just before the stored assets are
  // counted.
  photoLibrary.setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::authorized);
  EXPECT_EQ(photoLibrary.assets().size(), 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorb::imagegen

namespace zorb::imagegen {
namespace {

TEST_F(LibraryViewTest, StreamedResultsReachOneTile) {
  saved = {post(0), post(1), post(2)};
  // Both posts now share an address but differ in job id, so their keys differ and three tiles are
  // built. An update addressed by picture therefore has two candidates.
  saved[1].image.jobId = "other-job";  // the same picture saved twice
  saved[1].image.imageURL = saved[0].image.imageURL;
  make(0);
  ASSERT_EQ(library->visibleViews().size(), 3u);
  const std::string url = *post(0).image.imageURL;
  auto withVideo = [&] {
    int n = 0;
    for (const auto& [key, tile] : library->visibleViews()) n += tile->image()->videoURL.has_value();
    return n;
  };
  library->videoProgressUpdated(url, std::nullopt, 40);
  int generating = 0;
  for (const auto& [key, tile] : library->visibleViews()) {
    const auto& pill = tile->pillProgressView();
    // A tile counts as generating when its pill exists, is loading and is fully opaque; a pill
    // that is merely present does not count.
    generating += pill && pill->isLoading && pill->alpha() == 1;
  }
  EXPECT_EQ(generating, 1);
  // Video and audio arrive as relative paths and are joined to the base address given last, as the
  // full addresses checked below show.
  library->videoStreamed(url, std::nullopt, "v/abc/generated_video.mp4", {"a/1.m4a"}, "fun", "m1",
                         "https://assets.zorb.dev");
  EXPECT_EQ(withVideo(), 1) << "only the first matching tile";
  // This update finds its tile through abc, the folder name in the video path. The first track is
  // already there, and the result has two entries, not three, so it is not added twice.
  library->audioStreamed("abc", {"https://assets.zorb.dev/a/1.m4a", "https://assets.zorb.dev/a/2.m4a"});
  for (const auto& [key, tile] : library->visibleViews()) {
    if (!tile->image()->videoURL) continue;
    EXPECT_EQ(*tile->image()->videoURL, "https://assets.zorb.dev/v/abc/generated_video.mp4");
    EXPECT_EQ(tile->image()->audioRemoteURLs,
              (std::vector<std::string>{"https://assets.zorb.dev/a/1.m4a", "https://assets.zorb.dev/a/2.m4a"}));
    EXPECT_EQ(tile->image()->mode, "fun");
  }
  library->videoProgressUpdated("https://elsewhere/x.png", std::nullopt, 50);  // no tile: nothing changes
}

}  // namespace
}  // namespace zorb::imagegen
