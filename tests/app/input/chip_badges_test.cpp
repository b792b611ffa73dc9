// Upload failures end to end: files attached in the composer are uploaded to
// the development backend, whose markers refuse them as moderated content or
// full storage; each chip's badge tells which, and the composer cannot send.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_backend_fixture.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/input/attachment_chips.h"
#include "app/input/composition_manager.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/url.h"

namespace zorb::input {
namespace {

using Badge = AttachmentChips::Badge;

// Two of the rows with the "backend" domain differ only in message, so the symbol cannot follow
// from the domain alone: "Exceeded file upload limit." gives the cloud, while "Internal error"
// gives the triangle. An error of an unrelated domain, such as "photos", also gets the triangle
// and shows its own message unchanged.
TEST(ChipBadgeTest, EachErrorKindHasItsSymbolAndMessage) {
  static const struct {
    const char* name;
    Error error;
    Badge badge;
  } cases[] = {
      {"private attachment", chat::AssetsManagerError::notAuthenticated().error(),
       {"exclamationmark.shield", "Private attachment"}},
      {"unsupported type", chat::AssetsManagerError::unsupportedFileType("xyz").error(),
       {"cloud", "Unsupported file ext: 'xyz'"}},
      {"moderated", Error("backend", "Content has been moderated."),
       {"exclamationmark.triangle", "Content has been moderated."}},
      {"storage", Error("backend", "Exceeded file upload limit."), {"cloud", "Exceeded file upload limit."}},
      {"other backend", Error("backend", "Internal error"), {"exclamationmark.triangle", "Internal error"}},
      {"anything else", Error("photos", "No such photo"), {"exclamationmark.triangle", "No such photo"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentChips::badge(c.error), c.badge) << c.name;
}

class ChipBadgesEndToEndTest : public chat::testing::ChatBackendFixture {
 protected:
  // The base class is set up first, because the store and the composer are built on its loop and
  // model. The backend is handed over as a callback that reads model_ at each call.
  void SetUp() override {
    ChatBackendFixture::SetUp();
    // The fixture's address in the folder name keeps two fixtures alive in the same process from
    // sharing a folder.
    auto home = foundation::AppHome::open(std::filesystem::temp_directory_path() /
                                          ("composer-badges-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))));
    // A fatal failure here skips the test body, but TearDown still runs, which is why TearDown
    // checks home_ before it removes the folder.
    ASSERT_TRUE(home.ok());
    home_.emplace(*home);
    store_ = chat::AssetsManager::create({.loop = &loop_,
                                          .backend = [this] { return model_->backend(); },
                                          .log = [](std::string_view, telemetry::LogLevel) {}});
    composer_ = CompositionManager::create(
        {.clock = runtime::RealClock::shared(), .assets = std::make_shared<chat::AssetsManagerAttachmentStore>(store_)});
  }
  void TearDown() override {
    // The composer goes before the store it was given, and both go before the base class takes
    // down the model that the store's backend callback reads.
    composer_.reset();
    store_.reset();
    if (home_) std::filesystem::remove_all(home_->root());
    ChatBackendFixture::TearDown();
  }
  // Writes a real file and describes it as an attachment, with the MIME type taken from the path.
  // Any upload marker travels in the file name; the content is the same each time. The write is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  models::MessageAttachment file(const std::string& id, const std::string& name) {
    const auto path = home_->documents() / name;
    EXPECT_TRUE(foundation::writeFileAtomically(path, "hello"));
    return {.localID = id,
            .mimeType = models::FileMimeType::fromURL(path.string()),
            .source = models::MessageAttachmentSource::fileURL(foundation::Url::fileUrl(path).absoluteString())};
  }
  std::optional<Error> errorOf(const std::string& id) { return AttachmentChips::error(store_->assets.value(), id, {}); }

  std::optional<foundation::AppHome> home_;
  std::shared_ptr<chat::AssetsManager> store_;
  std::shared_ptr<CompositionManager> composer_;
};

TEST_F(ChipBadgesEndToEndTest, RefusedUploadsShowTheirBadgeAndKeepTheAttachment) {
  const auto fine = file("fine", "notes.txt");
  const auto moderated = file("moderated", "notes [upload:moderated].txt");
  const auto full = file("full", "notes [upload:storage].txt");
  // The attachments go to both sides: the composition carries the hasError flags, the store does
  // the uploading. The indexes 0, 1 and 2 used below follow this order.
  composer_->changeComposition([&](models::Composition& c) { c.attachments = {fine, moderated, full}; });
  store_->addAttachments({fine, moderated, full});
  // Waits for the good upload as well as for both refusals, so the check that the first attachment
  // has no error is made after its upload has ended. The size is tested before the store's first
  // element is read.
  runUntil([&] {
    const auto& a = composer_->composition().attachments;
    return a[1].hasError && a[2].hasError && store_->assets.value().size() == 3 &&
           store_->assets.value()[0].remoteID.has_value();
  });
  EXPECT_FALSE(composer_->composition().attachments[0].hasError);
  // Both errors must be present before they are dereferenced in the badge checks.
  ASSERT_TRUE(errorOf("moderated"));
  ASSERT_TRUE(errorOf("full"));
  EXPECT_EQ(AttachmentChips::badge(*errorOf("moderated")),
            (Badge{"exclamationmark.triangle", "Content has been moderated."}));
  EXPECT_EQ(AttachmentChips::badge(*errorOf("full")), (Badge{"cloud", "Exceeded file upload limit."}));
  EXPECT_EQ(composer_->composition().attachments.size(), 3u);  // nothing is lost
}

}  // namespace
}  // namespace zorb::input
