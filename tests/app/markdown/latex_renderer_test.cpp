#include "app/markdown/latex_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/javascript/js_context.h"
#include "platform/ui/core/image_codec.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::markdown {
namespace {

std::filesystem::path scratch(const std::string& name) {
  static const foundation::testing::TempFolder folder;
  return folder / name;
}

// One renderer for the tests that typeset real formulas (starting MathJax is the slow part).
LaTeXRenderer& typesetter() {
  static LaTeXRenderer renderer;
  return renderer;
}

std::size_t countUses(const SVGNode& node) {
  std::size_t n = node.elementName == "use" && node.path ? 1 : 0;
  for (const SVGNode& child : node.children) n += countUses(child);
  return n;
}

TEST(LaTeXRendererTest, TypesetsFormulasIntoDrawableDocuments) {
  static const struct {
    const char* tex;
    std::size_t minimumGlyphs;
  } cases[] = {
      {"\\frac{a}{b}", 2},
      {"\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}", 6},
      {"\\begin{CD} A @>f>> B \\\\ @VgVV @VVhV \\\\ C @>>k> D \\end{CD}", 8},
      {"\\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6}", 10},
  };
  for (const auto& c : cases) {
    auto image = typesetter().image(c.tex, 0.1);
    ASSERT_TRUE(image) << c.tex << ": " << image.error().describe();
    const LaTeXRenderer::LaTeXImage& result = **image;
    EXPECT_GT(result.svg.size.width, 0) << c.tex;
    EXPECT_GE(countUses(result.svg.node), c.minimumGlyphs) << c.tex;
    EXPECT_NEAR(result.image.size().width, result.svg.size.width * 0.1, 1e-9);
    EXPECT_TRUE(result.image.hasPixels());
  }
}

TEST(LaTeXRendererTest, ImageCacheKeysOnTextAndExactScale) {
  LaTeXRenderer& renderer = typesetter();
  const std::string tex = "x^{2} + y_{cache}";
  std::size_t before = renderer.typesetCount();
  ASSERT_TRUE(renderer.image(tex, 1.0));
  ASSERT_TRUE(renderer.image(tex, 1.5));
  EXPECT_EQ(renderer.typesetCount(), before + 2);
  auto again = renderer.image(tex, 1.5);
  ASSERT_TRUE(again);
  EXPECT_EQ(renderer.typesetCount(), before + 2);
  EXPECT_EQ((*again)->svgImageScale, 1.5);

  ASSERT_TRUE(renderer.image(tex + " ", 0.3)) << "white space makes another key";
  EXPECT_EQ(renderer.typesetCount(), before + 3);
  ASSERT_TRUE(renderer.image(tex + " ", 0.1 + 0.2));
  EXPECT_EQ(renderer.typesetCount(), before + 4) << "0.1 + 0.2 is not 0.3";

  auto first = renderer.uiImage(tex, 0.1);
  auto later = renderer.uiImage(tex, 0.2);
  ASSERT_TRUE(first && later);
  EXPECT_EQ(later->size(), first->size()) << "the first image is kept whatever the scale";
}

TEST(LaTeXRendererTest, FormulasWithoutGlyphsCannotBeDrawn) {
  auto empty = typesetter().image("", 1);
  ASSERT_FALSE(empty);
  EXPECT_EQ(svgProcessorError(empty.error()), SVGProcessorError::missingPaths);
}

TEST(LaTeXRendererTest, TeXErrorsComeBackInsideTheMarkup) {
  auto markup = typesetter().typeset("\\frac{a}{");
  ASSERT_TRUE(markup) << markup.error().describe();
  EXPECT_NE(markup->find("merror"), std::string::npos);
  // The error is reported as text, which has no glyph outlines: read end
  // to end it cannot be drawn, so a formula view stays blank.
  auto image = typesetter().image("\\frac{a}{", 0.1);
  ASSERT_FALSE(image);
  EXPECT_EQ(svgProcessorError(image.error()), SVGProcessorError::missingPaths);
}

TEST(LaTeXRendererTest, MissingTypesetterIsReportedOnEveryAttempt) {
  std::vector<std::string> lines;
  LaTeXRenderer renderer({.bundle = scratch("absent.js"), .logError = [&](const std::string& l) { lines.push_back(l); }});
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto result = renderer.image("x", 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain(), kLaTeXErrorDomain);
    EXPECT_EQ(result.error().code(), static_cast<int>(LaTeXRendererError::mathJaxUninitialized));
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Couldn't initialize MathJax: ", 0), 0u);
}

TEST(LaTeXRendererTest, RunawayConversionIsStoppedAndTheTypesetterRestarted) {
  auto bundle = scratch("spinning.js");
  std::ofstream(bundle) << "var starts = 0; globalThis.zorbMath = { start() { starts++; return true; },"
                           " typeset(tex) { if (tex === 'spin') { for (;;) {} } return 'started ' + starts; } };";
  LaTeXRenderer renderer({.bundle = bundle, .timeLimit = std::chrono::milliseconds(200)});
  EXPECT_EQ(*renderer.typeset("a"), "started 1");
  auto stuck = renderer.typeset("spin");
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error().code(), javascript::kTimedOut);
  // The next formula runs on a fresh typesetter instead of waiting behind the stuck one.
  EXPECT_EQ(*renderer.typeset("b"), "started 1");
  EXPECT_EQ(renderer.typesetCount(), 3u);
}

TEST(LaTeXRendererTest, WritesAFormulaPictureToLookAt) {
  auto image = typesetter().uiImage("e^{i\\pi} + 1 = 0 \\quad \\int_0^1 x^2\\,dx = \\frac{1}{3}", 0.25);
  ASSERT_TRUE(image);
  auto png = ui::encodePng(*image->pixels());
  ASSERT_TRUE(png);
  std::ofstream(scratch("formula.png"), std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                                 static_cast<std::streamsize>(png->size()));
  EXPECT_GT(png->size(), 100u);
}

}  // namespace
}  // namespace zorb::markdown
