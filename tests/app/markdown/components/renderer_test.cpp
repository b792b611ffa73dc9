/*
 * Checks the renderer on inline text, headings, links, formulas, rules, HTML and code fences by
 * turning markdown into components and comparing their text, attributes or typed content. Most
 * tests use render, which parses, visits, merges and flattens; a few drive a Renderer directly to
 * look at the hierarchy itself. Typesetting and feature gates are small functions handed in
 * through RendererServices, so a test decides which formula fails and which gate is on. Many
 * attribute checks use fixed indexes into the rendered text, so editing a source string shifts
 * them.
 */
#include "app/markdown/components/renderer.h"

#include <gtest/gtest.h>

#include "platform/markdown/markup.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

// The vertical-align of -0.5ex matters: the expected baseline offset in the inline formula test is
// computed from it.
const char* kFormulaSVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2ex\" height=\"1ex\" viewBox=\"0 0 20 10\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" style=\"vertical-align: -0.5ex;\">"
    "<defs><path id=\"g\" d=\"M0 0L20 10L0 10Z\"/></defs><use xlink:href=\"#g\"/></svg>";

// A typesetter that knows every formula except "\bad".
FormulaTypesetter workingTypesetter() {
  FormulaTypesetter t;
  // The whole string is compared, because an inline formula arrives here without its delimiters.
  t.inlineSVG = [](const std::string& tex, double) -> Result<SVG> {
    if (tex == "\\bad") return Error("latex", "unknown macro");
    return SVG::parse(kFormulaSVG, 72, 0.08);
  };
  t.displayImage = [](const std::string& tex) -> Result<ui::Image> {
    // A search rather than a comparison, because the text of a display formula keeps the newlines
    // inside its delimiters: the failing case arrives as a newline, \bad and another newline.
    if (tex.find("\\bad") != std::string::npos) return Error("latex", "unknown macro");
    return ui::Image::named("formula", {10, 5});
  };
  return t;
}

// Builds services whose gate answers true for the listed names and false for others. The names are
// copied into strings that the gate holds by value, since the views in the initializer list may
// not outlive the call.
RendererServices services(std::initializer_list<std::string_view> gatesOn = {}) {
  std::vector<std::string> on(gatesOn.begin(), gatesOn.end());
  return RendererServices{.gate = [on](std::string_view name) { return std::find(on.begin(), on.end(), name) != on.end(); },
                          .typesetter = workingTypesetter()};
}

ComponentList render(const std::string& text, RendererServices s = services()) {
  Renderer renderer(text, RendererConfiguration::shared(), std::move(s));
  return ViewHierarchy::merged(renderer.visitChildren(markup::parseDocument(text))).flattenedComponents();
}

// Refers into the component it is given. Tests that render inside the argument take the result
// with plain auto, which copies the text before the temporary list is destroyed; a reference is
// fine where the list is a named local.
const AttributedString& textOf(const ViewComponent& c) { return std::get<component::Text>(c.content).text(); }

const ui::Font& body() { return RendererConfiguration::shared().fontGroup.body; }

TEST(RendererTest, ParagraphJoinsStyledInlineText) {
  const std::string text = "plain *emph* tail";
  auto doc = markup::parseDocument(text);
  Renderer renderer(text, RendererConfiguration::shared());
  ViewHierarchy h = renderer.visit(doc.child(0));
  ASSERT_TRUE(h.isTextLeaf());
  const AttributedString& s = *h.textLeaf();
  // Visiting a single paragraph keeps its closing newline, here at index 15. That newline has the
  // body font but no colour, unlike the words before it.
  EXPECT_EQ(s.string(), "plain emph tail\n");
  EXPECT_EQ(s.attributes(0).font, body());
  EXPECT_EQ(s.attributes(6).font, body().italic());
  EXPECT_EQ(s.attributes(12).font, body());
  for (std::size_t i : {0u, 6u, 12u}) EXPECT_EQ(s.attributes(i).foregroundColor, ui::Color::system(ui::SystemColor::label));
  EXPECT_EQ(s.attributes(15).font, body());
  EXPECT_FALSE(s.attributes(15).foregroundColor);
  // An empty document is an empty text leaf.
  EXPECT_EQ(ViewHierarchy::merged(renderer.visitChildren(markup::parseDocument(""))), ViewHierarchy::empty());
}

TEST(RendererTest, HeadingSpacingAndLineHeights) {
  auto components = render("# One\n## Two\n\ntext\n\n## Three");
  ASSERT_EQ(components.size(), 1u);
  const AttributedString& s = textOf(components[0]);
  auto styleAt = [&](std::string_view word) {
    auto at = s.string().find(word);
    return *s.attributes(at).paragraphStyle;
  };
  // Space before a heading depends on what precedes it: "Two" directly follows another heading and
  // gets 0, while "Three" has the same level but follows text and gets 12. The minimum line height
  // follows the level, 41 for the first and 34 for the second.
  static const struct {
    const char* word;
    double before, minimumLineHeight;
  } cases[] = {{"One", 12, 41}, {"Two", 0, 34}, {"Three", 12, 34}};
  for (const auto& c : cases) {
    EXPECT_EQ(styleAt(c.word).paragraphSpacingBefore, c.before) << c.word;
    EXPECT_EQ(styleAt(c.word).minimumLineHeight, c.minimumLineHeight) << c.word;
    EXPECT_EQ(styleAt(c.word).paragraphSpacing, 12) << c.word;
  }
  EXPECT_EQ(s.attributes(0).font, RendererConfiguration::shared().fontGroup.h1);
}

TEST(RendererTest, StrikethroughOnlyForDoubleTildes) {
  auto s = textOf(render("a ~~gone~~ b ~kept~ c")[0]);
  EXPECT_EQ(s.string(), "a gone b ~kept~ c");
  EXPECT_EQ(s.attributes(2).strikethroughStyle, ui::UnderlineStyle::single);
  EXPECT_EQ(s.attributes(2).strikethroughColor, std::nullopt);
  // Index 10 is the k of "kept", just after the tilde that stays in the text.
  EXPECT_FALSE(s.attributes(10).strikethroughStyle);
  EXPECT_FALSE(s.attributes(0).strikethroughStyle);
}

TEST(RendererTest, InlineFormulasBecomeAttachmentsOrStayCode) {
  auto s = textOf(render("Let `\\(x\\)` and `$y$` and `x` and `\\(\\bad\\)`")[0]);
  EXPECT_EQ(s.attributes(4).alternateDescription, "x");
  ASSERT_TRUE(s.attributes(4).attachment);
  EXPECT_TRUE(s.attributes(4).attachment->image->isTemplate());
  // The -0.5 is the vertical-align of kFormulaSVG and 72 the value given to SVG::parse, which
  // makes -4.32: the formula sits below the baseline.
  EXPECT_DOUBLE_EQ(*s.attributes(4).baselineOffset, 0.12 * -0.5 * 72);
  const std::string plain = s.string();
  // An attachment takes up one position, so the second formula is at 4 + 1 + 5 = 10, after the
  // five characters of " and ".
  EXPECT_EQ(s.attributes(10).alternateDescription, "y");
  // The offset is taken from the UTF-16 text, where an attachment counts as one, as it does in the
  // fixed indexes above. The spaces in the pattern keep it from matching an x elsewhere.
  auto x = s.utf16().find(u" x ");
  EXPECT_EQ(s.attributes(x + 1).font, RendererConfiguration::shared().fontGroup.inlineCode);
  EXPECT_NE(plain.find("\\(\\bad\\)"), std::string::npos) << "a formula that fails shows as code";
  // Without a typesetter every formula shows as code.
  auto code = textOf(render("`$y$`", RendererServices{})[0]);
  EXPECT_EQ(code.string(), "$y$");
}

// Drawn formula images are kept for the next render; a formula typeset
// into another document, or drawn at another scale, is drawn again.
TEST(RendererTest, AFormulaIsDrawnAgainForAnotherDocumentOrScale) {
  double width = 10;
  RendererServices s = services();
  // Captures width by reference, so the copies of these services handed to each Renderer see a
  // later change to it while the formula source stays "$q$".
  s.typesetter.inlineSVG = [&](const std::string&, double) -> Result<SVG> {
    const std::string w = std::to_string(static_cast<int>(width));
    return SVG::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
                          "ex\" height=\"1ex\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10\"/></defs>"
                          "<use xlink:href=\"#g\"/></svg>",
                      72, 0.08);
  };
  // Gives 0 when the formula has no image, so the check that the first width is positive also
  // catches a formula that fell back to code.
  auto imageWidth = [&](const RendererConfiguration& configuration) {
    Renderer renderer("`$q$`", configuration, s);
    const ViewHierarchy h = ViewHierarchy::merged(renderer.visitChildren(markup::parseDocument("`$q$`")));
    const auto& attachment = h.textLeaf()->attributes(0).attachment;
    return attachment && attachment->image ? attachment->image->size().width : 0.0;
  };
  const RendererConfiguration& shared = RendererConfiguration::shared();
  const double first = imageWidth(shared);
  ASSERT_GT(first, 0);
  EXPECT_EQ(imageWidth(shared), first);
  width = 20;
  EXPECT_EQ(imageWidth(shared), 2 * first) << "another document";
  // The change is made on a copy, because the shared configuration is const and used by the other
  // tests.
  RendererConfiguration larger = shared;
  larger.svgImageScale *= 2;
  // Twice the drawn width times twice the scale gives four times the first result.
  EXPECT_EQ(imageWidth(larger), 4 * first) << "another scale";
}

TEST(RendererTest, LinksAndCitationPills) {
  auto s = textOf(render("see [**bold** site](https://a.b/) and [x12](https://c.d/)")[0]);
  const std::string plain = s.string();
  // The pill is the number with two spaces on either side. Index 17 is the sentence's own space
  // after "and", the pill's text starts at 18, and 19 is the space next to the digits, which
  // carries the link and its colour.
  EXPECT_EQ(plain, "see bold site and   12  ");
  EXPECT_EQ(s.attributes(4).link, "https://a.b/");
  EXPECT_EQ(s.attributes(4).font, body().withWeight(ui::FontWeight::semibold));
  EXPECT_EQ(s.attributes(19).link, "https://c.d/");
  EXPECT_EQ(s.attributes(19).foregroundColor, ui::Color::white());
  EXPECT_FALSE(s.attributes(17).link) << "the spaces around the pill are unstyled";
  // x alone, x with letters, or a number alone stay links with their text.
  EXPECT_EQ(textOf(render("[x](https://a.b/) [xab](https://a.b/) [12](https://a.b/)")[0]).string(), "x xab 12");
  // A leading zero is dropped, so x03 shows as 3.
  auto pill = textOf(render("[x03](https://a.b/)")[0]);
  EXPECT_EQ(pill.string(), "  3  ");
}

// Links, emphasis and strong spans that the renderer writes straight into
// their paragraph's text (Renderer::appendInline) come out as rendering each
// of them on its own and joining the texts gives.
TEST(RendererTest, InlinesWrittenInPlaceMatchTheirOwnRenders) {
  // The cases cover empty and spaced destinations, an empty label, pills written as text and as
  // code, nested styles, a link with nothing before it, and letters whose UTF-8 and UTF-16 lengths
  // differ.
  static const char* const cases[] = {
      "a [link](https://a.b/c) b",       "a [`code`](https://a.b/) b", "a [empty]() b",
      "a [spaced](<b c>) b",             "a [x3](https://c.d/) b",     "a [`x3`](https://c.d/) b",
      "a [**bold** link](https://e.f/) b", "a *emph* and **strong** b", "a *über* [ünï](https://g.h/) b",
      "a [](https://i.j/) b",            "[start](https://k.l/)",      "a ***both*** b",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const std::string source = text;
    auto doc = markup::parseDocument(source);
    Renderer renderer(source, RendererConfiguration::shared(), services());
    ViewHierarchy inPlace = renderer.visit(doc.child(0));
    // Builds the expected text over the paragraph's full child range, with a callback that visits
    // each child on its own instead of letting the paragraph write it in place.
    std::optional<ViewHierarchy> apart = TextRendering::inlineParagraphPart<ViewHierarchy>(
        doc.child(0), 0, doc.child(0).childCount(), true, RendererConfiguration::shared(),
        [&](const markup::Markup& child) { return renderer.visit(child); });
    ASSERT_TRUE(inPlace.isTextLeaf());
    ASSERT_TRUE(apart && apart->isTextLeaf());
    EXPECT_EQ(*inPlace.textLeaf(), *apart->textLeaf());
  }
  // A link of code keeps the code's colours under the link.
  auto code = textOf(render("a [`code`](https://a.b/) b")[0]);
  EXPECT_EQ(code.attributes(2).link, "https://a.b/");
  EXPECT_EQ(code.attributes(2).foregroundColor, RendererConfiguration::shared().inlineCodeTintColor);
  EXPECT_TRUE(code.attributes(2).backgroundColor);
  // Just the colours survive: the font is the body font, not the inline code font that code
  // outside a link gets.
  EXPECT_EQ(code.attributes(2).font, body());
}

TEST(RendererTest, BlockNodes) {
  auto rule = textOf(render("a\n\n---\n\nb")[0]);
  auto at = rule.string().find("\uFFFC");
  ASSERT_NE(at, std::string::npos);
  // The rule is a single object replacement character within the surrounding text. In "a",
  // newline, rule, it stands at index 2.
  EXPECT_EQ(rule.attributes(2).textItemTag, "hr");
  EXPECT_EQ(rule.attributes(2).paragraphStyle->maximumLineHeight, 44);

  auto html = render("<div>\nx\n</div>\n");
  ASSERT_EQ(html.size(), 1u);
  // An HTML block is still a text component, but its first run carries no attributes at all, not
  // even a font.
  EXPECT_TRUE(textOf(html[0]).runs().front().attributes.empty());
}

TEST(RendererTest, CodeBlocksByKind) {
  using namespace component;
  const std::string artifact = "<ordaArtifact artifact_id=\"a1\" artifact_version_id=\"v\" title=\"T\" contentType=\"text/markdown\">";
  // Puts the language straight after the opening backticks and the closing fence on its own line,
  // so a body must not contain a line of three backticks itself.
  auto fence = [](const std::string& body, const std::string& language = "") { return "```" + language + "\n" + body + "\n```\n"; };
  const std::string inlineCards = "ios_show_inline_cards", charts = "ios_display_chartjs_charts", tasks = "ios_enable_zorb_tasks";
  struct Case {
    std::string name, markdown;
    std::vector<std::string> gates;
    ViewComponentContent expected;
  };
  // Rules the table pins down: an artifact tag wins over the fence language, even with the chart
  // gate on, and its last field is true while the closing tag has not arrived. The macro in its
  // body turns into three backticks. A gate that is off leaves a plain code block, whereas
  // unreadable content of a recognised kind gives Unsupported. Chart text is trimmed, and the
  // "-complete" suffix sets the last WebView field. Plain code loses blank lines around it but
  // keeps its indent.
  const Case cases[] = {
      {"complete artifact", fence(artifact + "\nbody <|CODE_FENCE_MACRO|>\n</ordaArtifact>"), {},
       Artifact{"a1", "T", "text/markdown", "body ```", false}},
      {"streaming artifact", fence(artifact + "\npartial"), {}, Artifact{"a1", "T", "text/markdown", "partial", true}},
      {"artifact with half an opening tag", fence("<ordaArtifact artifact_id=\"a1\" tit"), {}, Unsupported{}},
      {"artifact inside a chart fence", fence(artifact + "x</ordaArtifact>", "chartjs"), {charts},
       Artifact{"a1", "T", "text/markdown", "x", false}},
      {"card gate off", fence("<zorb:richcontent id=\"7\" type=\"t\"></zorb:richcontent>"), {},
       CodeBlock{std::nullopt, "<zorb:richcontent id=\"7\" type=\"t\"></zorb:richcontent>", {}}},
      {"chart gate off", fence("{}", "chartjs"), {}, CodeBlock{"chartjs", "{}", {}}},
      {"streaming chart", fence(" {} ", "chartjs"), {charts}, WebView{"chart", "{}", false}},
      {"finished chart", fence("{}", "chartjs-complete"), {charts}, WebView{"chart", "{}", true}},
      {"bad task", fence("{nope", "ordatask"), {tasks}, Unsupported{}},
      {"task gate off", fence("{}", "ordatask"), {}, CodeBlock{"ordatask", "{}", {}}},
      {"display formula that fails", fence("\\[\n\\bad\n\\]ZORB_BLOCK_LATEX"), {}, Unsupported{}},
      {"indented code keeps its indent", fence("\n\n    indented\n\n"), {}, CodeBlock{std::nullopt, "    indented", {}}},
      {"tool use card stays code", fence("<orda:tool_usage_card>x</orda:tool_usage_card>"), {inlineCards, charts, tasks},
       CodeBlock{std::nullopt, "<orda:tool_usage_card>x</orda:tool_usage_card>", {}}},
  };
  for (const Case& c : cases) {
    RendererServices s = services();
    // Replaces the gate from services() with one that holds its own copy of the case's names.
    s.gate = [gates = c.gates](std::string_view n) { return std::find(gates.begin(), gates.end(), n) != gates.end(); };
    auto components = render(c.markdown, s);
    // Stops the whole test, not just this case, because the next line indexes the first component.
    ASSERT_EQ(components.size(), 1u) << c.name;
    EXPECT_TRUE(contentEquals(components[0].content, c.expected)) << c.name << " got variant " << components[0].content.index();
  }
  // Kinds whose equality is never true, checked by their fields.
  auto card = render(fence("<zorb:richcontent id=\"7\" type=\"t\">"), services({inlineCards}));
  // The opening tag alone is enough for a card once the gate is on; no closing tag is given here.
  EXPECT_EQ(std::get<Card>(card[0].content).id, "7");
  auto image = render(fence("<image_generation_card id=\"i\" query=\"q\" size=\"s\" position=\"p\">"), services({inlineCards}));
  EXPECT_EQ(std::get<ImageGeneration>(image[0].content).id, "i");
  auto task = render(fence("{\"name\":\"Walk\",\"cadence\":\"daily\"}", "ordatask"), services({tasks}));
  EXPECT_EQ(std::get<Task>(task[0].content).card.name, "Walk");
  // The source word "daily" is mapped to onceDaily.
  EXPECT_EQ(std::get<Task>(task[0].content).card.cadence, TaskCadence::onceDaily);
  auto latex = render(fence("\\[\nx^2\n\\]ZORB_BLOCK_LATEX_TEMP"));
  // The delimiters and the trailing marker are removed, but the newlines next to the delimiters
  // stay.
  EXPECT_EQ(std::get<LaTeX>(latex[0].content).latexString, "\nx^2\n");
  EXPECT_TRUE(std::get<LaTeX>(latex[0].content).image().isTemplate());
}

}  // namespace
}  // namespace zorb::markdown
