/*
 * Shows file and image attachment chips on a test screen and follows them from the spinner to the
 * thumbnail, preview or lightbox and the copy menu. A test publishes assets through the store's
 * list, and the chip picks the one whose local ID matches its attachment. Advancing the app then
 * lets the chip and the thumbnail generator, which share one loop, do their work. Damaged data and
 * an unwritable folder are covered as well, with stderr captured for the log lines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/attachment_asset_store.h"
#include "app/ui/context_menu_item.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_attachment_view.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/thumbnail_generator.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/preview_controller.h"
#include "tests/platform/ui/render/sample_pdf.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;
using namespace ui::nodes;
using models::Asset;
using models::FileMimeType;
using Bytes = std::vector<std::uint8_t>;

// Tests publish by sending to the list directly. The subject keeps its latest value, so a chip
// that subscribes later still gets the current assets.
class Store : public AttachmentAssetStore {
 public:
  runtime::Publisher<std::vector<Asset>> assets() const override { return list; }
  void addAttachments(const std::vector<models::MessageAttachment>&) override {}
  runtime::CurrentValueSubject<std::vector<Asset>> list{std::vector<Asset>{}};
};

// A real encoded picture of one colour, so the chip has to decode it as it would any PNG.
Bytes pngBytes(int w, int h) {
  ui::PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.set(x, y, {200, 40, 40, 255});
  }
  return *ui::encodePng(px);
}

// Empty data stands for an asset that is known but not loaded yet. The ID must equal the one given
// to attachment() for a chip to take it.
Asset asset(std::string id, FileMimeType type, std::optional<Bytes> data, std::optional<std::string> name = {}) {
  Asset a;
  a.localID = std::move(id);
  a.mimeType = std::move(type);
  a.data = std::move(data);
  a.filename = std::move(name);
  return a;
}

models::MessageAttachment attachment(std::string id, std::optional<std::string> filename = {}) {
  models::MessageAttachment a;
  a.localID = std::move(id);
  a.filename = std::move(filename);
  return a;
}

// Chips on a screen, fed by a plain asset list, on virtual time.
class AttachmentChipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run side by side out of each other's folder;
    // removing the folder first clears what an earlier run may have left.
    folder = fs::path(::testing::TempDir()) / ("chips-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Thumbnails are made on the fixture's loop, so they are finished by advancing the app and not
    // by waiting.
    ui::ThumbnailGenerator::shared() = std::make_shared<ui::ThumbnailGenerator>(loop);
  }
  void TearDown() override {
    // The generator works on this fixture's loop, so the shared pointer must not outlive it into
    // the next test.
    ui::ThumbnailGenerator::shared().reset();
    fs::remove_all(folder);
  }
  // Puts the chip into a 120 by 120 tile with the store and the temporary folder it expects, and
  // catches the context menu entry that the chip offers as a preference. The short advance lets
  // the first layout and the first asset list through.
  void show(ui::Node chip) {
    app.setRoot(chip.frame(120, 120)
                    .environmentObject<AttachmentAssetStore>(store)
                    .environment(attachmentTemporaryFolderKey(), folder)
                    .onPreferenceChange(contextMenuItemKey(), std::function<void(const std::optional<ContextMenuItem>&)>(
                                                                  [this](const auto& item) { menuItem = item; })));
    app.advance(0.1);
  }
  // The picture inside the view labelled "PDF", the chip's thumbnail.
  const ui::ImageView* thumbnail() const {
    // The search stays inside the labelled view, so another picture on the screen is not mistaken
    // for the thumbnail. Null means that there is none.
    const ui::View* labelled = app.find(ui::byAccessibilityLabel("PDF"));
    return labelled ? dynamic_cast<const ui::ImageView*>(app.find(ui::byType("ImageView"), labelled)) : nullptr;
  }
  // The context menu's entry, shown on a screen of its own.
  ui::View* copyEntry(ui::TestApp& menu) {
    if (!menuItem) return nullptr;
    menu.setRoot(menuItem->view);
    return menu.find(ui::byText("Copy")) ? menu.find(ui::byType("Button")) : nullptr;
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  // The app gets the fixture's loop, so one advance() moves the chip and its thumbnail together.
  ui::TestApp app{{.loop = &loop}};
  std::shared_ptr<Store> store = std::make_shared<Store>();
  fs::path folder;
  std::optional<ContextMenuItem> menuItem;
};

TEST(FileAttachmentBadgeTest, BadgesNameTheType) {
  // Text subtypes lose a leading "x-" and gain a capital, as "x-ruby" gives "Ruby", but
  // "x-c-x-header" comes out as "C-Header". An image type shows "Image" and not its format.
  static const struct {
    FileMimeType type;
    const char* badge;
  } cases[] = {
      {FileMimeType(FileMimeType::Kind::image_webp), "Image"}, {FileMimeType(FileMimeType::Kind::csv), "CSV"},
      {FileMimeType(FileMimeType::Kind::toml), "TOML"},        {FileMimeType(FileMimeType::Kind::pdf), "PDF"},
      {FileMimeType(FileMimeType::Kind::doc), "Doc"},          {FileMimeType(FileMimeType::Kind::spreadsheet), "Sheet"},
      {FileMimeType::text("plain"), "Text"},                   {FileMimeType::text("markdown"), "Markdown"},
      {FileMimeType::text("x-ruby"), "Ruby"},                  {FileMimeType::text("javascript"), "Javascript"},
      {FileMimeType::text("html"), "Html"},                    {FileMimeType::text("x-c-x-header"), "C-Header"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileAttachmentView::badgeText(c.type), c.badge) << c.badge;
}

TEST_F(AttachmentChipsTest, FileChipWaitsForDataThenShowsItsThumbnailBadgePreviewAndCopy) {
  show(FileAttachmentView(attachment("a1", "notes.txt")));
  EXPECT_NE(app.find(ui::byType("ActivityIndicatorView")), nullptr);

  store->list.send({asset("a1", FileMimeType::text("plain"), std::nullopt)});  // typed, no data yet
  app.advance(0.1);
  EXPECT_EQ(app.find(ui::byId("badge")), nullptr);
  // The screen made here lives until the end of the whole expression, long enough for the null
  // check.
  EXPECT_FALSE(menuItem && copyEntry(*std::make_unique<ui::TestApp>()));

  const std::string text = "first line\nsecond line\n";
  // The foreign asset comes first, so a chip that took the first entry instead of matching the ID
  // would show a PDF.
  store->list.send({asset("other", FileMimeType(FileMimeType::Kind::pdf), Bytes{1}),
                    asset("a1", FileMimeType::text("plain"), Bytes(text.begin(), text.end()))});
  app.advance(0.1);
  ASSERT_NE(app.find(ui::byText("Text")), nullptr);
  // The copy lies in a folder named after the local ID, and the type's extension is added even to
  // a name that already has it: "notes.txt" becomes "notes.txt.txt".
  EXPECT_TRUE(fs::exists(folder / "a1" / "notes.txt.txt"));
  ASSERT_NE(thumbnail(), nullptr);  // generated from the text, labelled PDF whatever the type
  EXPECT_GT(thumbnail()->image()->size().height, 0);

  ASSERT_TRUE(app.tap(*app.find(ui::byType("Button"))));
  app.advance(0.5);
  auto* top = app.window().topViewController();
  ASSERT_FALSE(top->children().empty());
  // The preview sits as a child in the top controller, so it is looked up there.
  auto* preview = dynamic_cast<ui::PreviewController*>(top->children().front().get());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->url(), "file://" + (folder / "a1" / "notes.txt.txt").string());
  preview->close();
  app.advance(0.5);
  EXPECT_EQ(app.window().topViewController(), app.window().rootViewController());

  ui::TestApp menu;
  ui::View* copy = copyEntry(menu);
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(menu.tap(*copy));
  ASSERT_EQ(menu.window().system().pasteboard.items().size(), 1u);
  // The pasted text is the complete content, including the last line break.
  EXPECT_EQ(menu.window().system().pasteboard.items()[0].at("public.plain-text"), text);
}

TEST_F(AttachmentChipsTest, FileChipShowsAPdfsFirstPageAndOnlyTheBadgeForADamagedPdf) {
  const FileMimeType pdf(FileMimeType::Kind::pdf);
  show(FileAttachmentView(attachment("d1", "report.pdf")));
  store->list.send({asset("d1", pdf, ui::fixtures::samplePdf({{{200, 300}, ui::Color(1, 0, 0)}}))});
  app.advance(0.1);
  ASSERT_NE(thumbnail(), nullptr);
  // The page of 200 by 300 is scaled to a height of 160: 200 * 160 / 300 is 106.7, rounded to 107.
  EXPECT_EQ(thumbnail()->image()->size(), (ui::Size{107, 160}));

  // The header is right but no document follows, so the type is recognised and only the rendering
  // fails.
  const std::string damaged = "%PDF-1.7\nnot a document\n";
  show(FileAttachmentView(attachment("d2", "broken.pdf")));
  testing::internal::CaptureStderr();
  store->list.send({asset("d2", pdf, Bytes(damaged.begin(), damaged.end()))});
  app.advance(0.1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Thumbnail error: pdf: broken.pdf.pdf: PDF document is damaged"), std::string::npos) << log;
  EXPECT_EQ(thumbnail(), nullptr);
  EXPECT_NE(app.find(ui::byText("PDF")), nullptr);  // the badge over an empty area
  // A missing thumbnail does not disable the chip: the tap still opens the preview.
  ASSERT_TRUE(app.tap(*app.find(ui::byType("Button"))));
  app.advance(0.5);
  ASSERT_FALSE(app.window().topViewController()->children().empty());
  EXPECT_NE(dynamic_cast<ui::PreviewController*>(app.window().topViewController()->children().front().get()), nullptr);
}

TEST_F(AttachmentChipsTest, FileChipKeepsCopyingWhenTheCopyCannotBeWritten) {
  FileAttachmentViewModel model;
  // A plain file under this name means that no folder can be made there, so writing the copy must
  // fail.
  fs::path blocked = folder / "blocked";
  { std::ofstream(blocked) << "a file where the folder would go"; }
  testing::internal::CaptureStderr();
  // Called directly with a model, without a screen, so that each field can be checked after the
  // failure.
  FileAttachmentView::applyAssets({asset("a2", FileMimeType(FileMimeType::Kind::toml), Bytes{'x'})}, attachment("a2"),
                                  model, blocked);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Couldn't create temporary file: "), std::string::npos);
  // Data and type are set although the file is not, so copying keeps working; only the local URL
  // stays empty.
  EXPECT_TRUE(model.data.get());
  EXPECT_EQ(model.mimeType.get(), FileMimeType(FileMimeType::Kind::toml));
  EXPECT_FALSE(model.localURL.get());
}

TEST_F(AttachmentChipsTest, ImageChipFillsTheTileOpensTheLightboxAndCopiesOnePicture) {
  show(ImageAttachmentView(attachment("p1")));
  EXPECT_NE(app.find(ui::byType("ActivityIndicatorView")), nullptr);
  store->list.send({asset("p1", FileMimeType(FileMimeType::Kind::image_png), pngBytes(300, 100))});
  app.advance(0.1);
  auto* picture = static_cast<ui::ImageView*>(app.find(ui::byType("ImageView")));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(app.find(ui::byType("ActivityIndicatorView")), nullptr);
  // To fill 120 points with a picture 100 high the scale is 1.2, which makes its width of 300 into
  // 360.
  EXPECT_EQ(app.frameInWindow(*picture).height(), 120);  // a wide picture fills the height...
  EXPECT_EQ(app.frameInWindow(*picture).width(), 360);   // ...and is cut at the sides

  ASSERT_TRUE(app.tap(*app.find(ui::byType("Button"))));
  app.advance(0.5);
  auto* sheet = app.window().topViewController();
  ASSERT_NE(sheet, app.window().rootViewController());
  ASSERT_EQ(sheet->sheetPresentationController().detents.size(), 1u);
  // The sheet takes 99 percent of the height it is offered: 990 of 1000.
  EXPECT_DOUBLE_EQ(sheet->sheetPresentationController().detents[0].resolve(1000), 990);
  EXPECT_NE(app.find(ui::byText("Photo"), sheet->view()), nullptr);  // the single-picture lightbox

  ui::TestApp menu;
  ASSERT_TRUE(menu.tap(*copyEntry(menu)));
  ASSERT_EQ(menu.window().system().pasteboard.items().size(), 1u);
  EXPECT_EQ(menu.window().system().pasteboard.items()[0].count("public.png"), 1u);
}

TEST_F(AttachmentChipsTest, ImageChipLogsDataThatDoesNotDecodeOnEveryEmission) {
  show(ImageAttachmentView(attachment("p2")));
  testing::internal::CaptureStderr();
  // Three bytes that are no picture, sent twice unchanged: the repeat must be handled and logged
  // again, not swallowed as a duplicate.
  store->list.send({asset("p2", FileMimeType(FileMimeType::Kind::image_jpg), Bytes{1, 2, 3}, "broken.jpg")});
  store->list.send({asset("p2", FileMimeType(FileMimeType::Kind::image_jpg), Bytes{1, 2, 3}, "broken.jpg")});
  app.advance(0.1);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string line =
      "Could not load data from image for Asset(localID: \"p2\", mimeType: image_jpg, remoteID: nil, "
      "remoteKey: nil, filename: Optional(\"broken.jpg\"), data: Optional(3 bytes), error: nil, dimensions: nil)";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // Searching from one character past the first match finds only a second copy of the line.
  EXPECT_NE(log.find(line, log.find(line) + 1), std::string::npos);  // twice
  // The chip goes on waiting, with the spinner up and nothing to copy.
  EXPECT_NE(app.find(ui::byType("ActivityIndicatorView")), nullptr);
  EXPECT_FALSE(menuItem && copyEntry(*std::make_unique<ui::TestApp>()));
}

}  // namespace
}  // namespace zorb::appui
