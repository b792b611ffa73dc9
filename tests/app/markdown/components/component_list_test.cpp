#include <gtest/gtest.h>

#include <cmath>

#include "app/markdown/components/view_hierarchy.h"

namespace zorb::markdown {
namespace {

ViewComponent codeBlock(const std::string& c) { return ViewComponent{component::CodeBlock{std::nullopt, c, {}}, 0}; }

std::string codeOf(const ViewComponent& c) { return std::get<component::CodeBlock>(c.content).code; }

// Grows a list the way a streamed reply's head grows, against a plain
// vector holding the same components.
TEST(ComponentListTest, ASharedListReadsAsTheComponentsAppendedInOrder) {
  ComponentList list;
  std::vector<std::string> model;
  unsigned seed = 3;
  for (int piece = 0; piece < 200; ++piece) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = (seed >> 16) % 6;  // some pieces are empty
    ComponentList more;
    for (std::size_t k = 0; k < n; ++k) {
      model.push_back(std::to_string(model.size()));
      more.push_back(codeBlock(model.back()));
    }
    list.appendShared(std::move(more));
    ASSERT_EQ(list.size(), model.size());
  }
  std::size_t i = 0;
  for (const ViewComponent& c : list) ASSERT_EQ(codeOf(c), model[i++]);
  for (i = 0; i < model.size(); i += 7) ASSERT_EQ(codeOf(list[i]), model[i]) << i;
  EXPECT_EQ(codeOf(list.back()), model.back());
  EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(model.size()));
  // Each part is larger than all the parts after it together: n components
  // make at most log2(n + 1) parts.
  EXPECT_LE(list.sharedPartCount(), static_cast<std::size_t>(std::log2(model.size() + 1))) << model.size();
}

TEST(ComponentListTest, CopiesShareTheSharedPartAndEditOnlyTheirOwn) {
  ComponentList head;
  head.appendShared(ComponentList{codeBlock("a"), codeBlock("b")});
  ComponentList version = head;
  version.push_back(codeBlock("tail"));
  EXPECT_EQ(&version[0], &head[0]) << "a copy holds no copy of the shared components";
  EXPECT_EQ(version, (ComponentList{codeBlock("a"), codeBlock("b"), codeBlock("tail")}));

  ComponentList edited = version;
  for (ViewComponent& c : edited.mutableItems()) c.indent = 8;
  EXPECT_EQ(edited.sharedPartCount(), 0u);
  EXPECT_EQ(version[0].indent, 0) << "editing a copy leaves the shared part as it was";
  EXPECT_EQ(head[1].indent, 0);
  EXPECT_EQ(edited[2].indent, 8);

  // Appending onto a list with components of its own copies what is shared;
  // an empty list takes the other over.
  ComponentList joined{codeBlock("first")};
  joined.append(version);
  EXPECT_EQ(joined, (ComponentList{codeBlock("first"), codeBlock("a"), codeBlock("b"), codeBlock("tail")}));
  ComponentList taken;
  taken.append(version);
  EXPECT_EQ(&taken[1], &head[1]);
}

// Components replaced in place, as a settled text rendered again replaces
// its component in the head: the list reads as a plain vector edited so,
// a copy made before reads as it did, and only the parts holding a
// replaced component stop being shared with it.
TEST(ComponentListTest, ReplacingComponentsCopiesOnlyThePartsHoldingThem) {
  ComponentList list;
  std::vector<std::string> model;
  for (int piece = 0; piece < 40; ++piece) {
    ComponentList more;
    for (int k = 0; k < 3; ++k) {
      model.push_back(std::to_string(model.size()));
      more.push_back(codeBlock(model.back()));
    }
    list.appendShared(std::move(more));
  }
  list.push_back(codeBlock("own"));
  model.push_back("own");
  const ComponentList before = list;
  const std::vector<std::string> modelBefore = model;
  const std::size_t last = model.size() - 1;
  const std::size_t parts = list.sharedPartCount();
  ASSERT_GE(parts, 2u);

  unsigned seed = 11;
  for (int round = 0; round < 30; ++round) {
    std::vector<std::pair<std::size_t, ViewComponent>> changes;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t at = (seed >> 16) % model.size();
      model[at] = "r" + std::to_string(round) + "." + std::to_string(k);
      changes.emplace_back(at, codeBlock(model[at]));
    }
    // The same index twice in one call: the later change counts.
    changes.emplace_back(changes.front().first, codeBlock(model[changes.front().first]));
    list.replace(std::move(changes));
    ASSERT_EQ(list.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(codeOf(list[i]), model[i]) << round << ", " << i;
  }
  for (std::size_t i = 0; i < modelBefore.size(); ++i) ASSERT_EQ(codeOf(before[i]), modelBefore[i]) << i;
  EXPECT_EQ(list.sharedPartCount(), parts) << "the parts keep their sizes";

  // One component replaced in the last part: the others are still shared.
  ComponentList copy = before;
  std::vector<std::pair<std::size_t, ViewComponent>> one;
  one.emplace_back(last - 1, codeBlock("changed"));
  copy.replace(std::move(one));
  EXPECT_EQ(&copy[0], &before[0]) << "the first part is not copied";
  EXPECT_NE(&copy[last - 1], &before[last - 1]);
  EXPECT_EQ(codeOf(copy[last - 1]), "changed");
  EXPECT_EQ(codeOf(before[last - 1]), modelBefore[last - 1]);

  // One replaced in the first part, the largest: the part's others are
  // still shared, none copied for it.
  ComponentList early = before;
  std::vector<std::pair<std::size_t, ViewComponent>> first;
  first.emplace_back(1, codeBlock("early"));
  early.replace(std::move(first));
  EXPECT_EQ(&early[0], &before[0]);
  EXPECT_EQ(&early[2], &before[2]);
  EXPECT_EQ(codeOf(early[1]), "early");
  EXPECT_EQ(codeOf(before[1]), modelBefore[1]);
  early.appendShared(ComponentList{codeBlock("more")});
  EXPECT_EQ(codeOf(early[1]), "early") << "a replaced component is kept when parts are joined";
  EXPECT_EQ(codeOf(early[early.size() - 1]), "more");
}

TEST(ComponentListTest, TakingComponentsTakesABranchsLeadingText) {
  const ViewComponent c = codeBlock("c");
  ViewHierarchy h = ViewHierarchy::branch(ui::AttributedString("L"), {c}, ui::AttributedString("T"));
  const ComponentList whole = ViewHierarchy(h).flattenedComponents();
  ComponentList taken = h.takeComponents();
  EXPECT_EQ(taken, (ComponentList{ViewComponent::textComponent(ui::AttributedString("L")), c}));
  ComponentList head;
  head.appendShared(std::move(taken));
  EXPECT_EQ(std::move(h).flattenedComponents(head), whole) << "what is left puts the taken components back";
}

}  // namespace
}  // namespace zorb::markdown
