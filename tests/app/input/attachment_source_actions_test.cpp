/*
 * Follows attachments from the toolbar's signals into the composition. The actions object listens
 * to the toolbar, raises a presented flag for the picker concerned, and turns what the picker
 * returns into attachments on the shared composer. The composer passes them on to the assets
 * manager through its store. Events, log lines, alerts and ids go through callbacks into the
 * fixture, so a test can drive a signal or a picker result and read back every side.
 */
#include "app/input/attachment_source_actions.h"

#include <gtest/gtest.h>

#include "app/chat/assets_manager.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "platform/runtime/main_loop.h"

namespace zorb::input {
namespace {

using models::CompositionAction;

class AttachmentSourceActionsTest : public ::testing::Test {
 protected:
  // Built from the inside out: the assets manager, the composer that stores into it, then the
  // actions that use the composer and the toolbar. The backend callback returns a null pointer, so
  // these tests run without a server.
  void SetUp() override {
    assets_ = chat::AssetsManager::create({.loop = &loop_,
                                           .backend = [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); },
                                           .log = [](std::string_view, telemetry::LogLevel) {}});
    composer_ = CompositionManager::create(
        {.clock = clock_, .assets = std::make_shared<chat::AssetsManagerAttachmentStore>(assets_)});
    actions_ = AttachmentSourceActions::create(
        {.toolbar = toolbar_,
         .composer = composer_,
         .logEvent = [this](const std::string& name, bool all) { events_.emplace_back(name, all); },
         .log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); },
         .presentErrorAlert = [this](const std::string& m) { alerts_.push_back(m); },
         .allowedTypeIdentifiers = [this] { return allowed_; },
         .makeID = [this] { return "photo-" + std::to_string(++ids_); }});
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& a : composer_->composition().attachments) out.push_back(a.localID);
    return out;
  }
  // Looks in the assets manager and not in the composition, which shows that an attachment also
  // reached the store behind the composer.
  bool storeKnows(const std::string& id) const {
    for (const auto& a : assets_->assets.value()) {
      if (a.localID == id) return true;
    }
    return false;
  }

  // The loop is built from this clock, so the clock has to be declared before it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<chat::AssetsManager> assets_;
  std::shared_ptr<CompositionManager> composer_;
  std::shared_ptr<AttachmentSourceActions> actions_;
  std::vector<std::pair<std::string, bool>> events_;
  std::vector<std::string> logs_, alerts_;
  std::optional<std::vector<std::string>> allowed_;
  int ids_ = 0;
};

// One flag is raised per signal and the flags do not clear each other. The bool recorded with each
// event is the callback's "all" argument: true for camera and files, false for photos.
TEST_F(AttachmentSourceActionsTest, EachSignalPresentsItsPickerAndLogsToItsDestinations) {
  toolbar_->perform(CompositionAction::camera);
  toolbar_->perform(CompositionAction::photos);
  toolbar_->perform(CompositionAction::files);
  EXPECT_TRUE(actions_->isCameraPresented());
  EXPECT_TRUE(actions_->isPhotosPresented());
  EXPECT_TRUE(actions_->isFilesPresented());
  EXPECT_FALSE(actions_->isEditImagePresented());
  EXPECT_EQ(events_, (std::vector<std::pair<std::string, bool>>{
                         {"chat_camera_opened", true}, {"chat_photos_opened", false}, {"chat_files_opened", true}}));
  toolbar_->perform(CompositionAction::makeApp);
  EXPECT_EQ(logs_, std::vector<std::string>{"TODO: make app"});
  EXPECT_TRUE(composer_->composition().attachments.empty());
}

// Each picture gets an id of its own from makeID, so the second is not taken for a repeat of the
// first. The missing picture uses up no id, as the first attachment is still "photo-1".
TEST_F(AttachmentSourceActionsTest, TwoPhotosInARowAreTwoAttachments) {
  toolbar_->perform(CompositionAction::camera);
  actions_->cameraTook(nullptr);  // no picture: the camera stays open
  EXPECT_TRUE(actions_->isCameraPresented());
  actions_->cameraTook(std::make_shared<const models::PlatformImage>());
  actions_->cameraTook(std::make_shared<const models::PlatformImage>());
  EXPECT_EQ(ids(), (std::vector<std::string>{"photo-1", "photo-2"}));
  for (const auto& a : composer_->composition().attachments) {
    EXPECT_EQ(a.mimeType, models::FileMimeType(models::FileMimeType::Kind::image_jpg));
  }
}

// A file's URL serves as its localID, which is how picking the same file again is recognised.
TEST_F(AttachmentSourceActionsTest, FileImportsAreAllOrNothingAndNeverTwice) {
  actions_->filesPicked({"file:///home/me/a.pdf"});
  EXPECT_EQ(ids(), std::vector<std::string>{"file:///home/me/a.pdf"});
  EXPECT_TRUE(storeKnows("file:///home/me/a.pdf"));
  // Already attached: nothing added, no message.
  actions_->filesPicked({"file:///home/me/a.pdf"});
  EXPECT_EQ(ids().size(), 1u);
  EXPECT_TRUE(alerts_.empty());
  // One unknown type drops the whole pick.
  actions_->filesPicked({"file:///home/me/b.txt", "file:///home/me/c.zzz", "file:///home/me/d.png"});
  // The two supported files are dropped along with the unknown one, and the message names the
  // extension that caused it. The count below stays at 1, from the first pick.
  EXPECT_EQ(alerts_, std::vector<std::string>{"The file type zzz is not supported yet."});
  EXPECT_EQ(ids().size(), 1u);
  // A failure reported by the picker itself is kept in importError and logged with its full
  // description.
  actions_->filesFailed(Error("picker", "The disk went away"));
  ASSERT_TRUE(actions_->importError());
  EXPECT_EQ(logs_.back(), "Error importing files: " + Error("picker", "The disk went away").describe());
}

// With no configured list, the four default types are used. A configured list replaces them:
// identifiers that are not known types are left out and the others keep their order.
TEST_F(AttachmentSourceActionsTest, AllowedTypesFallBackAndDropUnknownIdentifiers) {
  EXPECT_EQ(actions_->allowedFileTypes(),
            (std::vector<std::string>{"public.png", "public.jpeg", "com.adobe.pdf", "public.text"}));
  allowed_ = std::vector<std::string>{"public.png", "not a type", "com.adobe.pdf"};
  EXPECT_EQ(actions_->allowedFileTypes(), (std::vector<std::string>{"public.png", "com.adobe.pdf"}));
}

// Asking for an image clears the chosen capability, and asking twice leaves the request on, so the
// action sets it and does not toggle it.
TEST_F(AttachmentSourceActionsTest, MakeImageAndEditImage) {
  composer_->changeComposition(
      [](models::Composition& c) { c.properties.capability = models::Composition::Properties::Capability::think; });
  toolbar_->perform(CompositionAction::makeImage);
  toolbar_->perform(CompositionAction::makeImage);
  EXPECT_TRUE(composer_->imageGenRequested());
  EXPECT_FALSE(composer_->composition().properties.capability);

  // Closing the edit picker without a photo ends image editing.
  toolbar_->perform(CompositionAction::editImage);
  EXPECT_TRUE(composer_->composition().properties.isEditingImage);
  EXPECT_TRUE(actions_->isEditImagePresented());
  // The editing state was set when the picker opened, so closing with no selection has to undo it.
  actions_->editImagePickerClosed();
  EXPECT_FALSE(composer_->composition().properties.isEditingImage);

  // With a photo it focuses the text field.
  std::vector<bool> focus;
  // The subscription is held in a variable for the rest of the test, so the focus request made
  // when the picker closes is still heard.
  auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focus.push_back(f); });
  toolbar_->perform(CompositionAction::editImage);
  // The selection has to be in place before the picker closes, because closing is the moment that
  // decides between ending the edit and focusing the field.
  composer_->setPhotosPickerSelection({models::PhotosPickerItem{"p1"}});
  actions_->editImagePickerClosed();
  EXPECT_TRUE(composer_->composition().properties.isEditingImage);
  EXPECT_EQ(focus, std::vector<bool>{true});
}

}  // namespace
}  // namespace zorb::input
