// The photo and document pickers, the camera and the share sheet as the desktop's file chooser,
// driven as a person does: xdotool finds the chooser by its title, focuses
// it and types into it through the X server (XTest). Where a person would
// wait for the chooser to list a folder, the test waits for its file list
// to hold the rows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/desktop_camera.h"
#include "platform/desktop/desktop_document_picker.h"
#include "platform/desktop/desktop_photo_picker.h"
#include "platform/desktop/desktop_share_saver.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tests/platform/desktop/desktop_session.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::runServing;
using testing::serveUntil;

std::string readAll(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, so pictures and text can both be compared exactly.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Walks the widget tree depth first and appends to `found`, so one list can gather results across
// the recursion.
void collectTreeViews(GtkWidget* widget, std::vector<GtkTreeView*>& found) {
  if (GTK_IS_TREE_VIEW(widget)) found.push_back(GTK_TREE_VIEW(widget));
  // Widgets that hold no others end the recursion.
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) collectTreeViews(GTK_WIDGET(child->data), found);
  // Frees the list alone; the widgets still belong to their container.
  g_list_free(children);
}

// Whether a window titled `title` shows.
bool showing(const std::string& title) {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    // g_strcmp0 accepts null, which matters because a window may have no title. Hidden windows
    // don't count, since a closed chooser can linger among the toplevels.
    found = found || (gtk_widget_get_visible(GTK_WIDGET(window)) && g_strcmp0(gtk_window_get_title(window), title.c_str()) == 0);
  }
  g_list_free(windows);
  return found;
}

// How many files the file list of the window titled `title` shows.
int listedFiles(const std::string& title) {
  int rows = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || g_strcmp0(gtk_window_get_title(window), title.c_str()) != 0) {
      // Skips this window but still reaches the g_list_free below the loop.
      continue;
    }
    std::vector<GtkTreeView*> lists;
    collectTreeViews(GTK_WIDGET(window), lists);
    for (GtkTreeView* list : lists) {
      // A tree view may have no model yet. Passing null as the parent counts the top-level rows,
      // and the rows of every tree view in the window are added together.
      if (GtkTreeModel* model = gtk_tree_view_get_model(list)) rows += gtk_tree_model_iter_n_children(model, nullptr);
    }
  }
  g_list_free(windows);
  return rows;
}

class DesktopPickersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = DesktopSession::get();
    ASSERT_TRUE(session);
    // Named after the running test, so tests don't see each other's files; the row counts they
    // wait for depend on that.
    folder = session->root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removes what an earlier run left, then creates the folder empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Tests present their pickers from this controller, so the window needs one before the test
    // body starts.
    window->setRootViewController(std::make_shared<ui::ViewController>());
  }

  // The person focuses the chooser titled `title`.
  void focusChooser(const std::string& title) {
    ASSERT_TRUE(testing::focusWindow(title)) << "no chooser " << title;
  }
  // The person presses `keys` one after another.
  void press(const std::vector<std::string>& keys) {
    // A failed check leaves this helper and not the test that called it; the test then fails at
    // its next wait.
    for (const std::string& key : keys) ASSERT_EQ(runServing({"xdotool", "key", key}), 0);
  }
  // The person types `path` over the save chooser's name and presses Return.
  void saveAs(const std::string& path) {
    focusChooser(DesktopShareSaver::kTitle);
    // Selects the name the chooser suggests, so that typing replaces it and doesn't add to it.
    press({"ctrl+a"});
    ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", path}), 0);
    press({"Return"});
  }

  DesktopSession* session = nullptr;
  std::filesystem::path folder;
  // Declared before `window`, whose initializer uses it.
  ui::ManualTimeline clock;
  std::shared_ptr<ui::Window> window = ui::Window::make({390, 844}, {47, 0, 34, 0}, clock);
};

TEST_F(DesktopPickersTest, APhotoChosenInTheChooserIsAddedToTheLibraryAndPicked) {
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  const std::filesystem::path photos = folder / "Pictures";
  std::filesystem::create_directories(photos);
  writeFile(photos / "beach.png", testing::pngPicture(8, 6, 0x2288ccff));
  // Opens in a folder of its own, apart from the library's files, so the list holds exactly the
  // one picture waited for below.
  DesktopPhotoPicker picker(library, nullptr, photos);
  picker.install(window->system());

  // The outer optional tells "not answered yet" from an empty pick, which the cancel test relies
  // on.
  std::optional<std::vector<std::string>> picked;
  auto controller = std::make_shared<ui::PhotosPickerController>();
  controller->didFinishPicking = [&](const std::vector<std::string>& ids) { picked = ids; };
  window->rootViewController()->present(controller, false);
  focusChooser(DesktopPhotoPicker::kTitle);
  // The folder's one picture shows; the person moves to it and opens it.
  ASSERT_TRUE(serveUntil([&] { return listedFiles(DesktopPhotoPicker::kTitle) == 1; }));
  // Down moves onto the first row and Return opens it, so the keys must not be sent before the row
  // is listed.
  press({"Down", "Return"});
  ASSERT_TRUE(serveUntil([&] { return picked.has_value(); }));

  ASSERT_EQ(picked->size(), 1u);
  // Access is granted after the pick and before the library is read, so the pick itself went
  // through without the test granting any.
  library.setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::authorized);
  auto asset = library.asset(picked->front());
  ASSERT_TRUE(asset) << asset.error().describe();
  // The picture was drawn 8 by 6, so matching sizes show that the library item came from the
  // chosen file.
  EXPECT_EQ(asset->pixelWidth, 8);
  EXPECT_EQ(asset->pixelHeight, 6);
  EXPECT_FALSE(controller->presentingViewController()) << "the picker closes after the pick";
}

TEST_F(DesktopPickersTest, ACancelledChooserIsAnEmptyPick) {
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  DesktopPhotoPicker picker(library, nullptr);
  picker.install(window->system());
  std::optional<std::vector<std::string>> picked;
  auto controller = std::make_shared<ui::PhotosPickerController>();
  controller->didFinishPicking = [&](const std::vector<std::string>& ids) { picked = ids; };
  window->rootViewController()->present(controller, false);
  focusChooser(DesktopPhotoPicker::kTitle);
  press({"Escape"});
  ASSERT_TRUE(serveUntil([&] { return picked.has_value(); }));
  // didFinishPicking is called on a cancel too, with no ids, so its owner isn't left waiting.
  EXPECT_TRUE(picked->empty());
}

TEST_F(DesktopPickersTest, AChooserAnsweredAfterThePickerWentChangesNothing) {
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  std::optional<std::vector<std::string>> picked;
  auto controller = std::make_shared<ui::PhotosPickerController>();
  controller->didFinishPicking = [&](const std::vector<std::string>& ids) { picked = ids; };
  {
    // The picker leaves this scope while its chooser is still open.
    DesktopPhotoPicker picker(library, nullptr);
    picker.install(window->system());
    window->rootViewController()->present(controller, false);
    // Clears the window's hook while the picker still exists, so that a later presentation doesn't
    // go through it.
    window->system().presented = nullptr;
  }
  focusChooser(DesktopPhotoPicker::kTitle);
  press({"Escape"});
  // Waits until the chooser has closed, so the check below comes after the answer and not before
  // it.
  ASSERT_TRUE(serveUntil([] { return !showing(DesktopPhotoPicker::kTitle); }));
  EXPECT_FALSE(picked);
}

TEST_F(DesktopPickersTest, OnlyFilesThatArePicturesBecomeLibraryItems) {
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  DesktopPhotoPicker picker(library, nullptr);
  writeFile(folder / "a.png", testing::pngPicture(2, 2, 0xffffffff));
  writeFile(folder / "notes.png", "not a picture at all");
  writeFile(folder / "b.png", testing::pngPicture(3, 1, 0x000000ff));
  // The text file with a .png name and the missing file are skipped without stopping the rest. The
  // remaining ids keep the order given: a.png first, then b.png.
  const auto ids = picker.addPictures({folder / "a.png", folder / "notes.png", folder / "missing.png", folder / "b.png"});
  ASSERT_EQ(ids.size(), 2u);
  library.setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::authorized);
  // The widths 2 and 3 tell the two pictures apart, so this also checks their order.
  EXPECT_EQ(library.asset(ids[0])->pixelWidth, 2);
  EXPECT_EQ(library.asset(ids[1])->pixelWidth, 3);
}

// The camera's chooser: a picture chosen is the photo taken (its owner
// closes the camera); a cancel, or a file that is no picture, cancels the
// camera, which closes without a handler of its owner's.
TEST_F(DesktopPickersTest, APictureChosenForTheCameraIsThePhotoItTakes) {
  writeFile(folder / "shot.png", testing::pngPicture(8, 6, 0x2288ccff));
  writeFile(folder / "notes.png", "not a picture at all");
  DesktopCamera camera(nullptr, folder);
  camera.install(window->system());
  // Each round needs a new controller, since the one before has been closed by then.
  auto present = [&] {
    auto controller = std::make_shared<ui::ImagePickerController>();
    controller->sourceType = ui::ImagePickerController::SourceType::camera;
    window->rootViewController()->present(controller, false);
    return controller;
  };

  std::optional<ui::Size> taken;
  auto first = present();
  // `first` is captured by reference; a copied shared pointer would have the controller own itself
  // through its handler.
  first->didFinishPicking = [&](const ui::Image& photo) {
    taken = photo.size();
    // With a photo taken, closing is left to the owner's handler. The rounds below have no such
    // call and must close by themselves.
    first->dismiss(false);
  };
  focusChooser(DesktopCamera::kTitle);
  // Both files are listed, the picture and the text posing as one.
  ASSERT_TRUE(serveUntil([&] { return listedFiles(DesktopCamera::kTitle) == 2; }));
  // Ctrl+L opens the chooser's location entry, so the path is typed in and doesn't depend on the
  // order of the rows.
  press({"ctrl+l"});
  ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", (folder / "shot.png").string()}), 0);
  press({"Return"});
  ASSERT_TRUE(serveUntil([&] { return taken.has_value(); }));
  EXPECT_EQ(*taken, (ui::Size{8, 6}));
  EXPECT_FALSE(first->presentingViewController());

  // Two ways to end without a photo, Escape and a file that can't be read as a picture; both must
  // close the camera without calling the handler.
  for (const bool cancel : {true, false}) {
    auto next = present();
    bool picked = false;
    next->didFinishPicking = [&](const ui::Image&) { picked = true; };
    focusChooser(DesktopCamera::kTitle);
    if (cancel) {
      press({"Escape"});
    } else {
      press({"ctrl+l"});
      ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", (folder / "notes.png").string()}), 0);
      press({"Return"});
    }
    ASSERT_TRUE(serveUntil([&] { return !next->presentingViewController(); })) << (cancel ? "cancelled" : "no picture");
    EXPECT_FALSE(picked);
  }
  // A file that can't be read gives nullopt, not an empty image.
  EXPECT_EQ(DesktopCamera::photoIn(folder / "missing.png"), std::nullopt);
}

TEST_F(DesktopPickersTest, ASharedTextIsSavedToTheFileThePersonNames) {
  DesktopShareSaver saver(nullptr, folder);
  saver.install(window->system());
  // The outer optional says whether the share has ended; the inner one is the activity, which may
  // be missing.
  std::optional<std::pair<std::optional<std::string>, bool>> ended;
  auto sheet = std::make_shared<ui::ActivityViewController>(
      std::vector<std::string>{"A reply worth keeping", "https://zorb.example/share/abc"});
  sheet->completionWithItemsHandler = [&](std::optional<std::string> activity, bool completed) {
    ended.emplace(std::move(activity), completed);
  };
  window->rootViewController()->present(sheet, false);
  const std::filesystem::path destination = folder / "kept.txt";
  // An absolute path is typed, so the result doesn't depend on the folder the chooser opens in.
  saveAs(destination.string());
  ASSERT_TRUE(serveUntil([&] { return ended.has_value(); }));
  EXPECT_TRUE(ended->second);
  EXPECT_EQ(ended->first, DesktopShareSaver::kActivityType);
  // Each shared item is written on a line of its own, and the last one ends with a line break too.
  EXPECT_EQ(readAll(destination), "A reply worth keeping\nhttps://zorb.example/share/abc\n");
}

TEST_F(DesktopPickersTest, ACancelledSaveEndsTheShareAsCancelled) {
  DesktopShareSaver saver(nullptr, folder);
  saver.install(window->system());
  std::optional<bool> completed;
  auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<std::string>{"text"});
  // Uses the handler that takes the outcome alone; the test above covers the one that also names
  // the activity.
  sheet->completion = [&](bool done) { completed = done; };
  window->rootViewController()->present(sheet, false);
  focusChooser(DesktopShareSaver::kTitle);
  press({"Escape"});
  ASSERT_TRUE(serveUntil([&] { return completed.has_value(); }));
  EXPECT_FALSE(*completed);
  // The window's record of the share has to be closed as well, not just the sheet's handler
  // called.
  EXPECT_TRUE(window->system().shares.front().finished);
}

TEST_F(DesktopPickersTest, ASharedFileIsCopiedAndTextIsWrittenWhole) {
  const std::filesystem::path picture = folder / "picture.png";
  const std::string png = testing::pngPicture(4, 4, 0x123456ff);
  writeFile(picture, png);
  static const struct {
    std::vector<std::string> items;
    // True where the output must be the picture's own bytes, false where it must be the items
    // written as lines of text.
    bool copiesPicture;
  } cases[] = {
      {{"PICTURE"}, true},
      {{"file://PICTURE"}, true},
      {{"PICTURE", "PICTURE"}, false},  // several items: written as text
      {{"relative/picture.png"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> items;
    // Taken by value, because the placeholder is replaced in it and the table is const.
    for (std::string item : c.items) {
      if (auto at = item.find("PICTURE"); at != std::string::npos) item.replace(at, 7, picture.string());
      items.push_back(item);
    }
    const std::filesystem::path destination = folder / "out";
    // Removes the last case's output, so a write that did nothing couldn't pass on old content.
    std::filesystem::remove(destination);
    ASSERT_TRUE(DesktopShareSaver::write(items, destination)) << items.front();
    if (c.copiesPicture) {
      EXPECT_EQ(readAll(destination), png) << items.front();
    } else {
      std::string text;
      for (const auto& item : items) text += item + "\n";
      EXPECT_EQ(readAll(destination), text) << items.front();
    }
  }
  // Writing fails when the parent folder is missing, and that folder must not be created along the
  // way.
  EXPECT_FALSE(DesktopShareSaver::write({"text"}, folder / "no-such-folder" / "out"));
  EXPECT_FALSE(std::filesystem::exists(folder / "no-such-folder"));
}

// What a document picker told its delegate.
struct DocumentsHeard : ui::DocumentPickerDelegate {
  std::optional<std::vector<std::string>> picked;
  // Kept apart from `picked`, so a test can tell a cancel from a pick and see that just one of
  // them was told.
  bool cancelled = false;
  void documentPickerDidPickDocumentsAtURLs(ui::DocumentPickerViewController&, const std::vector<std::string>& urls) override {
    picked = urls;
  }
  void documentPickerWasCancelled(ui::DocumentPickerViewController&) override { cancelled = true; }
};

TEST_F(DesktopPickersTest, AFileChosenInTheChooserIsPickedWhereItLives) {
  // The spaces and the `#` are chosen because they have to be escaped in a URL; an unescaped `#`
  // would start a fragment.
  writeFile(folder / "Trip notes #2.txt", "day one");
  DesktopDocumentPicker files(nullptr, folder);
  // Beside the photo picker on one window: each answers its own controller.
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  DesktopPhotoPicker photos(library, nullptr);
  // Both pickers are installed on the same window before anything is presented, so the second must
  // leave the first working, and each has to pass over controllers that aren't its own.
  photos.install(window->system());
  files.install(window->system());

  // Held here for the whole test, since it is read after the picker has closed.
  auto heard = std::make_shared<DocumentsHeard>();
  auto picker = std::make_shared<ui::DocumentPickerViewController>(
      std::vector<foundation::UniformType>{*foundation::UniformType::fromIdentifier("public.text")});
  picker->delegate = heard;
  window->rootViewController()->present(picker, false);
  focusChooser(DesktopDocumentPicker::kTitle);
  EXPECT_FALSE(showing(DesktopPhotoPicker::kTitle));
  // At least one, not exactly one, because the photo library's folder lies beside the file.
  ASSERT_TRUE(serveUntil([&] { return listedFiles(DesktopDocumentPicker::kTitle) >= 1; }));
  // The chooser starts in the folder; the person types the file's name.
  press({"ctrl+l"});
  ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", (folder / "Trip notes #2.txt").string()}), 0);
  press({"Return"});
  ASSERT_TRUE(serveUntil([&] { return heard->picked.has_value(); }));
  EXPECT_EQ(*heard->picked, std::vector<std::string>{DesktopDocumentPicker::fileURL(folder / "Trip notes #2.txt")});
  // Spelled out by hand, because the check above uses the code's own fileURL() and would agree
  // with a wrong escaping: a space becomes %20 and `#` becomes %23.
  EXPECT_NE(heard->picked->front().find("Trip%20notes%20%232.txt"), std::string::npos);
  EXPECT_FALSE(picker->presentingViewController()) << "the picker closes after the pick";
}

TEST_F(DesktopPickersTest, ADocumentChooserCancelledOrAnsweredWithARefusedFileClosesThePicker) {
  // An .mp3 name doesn't belong to public.text, the one type asked for, whatever the file
  // contains.
  writeFile(folder / "song.mp3", "not text");
  DesktopDocumentPicker files(nullptr, folder);
  files.install(window->system());
  const auto text = std::vector<foundation::UniformType>{*foundation::UniformType::fromIdentifier("public.text")};
  // Escape first, then a file of the wrong type; the delegate must hear a cancel both times and no
  // pick.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "a refused file" : "Escape");
    auto heard = std::make_shared<DocumentsHeard>();
    auto picker = std::make_shared<ui::DocumentPickerViewController>(text);
    picker->delegate = heard;
    window->rootViewController()->present(picker, false);
    focusChooser(DesktopDocumentPicker::kTitle);
    if (refused) {
      // The full path is typed because a chooser that filters by type may not list the file at
      // all.
      press({"ctrl+l"});
      ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", (folder / "song.mp3").string()}), 0);
      press({"Return"});
    } else {
      press({"Escape"});
    }
    ASSERT_TRUE(serveUntil([&] { return heard->cancelled; }));
    EXPECT_FALSE(heard->picked);
    EXPECT_FALSE(picker->presentingViewController());
    // Both rounds find the chooser by the same title, so the old one has to be gone before the
    // next round looks for it.
    ASSERT_TRUE(serveUntil([] { return !showing(DesktopDocumentPicker::kTitle); }));
  }
}

}  // namespace
}  // namespace zorb::desktop
