/*
 * Checks that the app's pasteboard and the desktop clipboard mirror each other in both directions.
 * Each test pairs a DesktopClipboard on the fixture's pasteboard with a second display connection
 * that plays another program. Copies made on one side are read back on the other, as text, HTML or
 * PNG. Clipboard requests are answered through the event loop, so reads and incoming copies are
 * waited for with serveUntil.
 */
#include "platform/desktop/desktop_clipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "tests/platform/desktop/desktop_session.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::serveUntil;

// Another program on the same X server: a second connection of its own,
// whose clipboard requests go through the server as any program's do.
class OtherProgram {
 public:
  // `display_` is declared before `clipboard_` and so is set first, which lets the second
  // initializer test it. A display that can't be opened leaves both null, and connected() reports
  // false.
  explicit OtherProgram(const std::string& display)
      : display_(gdk_display_open(display.c_str())),
        clipboard_(display_ ? gtk_clipboard_get_for_display(display_, GDK_SELECTION_CLIPBOARD) : nullptr) {}
  ~OtherProgram() {
    if (display_) gdk_display_close(display_);
  }
  bool connected() const { return clipboard_ != nullptr; }

  // The clipboard's bytes under `target`, as this program reads them.
  std::optional<std::string> read(const char* target) {
    // Lives on this stack frame and is filled by the callback through `user`, so the function has
    // to serve events until the answer arrives before it returns. `arrived` is separate from
    // `bytes` because an answer may carry no data.
    struct Answer {
      bool arrived = false;
      std::optional<std::string> bytes;
    } answer;
    gtk_clipboard_request_contents(clipboard_, gdk_atom_intern(target, FALSE),
                                   [](GtkClipboard*, GtkSelectionData* data, gpointer user) {
                                     auto* a = static_cast<Answer*>(user);
                                     a->arrived = true;
                                     const gint length = gtk_selection_data_get_length(data);
                                     // GTK gives a negative length when the target can't be
                                     // supplied. Zero is a real but empty answer, so it becomes an
                                     // empty string and not nullopt.
                                     if (length >= 0) {
                                       // Built from pointer and length because picture data may
                                       // contain zero bytes, which would cut a C string short.
                                       a->bytes.emplace(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)),
                                                        static_cast<std::size_t>(length));
                                     }
                                   },
                                   &answer);
    serveUntil([&] { return answer.arrived; });
    return answer.bytes;
  }
  std::optional<std::string> readText() {
    struct Answer {
      bool arrived = false;
      std::optional<std::string> text;
    } answer;
    gtk_clipboard_request_text(clipboard_,
                               [](GtkClipboard*, const gchar* text, gpointer user) {
                                 auto* a = static_cast<Answer*>(user);
                                 a->arrived = true;
                                 // GTK passes null when the clipboard has nothing it can turn into
                                 // text; `text` then stays nullopt.
                                 if (text) a->text = text;
                               },
                               &answer);
    serveUntil([&] { return answer.arrived; });
    return answer.text;
  }
  // The length -1 tells GTK to measure the text up to its terminating zero.
  void copyText(const std::string& text) { gtk_clipboard_set_text(clipboard_, text.c_str(), -1); }
  void copyPicture(GdkPixbuf* picture) { gtk_clipboard_set_image(clipboard_, picture); }

 private:
  GdkDisplay* display_;
  GtkClipboard* clipboard_;
};

class DesktopClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = DesktopSession::get();
    ASSERT_TRUE(session);
    // Built here and not as a plain member because it needs the session's display name first.
    other.emplace(session->displayName());
    ASSERT_TRUE(other->connected());
  }

  DesktopSession* session = nullptr;
  std::optional<OtherProgram> other;
  // Belongs to the fixture, so it outlives the DesktopClipboard that each test makes on its own
  // stack.
  ui::Pasteboard pasteboard;
};

TEST_F(DesktopClipboardTest, WhatTheAppCopiesIsReadByAnotherProgramUnderItsTargets) {
  DesktopClipboard clipboard(pasteboard);
  // One item with two representations: the other program chooses between them by the target it
  // asks for, and a target with no counterpart, such as image/png, yields nullopt.
  pasteboard.setItems({{{"public.text", "A reply, copied \u2714"}, {"public.html", "<p>A reply</p>"}}});
  EXPECT_EQ(other->readText(), "A reply, copied \u2714");
  EXPECT_EQ(other->read("text/html"), "<p>A reply</p>");
  EXPECT_EQ(other->read("image/png"), std::nullopt);

  const std::string png = testing::pngPicture(3, 2, 0x336699ff);
  pasteboard.setItems({{{"public.png", png}}});
  // The bytes are compared whole, so the picture has to pass through without being encoded again.
  EXPECT_EQ(other->read("image/png"), png);
  EXPECT_EQ(other->readText(), std::nullopt) << "the picture replaced the text";

  pasteboard.setString("plain again");
  // The same text has to be offered under both the older X target name and the MIME type with a
  // charset.
  EXPECT_EQ(other->read("UTF8_STRING"), "plain again");
  EXPECT_EQ(other->read("text/plain;charset=utf-8"), "plain again");
}

TEST_F(DesktopClipboardTest, WhatAnotherProgramCopiesReachesThePasteboardForPasting) {
  DesktopClipboard clipboard(pasteboard);
  // The app owns the clipboard first, so the next copy has to take it away from the app.
  pasteboard.setString("the app's own");
  ASSERT_EQ(other->readText(), "the app's own");

  // Taken before the foreign copy, to show that the copy counts as a change of the pasteboard and
  // not merely as new content.
  const int before = pasteboard.changeCount();
  other->copyText("pasted from elsewhere");
  ASSERT_TRUE(serveUntil([&] { return pasteboard.string() == "pasted from elsewhere"; }));
  EXPECT_GT(pasteboard.changeCount(), before);

  // An opaque red picture, 5 wide and 4 high; the unequal sides would reveal swapped dimensions.
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 5, 4);
  gdk_pixbuf_fill(picture, 0xff0000ff);
  other->copyPicture(picture);
  // The clipboard keeps its own reference to the picture, so the test can give up its one here.
  g_object_unref(picture);
  // Checks for an empty list before front(), since the wait calls this repeatedly, also before the
  // picture has arrived.
  auto hasPicture = [&] { return !pasteboard.items().empty() && pasteboard.items().front().contains("public.png"); };
  ASSERT_TRUE(serveUntil(hasPicture));
  const std::string& png = pasteboard.items().front().at("public.png");
  // The PNG is decoded and measured, not compared byte for byte, because the other program handed
  // over a pixbuf and no PNG bytes to compare with.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr));
  // Closing tells the loader that the data is complete; a truncated PNG fails here.
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* read = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(read), 5);
  EXPECT_EQ(gdk_pixbuf_get_height(read), 4);
  // The loader owns the pixbuf it returned, so `read` is measured before this and not released
  // separately.
  g_object_unref(loader);
  EXPECT_FALSE(pasteboard.string()) << "a picture alone has no text to paste";

  // The app copies again after the other program had the clipboard.
  pasteboard.setString("mine once more");
  EXPECT_EQ(other->readText(), "mine once more");
}

TEST_F(DesktopClipboardTest, ItemsWithNothingTheDesktopCarriesLeaveTheClipboardAsItWas) {
  DesktopClipboard clipboard(pasteboard);
  pasteboard.setString("kept");
  // The pasteboard takes the new items, but no target can be offered for them, so the earlier text
  // must stay on the clipboard.
  pasteboard.setItems({{{"com.instagram.sharedSticker.backgroundVideo", "bytes"}}});
  EXPECT_EQ(other->readText(), "kept");
}

TEST_F(DesktopClipboardTest, APasteboardWithoutTheClipboardKeepsItsItemsToItself) {
  {
    // The inner scope ends the mirror while the pasteboard lives on. The first read proves that
    // mirroring worked, so the later unchanged answer means that it stopped.
    DesktopClipboard clipboard(pasteboard);
    pasteboard.setString("while mirrored");
    ASSERT_EQ(other->readText(), "while mirrored");
  }
  pasteboard.setString("after the clipboard went");
  EXPECT_EQ(other->readText(), "while mirrored");
  EXPECT_EQ(pasteboard.string(), "after the clipboard went");
}

}  // namespace
}  // namespace zorb::desktop
