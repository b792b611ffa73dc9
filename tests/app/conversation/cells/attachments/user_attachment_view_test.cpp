/*
 * Puts attachment tiles in a window and checks what they show as the asset store's list changes. A
 * tile finds its asset by localID, then picks a picture, a file card or an error view as its
 * content and writes a preview file under the test's folder. Some tests publish before making the
 * tile and some after, since both orders must end in the same place. The menu, the preview paths
 * and the layout are checked on the same tiles.
 */
#include "app/conversation/cells/attachments/user_attachment_view.h"

#include <gtest/gtest.h>

#include "app/conversation/cells/attachments/user_attachment_error_view.h"
#include "app/conversation/cells/attachments/user_attachment_file_view.h"
#include "app/conversation/cells/attachments/user_attachment_image_view.h"
#include "platform/ui/views/system_recorder.h"
#include "tests/app/conversation/cells/attachments/attachments_fixture.h"

namespace zorb::conversation {
namespace {

using models::FileMimeType;
using K = FileMimeType::Kind;

class UserAttachmentViewTest : public testing::AttachmentsFixture {
 protected:
  // Makes a tile on the fixture's store and preview folder and puts it in the window. The frame is
  // 100 by 100, and the layout checks below count on that size.
  std::shared_ptr<UserAttachmentView> tile(models::MessageAttachment a, bool shared = false) {
    auto t = UserAttachmentView::make(std::move(a), shared, store_, previews_);
    t->setFrame({0, 0, 100, 100});
    app_.window().addSubview(t);
    return t;
  }
};

TEST_F(UserAttachmentViewTest, ShowsPicturesAsPicturesAndEveryOtherTypeAsAFileCard) {
  // The bytes of "bad" are plain text under a JPEG type, so decoding fails. The PNG is a real one,
  // because its tile must get as far as an image view.
  publish({asset("p", FileMimeType(K::image_png), png()), asset("w", FileMimeType(K::image_webp), bytes("RIFF")),
           asset("d", FileMimeType(K::pdf), bytes("%PDF-1.4")), asset("bad", FileMimeType(K::image_jpg), bytes("nope"))});
  auto picture = tile(attachment("p", FileMimeType(K::image_png), "cat.png"));
  auto webp = tile(attachment("w", FileMimeType(K::image_webp)));
  auto pdf = tile(attachment("d", FileMimeType(K::pdf), "report.pdf"));
  auto broken = tile(attachment("bad", FileMimeType(K::image_jpg)));

  EXPECT_NE(dynamic_cast<UserAttachmentImageView*>(picture->contentView().get()), nullptr);
  // The cast gives null for another view class, so the assertion has to stop the test before the
  // label is read.
  auto* card = dynamic_cast<UserAttachmentFileView*>(webp->contentView().get());
  ASSERT_NE(card, nullptr) << "WebP pictures get a file card";
  EXPECT_EQ(card->label->text(), "Image");
  auto* pdfCard = dynamic_cast<UserAttachmentFileView*>(pdf->contentView().get());
  ASSERT_NE(pdfCard, nullptr);
  EXPECT_EQ(pdfCard->label->text(), "PDF");
  EXPECT_EQ(broken->contentView(), nullptr) << "an undecodable picture shows the background alone";
  EXPECT_EQ(pdf->progressView()->alpha(), 0);

  // The preview file carries the type's extension even when the name has it.
  ASSERT_TRUE(pdf->previewableItem());
  // The extension is added without looking at the name: "report.pdf" plus ".pdf" gives
  // "report.pdf.pdf".
  EXPECT_EQ(pdf->previewableItem()->url.filename(), "report.pdf.pdf");
  EXPECT_EQ(read(pdf->previewableItem()->url), "%PDF-1.4");
  EXPECT_EQ(pdf->previewableItem()->previewItemTitle(), "PDF");

  app_.layout();
  EXPECT_EQ(pdf->contentView()->frame(), pdf->bounds());
  EXPECT_EQ(pdf->backgroundView()->frame(), pdf->bounds());
}

TEST_F(UserAttachmentViewTest, AttachmentsWithOneFileNameKeepTheirOwnPreviewBytes) {
  publish({asset("a1", FileMimeType(K::pdf), bytes("first")), asset("a2", FileMimeType(K::pdf), bytes("second"))});
  auto first = tile(attachment("a1", FileMimeType(K::pdf), "notes"));
  auto second = tile(attachment("a2", FileMimeType(K::pdf), "notes"));
  ASSERT_TRUE(first->previewableItem() && second->previewableItem());
  // Name and type are equal here, so the localID must separate the paths: a1/notes.pdf and
  // a2/notes.pdf.
  EXPECT_NE(first->previewableItem()->url, second->previewableItem()->url);
  EXPECT_EQ(read(first->previewableItem()->url), "first");
  EXPECT_EQ(read(second->previewableItem()->url), "second");

  // Shown again, the file is reused, not rewritten.
  std::ofstream(first->previewableItem()->url) << "kept";
  // The file now holds text that differs from the asset's "first". A tile that wrote the preview
  // again would bring "first" back, so reading "kept" shows that an existing file is left alone.
  auto again = tile(attachment("a1", FileMimeType(K::pdf), "notes"));
  EXPECT_EQ(read(again->previewableItem()->url), "kept");
}

TEST_F(UserAttachmentViewTest, PreviewFileNamesStayInsideTheirFolder) {
  const auto pdf = FileMimeType(K::pdf);
  // The name is cut to its last component, with a backslash counting as a separator:
  // "../../etc/passwd" becomes passwd.pdf and "a\b\c.txt" becomes c.txt.pdf. A blank name or ".."
  // leaves nothing usable, so the id takes its place, as in id2/id2.pdf. The id is cut the same
  // way before it names the folder, so "../up" becomes "up".
  static const struct {
    const char* filename;
    const char* id;
    const char* expected;
  } cases[] = {
      {"report.pdf", "id1", "id1/report.pdf.pdf"},
      {"  \n ", "id2", "id2/id2.pdf"},
      {"../../etc/passwd", "id3", "id3/passwd.pdf"},
      {"..", "id4", "id4/id4.pdf"},
      {"a\\b\\c.txt", "../up", "up/c.txt.pdf"},
  };
  for (const auto& c : cases) {
    const auto path = UserAttachmentView::previewFilePath(previews_, attachment(c.id, pdf, c.filename),
                                                          asset(c.id, pdf, {}));
    EXPECT_EQ(path, previews_ / c.expected) << c.filename;
  }
  // The asset's name serves when the attachment has none.
  models::Asset named = asset("id5", pdf, {});
  // This name counts because the attachment below is made without one; the id would otherwise be
  // the next choice.
  named.filename = "from-store";
  EXPECT_EQ(UserAttachmentView::previewFilePath(previews_, attachment("id5", pdf), named),
            previews_ / "id5/from-store.pdf");
}

TEST_F(UserAttachmentViewTest, FailedFilesShowTheTypeIconWhenSharedAndTheErrorOtherwise) {
  models::Asset failed = asset("x", FileMimeType(K::image_png), {});
  // The helper sets data even for an empty list, so it must be reset to make the bytes missing
  // rather than zero long.
  failed.data.reset();
  failed.error = Error("assets", "The file is too large");
  publish({failed});
  auto mine = tile(attachment("x", FileMimeType(K::image_png)));
  auto shared = tile(attachment("x", FileMimeType(K::image_png)), true);
  auto* card = dynamic_cast<UserAttachmentErrorView*>(mine->contentView().get());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->label->text(), "The file is too large");
  EXPECT_EQ(card->imageView->image()->name(), "exclamationmark.triangle");
  auto* icon = dynamic_cast<UserAttachmentErrorView*>(shared->contentView().get());
  ASSERT_NE(icon, nullptr);
  // The label exists in both cases, but on a shared tile it is not in the view tree, so the error
  // text stays hidden.
  EXPECT_EQ(icon->label->superview(), nullptr);
  EXPECT_EQ(icon->imageView->image()->name(), "zorb-image");

  // Symbol and text centred together; the text a further half its height lower.
  app_.layout();
  // The card must fill the tile, since the frames below are in the card's coordinates and are
  // measured against 100.
  ASSERT_EQ(card->frame(), mine->bounds());
  const ui::Rect symbol = card->imageView->frame();
  const ui::Rect text = card->label->frame();
  // With a symbol 20 high and text 16 high, the stack is 20 + 10 + 16 = 46 and starts at 27. The
  // text would then start at 57, and the extra half height moves it to 65.
  EXPECT_DOUBLE_EQ(symbol.minY(), (100 - (symbol.height() + 10 + text.height())) / 2);
  EXPECT_DOUBLE_EQ(text.minY(), symbol.maxY() + 10 + text.height() / 2);
  EXPECT_DOUBLE_EQ(symbol.midX(), 50);
  EXPECT_LE(text.width(), 100 - 24);
}

TEST_F(UserAttachmentViewTest, WaitsForTheStoreAndFollowsItsLaterLists) {
  auto t = tile(attachment("late", FileMimeType(K::json), "data.json"));
  EXPECT_EQ(t->contentView(), nullptr);
  // A list without this tile's id must leave it waiting and not end its subscription.
  publish({asset("other", FileMimeType(K::json), bytes("{}"))});
  EXPECT_EQ(t->contentView(), nullptr);
  publish({asset("late", FileMimeType(K::json), bytes("{\"a\":1}"))});
  ASSERT_NE(t->contentView(), nullptr);
  EXPECT_EQ(read(t->previewableItem()->url), "{\"a\":1}");
  // A failure published after the content has arrived replaces the file card with the error view.
  models::Asset failed = asset("late", FileMimeType(K::json), {});
  failed.data.reset();
  failed.error = Error("assets", "gone");
  publish({failed});
  EXPECT_NE(dynamic_cast<UserAttachmentErrorView*>(t->contentView().get()), nullptr);
}

TEST_F(UserAttachmentViewTest, CopyPutsTheFileOnThePasteboardOnceItIsThere) {
  auto& pasteboard = app_.window().system().pasteboard;
  auto waiting = tile(attachment("soon", FileMimeType(K::csv)));
  // The menu is built once, before the file arrives, and used again afterwards. Its Copy handler
  // therefore has to look for the file when it runs, not when the menu is made.
  auto menu = waiting->contextMenu();
  ASSERT_EQ(menu->children.size(), 2u) << "Copy and Edit even while loading";
  std::get<ui::MenuAction>(menu->children[0]).handler();
  // Copy without a file leaves the pasteboard untouched, rather than writing an empty item over
  // what is there.
  EXPECT_EQ(pasteboard.changeCount(), 0);

  publish({asset("soon", FileMimeType(K::csv), bytes("a,b\n1,2\n"))});
  std::get<ui::MenuAction>(menu->children[0]).handler();
  ASSERT_EQ(pasteboard.items().size(), 1u);
  EXPECT_EQ(pasteboard.items()[0].at("public.comma-separated-values-text"), "a,b\n1,2\n");

  int edits = 0;
  // The closure is set after the menu was built, so the Edit handler must read it at the time of
  // the call.
  waiting->edit = [&] { ++edits; };
  std::get<ui::MenuAction>(menu->children[1]).handler();
  EXPECT_EQ(edits, 1);
}

TEST_F(UserAttachmentViewTest, ARemoteFileWithoutTypeStaysEmpty) {
  // Built by hand because the fixture's helper always sets a type. The asset published below
  // matches the id and has a type of its own, yet the tile must not pick it up.
  models::MessageAttachment untyped{.localID = "u", .remoteKey = "files/u"};
  auto t = tile(untyped);
  publish({asset("u", FileMimeType(K::pdf), bytes("late"))});
  EXPECT_EQ(t->contentView(), nullptr) << "it never subscribed";
}

}  // namespace
}  // namespace zorb::conversation
