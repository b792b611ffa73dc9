/*
 * Checks the state of a message being composed: when it counts as empty, how its attachments are
 * split, and what a reset keeps. Attachments come from a helper that sets just an id and an
 * optional source, because the split depends on the source. The last cases cover equality and
 * hashing of the tool switches and the lookup of actions by raw value.
 */
#include "app/models/composition.h"

#include <gtest/gtest.h>


namespace zorb::models {
namespace {

MessageAttachment withSource(std::string id, std::optional<MessageAttachmentSource> source) {
  MessageAttachment a;
  a.localID = std::move(id);
  a.source = std::move(source);
  return a;
}

TEST(CompositionTest, IsEmptyIgnoresWhitespaceButNotAttachments) {
  Composition c;
  c.text = "   \n";
  EXPECT_TRUE(c.isEmpty());
  // A no-break space and a line separator count as whitespace too, so trimming ASCII blanks alone
  // would not be enough.
  c.text = "\u00a0\u2028";
  EXPECT_TRUE(c.isEmpty());
  c.attachments = {withSource("a", std::nullopt)};
  EXPECT_FALSE(c.isEmpty());
}

TEST(CompositionTest, SeparatesTemplateTilesFromRealAttachments) {
  Composition c;
  c.attachments = {
      withSource("tile", MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::camera)),
      withSource("photo", MessageAttachmentSource::photosPickerItem({"p1"})),
      withSource("server", std::nullopt),
  };
  ASSERT_EQ(c.templateAttachments().size(), 1u);
  EXPECT_EQ(c.templateAttachments()[0].localID, "tile");
  ASSERT_EQ(c.nonTemplateAttachments().size(), 2u);
  EXPECT_EQ(c.nonTemplateAttachments()[0].localID, "photo");
  EXPECT_EQ(c.nonTemplateAttachments()[1].localID, "server");
}

TEST(CompositionTest, ResetKeepsCapabilityAndClearsTheRest) {
  Composition c;
  const std::string firstID = c.id;
  c.text = "hi";
  c.attachments = {withSource("a", std::nullopt)};
  c.properties.isEditing = true;
  c.properties.isEditingImage = true;
  c.properties.toolOverrides.webSearch = true;
  c.properties.capability = Composition::Properties::Capability::think;
  c.reset();
  // Reset gives the composition a new id of 36 characters, so the old id no longer refers to it.
  EXPECT_NE(c.id, firstID);
  EXPECT_EQ(c.id.size(), 36u);
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(c.properties.capability, Composition::Properties::Capability::think);
  EXPECT_EQ(c.properties.toolOverrides, ToolOverrides{});
  EXPECT_FALSE(c.properties.isEditing || c.properties.isEditingImage);
}

TEST(CompositionTest, UnsetSwitchDiffersFromFalse) {
  Composition a;
  Composition b = a;
  // The switch has three states, and an explicit false must survive comparison and hashing as
  // distinct from unset.
  b.properties.toolOverrides.imageGen = false;
  EXPECT_NE(a, b);
  EXPECT_NE(hashOf(a.properties), hashOf(b.properties));
}

TEST(CompositionTest, ActionsBuildOnlyFromExactRawValues) {
  EXPECT_EQ(compositionActionFromRawValue("camera"), CompositionAction::camera);
  EXPECT_EQ(compositionActionFromRawValue("makeApp"), CompositionAction::makeApp);
  EXPECT_FALSE(compositionActionFromRawValue("Camera"));
  EXPECT_FALSE(compositionActionFromRawValue("makeimage"));
  EXPECT_EQ(rawValue(CompositionAction::editImage), "editImage");
}

}  // namespace
}  // namespace zorb::models
