#include "app/markdown/code_highlighter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/markdown/highlight_theme.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/runtime/clock.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;
using ui::Color;

// The colour of the first run whose text is `token`.
std::optional<Color> colorOf(const AttributedString& text, const std::string& token) {
  std::optional<Color> found;
  bool seen = false;
  text.enumerateRuns([&](const ui::TextAttributes& attributes, ui::TextRange range) {
    if (!seen && text.substring(range).string() == token) {
      seen = true;
      found = attributes.foregroundColor;
    }
  });
  return found;
}

TEST(HighlightThemeTest, ReadsTokenRulesAndMapsNestedSpans) {
  auto theme = HighlightTheme::parse(R"(
    pre code.hljs { padding: 1em }
    /* a comment { color: red } */
    .hljs { color: #333; background: #fff }
    .hljs-keyword, .hljs-name { color: #a71d5d; font-weight: bold }
    .hljs-title.class_ { color: #0086b3 }
    .hljs-title { color: #795da3 }
    .hljs-string { color: #DF5000 }
    .hljs-emphasis { font-style: italic }
  )");
  ASSERT_TRUE(theme.ok()) << theme.error().describe();
  EXPECT_EQ(theme->baseStyle().color, Color::fromHex("#333333"));

  ui::TextAttributes base;
  base.font = ui::Font::monospacedSystemFont(12);
  auto text = theme->attributedString(
      "<span class=\"hljs-keyword\">class</span> <span class=\"hljs-title class_\">A</span>"
      "<span class=\"hljs-title\">f</span>(<span class=\"hljs-string\">&quot;a &amp; b&lt;&#x27;&gt;"
      "<span class=\"hljs-subst\">x</span></span>) &amp;",
      base);
  EXPECT_EQ(text.string(), "class Af(\"a & b<'>x) &");
  EXPECT_EQ(colorOf(text, "class"), Color::fromHex("#a71d5d"));
  EXPECT_EQ(text.attributes(0).font->weight(), ui::FontWeight::bold);
  EXPECT_EQ(colorOf(text, "A"), Color::fromHex("#0086b3"));  // compound rule wins
  EXPECT_EQ(colorOf(text, "f"), Color::fromHex("#795da3"));
  // An unstyled span inside a string keeps the string's colour.
  EXPECT_EQ(text.attributes(text.string().find('x')).foregroundColor, Color::fromHex("#DF5000"));
  EXPECT_EQ(colorOf(text, " "), Color::fromHex("#333333"));
}

TEST(HighlightThemeTest, RejectsTextWithoutABaseRuleAndKeepsBrokenMarkupAsText) {
  EXPECT_FALSE(HighlightTheme::parse("body { color: red }").ok());
  EXPECT_FALSE(HighlightTheme::parse("").ok());

  auto theme = HighlightTheme::parse(".hljs{color:#000}");
  ASSERT_TRUE(theme.ok());
  // Unbalanced closing tags, a cut-off tag and a stray ampersand.
  EXPECT_EQ(theme->attributedString("a</span></span>b &c <span class=\"hl").string(), "ab &c <span class=\"hl");
}

class CodeHighlighterTest : public ::testing::Test {
 protected:
  // Runs the loop until `done` holds; the highlighter answers from its own
  // thread, so this waits on that thread, not on the clock.
  template <class Predicate>
  void runUntil(Predicate done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      loop_.runUntilIdle();
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(done());
  }

  std::optional<AttributedString> highlight(CodeHighlighter& highlighter, const std::string& code,
                                            std::optional<std::string> language) {
    bool called = false;
    std::optional<AttributedString> result;
    highlighter.highlight(code, std::move(language), true, [&](std::optional<AttributedString> value) {
      EXPECT_TRUE(loop_.isCurrent());
      called = true;
      result = std::move(value);
    });
    runUntil([&] { return called; });
    return result;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
};

TEST_F(CodeHighlighterTest, HighlightsLanguagesWithTheSelectedTheme) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  const auto& languages = highlighter->supportedLanguages();
  for (const char* name : {"swift", "python", "cpp", "javascript"}) {
    EXPECT_NE(std::find(languages.begin(), languages.end(), name), languages.end()) << name;
  }

  highlighter->setTheme("ir-black");
  static const struct {
    const char* language;
    const char* code;
    const char* keyword;
  } cases[] = {
      {"swift", "func greet() -> String { return \"hi\" }\n", "func"},
      {"python", "def greet():\n    return 'hi'\n", "def"},
      {"cpp", "int main() { return 0; }\n", "return"},
  };
  for (const auto& c : cases) {
    auto result = highlight(*highlighter, c.code, c.language);
    ASSERT_TRUE(result) << c.language;
    EXPECT_EQ(result->string(), c.code) << c.language;
    EXPECT_EQ(colorOf(*result, c.keyword), Color::fromHex("#96cbfe")) << c.language;  // ir-black keywords
  }

  // A later theme applies to later highlights only.
  highlighter->setTheme("color-brewer");
  auto light = highlight(*highlighter, "def f(): pass", "python");
  ASSERT_TRUE(light);
  EXPECT_NE(colorOf(*light, "def"), Color::fromHex("#96cbfe"));
}

TEST_F(CodeHighlighterTest, UnknownLanguagesYieldNothingAndAbsentLanguagesAreGuessed) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  highlighter->setTheme("../../etc/passwd");  // not a theme name: ignored
  highlighter->setTheme("no-such-theme");
  EXPECT_FALSE(highlight(*highlighter, "print(1)", "klingon"));

  auto guessed = highlight(*highlighter, "#include <stdio.h>\nint main(void) { printf(\"%d\", 1); }\n", std::nullopt);
  ASSERT_TRUE(guessed);
  EXPECT_EQ(guessed->string(), "#include <stdio.h>\nint main(void) { printf(\"%d\", 1); }\n");
}

TEST_F(CodeHighlighterTest, ReadsLanguageTagsAsNamesAliasesAndMediaSubtypes) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  static const struct {
    const char* tag;
    std::optional<std::string> language;
  } cases[] = {
      {"swift", "swift"},       {"SWIFT", "swift"},      {"Python", "python"},    {"js", "javascript"},
      {"HTML", "xml"},          {"xhtml", "xml"},        {"svg+xml", "xml"},      {"xhtml+xml", "xml"},
      {"ld+json", "json"},      {"x-python", "python"},  {"x-sh", "bash"},        {"c++", "cpp"},
      {"klingon", std::nullopt}, {"klingon+x", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
      {"x-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(highlighter->language(c.tag), c.language) << c.tag;
}

// A grammar is compiled on first use and kept: a named language compiles
// its own grammar alone, and a guess only those of the common languages,
// never all of them.
TEST_F(CodeHighlighterTest, CompilesTheNamedGrammarAloneAndGuessesAmongTheCommonLanguages) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  EXPECT_TRUE(highlighter->compiledLanguages().empty());
  ASSERT_TRUE(highlight(*highlighter, "<p class=\"a\">hi</p>", highlighter->language("html")));
  EXPECT_EQ(highlighter->compiledLanguages(), std::vector<std::string>{"xml"});

  ASSERT_TRUE(highlight(*highlighter, "fn main() { let x: u32 = 1; }\n", std::nullopt));
  const auto compiled = highlighter->compiledLanguages();
  EXPECT_NE(std::find(compiled.begin(), compiled.end(), "rust"), compiled.end());
  EXPECT_LT(compiled.size(), 50u);
  EXPECT_GT(highlighter->supportedLanguages().size(), 150u);
}

TEST_F(CodeHighlighterTest, IsAbsentWhenTheBundleCannotLoad) {
  auto resources = CodeHighlighter::defaultResources();
  resources.bundle = "/nonexistent/highlight.js";
  EXPECT_EQ(CodeHighlighter::create(loop_, resources), nullptr);

  foundation::ScratchFolder scratch("zorb-highlight");
  const auto file = scratch / "broken-highlight.js";
  std::ofstream(file) << "this is ( not javascript";
  resources.bundle = file;
  EXPECT_EQ(CodeHighlighter::create(loop_, resources), nullptr);
}

}  // namespace
}  // namespace zorb::markdown
