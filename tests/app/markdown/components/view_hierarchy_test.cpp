#include "app/markdown/components/view_hierarchy.h"

#include <gtest/gtest.h>

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

AttributedString str(const char* s) { return AttributedString(s); }
ViewComponent codeComponent(const char* c) { return ViewComponent{component::CodeBlock{std::nullopt, c, {}}, 0}; }
ViewComponent comp(const char* s) { return ViewComponent::textComponent(str(s)); }

TEST(ViewHierarchyTest, MergeAlgebra) {
  const ViewComponent c = codeComponent("c"), d = codeComponent("d");
  using VH = ViewHierarchy;
  const struct {
    const char* name;
    std::vector<VH> list;
    VH expected;
  } cases[] = {
      {"empty list", {}, VH::text(str(""))},
      {"one element", {VH::view({c})}, VH::view({c})},
      {"texts concatenate", {VH::text(str("a")), VH::text(str("b"))}, VH::text(str("ab"))},
      {"views concatenate", {VH::view({c}), VH::view({d})}, VH::view({c, d})},
      {"text view text", {VH::text(str("A")), VH::view({c}), VH::text(str("B"))}, VH::branch(str("A"), {c}, str("B"))},
      {"empty text after view dropped", {VH::view({c}), VH::text(str(""))}, VH::branch(std::nullopt, {c}, std::nullopt)},
      {"empty text before view dropped", {VH::text(str("")), VH::view({c})}, VH::branch(std::nullopt, {c}, std::nullopt)},
      {"branch then view closes the trailing text",
       {VH::branch(std::nullopt, {c}, str("P")), VH::view({d})},
       VH::branch(std::nullopt, {c, comp("P"), d}, std::nullopt)},
      {"view then branch closes the leading text",
       {VH::view({c}), VH::branch(str("Q"), {d}, std::nullopt)},
       VH::branch(std::nullopt, {c, comp("Q"), d}, std::nullopt)},
      {"branch then branch joins the middle texts",
       {VH::branch(std::nullopt, {c}, str("P")), VH::branch(str("Q"), {d}, std::nullopt)},
       VH::branch(std::nullopt, {c, comp("PQ"), d}, std::nullopt)},
      {"branches without middle texts",
       {VH::branch(str("L"), {c}, std::nullopt), VH::branch(std::nullopt, {d}, str("R"))},
       VH::branch(str("L"), {c, d}, str("R"))},
      {"text before a branch", {VH::text(str("T")), VH::branch(str("L"), {c}, std::nullopt)}, VH::branch(str("TL"), {c}, std::nullopt)},
      {"text after a branch keeps an empty text", {VH::branch(str("L"), {c}, std::nullopt), VH::text(str(""))}, VH::branch(str("L"), {c}, str(""))},
      {"texts in a row after a branch", {VH::branch(std::nullopt, {c}, str("P")), VH::text(str("Q")), VH::text(str("R"))},
       VH::branch(std::nullopt, {c}, str("PQR"))},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(VH::merged(k.list), k.expected) << k.name;
    // The same with the first hierarchy's texts shared, as a streamed
    // reply's settled head is.
    std::vector<VH> shared = k.list;
    if (!shared.empty()) shared.front().shareTexts();
    const VH joined = VH::merged(shared);
    EXPECT_EQ(joined, k.expected) << k.name << " (shared)";
    EXPECT_EQ(joined.flattenedComponents(), k.expected.flattenedComponents()) << k.name << " (shared)";
  }
}

TEST(ViewHierarchyTest, FlatteningAndIndent) {
  const ViewComponent c = codeComponent("c");
  auto branch = ViewHierarchy::merged({ViewHierarchy::text(str("A")), ViewHierarchy::view({c}), ViewHierarchy::text(str("B"))});
  EXPECT_EQ(branch.flattenedComponents(), (ComponentList{comp("A"), c, comp("B")}));
  EXPECT_EQ(ViewHierarchy::text(str("")).flattenedComponents(), ComponentList{comp("")});

  auto indented = ViewHierarchy::branch(str("L"), {c, codeComponent("d")}, str("R"));
  indented.setIndent(24);
  for (const auto& component : indented.branchValue()->components) EXPECT_EQ(component.indent, 24);
  EXPECT_EQ(indented.leadingText(), str("L"));
  EXPECT_EQ(ViewHierarchy::view({c}).withLeadingText(str("x")), ViewHierarchy::view({c}));
  EXPECT_EQ(ViewHierarchy::text(str("t")).withTrailingText(std::nullopt), ViewHierarchy::text(str("")));
}

TEST(ViewHierarchyTest, TextComponentFillsDefaultsAndDropsTrailingNewlines) {
  AttributedString s("ab\n\n");
  ui::Font mono = ui::Font::monospacedSystemFont(11);
  s.addAttributes(ui::TextAttributes{.font = mono}, {0, 1});
  ViewComponent c = ViewComponent::textComponent(s);
  const auto& text = std::get<component::Text>(c.content).text();
  EXPECT_EQ(text.string(), "ab");
  EXPECT_EQ(text.attributes(0).font, mono);
  EXPECT_EQ(text.attributes(1).font, ui::Font::preferred(ui::TextStyle::body));
  EXPECT_EQ(text.attributes(1).foregroundColor, ui::Color::system(ui::SystemColor::label));
  ASSERT_TRUE(text.attributes(0).paragraphStyle);
  EXPECT_EQ(text.attributes(0).paragraphStyle->paragraphSpacing, 12);
  EXPECT_EQ(text.attributes(0).paragraphStyle->lineSpacing, 2);
  // A carriage return and line feed at the end are one line break that stays.
  EXPECT_EQ(std::get<component::Text>(comp("a\r\n").content).text().string(), "a\r\n");
}

TEST(ViewHierarchyTest, ComponentEqualityAndPlainText) {
  using namespace component;
  ViewComponent card{Card{"1"}, 0};
  EXPECT_FALSE(card == card);
  EXPECT_EQ((ViewComponent{Unsupported{}, 0}), (ViewComponent{Unsupported{}, 0}));
  ui::Image a, b = ui::Image::named("x", {2, 2});
  EXPECT_EQ((ViewComponent{LaTeX{"x", a}, 0}), (ViewComponent{LaTeX{"x", b}, 0}));
  EXPECT_NE((ViewComponent{LaTeX{"x", a}, 0}), (ViewComponent{LaTeX{"x", a}, 4}));
  EXPECT_NE((ViewComponent{CodeBlock{"c", "x", {}}, 0}), (ViewComponent{CodeBlock{std::nullopt, "x", {}}, 0}));

  auto cell = [](const char* s) { return ViewComponent{TableCell{{comp(s)}}, 0}; };
  ViewComponent table{Table{{cell("A"), cell("B")}, {ViewComponent{TableRow{{cell("1"), cell("2")}}, 0}}}, 0};
  EXPECT_EQ(table.plainText(), "A B 1 2");
  EXPECT_EQ((ViewComponent{ImageGeneration{"i"}, 0}).plainText(), std::nullopt);
  EXPECT_EQ((ViewComponent{LinkPreview{"https://a.b/c"}, 0}).plainText(), "https://a.b/c");
  EXPECT_EQ((ViewComponent{Artifact{"i", "", "text/plain", "", false}, 0}).plainText(), std::nullopt);
  EXPECT_EQ((ViewComponent{Text{str("")}, 0}).plainText(), "");
}

}  // namespace
}  // namespace zorb::markdown
