// The chat composer's attachments in the assembled app: the add menu's
// "Files" opens the system document picker over the chat, the files picked
// become chips that upload to the development backend (a refused upload
// keeps its error on its chip), and a send carries the uploaded file's id;
// the attachment sources alone for a cancelled pick, a second request and a
// chat screen that is not there yet.

#include <fstream>

#include "app/chat/assets_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/root/attachment_sources.h"
#include "platform/foundation/url.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/root/running_app_fixture.h"
#include "zorb_api/chat.pb.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ComposerAttachmentsTest : public testing::RunningAppFixture {
 protected:
  // The document picker the app shows, once it shows.
  ui::DocumentPickerViewController* picker() {
    for (ui::ViewController* vc = app_->window().rootViewController(); vc; vc = vc->presentedViewController()) {
      if (auto* p = dynamic_cast<ui::DocumentPickerViewController*>(vc)) return p;
    }
    return nullptr;
  }

  std::string file(const std::string& name, const std::string& text) {
    const auto path = dir_.path() / name;
    std::ofstream(path) << text;
    return foundation::Url::fileUrl(path).absoluteString();
  }

  std::optional<models::Asset> asset(const std::string& localID) {
    chat::AssetsManager* store = app_->assets();
    if (!store) return std::nullopt;
    for (const models::Asset& a : store->assets.value()) {
      if (a.localID == localID) return a;
    }
    return std::nullopt;
  }

  std::string describeAssets() {
    std::string out;
    chat::AssetsManager* store = app_->assets();
    for (const models::Asset& a : store ? store->assets.value() : std::vector<models::Asset>{}) {
      out += "\n  " + a.localID + (a.remoteID ? " uploaded as " + *a.remoteID : "") +
             (a.error ? " failed: " + a.error->describe() : "");
    }
    return out.empty() ? "no assets" : out;
  }


  // The add button, then the menu's "Files" row.
  ::testing::AssertionResult openFiles() {
    if (!tapWhenShown(ui::byId("addButton"))) return ::testing::AssertionFailure() << "no add button";
    if (!tapWhenShown(ui::byId("menuRow:Files"))) return ::testing::AssertionFailure() << "no Files row\n" << hands_->dump();
    if (!waitUntil([&] { return picker() != nullptr; }, 5s)) return ::testing::AssertionFailure() << "no document picker";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ComposerAttachmentsTest, FilesPickedFromTheAddMenuUploadAndGoWithTheTurn) {
  ASSERT_TRUE(signInWithGoogle());
  input::CompositionManager& composer = *app_->composer();
  // A first turn, so that the turn with the file adds to a conversation.
  ASSERT_TRUE(send("Hello"));

  ASSERT_TRUE(openFiles());
  EXPECT_TRUE(picker()->allowsMultipleSelection);
  const std::string notes = file("notes.txt", "Red foxes hunt at dusk.\n");
  const std::string refused = file("essay [upload:moderated].txt", "Not for the service.\n");
  ASSERT_TRUE(picker()->pick({notes, refused}));
  settle(1);
  EXPECT_EQ(picker(), nullptr);
  ASSERT_EQ(composer.composition().attachments.size(), 2u);

  // One uploads, the other keeps the service's refusal on its chip.
  ASSERT_TRUE(waitUntil([&] {
    const auto a = asset(notes);
    const auto b = asset(refused);
    return a && a->remoteID && b && b->error;
  })) << "the uploads did not end: " << describeAssets();

  // Without the refused file the turn goes out with the uploaded one.
  composer.changeComposition([&](models::Composition& c) { std::erase_if(c.attachments, [&](auto& a) { return a.localID == refused; }); });
  ASSERT_TRUE(send("What do the notes say?"));
  const std::string fileID = *asset(notes)->remoteID;
  ASSERT_TRUE(waitUntil([&] {
    for (const std::string& bytes : backend_->receivedAddResponseRequests()) {
      zorb_api::AddResponseRequest request;
      if (!request.ParseFromString(bytes)) continue;
      for (const std::string& id : request.file_attachments()) {
        if (id == fileID) return true;
      }
    }
    return false;
  })) << "no turn carried the uploaded file";
}

// The sources over a toolbar and composer of their own, in a window.
TEST(AppAttachmentSourcesTest, APickerOpensOnceOverTheChatScreenAndACancelAttachesNothing) {
  ui::TestApp window;
  auto screen = std::make_shared<ui::ViewController>();
  window.setRoot(screen);
  runtime::VirtualClock clock;
  auto composer = input::CompositionManager::create({.clock = clock, .assets = nullptr});
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  auto sources = AppAttachmentSources::create({.toolbar = toolbar, .composer = composer});

  // Before the chat screen is there, nothing opens.
  toolbar->perform(models::CompositionAction::files);
  EXPECT_EQ(sources->filesPicker(), nullptr);
  EXPECT_FALSE(sources->actions().isFilesPresented());

  sources->presentOver(screen);
  toolbar->perform(models::CompositionAction::files);
  auto picker = sources->filesPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(screen->presentedViewController(), picker.get());
  EXPECT_TRUE(sources->actions().isFilesPresented());
  // The configured default types: a PDF may be picked, a movie not.
  EXPECT_TRUE(picker->allows("file:///tmp/a.pdf"));
  EXPECT_FALSE(picker->allows("file:///tmp/a.mov"));
  // A second request while it is open opens no other.
  toolbar->perform(models::CompositionAction::files);
  EXPECT_EQ(sources->filesPicker(), picker);

  picker->cancel();
  window.advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_FALSE(sources->actions().isFilesPresented());
  EXPECT_TRUE(composer->composition().attachments.empty());
}

}  // namespace
}  // namespace zorb::root
