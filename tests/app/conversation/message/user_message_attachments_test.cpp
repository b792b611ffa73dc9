// The attachment tiles of a user row: what a tile shows by its state, what
// it learns from the store, its context menu (the tile's own copy entry,
// then Edit outside shared conversations) and the attachment without a
// type that is not downloaded.
#include "app/conversation/message/user_message_attachments.h"

#include <gtest/gtest.h>

#include "app/chat/assets_manager_error.h"
#include "app/conversation/message/message_services.h"
#include "app/ui/attachment_asset_store.h"
#include "app/ui/file_attachment_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::conversation::message {
namespace {

using Kind = models::FileMimeType::Kind;
using Tile = AttachmentTileContent;

// The cases fix which input wins. An error beats a known type and a missing one, but in a shared
// conversation a failed image becomes the placeholder. Sharing alone changes nothing for a csv
// that has no error. Of the image kinds listed, png and jpg are drawn as images, while webp gets a
// file tile.
TEST(AttachmentTiles, ContentByState) {
  const Error failure("net", "The file could not be loaded.");
  static const struct {
    bool failed;
    std::optional<Kind> type;
    bool shared;
    Tile content;
  } cases[] = {
      {false, std::nullopt, false, Tile::spinner}, {false, Kind::image_png, false, Tile::image},
      {false, Kind::image_jpg, false, Tile::image}, {false, Kind::image_webp, false, Tile::file},
      {false, Kind::pdf, false, Tile::file},        {false, Kind::csv, true, Tile::file},
      {true, Kind::image_png, false, Tile::error},  {true, std::nullopt, false, Tile::error},
      {true, Kind::image_png, true, Tile::sharedPlaceholder},
  };
  for (const auto& c : cases) {
    std::optional<models::FileMimeType> type;
    // A case without a kind leaves the type empty. With no error that means the spinner, and with
    // an error it means the error tile.
    if (c.type) type = models::FileMimeType(*c.type);
    std::optional<Error> error;
    if (c.failed) error = failure;
    EXPECT_EQ(attachmentTileContent(error, type, c.shared), c.content);
  }
  // The placeholder's picture follows the same split as the tiles: jpg counts as an image, while
  // webp and a missing type fall to the file picture.
  EXPECT_EQ(sharedPlaceholderImageName(models::FileMimeType(Kind::image_jpg)), "zorb-image");
  EXPECT_EQ(sharedPlaceholderImageName(models::FileMimeType(Kind::image_webp)), "zorb-file");
  EXPECT_EQ(sharedPlaceholderImageName(std::nullopt), "zorb-file");
  // The symbol depends on which error it is. The not-authenticated error has the shield; an
  // invalid response and an error from outside the assets manager both get the triangle.
  EXPECT_EQ(errorSymbolName(chat::AssetsManagerError::notAuthenticated().error()), "exclamationmark.shield");
  EXPECT_EQ(errorSymbolName(chat::AssetsManagerError::invalidResponse().error()), "exclamationmark.triangle");
  EXPECT_EQ(errorSymbolName(failure), "exclamationmark.triangle");
}

// The choice is not a simple threshold: 3 gives a waterfall, 4 goes back to the mosaic, and 5 is a
// waterfall again.
TEST(AttachmentTiles, ArrangementByCount) {
  for (std::size_t n : {1u, 2u, 4u}) EXPECT_EQ(attachmentArrangement(n), AttachmentArrangement::mosaic) << n;
  for (std::size_t n : {3u, 5u, 9u}) EXPECT_EQ(attachmentArrangement(n), AttachmentArrangement::waterfall) << n;
}

// applyStoreAssets writes into the type and error it is handed, so the same two variables are
// carried through the calls below and each call starts from what the one before left.
TEST(AttachmentTiles, StoreSetsTypeAndErrorAndNeverClearsThem) {
  std::optional<models::FileMimeType> type;
  std::optional<Error> error;
  models::Asset asset;
  asset.localID = "a";
  asset.mimeType = models::FileMimeType(Kind::pdf);
  // The store holds an asset, but under another id, so the type must stay empty.
  applyStoreAssets({asset}, "other", type, error);
  EXPECT_FALSE(type);
  applyStoreAssets({asset}, "a", type, error);
  EXPECT_EQ(type, models::FileMimeType(Kind::pdf));
  EXPECT_FALSE(error);
  asset.error = Error("x", "gone");
  applyStoreAssets({asset}, "a", type, error);
  ASSERT_TRUE(error);
  // The same asset comes back without its error, as it might after a later success. The tile's
  // copy of the error is kept.
  asset.error.reset();
  applyStoreAssets({asset}, "a", type, error);
  EXPECT_TRUE(error) << "an error once set stays";
  // An empty list stands for an asset that has left the store; the type learned earlier survives
  // it.
  applyStoreAssets({}, "a", type, error);
  EXPECT_TRUE(type) << "a type once set stays";
}

// A store whose list is set at construction. Subscribers get that list at once from the
// current-value subject, and additions are ignored, so a tile has its data without any loading.
class FixedAssets final : public appui::AttachmentAssetStore {
 public:
  explicit FixedAssets(std::vector<models::Asset> assets) : list_(std::move(assets)) {}
  runtime::Publisher<std::vector<models::Asset>> assets() const override { return list_; }
  void addAttachments(const std::vector<models::MessageAttachment>&) override {}

 private:
  runtime::CurrentValueSubject<std::vector<models::Asset>> list_;
};

// Holds two stores with the same csv file: tiles_, which can be put into the environment for the
// tiles, and store_, which the message services carry. Mounting with or without tiles_ shows which
// one a tile reads.
class AttachmentMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    models::Asset csv;
    csv.localID = "table";
    csv.mimeType = models::FileMimeType(Kind::csv);
    csv.filename = "table.csv";
    csv.data = std::vector<std::uint8_t>{'a', ',', 'b'};
    tiles_ = std::make_shared<FixedAssets>(std::vector<models::Asset>{csv});
    // The backend is null, so the store's contents are what the test puts there.
    store_ = chat::AssetsManager::create(
        {.loop = &loop_, .backend = []() -> std::shared_ptr<backend::ZorbBackendProtocol> { return nullptr; }});
    // Seeds the message's store directly. The id "table" is the one table() gives its attachment,
    // and that is how the two are matched.
    store_->assets.send({csv});
    services_->assets = store_;
    // Log lines are kept in lines_ instead of being printed, so a test can count them and read
    // them.
    services_->logLine = [this](std::string_view line, telemetry::LogLevel) { lines_.emplace_back(line); };
  }
  // `withTileStore`: the image and file tiles get a store of their own in
  // the environment; without it they read the message's.
  void mount(const models::Conversation& c, models::MessageAttachment a, bool withTileStore = true) {
    models::Message m;
    m.localID = "m";
    m.message = "see file";
    m.messageAttachments = {a};
    ui::Node view = AttachmentsView(c, m, m.messageAttachments, 120).environmentObject(services_);
    // The cast hands the store over as the interface type AttachmentAssetStore and not as
    // FixedAssets, the class that implements it.
    if (withTileStore) view = view.environmentObject(std::static_pointer_cast<appui::AttachmentAssetStore>(tiles_));
    app_.setRoot(view.environment(appui::attachmentTemporaryFolderKey(), previews_.path()));
    app_.advance(2.0);
  }
  // Long-presses the tile and lists the titles of the menu that opens, or gives an empty list when
  // none does. The tile must already be mounted, because the result of find is dereferenced
  // unchecked. The menu is left open, so a test can choose from it next.
  std::vector<std::string> menu() {
    app_.longPress(*app_.find(ui::byId("attachment.tile")));
    std::vector<std::string> titles;
    if (!app_.window().system().menuOpen) return titles;
    for (const auto& e : app_.window().system().menus.back()->children) titles.push_back(std::get<ui::MenuAction>(e).title);
    return titles;
  }
  // The attachment carries an id and a type but no bytes; the file's content has to come from a
  // store.
  models::MessageAttachment table() {
    models::MessageAttachment a;
    a.localID = "table";
    a.mimeType = models::FileMimeType(Kind::csv);
    return a;
  }

  // Declared first because the store is given its address. Members are destroyed in reverse order,
  // so the loop outlives the app and the store.
  runtime::MainLoop loop_;
  ui::TestApp app_;
  std::shared_ptr<FixedAssets> tiles_;
  std::shared_ptr<chat::AssetsManager> store_;
  std::shared_ptr<MessageServices> services_ = std::make_shared<MessageServices>();
  std::vector<std::string> lines_;
  // Where the file tile writes the file it previews.
  foundation::testing::TempFolder previews_;
};

TEST_F(AttachmentMenuTest, AFileTileOffersItsCopyThenEditAndCopiesTheFile) {
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  mount(c, table());
  ASSERT_NE(app_.find(ui::byId("attachment.file")), nullptr);
  EXPECT_EQ(menu(), (std::vector<std::string>{"Copy", "Edit"}));
  // Works on the menu that the call to menu() just above left open.
  ASSERT_TRUE(app_.window().system().chooseMenuAction("Copy"));
  const auto items = app_.window().system().pasteboard.items();
  ASSERT_EQ(items.size(), 1u);
  // The value is the asset's three bytes 'a', ',' and 'b' read as text, so the copy is the file's
  // content and not its name.
  EXPECT_EQ(items[0].begin()->second, "a,b");
}

// As the transcript shows them: the message's store alone in the
// environment, and the file tile still loads its file from it.
TEST_F(AttachmentMenuTest, AFileTileLoadsFromTheMessagesStoreWhenNoneElseIsGiven) {
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  mount(c, table(), false);
  ASSERT_NE(app_.find(ui::byId("attachment.file")), nullptr);
  EXPECT_NE(app_.find(ui::byId("badge")), nullptr) << "the file's tile, not its spinner";
  EXPECT_EQ(menu(), (std::vector<std::string>{"Copy", "Edit"})) << "its data is there to copy";
}

TEST_F(AttachmentMenuTest, ASharedConversationOffersTheCopyEntryOnly) {
  models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  // The share link is what makes the conversation shared. Edit goes away, while Copy stays because
  // it comes from the tile itself.
  c.shareLinkID = "share";
  mount(c, table());
  EXPECT_EQ(menu(), (std::vector<std::string>{"Copy"}));
}

TEST_F(AttachmentMenuTest, AnAttachmentWithAKeyButNoTypeIsLoggedAndNotDownloaded) {
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  models::MessageAttachment a;
  a.localID = "untyped";
  // The key says there is something to fetch, and the type is left unset on purpose.
  a.remoteKey = "files/untyped";
  mount(c, a);
  // One line after two seconds of mounted time: the missing type is not reported again while the
  // view stays up.
  ASSERT_EQ(lines_.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  // The rest of the description is left free.
  EXPECT_EQ(lines_[0].rfind("No mime type: MessageAttachment(localID: \"untyped\"", 0), 0u) << lines_[0];
  // The one asset is the csv from SetUp.
  EXPECT_EQ(store_->assets.value().size(), 1u) << "nothing was added for a download";
  EXPECT_NE(app_.find(ui::byId("attachment.spinner")), nullptr);
  EXPECT_EQ(menu(), (std::vector<std::string>{"Edit"})) << "a spinner offers Edit alone";
}

}  // namespace
}  // namespace zorb::conversation::message
