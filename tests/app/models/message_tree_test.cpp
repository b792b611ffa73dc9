/*
 * Builds small message trees by hand and checks the parent, child, leaf and trail views that
 * MessageTree derives from them. The cases go from construction through adding and removing to
 * trails and the text form, and the last one drives random edits against plain maps. treeMessage
 * makes the inputs and treeIDs reduces results to ids, so expectations compare as lists of
 * strings. The tree keeps a stored list beside its maps, and several cases pin where the two
 * differ.
 */
#include "app/models/message_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace zorb::models {
namespace {

// An empty `parent` makes a root in these cases, and without `created` the message keeps its
// default createTime. An empty `text` is replaced by one built from the id, "text of a" for "a".
// It is read from m.localID because `id` has already been moved from.
Message treeMessage(std::string id, std::string parent, std::optional<double> created = std::nullopt,
            std::string text = "") {
  Message m;
  m.localID = std::move(id);
  m.parentLocalID = std::move(parent);
  if (created) m.createTime = Date::fromReferenceSeconds(*created);
  m.message = text.empty() ? "text of " + m.localID : std::move(text);
  return m;
}

std::vector<std::string> treeIDs(const std::vector<Message>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.localID);
  return out;
}

using Ids = std::vector<std::string>;

TEST(MessageTreeTest, InitIndexesMessagesAndListsLeavesInOrder) {
  MessageTree tree({treeMessage("a", ""), treeMessage("b", "a"), treeMessage("c", "a"), treeMessage("d", "b")});
  EXPECT_EQ(tree.idToChildren().at("a"), (Ids{"b", "c"}));
  EXPECT_EQ(tree.idToChildren().at(""), (Ids{"a"}));
  EXPECT_EQ(tree.idToParent().at("d"), "b");
  // "a" and "b" are parents of other messages, which leaves "c" and "d" in the order they were
  // given.
  EXPECT_EQ(tree.leaves(), (Ids{"c", "d"}));
}

TEST(MessageTreeTest, MessageWithEmptyIdStaysListedButUnmapped) {
  MessageTree unrooted({treeMessage("", "x")});
  EXPECT_EQ(unrooted.allMessages().size(), 1u);
  EXPECT_TRUE(unrooted.idToMessage().empty());
  // The only parent named is "x", so the message's own id "" counts as a leaf although the id map
  // has no entry for it.
  EXPECT_EQ(unrooted.leaves(), (Ids{""}));
  // A first message puts the empty id among the parents, so "" is no leaf.
  MessageTree rooted({treeMessage("", "x"), treeMessage("a", "")});
  EXPECT_EQ(rooted.leaves(), (Ids{"a"}));
}

TEST(MessageTreeTest, DuplicateIdInInitTakesLaterValueAndListsChildTwice) {
  MessageTree tree({treeMessage("a", ""), treeMessage("a", "", std::nullopt, "second")});
  EXPECT_EQ(tree.message("a")->message, "second");
  // The id map holds one value per id, but the child list gets an entry for each message given, so
  // the repeated id shows up twice.
  EXPECT_EQ(tree.idToChildren().at(""), (Ids{"a", "a"}));
}

TEST(MessageTreeTest, AddingKnownIdUpdatesMapButNotTheStoredList) {
  MessageTree tree({treeMessage("a", "")});
  MessageTree before = tree;
  tree.add(treeMessage("a", "", std::nullopt, "edited"));
  EXPECT_EQ(tree.message("a")->message, "edited");
  // The trail is built from the map, so it shows the edit that the stored list lacks.
  EXPECT_EQ(tree.currentTrail().front().message, "edited");
  EXPECT_EQ(tree.allMessages().front().message, "text of a");
  EXPECT_EQ(tree, before);  // equality sees only the stored list
}

TEST(MessageTreeTest, AddingRepliesReplacesParentLeafAndKeepsSiblingsAsLeaves) {
  MessageTree tree({treeMessage("q", "")});
  tree.add(treeMessage("r1", "q"));
  EXPECT_EQ(tree.leaves(), (Ids{"r1"}));
  tree.add(treeMessage("r2", "q"));
  // "q" left the leaves with the first reply, so the second one only appends itself.
  EXPECT_EQ(tree.leaves(), (Ids{"r1", "r2"}));
  EXPECT_EQ(tree.idToChildren().at("q"), (Ids{"r1", "r2"}));
}

TEST(MessageTreeTest, RemoveLeavesEmptyChildrenListAndDoesNotRestoreParentLeaf) {
  MessageTree tree({treeMessage("q", ""), treeMessage("r", "q")});
  tree.remove("r");
  // The entry for "q" stays behind as an empty list, so at("q") does not throw. Code that looks
  // for childless messages has to test for an empty list as well as for a missing entry.
  EXPECT_TRUE(tree.idToChildren().at("q").empty());
  EXPECT_TRUE(tree.leaves().empty());
  EXPECT_TRUE(tree.latestDescendants("q").empty());
  EXPECT_EQ(tree.allMessages().size(), 1u);
  EXPECT_FALSE(tree.message("r"));
}

TEST(MessageTreeTest, TrailRunsRootFirstAndIsAbsentWithoutParentLinks) {
  MessageTree tree({treeMessage("a", ""), treeMessage("b", "a"), treeMessage("c", "b")});
  EXPECT_EQ(treeIDs(*tree.trail("c")), (Ids{"a", "b", "c"}));
  EXPECT_FALSE(tree.trail("missing"));
  EXPECT_FALSE(MessageTree().trail(""));
  // A message known to the map but without a parent entry has no trail.
  tree.setMappedMessage(treeMessage("z", "a"));
  EXPECT_FALSE(tree.trail("z"));
}

TEST(MessageTreeTest, TrailStopsAtParentLoops) {
  MessageTree tree({treeMessage("a", "b"), treeMessage("b", "a")});
  auto path = tree.trail("a");
  ASSERT_TRUE(path);
  // The walk goes from "a" to its parent "b", whose parent "a" was already visited, and stops
  // there. Root-first order then puts "b" ahead of "a".
  EXPECT_EQ(treeIDs(*path), (Ids{"b", "a"}));
}

TEST(MessageTreeTest, LatestDescendantsStopsOnLoopsAndMissingChildren) {
  MessageTree loop({treeMessage("a", "b"), treeMessage("b", "a")});
  // The starting message is not part of the result: "a" leads to its child "b", and "b" leads back
  // to "a", which ends the walk.
  EXPECT_EQ(treeIDs(loop.latestDescendants("a")), (Ids{"b"}));
  MessageTree self({treeMessage("a", "a")});
  EXPECT_TRUE(self.latestDescendants("a").empty());

  MessageTree tree({treeMessage("a", ""), treeMessage("b", "a"), treeMessage("c", "b")});
  tree.remove("c");
  tree.add(treeMessage("c2", "b"));
  // "b" still has the child "c2" when it is removed, unlike "r" in the earlier removal case, whose
  // parent list was emptied.
  tree.remove("b");  // "a" still lists "b", which has no message now
  EXPECT_TRUE(tree.latestDescendants("a").empty());
}

// Both leaves hang under "q" and "x" comes first. A leaf with a time ranks above one without, and
// only a strictly later time displaces the first: 5 against 5 stays with "x", 1 against 2 moves to
// "y".
TEST(MessageTreeTest, CurrentTrailFollowsNewestLeafWithTiesToTheFirst) {
  struct Case {
    const char* name;
    std::optional<double> first, second;
    const char* expectedLeaf;
  } cases[] = {
      {"later wins", 1, 2, "y"},
      {"tie keeps first", 5, 5, "x"},
      {"timed beats untimed", std::nullopt, 1, "y"},
      {"untimed loses to timed", 1, std::nullopt, "x"},
      {"both untimed keeps first", std::nullopt, std::nullopt, "x"},
  };
  for (const auto& c : cases) {
    MessageTree tree({treeMessage("q", ""), treeMessage("x", "q", c.first), treeMessage("y", "q", c.second)});
    EXPECT_EQ(tree.currentTrail().back().localID, c.expectedLeaf) << c.name;
  }
}

TEST(MessageTreeTest, CurrentTrailFallsBackToEmptyWhenNoLeafHasATrail) {
  EXPECT_TRUE(MessageTree().currentTrail().empty());
  // This message is listed as a leaf, but its empty id is not in the map, so it yields no trail
  // and the result is empty rather than an error.
  MessageTree orphan({treeMessage("", "x")});
  EXPECT_TRUE(orphan.currentTrail().empty());
}

TEST(MessageTreeTest, DebugDescriptionCutsIdsAndLongTexts) {
  MessageTree tree({treeMessage("ABCDEFGH", "", std::nullopt, std::string(51, 'x')), treeMessage("é", "", std::nullopt, "short")});
  // Ids are cut to six characters and texts to fifty, with the dots added only after a cut: 51 x's
  // become 50 and "...", while "short" stays as it is.
  EXPECT_EQ(tree.debugDescription(),
            "{ 2 messages: (ABCDEF) " + std::string(50, 'x') + "..., (é) short }");
}

// Random adds and removals of leaves against a plain parent map: trails and
// newest branches must agree with a naive walk.
TEST(MessageTreeTest, RandomOperationsAgreeWithParentMapModel) {
  // The fixed seed repeats the same operations on each run. The C++ standard fixes the output of
  // mt19937, and the remainders used below avoid the library distributions, whose results may
  // differ between implementations.
  std::mt19937 rng(1234);
  for (int round = 0; round < 30; ++round) {
    MessageTree tree;
    std::map<std::string, std::string> parentOf;
    std::map<std::string, std::vector<std::string>> childrenOf;
    std::vector<std::string> live;
    int next = 0;
    for (int step = 0; step < 60; ++step) {
      const bool removeLeaf = !live.empty() && rng() % 4 == 0;
      if (removeLeaf) {
        // Remove a live message with no live children.
        std::vector<std::string> leafs;
        for (const auto& id : live) {
          if (childrenOf[id].empty()) leafs.push_back(id);
        }
        // `leafs` is not empty here, so the remainder is defined: a parent is drawn from ids added
        // earlier, so the last id in `live` has no children.
        const std::string id = leafs[rng() % leafs.size()];
        tree.remove(id);
        std::erase(live, id);
        // This needs parentOf[id], so it has to run before that entry is erased on the next line.
        std::erase(childrenOf[parentOf[id]], id);
        parentOf.erase(id);
      } else {
        const std::string parent = live.empty() || rng() % 5 == 0 ? "" : live[rng() % live.size()];
        const std::string id = "m" + std::to_string(next++);
        // Times range over 0 to 9 only, so equal times are common and ties get exercised.
        tree.add(treeMessage(id, parent, static_cast<double>(rng() % 10)));
        parentOf[id] = parent;
        childrenOf[parent].push_back(id);
        live.push_back(id);
      }
      for (const auto& id : live) {
        Ids expected;
        // Walks up to the empty parent id and inserts at the front, which gives the root-first
        // order that trail() returns.
        for (std::string at = id; !at.empty(); at = parentOf[at]) expected.insert(expected.begin(), at);
        auto path = tree.trail(id);
        ASSERT_TRUE(path) << id;
        ASSERT_EQ(treeIDs(*path), expected);

        Ids below;
        for (std::string at = id; !childrenOf[at].empty();) {
          // The newest child here is the last one added. The random createTime plays no part in
          // this walk, whereas currentTrail() does compare times.
          at = childrenOf[at].back();
          below.push_back(at);
        }
        ASSERT_EQ(treeIDs(tree.latestDescendants(id)), below);
      }
      const auto shown = tree.currentTrail();
      // A parent does not become a leaf again when its replies are removed, so the tree can hold
      // messages and still show no trail.
      if (!shown.empty()) {
        ASSERT_TRUE(childrenOf[shown.back().localID].empty());
      }
    }
  }
}

}  // namespace
}  // namespace zorb::models
