// The chat composer's attachments in the assembled app: the add menu's
// "Files" opens the system document picker over the chat, the files picked
// become chips that upload to the development backend (a refused upload
// keeps its error on its chip), and a send carries the uploaded file's id;
// "Photos", "Camera" and "Edit image" open the photo picker and the camera;
// the attachment sources alone for a cancelled pick, a second request and a
// chat screen that is not there yet; with the anchored menu off, the add
// button's panel offers the photo library's pictures under "Recent photos".

#include <fstream>

#include "app/chat/assets_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/root/attachment_sources.h"
#include "app/input/toolbar/supplementary_view.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/root/running_app_fixture.h"
#include "zorb_api/chat.pb.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// A picture of one colour put into the device's photo library: its
// identifier there.
std::string addPicture(ZorbApp& app, ui::PixelBuffer::Pixel colour) {
  ui::PixelBuffer pixels(40, 30);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) pixels.set(x, y, colour);
  }
  auto png = ui::encodePng(pixels);
  if (!png) return {};
  auto asset = app.imageEngine().photoLibrary().addImageData(*png);
  return asset ? asset->localIdentifier : std::string();
}

class ComposerAttachmentsTest : public testing::RunningAppFixture {
 protected:
  // The system controller of type T the app presents, once it shows.
  template <class T>
  T* presented() {
    for (ui::ViewController* vc = app_->window().rootViewController(); vc; vc = vc->presentedViewController()) {
      if (auto* p = dynamic_cast<T*>(vc)) return p;
    }
    return nullptr;
  }
  ui::DocumentPickerViewController* picker() { return presented<ui::DocumentPickerViewController>(); }

  // The add button, then the menu's row titled `row`.
  ::testing::AssertionResult chooseFromAddMenu(const std::string& row) {
    if (!tapWhenShown(ui::byId("addButton"))) return ::testing::AssertionFailure() << "no add button";
    if (!tapWhenShown(ui::byId("menuRow:" + row))) return ::testing::AssertionFailure() << "no " << row << " row\n" << hands_->dump();
    return ::testing::AssertionSuccess();
  }

  bool uploaded(const std::string& localID) {
    const auto a = asset(localID);
    return a && a->remoteID;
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
    if (auto chosen = chooseFromAddMenu("Files"); !chosen) return chosen;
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

// "Photos" opens the library's picker for any number of pictures, which
// join the message and upload; "Camera" opens the camera full screen, and
// the photo taken joins too as the camera closes; "Edit image" opens the
// picker for one picture, and closing it without one leaves image editing.
TEST_F(ComposerAttachmentsTest, PhotosTheCameraAndEditImageFromTheAddMenuOpenTheirPickers) {
  ASSERT_TRUE(signInWithGoogle());
  input::CompositionManager& composer = *app_->composer();
  const std::string red = addPicture(*app_, {200, 40, 40, 255});
  const std::string blue = addPicture(*app_, {40, 40, 200, 255});
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());

  ASSERT_TRUE(chooseFromAddMenu("Photos"));
  ASSERT_TRUE(waitUntil([&] { return presented<ui::PhotosPickerController>() != nullptr; }, 5s)) << "no photo picker";
  ui::PhotosPickerController& photos = *presented<ui::PhotosPickerController>();
  EXPECT_EQ(photos.filter, ui::PhotosPickerController::Filter::images);
  EXPECT_EQ(photos.selectionLimit, 0) << "any number of pictures";
  photos.pick({red, blue});
  settle(1);
  EXPECT_EQ(presented<ui::PhotosPickerController>(), nullptr);
  ASSERT_EQ(composer.composition().attachments.size(), 2u);
  EXPECT_TRUE(waitUntil([&] { return uploaded(red) && uploaded(blue); })) << describeAssets();

  ASSERT_TRUE(chooseFromAddMenu("Camera"));
  ASSERT_TRUE(waitUntil([&] { return presented<ui::ImagePickerController>() != nullptr; }, 5s)) << "no camera";
  ui::ImagePickerController& camera = *presented<ui::ImagePickerController>();
  EXPECT_EQ(camera.sourceType, ui::ImagePickerController::SourceType::camera);
  EXPECT_EQ(camera.effectivePresentationStyle(), ui::ModalPresentationStyle::fullScreen);
  camera.takePicture(ui::Image::fromPixels(ui::PixelBuffer(64, 48)));
  settle(1);
  EXPECT_EQ(presented<ui::ImagePickerController>(), nullptr) << "the camera closes after the photo";
  ASSERT_EQ(composer.composition().attachments.size(), 3u);
  const models::MessageAttachment taken = composer.composition().attachments.back();
  EXPECT_EQ(taken.mimeType, models::FileMimeType(models::FileMimeType::Kind::image_jpg));
  EXPECT_TRUE(waitUntil([&] { return uploaded(taken.localID); })) << describeAssets();

  // The chips' row goes with the attachments before the next tap.
  composer.resetComposition();
  settle(1);
  ASSERT_TRUE(chooseFromAddMenu("Edit image"));
  ASSERT_TRUE(waitUntil([&] { return presented<ui::PhotosPickerController>() != nullptr; }, 5s)) << "no picker to edit from";
  EXPECT_EQ(presented<ui::PhotosPickerController>()->selectionLimit, 1);
  EXPECT_TRUE(composer.composition().properties.isEditingImage);
  presented<ui::PhotosPickerController>()->pick({});
  settle(1);
  EXPECT_FALSE(composer.composition().properties.isEditingImage) << "closed without a picture: no image to edit";
  EXPECT_TRUE(composer.composition().attachments.empty());
}

// On a tablet the "Ask about Photos" preset puts a photo tile into the
// composer: the tile takes a tap at its centre, and each drag and each tap
// the toolbar holds gets the touch at its centre (the field's background,
// under the field and its row of chips, holds no swipe of its own that the
// chips' row would take, and in text chat no tap either: it does nothing
// with one).
TEST_F(ComposerAttachmentsTest, OnATabletAPresetsPhotoTileAndTheFieldUnderItTakeTheirTouches) {
  ASSERT_TRUE(signInWithGoogle());
  setLook(testing::tabletLook());
  ASSERT_TRUE(tapWhenShown(ui::byId("preset:Ask about Photos")));
  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] { return !composer.composition().attachments.empty(); })) << "no tile in the composer";
  const std::string chip = "chip:" + composer.composition().attachments.front().localID;
  ASSERT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byId(chip)) != nullptr; }));
  settle(1);
  EXPECT_EQ(toolbarDragsLost(), "");
  EXPECT_EQ(toolbarTapsLost(), "");
  EXPECT_TRUE(tapOnScreen(ui::byId(chip))) << whatTakes(ui::byId(chip));
}

// The add button opens the supplementary panel while the anchored menu's
// gate is off.
class SupplementaryPanelTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["ios_enable_chat_control_menu"] = false; }

  std::string addPicture(ui::PixelBuffer::Pixel colour) { return root::addPicture(*app_, colour); }

  bool panelOpen() { return app_->toolbar()->isPresentingSupplementary(); }
};

// "Recent photos" opens on the library's pictures, newest first, as the
// system's picker offers them even though the person denied the app the
// library; a tapped one joins the message, uploads and closes the panel;
// the section stays open in the stored settings, so the next panel shows
// the pictures at once.
TEST_F(SupplementaryPanelTest, RecentPhotosShowTheLibraryAndATappedOneIsAttached) {
  ASSERT_TRUE(signInWithGoogle());
  const std::string older = addPicture({200, 40, 40, 255});
  const std::string newer = addPicture({40, 40, 200, 255});
  ASSERT_FALSE(older.empty());
  ASSERT_FALSE(newer.empty());
  app_->imageEngine().photoLibrary().setAuthorizationStatus(photos::PhotoAccessLevel::readWrite,
                                                            photos::PhotoAuthorizationStatus::denied);

  ASSERT_TRUE(tapWhenShown(ui::byId("addButton")));
  ASSERT_TRUE(waitUntil([&] { return panelOpen(); }, 5s));
  settle(1);
  EXPECT_EQ(shown(ui::byId("recentPhoto:" + newer)), nullptr) << "the section starts collapsed";
  ASSERT_TRUE(tapWhenShown(ui::byId("recentPhotosHeader")));
  settle(0.5);
  ui::View* first = shown(ui::byId("recentPhoto:" + newer));
  ui::View* second = shown(ui::byId("recentPhoto:" + older));
  ASSERT_NE(first, nullptr) << "no tile for the library's newest picture";
  ASSERT_NE(second, nullptr) << "no tile for the library's older picture";
  ui::WindowDriver hands(*first->window());
  const ui::Rect a = hands.frameInWindow(*first), b = hands.frameInWindow(*second);
  EXPECT_LT(a.minX(), b.minX()) << "the newest picture comes first";
  EXPECT_EQ(a.height(), 120);
  // The section lies below the screen's top safe area and above the actions.
  ui::View* actions = shown(ui::byId("supplementaryActions"));
  ASSERT_NE(actions, nullptr);
  EXPECT_GE(a.minY(), first->window()->windowSafeAreaInsets().top + 48);
  EXPECT_LT(a.maxY(), hands.frameInWindow(*actions).minY());
  EXPECT_TRUE(defaults_->boolValue(input::Supplementary::kInlinePhotosExpandedKey));

  ASSERT_TRUE(tapWhenShown(ui::byId("recentPhoto:" + older)));
  ASSERT_TRUE(waitUntil([&] { return !panelOpen(); }, 5s)) << "a picked photo closes the panel";
  ASSERT_EQ(app_->composer()->composition().attachments.size(), 1u);
  chat::AssetsManager* store = app_->assets();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(waitUntil([&] {
    for (const models::Asset& a : store->assets.value()) {
      if (a.localID == older && a.remoteID) return true;
    }
    return false;
  })) << "the picked photo did not upload";

  settle(1);
  ASSERT_TRUE(tapWhenShown(ui::byId("addButton")));
  ASSERT_TRUE(waitUntil([&] { return panelOpen(); }, 5s));
  settle(1);
  EXPECT_NE(shown(ui::byId("recentPhoto:" + newer)), nullptr) << "the section opens as it was left";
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
