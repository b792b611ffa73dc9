// Attachments end to end: a file and a library photo attached in the composer
// are uploaded to the development backend by the real attachment store, and
// the send carries their file ids, which the backend keeps with the turn.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_test_host.h"
#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/input/input_bar_sending.h"
#include "app/input/photo_asset_services.h"
#include "app/input/toolbar/supplementary_view.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/url.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::input {
namespace {

// The chat's host with the attachment store behind its file ids, as the app
// wires it.
class UploadingHost : public chat::testing::RecordingChatHost {
 public:
  // Weak, so that the host, which lives as long as the fixture, does not keep the store alive
  // after TearDown has released it.
  std::weak_ptr<chat::AssetsManager> store;
  // The attachments are taken by value because a coroutine's reference parameters could dangle
  // once it is suspended. The locked pointer stays in the coroutine's frame and so keeps the store
  // alive until the ids have arrived. If the store has already gone, the send gets an error
  // instead of ids.
  runtime::Task<Result<std::vector<std::string>>> fileAttachmentIDs(
      std::vector<models::MessageAttachment> attachments) override {
    auto s = store.lock();
    if (!s) co_return Error("chat", "no attachment store");
    co_return co_await s->getFileAttachmentIDs(std::move(attachments));
  }
};

class ComposerAttachmentsSendTest : public chat::testing::ChatViewModelFixture {
 protected:
  // Builds the chain from the bottom up: photo library, attachment store, composer, chat, sending.
  // The chat and the sending object get the same composer, so text and attachments a test puts
  // there are what buttonPressed() sends.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("composer-send-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder_ / "files");
    library_ = std::make_shared<photos::PhotoLibrary>(folder_ / "photos");
    chat::AssetsManagerServices services;
    services.loop = &loop_;
    services.background = &pool_;
    services.backend = [this] { return model_->backend(); };
    services.log = [](std::string_view, telemetry::LogLevel) {};
    // The photo services must be filled in before the struct is moved into the store on the next
    // step.
    PhotoAssetServices::fill(services, library_, pool_);
    assets_ = chat::AssetsManager::create(std::move(services));
    // Links the host to the store; without it fileAttachmentIDs() would answer with its "no
    // attachment store" error.
    host_.store = assets_;
    composer_ = CompositionManager::create(
        {.clock = runtime::RealClock::shared(), .assets = std::make_shared<chat::AssetsManagerAttachmentStore>(assets_)});
    chat_ = chat::ChatViewModel::create({.loop = loop_,
                                         .host = host_,
                                         .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
                                         .conversationsManager = store_,
                                         .userManager = userManager_,
                                         .imageGenerationManager = std::make_shared<chat::SavedPostsHolder>(),
                                         .appViewModel = appViewModel_,
                                         .session = model_,
                                         .rendering = markdown::testing::testRendererServices(),
                                         .compositionManager = composer_,
                                         .toolbarViewModel = std::make_shared<ToolbarViewModel>(nullptr, nullptr)});
    sending_ = InputBarSending::create({.loop = loop_,
                                        .clock = runtime::RealClock::shared(),
                                        .chatViewModel = chat_,
                                        .compositionManager = composer_,
                                        .userManager = userManager_,
                                        .session = model_});
  }
  // Releases the objects in the reverse order of their creation, so each goes before the ones it
  // was given. The folder is removed once the store has been released, and the base class comes
  // last.
  void TearDown() override {
    sending_.reset();
    chat_.reset();
    composer_.reset();
    assets_.reset();
    std::filesystem::remove_all(folder_);
    ChatViewModelFixture::TearDown();
  }
  // Gives an empty result both for an id the store does not list and for an asset that has no
  // remote id yet, so a test can poll it until an upload is done.
  std::optional<std::string> remoteID(const std::string& localID) {
    for (const auto& a : assets_->assets.value()) {
      if (a.localID == localID) return a.remoteID;
    }
    return std::nullopt;
  }

  std::filesystem::path folder_;
  // Declared ahead of the library and the store, so it is destroyed after them; the store's
  // services hold a plain pointer to it.
  runtime::ThreadPool pool_{2, loop_};
  std::shared_ptr<photos::PhotoLibrary> library_;
  std::shared_ptr<chat::AssetsManager> assets_;
  UploadingHost host_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<InputBarSending> sending_;
};

// The two attachments come in by different routes. The file is put into the composition and handed
// to the store by the test itself, while for the photo the picker selection does both.
TEST_F(ComposerAttachmentsSendTest, AFileAndALibraryPhotoAreUploadedAndTheirIdsGoWithTheTurn) {
  const auto path = folder_ / "files" / "notes.txt";
  ASSERT_TRUE(foundation::writeFileAtomically(path, "the notes"));
  models::MessageAttachment file{
      .localID = "notes",
      .mimeType = models::FileMimeType::fromURL(path.string()),
      .source = models::MessageAttachmentSource::fileURL(foundation::Url::fileUrl(path).absoluteString())};
  composer_->changeComposition([&](models::Composition& c) { c.attachments = {file}; });
  composer_->assetStore()->addAttachments({file});

  ui::PixelBuffer pixels(64, 48);
  // Sets the fourth byte of each pixel, at indexes 3, 7, 11 and so on, which is its alpha, so the
  // image is opaque.
  for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
  auto saved = library_->addImageData(ui::encodePng(pixels).value());
  ASSERT_TRUE(saved.ok()) << saved.error().describe();
  library_->requestAuthorization(photos::PhotoAccessLevel::readWrite);
  const std::string photo = saved->localIdentifier;
  // The photo's library identifier becomes the attachment's local id, which is how remoteID(photo)
  // finds it later. The file attached earlier is not a picker item and stays, hence two
  // attachments.
  composer_->setPhotosPickerSelection({models::PhotosPickerItem{photo}});
  ASSERT_EQ(composer_->composition().attachments.size(), 2u);

  composer_->resizableTextFieldModel().currentText.send("Compare these");
  // Sent while the uploads may still run: the send waits for their ids.
  ASSERT_TRUE(sending_->canSend());
  sending_->buttonPressed();
  // The turn is finished when there are two messages, no task is left for the conversation and the
  // first message has its response id. That id is needed to load the turn from the backend below.
  runUntil([&] {
    const auto messages = selected().messages;
    return messages.size() == 2 && noTaskFor(selected().localID) && messages.front().responseID.has_value();
  });
  // Read after the send: the composition has been emptied by then, but the store still lists the
  // assets with their remote ids.
  const auto fileID = remoteID("notes");
  const auto photoID = remoteID(photo);
  ASSERT_TRUE(fileID && photoID);
  EXPECT_NE(*fileID, *photoID);
  EXPECT_TRUE(composer_->composition().attachments.empty());  // the composer starts afresh

  // The backend kept the turn with both files.
  const auto conversation = selected();
  ASSERT_TRUE(conversation.conversationID);
  auto loaded = complete(model_->backend()->conversations().loadResponses(*conversation.conversationID,
                                                           {*conversation.messages.front().responseID}));
  ASSERT_TRUE(loaded.ok()) << backend::toError(loaded.error()).describe();
  ASSERT_EQ(loaded->size(), 1u);
  // In the turn loaded from the backend an attachment's localID holds the uploaded file's id, not
  // the id it had in the composer. The order is compared too: the file first, then the photo, as
  // they were attached.
  std::vector<std::string> ids;
  for (const auto& a : loaded->front().messageAttachments) ids.push_back(a.localID);
  EXPECT_EQ(ids, (std::vector<std::string>{*fileID, *photoID}));
  EXPECT_EQ(loaded->front().message, "Compare these");
}

TEST_F(ComposerAttachmentsSendTest, APhotoPickedInTheSupplementaryPanelIsAttachedUploadedAndSent) {
  // Two shades make two different pictures. The shade goes into the first byte of each pixel, the
  // red one, and 255 into the alpha byte.
  for (int shade : {40, 200}) {
    ui::PixelBuffer pixels(64, 48);
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
      pixels.rgba[i] = static_cast<std::uint8_t>(shade);
      pixels.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(library_->addImageData(ui::encodePng(pixels).value()).ok());
  }
  library_->requestAuthorization(photos::PhotoAccessLevel::readWrite);
  // The picture with shade 200 was added last, so it is at the back of the library's list and at
  // the front of this one. It is the one tapped below.
  const auto recent = Supplementary::recentPhotos(*library_);
  ASSERT_EQ(recent.size(), 2u);
  ASSERT_TRUE(recent[0].thumbnail);
  EXPECT_EQ(recent[0].item.itemIdentifier, library_->assets().back().localIdentifier) << "newest first";

  // The cast is valid because SetUp gave the chat a ToolbarViewModel.
  auto toolbar =
      chat_->toolbarViewModel() ? std::static_pointer_cast<ToolbarViewModel>(chat_->toolbarViewModel()) : nullptr;
  ASSERT_TRUE(toolbar);
  toolbar->setPresentingSupplementary(true);
  ui::TestApp app;
  // The photos are read through a callback on the same library, so the tiles carry the same
  // identifiers as the list taken above. The photo section is held expanded, so its tiles can be
  // found.
  app.setRoot(ToolbarSupplementaryView({.toolbar = toolbar,
                                        .composer = composer_,
                                        .loop = &loop_,
                                        .recentPhotos = [this] { return Supplementary::recentPhotos(*library_); },
                                        .isPhotosExpanded = [] { return true; }}));
  app.advance(0.1);
  // A tile's id is built from the photo's identifier, so the lookup does not depend on where the
  // tile is laid out.
  const ui::View* tile = app.find(ui::byId("recentPhoto:" + recent[0].item.itemIdentifier));
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(app.tap(*tile));
  // The loop has not been run since the tap, so the photo has to be in the composition as soon as
  // the tap has been handled.
  ASSERT_EQ(composer_->composition().attachments.size(), 1u);
  // The panel closes a moment later; the photo's upload runs meanwhile.
  EXPECT_TRUE(toolbar->isPresentingSupplementary());
  // The two waits do not fix which comes first, the closing of the panel or the end of the upload;
  // a condition that already holds is simply met.
  runUntil([&] { return !toolbar->isPresentingSupplementary(); });
  runUntil([&] { return remoteID(recent[0].item.itemIdentifier).has_value(); });

  // Unlike in the test above, the upload has ended before the send, so its file id is already
  // known.
  composer_->resizableTextFieldModel().currentText.send("What is in this picture?");
  ASSERT_TRUE(sending_->canSend());
  sending_->buttonPressed();
  runUntil([&] {
    const auto messages = selected().messages;
    return messages.size() == 2 && noTaskFor(selected().localID) && messages.front().responseID.has_value();
  });
  const auto conversation = selected();
  auto loaded = complete(model_->backend()->conversations().loadResponses(*conversation.conversationID,
                                                           {*conversation.messages.front().responseID}));
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded->size(), 1u);
  ASSERT_EQ(loaded->front().messageAttachments.size(), 1u);
  // The id the store holds for the tapped photo must be the one the backend kept, which ties the
  // tile, the upload and the turn together.
  EXPECT_EQ(loaded->front().messageAttachments[0].localID, *remoteID(recent[0].item.itemIdentifier));
}

}  // namespace
}  // namespace zorb::input
