// The share extension's hand-off: which item wins the text, attachments in
// item order, and files taken only from inside the hand-off folder (links
// out of it, folders, missing files and climbing paths refused, nothing
// attached for them); on the chat screen a new conversation with the
// composer filled and a log line without the shared content.
#include "app/conversation/container/shared_content_handoff.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/chat/chat_view_model_fixture.h"
#include "platform/foundation/url.h"

namespace zorb::conversation {
namespace {

using Item = models::ShareContentRepresentation;

// Lays out real files on disk around transfer_, the one folder that files may come from. Beside it
// lie a private file and a folder whose name begins the same way; inside it lie a picture, a
// subfolder with a document, and a link leading out to the private file.
class SharedContentHandoffTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    // The fixture's address is part of the name, so two fixtures alive in one process never share
    // a folder.
    root_ = std::filesystem::temp_directory_path() /
            ("handoff-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    transfer_ = root_ / "transfer";
    std::filesystem::create_directories(transfer_ / "inner");
    write(transfer_ / "photo.jpg");
    write(transfer_ / "inner" / "notes.pdf");
    write(root_ / "private.db");
    std::filesystem::create_symlink(root_ / "private.db", transfer_ / "link.db");
    std::filesystem::create_directories(root_ / "transfer-other");
    write(root_ / "transfer-other" / "x.txt");
  }
  void TearDown() override {
    // Removes links as links without following them, and everything the tests wrote lies under
    // root_.
    std::filesystem::remove_all(root_);
    ChatViewModelFixture::TearDown();
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before anyone reads it.
  static void write(const std::filesystem::path& p) { std::ofstream(p) << "data"; }
  std::string fileURL(const std::filesystem::path& p) { return foundation::Url::fileUrl(p).absoluteString(); }

  std::filesystem::path root_, transfer_;
};

TEST_F(SharedContentHandoffTest, TextLinksAndFilesMakeTheComposition) {
  auto image = std::make_shared<const models::PlatformImage>();
  // refused counts files turned away, not items ignored: an unhandled item adds nothing to it. The
  // climbing path and the sibling folder both begin with the text of transfer_, so comparing
  // strings by prefix would let them in. A refused file leaves the text alone, as the "t" row
  // shows.
  const struct {
    const char* name;
    std::vector<Item> items;
    std::string text;
    std::vector<models::MessageAttachmentSource::Case> attachments;
    std::size_t refused;
  } cases[] = {
      {"the last text wins", {Item::text("a"), Item::url("https://x.example/p"), Item::text("b")}, "b", {}, 0},
      {"a link after a text", {Item::text("a"), Item::url("http://x.example/q")}, "http://x.example/q", {}, 0},
      {"a file and a picture in order",
       {Item::url(fileURL(transfer_ / "photo.jpg")), Item::unhandled(), Item::image(image)},
       "",
       {models::MessageAttachmentSource::Case::fileURL, models::MessageAttachmentSource::Case::platformImage},
       0},
      {"a file in a subfolder, as a plain path", {Item::url((transfer_ / "inner" / "notes.pdf").string())}, "",
       {models::MessageAttachmentSource::Case::fileURL}, 0},
      {"a private file outside", {Item::text("t"), Item::url(fileURL(root_ / "private.db"))}, "t", {}, 1},
      {"a link inside pointing out", {Item::url(fileURL(transfer_ / "link.db"))}, "", {}, 1},
      {"climbing out", {Item::url((transfer_ / ".." / "private.db").string())}, "", {}, 1},
      {"a sibling folder sharing the prefix", {Item::url(fileURL(root_ / "transfer-other" / "x.txt"))}, "", {}, 1},
      {"the folder itself", {Item::url(fileURL(transfer_))}, "", {}, 1},
      {"a missing file", {Item::url(fileURL(transfer_ / "gone.txt"))}, "", {}, 1},
      {"a relative path", {Item::url("photo.jpg")}, "", {}, 1},
      {"nothing usable", {Item::unhandled()}, "", {}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    int ids = 0;
    // Numbers the identifiers in the order they are asked for, which shows that the composition
    // takes the first and that no attachment reuses it.
    auto shared = compositionFromSharedContent(k.items, transfer_, [&] { return "id" + std::to_string(ids++); });
    EXPECT_EQ(shared.composition.id, "id0");
    EXPECT_EQ(shared.composition.text, k.text);
    // The attachments come back next to the composition and not inside it; handing them on is left
    // to the caller.
    EXPECT_TRUE(shared.composition.attachments.empty());
    ASSERT_EQ(shared.attachments.size(), k.attachments.size());
    for (std::size_t i = 0; i < k.attachments.size(); ++i) {
      EXPECT_EQ(shared.attachments[i].source->which(), k.attachments[i]);
      EXPECT_FALSE(shared.attachments[i].hasError);
      EXPECT_NE(shared.attachments[i].localID, shared.composition.id);
    }
    EXPECT_EQ(shared.refused.size(), k.refused);
  }
}

TEST_F(SharedContentHandoffTest, TheChatScreenStartsANewConversationAndLogsNoContent) {
  // An earlier turn gives the store a selected conversation, so the change to a new one can be
  // seen.
  send("an earlier turn");
  const auto before = store_->list().selectedConversationLocalID().value();
  int prepared = 0;
  auto sub = store_->channels().prepareForNewConversation().sink([&](std::monostate) { ++prepared; });
  std::vector<std::string> fieldTexts;
  // Records what is pushed to the text field, since filling the composition alone would not show
  // the text on screen.
  auto field = composer_->resizableTextFieldModel().updateText.sink([&](const std::string& t) { fieldTexts.push_back(t); });
  std::vector<std::vector<models::MessageAttachment>> handed;
  auto refused = applySharedContent(
      *vm_,
      {Item::text("secret words"), Item::url(fileURL(transfer_ / "photo.jpg")), Item::url(fileURL(root_ / "private.db"))},
      transfer_, [&](const auto& attachments) { handed.push_back(attachments); });
  EXPECT_EQ(prepared, 1);
  EXPECT_NE(store_->list().selectedConversationLocalID().value(), before);
  EXPECT_EQ(composer_->composition().text, "secret words");
  ASSERT_FALSE(fieldTexts.empty());
  EXPECT_EQ(fieldTexts.back(), "secret words");
  // One call carries all accepted attachments together. Only the picture is in it; the private
  // file was refused on the way.
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_EQ(handed[0].size(), 1u);
  EXPECT_EQ(*handed[0][0].source->fileURL(), fileURL(transfer_ / "photo.jpg"));
  // The composer shows the same attachment, which the next send carries.
  ASSERT_EQ(composer_->composition().attachments.size(), 1u);
  EXPECT_EQ(composer_->composition().attachments[0].localID, handed[0][0].localID);
  // The refusal is a fixed message, so it does not tell which file was meant.
  EXPECT_EQ(refused, std::vector<std::string>{kRefusedSharedFileMessage});
  // The line counts the items as they came in, so the refused file is one of the 2 files although
  // just one was attached.
  EXPECT_TRUE(chatHost_.logged("ContentView: loadShareContentRepresentations: 3 items: 1 text, 0 link, 2 file"));
  // Goes through every line the host logged in this test, not just the summary, looking for the
  // shared text and the refused file's name.
  for (const auto& [line, level] : chatHost_.lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("private.db"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zorb::conversation
