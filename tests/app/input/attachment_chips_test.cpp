/*
 * Covers the rules behind the attachment chips: which tile an attachment gets, its size, what
 * removing it does to the composition, and which error it shows. Tile, size and error are worked
 * out from the arguments alone, so a caller has to pass the error already shown back in. Removal
 * goes through the composition manager and can change the composition's properties too.
 */
#include "app/input/attachment_chips.h"

#include <gtest/gtest.h>

namespace zorb::input {
namespace {

using models::FileMimeType;
using models::MessageAttachment;
using models::MessageAttachmentSource;
using Tile = AttachmentChips::Tile;

// The fixed localID does not matter for the tile, which is chosen from the source or, without one,
// from the type.
MessageAttachment withSource(std::optional<MessageAttachmentSource> source, std::optional<FileMimeType> type = {}) {
  MessageAttachment a;
  a.localID = "a";
  a.source = std::move(source);
  a.mimeType = type;
  return a;
}

// With a file URL the extension decides, whatever its case: ".PNG" counts as a picture. A webp
// gets the plain file tile, and an unknown extension falls back to the file's name. The type is
// what counts when there is no source.
TEST(AttachmentChipsTest, EachAttachmentKindHasItsTile) {
  using K = MessageAttachmentSource::TemplateKind;
  static const struct {
    const char* name;
    MessageAttachment attachment;
    Tile tile;
  } cases[] = {
      {"picture in memory", withSource(MessageAttachmentSource::platformImage(nullptr)), Tile::image},
      {"library photo", withSource(MessageAttachmentSource::photosPickerItem({"p"})), Tile::image},
      {"png file", withSource(MessageAttachmentSource::fileURL("file:///d/a.PNG")), Tile::image},
      {"jpeg file", withSource(MessageAttachmentSource::fileURL("file:///d/a.jpeg")), Tile::image},
      {"webp file", withSource(MessageAttachmentSource::fileURL("file:///d/a.webp")), Tile::file},
      {"pdf file", withSource(MessageAttachmentSource::fileURL("file:///d/a.pdf")), Tile::file},
      {"unknown extension", withSource(MessageAttachmentSource::fileURL("file:///d/a.xyz")), Tile::fileName},
      {"camera tile", withSource(MessageAttachmentSource::templateTile(K::camera)), Tile::cameraTemplate},
      {"photos tile", withSource(MessageAttachmentSource::templateTile(K::photos)), Tile::photosTemplate},
      {"files tile", withSource(MessageAttachmentSource::templateTile(K::files)), Tile::filesTemplate},
      {"no source, picture type", withSource(std::nullopt, FileMimeType(FileMimeType::Kind::image_jpg)), Tile::image},
      {"no source, pdf type", withSource(std::nullopt, FileMimeType(FileMimeType::Kind::pdf)), Tile::file},
      {"no source, no type", withSource(std::nullopt), Tile::missingType},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentChips::tile(c.attachment), c.tile) << c.name;
}

TEST(AttachmentChipsTest, SizesAndCorners) {
  MessageAttachment a;
  EXPECT_EQ(AttachmentChips::width(a, 1), 110);
  // Doubles the width for the same second argument, from 110 to 220.
  a.isExpandedHorizontally = true;
  EXPECT_EQ(AttachmentChips::width(a, 1), 220);
  EXPECT_EQ(AttachmentChips::length(1), 110);
  EXPECT_EQ(AttachmentChips::cornerRadius(1), 18);
}

TEST(AttachmentChipsTest, RemovingDropsEveryCopyAndTheLastOneEndsImageEditing) {
  runtime::VirtualClock clock;
  auto composer = CompositionManager::create({.clock = clock, .assets = nullptr});
  MessageAttachment a, b;
  a.localID = "a";
  b.localID = "b";
  composer->changeComposition([&](models::Composition& c) {
    // With "a" listed twice, removing it must leave just "b". Image editing stays on at that point
    // because one attachment remains, and ends when the second removal empties the list.
    c.attachments = {a, b, a};
    c.properties.isEditingImage = true;
  });
  AttachmentChips::remove(*composer, "a");
  ASSERT_EQ(composer->composition().attachments.size(), 1u);
  EXPECT_TRUE(composer->composition().properties.isEditingImage);
  AttachmentChips::remove(*composer, "b");
  EXPECT_TRUE(composer->composition().attachments.empty());
  EXPECT_FALSE(composer->composition().properties.isEditingImage);
}

// Each result is passed back in as the error already shown. That is how the message survives a
// later asset value without an error, as happens when the state is published again.
TEST(AttachmentChipsTest, AChipKeepsItsErrorOnceReported) {
  models::Asset failed;
  failed.localID = "a";
  failed.error = Error("upload", "Content has been moderated.");
  models::Asset fine;
  fine.localID = "a";
  auto shown = AttachmentChips::error({fine}, "a", std::nullopt);
  EXPECT_FALSE(shown);
  shown = AttachmentChips::error({failed}, "a", shown);
  ASSERT_TRUE(shown);
  shown = AttachmentChips::error({fine}, "a", shown);  // a later value without error
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->message(), "Content has been moderated.");
  // Assets are matched by localID, so a failure of "a" does not reach a chip with another id.
  EXPECT_FALSE(AttachmentChips::error({failed}, "other", std::nullopt));
}

}  // namespace
}  // namespace zorb::input
