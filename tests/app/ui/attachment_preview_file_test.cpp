/*
 * Checks how a preview copy of an attachment reaches the disk: in a subfolder named by the
 * attachment's id, under a name taken from the attachment or its asset, with an extension that
 * follows the MIME type. The fixture gives a test its own folder, emptied before and removed
 * after, so what is found there comes from that test's own writes. A successful write converts to
 * true and dereferences to the path written; a failed one converts to false.
 */
#include "app/ui/attachment_preview_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/file_utils.h"

namespace zorb::appui {
namespace {

namespace fs = std::filesystem;
using models::FileMimeType;

class AttachmentPreviewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    // Clearing it first removes leftovers of a run that ended before TearDown.
    dir = fs::path(::testing::TempDir()) / ("preview-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Only the last part of a name survives, with both slash and backslash as separators:
// "C:\docs\plan" gives "plan.pdf". A name of ".." counts as unusable, so the asset name "notes"
// takes over. The extension is added even when the name already has it, hence "report.pdf.pdf".
TEST_F(AttachmentPreviewFileTest, NamesStayInsideTheAttachmentsFolder) {
  static const struct {
    std::optional<std::string> attachmentName, assetName;
    std::string expected;  // file name inside the attachment's folder
  } cases[] = {
      {"report.pdf", "other.pdf", "report.pdf.pdf"},
      {std::nullopt, "scan.pdf", "scan.pdf.pdf"},
      {"../../outside", std::nullopt, "outside.pdf"},
      {"C:\\docs\\plan", std::nullopt, "plan.pdf"},
      {"..", "notes", "notes.pdf"},
  };
  for (const auto& c : cases) {
    auto path = AttachmentPreviewFile::write(dir, "A1", c.attachmentName, c.assetName,
                                             FileMimeType(FileMimeType::Kind::pdf), "%PDF");
    ASSERT_TRUE(path) << c.expected;
    EXPECT_EQ(*path, dir / "A1" / c.expected);
    EXPECT_EQ(foundation::readFile(*path).value(), "%PDF");
  }
  // "../../outside" followed literally from dir/A1 would end up here, one level above the test
  // folder.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "outside.pdf"));
}

TEST_F(AttachmentPreviewFileTest, SameFileNameOfTwoAttachmentsKeepsBothCopies) {
  auto first = AttachmentPreviewFile::write(dir, "A1", "notes", std::nullopt, FileMimeType::text("plain"), "one");
  auto second = AttachmentPreviewFile::write(dir, "B2", "notes", std::nullopt, FileMimeType::text("plain"), "two");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(foundation::readFile(*first).value(), "one");
  EXPECT_EQ(foundation::readFile(*second).value(), "two");

  // With neither name given, a generated one is used: 32 hex digits and 4 hyphens make the 36
  // characters.
  auto unnamed = AttachmentPreviewFile::write(dir, "C3", std::nullopt, std::nullopt, FileMimeType::text("plain"), "x");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->extension(), ".txt");
  EXPECT_EQ(unnamed->stem().string().size(), 36u);  // a UUID
}

TEST_F(AttachmentPreviewFileTest, UnusableIdOrUnwritableFolderIsAnError) {
  // An id of ".." would place the copy beside the preview folder instead of in it.
  EXPECT_FALSE(AttachmentPreviewFile::write(dir, "..", "a", std::nullopt, FileMimeType::text("plain"), "x"));
  // A plain file where a folder is needed makes creating "blocked/A1" fail whatever the user's
  // rights are; permission bits would not stop root.
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "blocked", "file, not a folder"));
  EXPECT_FALSE(AttachmentPreviewFile::write(dir / "blocked", "A1", "a", std::nullopt, FileMimeType::text("plain"), "x"));
}

}  // namespace
}  // namespace zorb::appui
