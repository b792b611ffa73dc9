/*
 * Checks when attachments and their sources count as equal, and how the makers for stored files
 * and picked images fill an attachment in. Image sources leave equality and hashing to the image
 * they hold, so an image type that overrides both is set against the plain one.
 */
#include "app/models/message_attachment.h"

#include <gtest/gtest.h>

namespace zorb::models {
namespace {

using TemplateKind = MessageAttachmentSource::TemplateKind;

// An image that compares by its pixel checksum, as a toolkit image may.
class ContentImage : public PlatformImage {
 public:
  explicit ContentImage(int checksum) : checksum_(checksum) {}
  bool isEqual(const PlatformImage& other) const override {
    const auto* image = dynamic_cast<const ContentImage*>(&other);
    // An image of another type gives a null cast and compares unequal, before any checksum is
    // read.
    return image && image->checksum_ == checksum_;
  }
  // Uses the same value as isEqual, so equal images hash alike; a checksum of 7 hashes to 7.
  std::size_t hashValue() const override { return static_cast<std::size_t>(checksum_); }

 private:
  int checksum_;
};

TEST(MessageAttachmentTest, UploadChangesEquality) {
  MessageAttachment before{.localID = "a"};
  MessageAttachment after = before;
  // Only the remote key changes while the local id stays, so the id alone does not make two
  // attachments equal.
  after.remoteKey = "key";
  EXPECT_NE(before, after);
  MessageAttachment plain{.localID = "t", .mimeType = FileMimeType::text("plain")};
  MessageAttachment md{.localID = "t", .mimeType = FileMimeType::text("md")};
  EXPECT_NE(plain, md);
}

TEST(MessageAttachmentTest, ImageSourcesFollowTheImagesOwnEquality) {
  // Plain images are equal only to themselves, even though nothing in these two differs.
  auto plainA = std::make_shared<PlatformImage>();
  auto plainB = std::make_shared<PlatformImage>();
  EXPECT_EQ(MessageAttachmentSource::platformImage(plainA), MessageAttachmentSource::platformImage(plainA));
  EXPECT_NE(MessageAttachmentSource::platformImage(plainA), MessageAttachmentSource::platformImage(plainB));

  auto sameContent1 = std::make_shared<ContentImage>(7);
  auto sameContent2 = std::make_shared<ContentImage>(7);
  auto s1 = MessageAttachmentSource::platformImage(sameContent1);
  auto s2 = MessageAttachmentSource::platformImage(sameContent2);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(hashOf(s1), hashOf(s2));
}

TEST(MessageAttachmentTest, TemplatesEqualOnlyTheSameKind) {
  auto camera = MessageAttachmentSource::templateTile(TemplateKind::camera);
  EXPECT_EQ(camera, MessageAttachmentSource::templateTile(TemplateKind::camera));
  EXPECT_NE(camera, MessageAttachmentSource::templateTile(TemplateKind::files));
  EXPECT_NE(camera, MessageAttachmentSource::fileURL("file:///camera"));
  EXPECT_NE(hashOf(camera), hashOf(MessageAttachmentSource::templateTile(TemplateKind::photos)));
}

// An empty id or an empty MIME type yields no attachment, whereas an unknown type is accepted and
// stored as plain text. The source stays empty, and the file is reached through its remote key.
TEST(MessageAttachmentTest, StoredFileNeedsIdTypeAndURI) {
  auto file = MessageAttachment::storedFile("meta", "application/x-unknown", "gs://f", "f.bin");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->mimeType, FileMimeType::text("plain"));
  EXPECT_EQ(file->remoteKey, "gs://f");
  EXPECT_FALSE(file->source);
  EXPECT_FALSE(MessageAttachment::storedFile("meta", "", "gs://f", std::nullopt));
  EXPECT_FALSE(MessageAttachment::storedFile("", "image/png", "gs://f", std::nullopt));
  auto picked = MessageAttachment::pickedImage("id", std::nullopt, std::make_shared<PlatformImage>());
  // The picked image is typed as PNG although the caller names no type.
  EXPECT_EQ(picked.mimeType, FileMimeType(FileMimeType::Kind::image_png));
}

}  // namespace
}  // namespace zorb::models
