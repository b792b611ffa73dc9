/*
 * Builds conversations from flat message lists whose parent ids form a tree, then checks which
 * branch is shown and how edits reach it. A conversation holds messageTree, with all branches, and
 * messages, the shown path from root to leaf. Sibling switches rebuild the shown path from the
 * tree, and edits must keep both copies equal. Edits report through an announcer and a logger,
 * which the edit fixture records for the checks.
 */
#include "app/models/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/models/message_changes.h"

namespace zorb::models {
namespace {

using Ids = std::vector<std::string>;

// An empty parent makes the message a root. The creation time matters, because the newest child
// decides which branch is shown.
Message messageOf(std::string id, std::string parent, double created = 0, std::string text = "t") {
  Message m;
  m.localID = std::move(id);
  m.parentLocalID = std::move(parent);
  m.createTime = Date::fromReferenceSeconds(created);
  m.message = std::move(text);
  return m;
}

Ids messageIDs(const std::vector<Message>& messages) {
  Ids out;
  for (const auto& m : messages) out.push_back(m.localID);
  return out;
}

// root -> p -> c1, c2, c3; c2 -> A, B; B -> B1
Conversation branching() {
  return Conversation({}, {messageOf("root", "", 1), messageOf("p", "root", 2), messageOf("c1", "p", 3),
                           messageOf("c2", "p", 4), messageOf("c3", "p", 9), messageOf("A", "c2", 5),
                           messageOf("B", "c2", 6), messageOf("B1", "B", 7)},
                      Date::fromReferenceSeconds(0));
}

TEST(ConversationTest, NewConversationShowsNewestBranch) {
  Conversation c = branching();
  // Among the children of p the times are 3, 4 and 9, so c3 is chosen, and the path ends there
  // because c3 has no children.
  EXPECT_EQ(messageIDs(c.messages), (Ids{"root", "p", "c3"}));
  EXPECT_EQ(c.localID.size(), 36u);
  EXPECT_EQ(c.createTime, Date::fromReferenceSeconds(0));
}

TEST(ConversationTest, TrailForSiblingSwitchesToSiblingWithItsNewestDescendants) {
  Conversation c = branching();
  EXPECT_EQ(c.trailForSibling("c1", true), "c2");
  // After the step from c1 to c2, the path continues to the newest descendants: B at 6 beats A at
  // 5, then B1 follows.
  EXPECT_EQ(messageIDs(c.messages), (Ids{"root", "p", "c2", "B", "B1"}));
  EXPECT_EQ(c.trailForSibling("c2", false), "c1");
  EXPECT_EQ(messageIDs(c.messages), (Ids{"root", "p", "c1"}));
}

TEST(ConversationTest, TrailForSiblingAtTheEndsOrOnARootChangesNothing) {
  Conversation c = branching();
  const auto before = c.messages;
  struct Case {
    const char* id;
    bool forward;
  } cases[] = {{"c1", false}, {"c3", true}, {"root", true}, {"root", false}, {"nope", true}};
  for (const auto& k : cases) {
    // When there is no sibling to go to, the given id comes back unchanged, even for an id the
    // tree does not hold.
    EXPECT_EQ(c.trailForSibling(k.id, k.forward), k.id);
    EXPECT_EQ(c.messages, before) << k.id;
  }
}

TEST(ConversationTest, PreviewTitle) {
  Conversation empty({}, {}, Date::fromReferenceSeconds(0));
  EXPECT_EQ(empty.previewTitle(), "New conversation");

  std::string longText;
  for (int i = 0; i < 250; ++i) longText += (i % 2 ? "a" : "é");
  Conversation longOne({}, {messageOf("a", "", 0, longText)}, Date::fromReferenceSeconds(0));
  // The cut is made at 100 characters, not bytes, so a two-byte letter is not split.
  EXPECT_EQ(longOne.previewTitle(), longText.substr(0, 150));  // 50 × "é" (2 bytes) + 50 × "a"

  Message withFile = messageOf("a", "", 0, "Look");
  withFile.messageAttachments = {MessageAttachment{.localID = "f"}};
  // A first message with an attachment gets the placeholder title even though it has text, while
  // an empty text without attachments gives an empty title.
  EXPECT_EQ(Conversation({}, {withFile}, Date::fromReferenceSeconds(0)).previewTitle(), "New conversation");
  EXPECT_EQ(Conversation({}, {messageOf("a", "", 0, "")}, Date::fromReferenceSeconds(0)).previewTitle(), "");
}

// A conversation without a server id comes first. The others sort by modifyTime, or by createTime
// where no modifyTime is set: 80 for c, 50 for b, and 5 for a, whose creation at 100 does not
// count.
TEST(ConversationTest, OrderingPutsUnsavedFirstThenLatestActivity) {
  auto make = [](std::optional<std::string> serverID, double created, std::optional<double> modified) {
    Conversation::Fields f;
    f.conversationID = std::move(serverID);
    f.createTime = Date::fromReferenceSeconds(created);
    if (modified) f.modifyTime = Date::fromReferenceSeconds(*modified);
    return Conversation(std::move(f), {}, Date::fromReferenceSeconds(0));
  };
  Conversation unsaved = make(std::nullopt, 1, std::nullopt);
  Conversation oldModified = make("a", 100, 5);
  Conversation createdLate = make("b", 50, std::nullopt);
  Conversation recent = make("c", 1, 80);
  std::vector<Conversation> list{oldModified, recent, createdLate, unsaved};
  std::stable_sort(list.begin(), list.end(), conversationPrecedes);
  EXPECT_FALSE(list[0].conversationID);
  EXPECT_EQ(list[1].conversationID, "c");
  EXPECT_EQ(list[2].conversationID, "b");
  EXPECT_EQ(list[3].conversationID, "a");
  // Both sides have activity 7, so the first does not precede the second. Sorting needs this
  // strict comparison, since equal items must not precede each other.
  EXPECT_FALSE(conversationPrecedes(make("x", 7, std::nullopt), make("y", 0, 7)));
}

// Records announcements and log lines in order. The callbacks capture the fixture and append to
// its vectors, so a check can count calls as well as look at their content.
class EditMessageTest : public ::testing::Test {
 protected:
  std::vector<Message> announced;
  std::vector<std::pair<int, std::string>> lines;
  MessageAnnouncer announce = [this](const Message& m) { announced.push_back(m); };
  ModelLogger log = [this](int level, std::string_view line) { lines.emplace_back(level, line); };
};

TEST_F(EditMessageTest, ChangesShownMessageOnceAndKeepsBranchInStep) {
  Conversation c = branching();
  c.editMessage("c3", announce, MessageChanges::setText("new", Date::fromReferenceSeconds(1)), log);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].message, "new");
  EXPECT_EQ(c.messages.back().message, "new");
  EXPECT_EQ(c.messageTree.message("c3")->message, "new");
  // Compares the whole message, so a field changed in one copy but not in the other would show up
  // here.
  EXPECT_EQ(c.messages.back(), *c.messageTree.message("c3"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(EditMessageTest, SelfAnnouncingChangeIsAnnouncedOnce) {
  Conversation c = branching();
  c.editMessage("c3", announce, MessageChanges::setModel("zorb-3"), log);
  // This change makes its own announcement, so editMessage must not add a second one.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].model, "zorb-3");
}

TEST_F(EditMessageTest, HiddenBranchIsChangedAndAnnouncedButNotShown) {
  Conversation c = branching();
  const auto shown = c.messages;
  // B1 lies under c2 while c3 is shown, so the edit reaches the tree alone and the visible list
  // must stay as it was.
  c.editMessage("B1", announce, MessageChanges::markPartial(), log);
  EXPECT_EQ(announced.size(), 1u);
  EXPECT_TRUE(c.messageTree.message("B1")->isPartial);
  EXPECT_EQ(c.messages, shown);
  // Going back from c3 selects c2, and its newest descendants lead through B to B1.
  c.trailForSibling("c3", false);  // switching shows the edited copy
  EXPECT_TRUE(c.messages.back().isPartial);
}

TEST_F(EditMessageTest, UnknownMessageLogsAndLeavesShownCopyAlone) {
  Conversation c = branching();
  // A shown message whose id the tree no longer knows.
  c.messages.push_back(messageOf("ghost", "c3"));
  const auto shown = c.messages;
  c.editMessage("ghost", announce, MessageChanges::markPartial(), log);
  EXPECT_TRUE(announced.empty());
  // The tree lookup decides whether the edit goes ahead. When it fails, the shown copy is not
  // changed either, which keeps the two from drifting apart.
  EXPECT_EQ(c.messages, shown);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::pair<int, std::string>{2, "Edit failed for ghost"}));
}

TEST_F(EditMessageTest, StoreListEditFindsTheConversationOrLogs) {
  std::vector<Conversation> list{branching(), branching()};
  Conversation* edited = editMessageInList(list, list[1].localID, "c3", announce,
                                           MessageChanges::setText("x", Date{}), log);
  // The result points into the caller's vector, so it is valid only until that vector reallocates
  // or moves its elements.
  ASSERT_EQ(edited, &list[1]);
  EXPECT_EQ(list[1].messages.back().message, "x");
  EXPECT_EQ(list[0].messages.back().message, "t");
  EXPECT_EQ(announced.size(), 1u);

  EXPECT_EQ(editMessageInList(list, "nope", "c3", announce, MessageChanges::markPartial(), log), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::pair<int, std::string>{1, "[edit message] no conversation for nope"}));
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(EditMessageTest, DuplicateIdsChangeOnlyTheFirstStoredMessage) {
  // Both messages have the same id. Lookup and edit must agree on the first stored one, or an edit
  // would change a message that lookup does not return.
  Conversation c({}, {messageOf("a", "", 0, "one"), messageOf("a", "", 0, "two")}, Date::fromReferenceSeconds(0));
  c.editMessage("a", announce, MessageChanges::custom([](Message& m) { m.message += "!"; }), log);
  EXPECT_EQ(c.messageTree.allMessages()[0].message, "one!");
  EXPECT_EQ(c.messageTree.allMessages()[1].message, "two");
  EXPECT_EQ(c.messageTree.message("a")->message, "one!");
  EXPECT_EQ(c.messages.front().message, "one!");
}

}  // namespace
}  // namespace zorb::models
