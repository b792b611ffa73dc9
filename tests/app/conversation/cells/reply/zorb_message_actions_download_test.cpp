/*
 * Runs the download button of a reply's action bar from tap to saved file, with pictures fetched
 * over HTTP from a local server and written to a photo library in a temporary folder. A test
 * describes a reply by its picture paths, builds a bar for it, taps, and where work is started
 * pumps the loop until the bar is no longer busy. The outcome is then read from three sides: the
 * pictures in the library folder, the failure lines logged by the chat host, and the state of the
 * button and its progress view.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/cells/reply/zorb_message_actions_view.h"
#include "app/imagegen/feed/reply_picture_saver.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::conversation {
namespace {

namespace fs = std::filesystem;
using devbackend::DevWebServer;
using photos::PhotoAccessLevel;
using photos::PhotoAuthorizationStatus;

// The bar reaches the chat view model through this delegate; `chat` is null until `SetUp` fills it
// in.
struct DownloadReplyHost : ZorbMessageSubviewDelegate {
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<chat::ChatViewModel> chatViewModel() override { return chat; }
};

// The body is a really encoded PNG, because the loader has to decode what it receives for a
// download to succeed.
DevWebServer::Response picture() {
  ui::PixelBuffer pixels(6, 4);
  auto bytes = ui::encodePng(pixels).value();
  return {200, "image/png", std::string(bytes.begin(), bytes.end())};
}

// Saving a reply's generated images, served by a web server on loopback,
// into a photo library folder of the test's own.
class ZorbMessageActionsDownloadTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The base fixture goes first, since `vm_` comes from it, and the server must be running before
  // `reply` asks for its base URL.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    host_->chat = vm_;
    ASSERT_TRUE(pictures_.start());
    pictures_.route("/a.png", [](const DevWebServer::Request&) { return picture(); });
    pictures_.route("/b.png", [](const DevWebServer::Request&) { return picture(); });
    pictures_.route("/gone.png", [](const DevWebServer::Request&) { return DevWebServer::Response{404, "text/plain", "no"}; });
    // The status and content type claim a picture but the body is not one, so this failure differs
    // from the plain 404 of `/gone.png`.
    pictures_.route("/page.png", [](const DevWebServer::Request&) { return DevWebServer::Response{200, "image/png", "<html/>"}; });
    // Add access is granted up front so the download tests do not meet a prompt; the test about
    // access overrides this.
    library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
  }
  // What the library holds, read through a second handle with full access.
  std::size_t saved() {
    // Opening the folder anew on each call counts what was written there, not what `library_` may
    // hold in memory.
    photos::PhotoLibrary reader(folder_ / "Photos");
    reader.setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
    return reader.assets().size();
  }
  // The fixture's hold on the loader goes first, while the session and pool it was built on still
  // exist; the base fixture is torn down last, mirroring `SetUp`.
  void TearDown() override {
    loader_.reset();
    fs::remove_all(folder_);
    ChatViewModelFixture::TearDown();
  }
  // A path becomes a full address on the test server, while `nullopt` leaves an image that has an
  // id but no address yet.
  models::Message reply(std::vector<std::optional<std::string>> paths) {
    models::Message m;
    m.localID = "r1";
    m.responseID = "resp-1";
    m.sender = models::Sender::zorb;
    m.state = models::Message::State::finished();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      models::GeneratedImage image{.id = "i" + std::to_string(i)};
      if (paths[i]) image.url = pictures_.baseURL() + *paths[i];
      m.generatedImages.push_back(image);
    }
    return m;
  }
  std::shared_ptr<ZorbMessageActionsView> bar(models::Message m) {
    ZorbMessageActionsView::Services services{.imageLoader = loader_, .photoLibrary = library_, .pictureSaver = saver_};
    auto b = ZorbMessageActionsView::make({.message = std::move(m), .isLastMessage = true}, host_, services);
    b->setFrame({0, 100, 358, 40});
    app_.window().addSubview(b);
    app_.layout();
    return b;
  }
  // Pumps the loop until the busy flag drops; a tap that starts no work leaves the flag down, so
  // there is nothing to wait for.
  void download(ZorbMessageActionsView& b) {
    b.downloadTapped();
    runUntil([&] { return !b.isDownloadingImages(); });
  }
  std::size_t errorLines() {
    std::size_t n = 0;
    // `rfind` with position 0 matches only at the start of the line, and each match adds one to
    // the count.
    for (const auto& [line, level] : chatHost_.lines) n += line.rfind("Couldn't download image for ", 0) == 0;
    return n;
  }

  ui::TestApp app_;
  std::shared_ptr<DownloadReplyHost> host_ = std::make_shared<DownloadReplyHost>();
  DevWebServer pictures_;
  // The process id keeps test processes running side by side apart. Tests within one process share
  // the name, so `TearDown` has to empty it.
  fs::path folder_ = fs::temp_directory_path() / ("download-test-" + std::to_string(::getpid()));
  // Members are built in the order they are declared, and the initializers below use earlier ones:
  // the loader needs the session and pool, the saver needs the pool and library. Moving one up
  // would hand over an object that is not built yet.
  runtime::ThreadPool pool_{2, loop_};
  http::UrlSession session_;
  std::shared_ptr<image::ImageLoader> loader_ = std::make_shared<image::ImageLoader>(image::ImageLoaderConfiguration{}, session_, pool_);
  std::shared_ptr<photos::PhotoLibrary> library_ = std::make_shared<photos::PhotoLibrary>(folder_ / "Photos");
  // The app's saver of a reply's pictures.
  std::shared_ptr<PictureSaver> saver_ =
      std::make_shared<imagegen::ReplyPictureSaver>(loop_, pool_, *library_, [](std::string_view) {});
};

TEST_F(ZorbMessageActionsDownloadTest, SavesTheImagesThatLoadAndShowsTheCheckmark) {
  // The failing picture sits between two good ones, so saving two also shows that a failure does
  // not stop those after it.
  auto b = bar(reply({"/a.png", "/gone.png", "/b.png"}));
  download(*b);
  EXPECT_EQ(saved(), 2u);
  EXPECT_EQ(errorLines(), 1u);
  EXPECT_EQ(chatHost_.events.front().name, "chat_download_images");
  EXPECT_EQ(b->downloadButton->currentImage()->name(), "zorb-checkmark");
  EXPECT_EQ(b->downloadButton->alpha(), 1);
  EXPECT_EQ(b->downloadProgressView->alpha(), 0);
  app_.advance(2.1);
  EXPECT_EQ(b->downloadButton->currentImage()->name(), "zorb-save");
}

TEST_F(ZorbMessageActionsDownloadTest, NoCheckmarkWhenNothingWasSaved) {
  // Two kinds of failure, a missing file and a body that is no picture, each log one line and
  // leave the save icon in place.
  auto b = bar(reply({"/gone.png", "/page.png"}));
  download(*b);
  EXPECT_TRUE(saved() == 0);
  EXPECT_EQ(errorLines(), 2u);
  EXPECT_EQ(b->downloadButton->currentImage()->name(), "zorb-save");
  EXPECT_EQ(b->downloadButton->alpha(), 1);
  EXPECT_EQ(b->downloadProgressView->alpha(), 0);
}

TEST_F(ZorbMessageActionsDownloadTest, ImagesStillWithoutAddressLeaveTheButtonUsable) {
  auto b = bar(reply({"/a.png", std::nullopt}));
  // No loop is run here: the bar must decide within the tap that it has to wait, and even the
  // picture that has an address is not saved.
  b->downloadTapped();
  EXPECT_FALSE(b->isDownloadingImages()) << "never left busy";
  EXPECT_TRUE(b->waitsForImageURLs());
  EXPECT_EQ(b->downloadButton->alpha(), 1);
  EXPECT_EQ(b->downloadButton->currentImage()->name(), "zorb-save");
  EXPECT_TRUE(saved() == 0);
}

TEST_F(ZorbMessageActionsDownloadTest, AModeratedImageWithoutAddressDoesNotHoldTheOthersBack) {
  models::Message m = reply({"/a.png", std::nullopt});
  // The paths match those of the previous test; the moderated flag alone turns waiting into saving
  // the one available picture.
  m.generatedImages.back().moderated = true;
  auto b = bar(std::move(m));
  download(*b);
  EXPECT_FALSE(b->waitsForImageURLs());
  EXPECT_EQ(saved(), 1u);
  EXPECT_EQ(b->downloadButton->currentImage()->name(), "zorb-checkmark");
}

TEST_F(ZorbMessageActionsDownloadTest, AsksForAccessOnceAndRespectsARefusal) {
  // Takes back the access granted in `SetUp`, so the tap has to prompt; the picture being saved
  // shows that the prompt ended in access.
  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::notDetermined);
  auto b = bar(reply({"/a.png"}));
  download(*b);
  EXPECT_EQ(library_->promptCount(), 1);
  EXPECT_EQ(saved(), 1u);

  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::denied);
  auto refused = bar(reply({"/b.png"}));
  // The refusal takes effect within the tap, so the state can be read at once. The count stays at
  // 1 because the first picture is still in the library.
  refused->downloadTapped();
  EXPECT_FALSE(refused->isDownloadingImages());
  EXPECT_EQ(refused->downloadProgressView->superview(), nullptr) << "nothing after the event";
  EXPECT_EQ(saved(), 1u);
}

}  // namespace
}  // namespace zorb::conversation
