/*
 * Feeds small SVG strings to the parser and checks the resulting sizes, node tree, transforms and
 * errors, then what drawing and rendering make of them. Parsing takes the markup, a factor for
 * lengths in the size and style attributes, and a factor for view-box units, so the expected
 * numbers are products of an attribute and one of the two. document wraps attributes and a body
 * into a root element, and errorOf reduces a parse to its error.
 */
#include "app/markdown/svg_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/drawing/recording_context.h"

namespace zorb::markdown {
namespace {

using ui::AffineTransform;
using ui::Point;

// A triangle with bounds of 10 by 10 units. It is the default body because a document without a
// usable outline fails with missingPaths, which would hide the results that the size cases look
// for.
constexpr const char* kDefs = "<defs><path id=\"g1\" d=\"M0 0 L10 0 L10 10 Z\"/></defs>";

std::string document(const std::string& attributes, const std::string& body = kDefs) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + attributes +
         ">" + body + "</svg>";
}

// An empty result means that the markup parsed.
std::optional<SVGProcessorError> errorOf(const std::string& markup) {
  auto svg = SVG::parse(markup, 72, 0.08);
  if (svg) return std::nullopt;
  return svgProcessorError(svg.error());
}

// Both sizes must be present before their format counts: "1em" alone gives missingSize, but with a
// height it gives invalidSize. In the view box, blanks separate the numbers and commas do not. A
// part that is no number is passed over, so "0  1 x 2 3" still yields four values.
TEST(SVGDocumentTest, SizesAndViewBoxes) {
  static const struct {
    std::string attributes;
    std::optional<SVGProcessorError> error;
  } cases[] = {
      {"width=\"12.5ex\" height=\"1ex\" viewBox=\"0 0 1 1\"", std::nullopt},
      {"width=\"12.5in\" height=\"1ex\" viewBox=\"0 0 1 1\"", std::nullopt},
      {"width=\"1em\" height=\"1ex\" viewBox=\"0 0 1 1\"", SVGProcessorError::invalidSize},
      {"width=\"12.5\" height=\"1ex\" viewBox=\"0 0 1 1\"", SVGProcessorError::invalidSize},
      {"width=\"ex\" height=\"1ex\" viewBox=\"0 0 1 1\"", SVGProcessorError::invalidSize},
      {"width=\" 1ex\" height=\"1ex\" viewBox=\"0 0 1 1\"", SVGProcessorError::invalidSize},
      {"width=\"1em\" viewBox=\"0 0 1 1\"", SVGProcessorError::missingSize},
      {"width=\"1ex\" height=\"1ex\"", SVGProcessorError::missingViewBox},
      {"width=\"1ex\" height=\"1ex\" viewBox=\"0 -750 100 200\"", std::nullopt},
      {"width=\"1ex\" height=\"1ex\" viewBox=\"0,-750,100,200\"", SVGProcessorError::invalidViewBox},
      {"width=\"1ex\" height=\"1ex\" viewBox=\"0  1 x 2 3\"", std::nullopt},
      {"width=\"1ex\" height=\"1ex\" viewBox=\"0 1 2\"", SVGProcessorError::invalidViewBox},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(document(c.attributes)), c.error) << c.attributes;
  }
  EXPECT_EQ(errorOf("<g/>"), SVGProcessorError::missingSize);
  // Text that is not XML reports the same error as a root without sizes.
  EXPECT_EQ(errorOf("not xml at all"), SVGProcessorError::missingSize);

  // Both units use the same factor: 12.5 * 72 = 900 for ex and for in. The view box takes the
  // other factor: -750 * 0.08 = -60, 100 * 0.08 = 8 and 200 * 0.08 = 16.
  auto ex = SVG::parse(document("width=\"12.5ex\" height=\"2ex\" viewBox=\"0 -750 100 200\""), 72, 0.08);
  auto in = SVG::parse(document("width=\"12.5in\" height=\"2ex\" viewBox=\"0 -750 100 200\""), 72, 0.08);
  ASSERT_TRUE(ex && in);
  EXPECT_EQ(ex->size.width, 900);
  EXPECT_EQ(in->size.width, 900);
  EXPECT_EQ(ex->size.height, 144);
  EXPECT_EQ(ex->viewBox, (ui::Rect{0, -60, 8, 16}));
}

// An outline counts only if it has both an id and path data and its defs element sits directly
// under the root; defs nested in a group are not found.
TEST(SVGDocumentTest, OutlinesAreRequired) {
  const std::string size = "width=\"1ex\" height=\"1ex\" viewBox=\"0 0 1 1\"";
  EXPECT_EQ(errorOf(document(size, "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>")), SVGProcessorError::missingPaths);
  EXPECT_EQ(errorOf(document(size, "<defs><path id=\"a\"/><path d=\"M0 0\"/></defs>")), SVGProcessorError::missingPaths);
  EXPECT_EQ(errorOf(document(size, "<g><defs><path id=\"a\" d=\"M0 0\"/></defs></g>")), SVGProcessorError::missingPaths);
}

TEST(SVGDocumentTest, BuildsNodesWithSharedOutlines) {
  // The view-box factor is 0.5, so coordinates, bounds and stroke widths below are half of what
  // the markup says.
  auto svg = SVG::parse(document("width=\"1ex\" height=\"1ex\" viewBox=\"0 0 100 100\"",
                                 std::string(kDefs) +
                                     "<g fill=\"none\" stroke-width=\"2\">"
                                     "<use xlink:href=\"#g1\"/><use xlink:href=\"#nothing\"/>"
                                     "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><rect y=\"2\" width=\"3\" height=\"4\"/>"
                                     "</g>"),
                        72, 0.5);
  ASSERT_TRUE(svg) << svg.error().describe();
  const SVGNode& root = svg->node;
  EXPECT_EQ(root.elementName, "svg");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].elementName, "defs");
  EXPECT_FALSE(root.children[0].children.at(0).path) << "outlines themselves are not drawn";
  const SVGNode& group = root.children[1];
  EXPECT_EQ(group.fill, "none");
  EXPECT_EQ(group.strokeWidth, 1.0);
  ASSERT_EQ(group.children.size(), 4u);
  ASSERT_TRUE(group.children[0].path);
  EXPECT_EQ(group.children[0].bounds, (ui::Rect{0, 0, 5, 5}));
  // A reference to an unknown id keeps its place among the children but has neither path nor
  // bounds.
  EXPECT_FALSE(group.children[1].path);
  EXPECT_FALSE(group.children[1].bounds);
  EXPECT_EQ(group.children[2].bounds, (ui::Rect{0.5, 1, 1.5, 2}));
  EXPECT_FALSE(group.children[3].path) << "a missing coordinate is not taken as 0";
}

// The number is multiplied by 72 whether or not a unit follows it. The closing semicolon is
// required: without it the declaration is not recognised and the result is 0.
TEST(SVGDocumentTest, VerticalAlign) {
  static const struct {
    const char* style;
    double expected;
  } cases[] = {
      {"vertical-align: -0.566ex;", -0.566 * 72},
      {"vertical-align: -0.566ex", 0},
      {"color: red; vertical-align:+1.5ex;", 1.5 * 72},
      {"vertical-align: .5;", 0.5 * 72},
      {"", 0},
  };
  for (const auto& c : cases) {
    auto svg = SVG::parse(document(std::string("width=\"1ex\" height=\"1ex\" viewBox=\"0 0 1 1\" style=\"") + c.style + "\""), 72, 0.08);
    ASSERT_TRUE(svg);
    EXPECT_DOUBLE_EQ(svg->verticalAlign, c.expected) << c.style;
  }
}

TEST(SVGDocumentTest, TransformLists) {
  // This factor applies to translations but not to scale factors. For "translate(10 20) scale(2)",
  // the point (1, 1) first becomes (2, 2) and then moves by (5, 10) to (7, 12).
  const double v = 0.5;
  auto apply = [&](const char* text, Point p) { return parseTransformList(text, v)->apply(p); };
  // The scale maps first, then the translation (times the view-box scale).
  EXPECT_EQ(apply("translate(10 20) scale(2)", {1, 1}), (Point{7, 12}));
  EXPECT_EQ(apply("translate(10,20)", {0, 0}), (Point{5, 10}));
  EXPECT_EQ(apply("translate(10)", {0, 0}), (Point{5, 0}));
  EXPECT_EQ(apply("scale(2 3)", {1, 1}), (Point{2, 3}));
  // The last two matrix entries are a translation, so they are halved as well.
  EXPECT_EQ(apply("matrix(1 0 0 1 4 6)", {0, 0}), (Point{2, 3}));
  // An unknown name is passed over and the rest of the list still applies.
  EXPECT_EQ(apply("unknown(3) translate(2 2)", {0, 0}), (Point{1, 1}));
  EXPECT_EQ(apply("translate()", {1, 1}), (Point{1, 1}));
  // Entries with nothing between them make the whole list invalid.
  EXPECT_FALSE(parseTransformList("translate(10 20)scale(2)", v));
  EXPECT_TRUE(parseTransformList("translate(1", v)) << "an unclosed entry still has a name and an argument list";

  Point turned = apply("rotate(90 20 0)", {20, 0});  // the centre (10, 0) after scaling
  // The point lies 10 to the right of the centre, and a quarter turn takes it to (10, 10).
  EXPECT_NEAR(turned.x, 10, 1e-9);
  EXPECT_NEAR(turned.y, 10, 1e-9);
  auto skew = *parseTransformList("skewX(45)", v);
  EXPECT_NEAR(skew.c, 1, 1e-12);

  // An invalid list leaves the element with the identity.
  auto svg = SVG::parse(document("width=\"1ex\" height=\"1ex\" viewBox=\"0 0 1 1\"",
                                 std::string(kDefs) + "<g transform=\"translate(1 2)scale(3)\"/>"),
                        72, 0.08);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->node.children[1].transform, AffineTransform::identity());
}

// The 20 by 10 view box fills a 40 by 20 rectangle, so the 10 by 10 outline covers 20 by 20.
// Without a fill the outline is stroked even if no width is given, then with line width 0, whereas
// an explicit width of 0 draws nothing.
TEST(SVGDocumentTest, DrawingFillsStrokesAndSkips) {
  auto svg = SVG::parse(document("width=\"2ex\" height=\"1ex\" viewBox=\"0 0 20 10\"",
                                 std::string(kDefs) +
                                     "<use xlink:href=\"#g1\"/>"
                                     "<use xlink:href=\"#g1\" fill=\"none\"/>"
                                     "<use xlink:href=\"#g1\" fill=\"none\" stroke-width=\"0\"/>"),
                        72, 1);
  ASSERT_TRUE(svg);
  ui::RecordingContext context;
  svg->draw(context, {0, 0, 40, 20});
  std::vector<ui::DrawingOperationType> drawn;
  for (const auto& op : context.drawingOperations()) drawn.push_back(op.type);
  ASSERT_EQ(drawn, (std::vector{ui::DrawingOperationType::fill, ui::DrawingOperationType::stroke}));
  EXPECT_EQ(context.drawingOperations()[1].stroke.lineWidth, 0);
  EXPECT_EQ(context.drawingOperations()[0].deviceBounds, (ui::Rect{0, 0, 20, 20}));
}

TEST(SVGDocumentTest, RenderedImageSize) {
  auto svg = SVG::parse(
      document("width=\"10ex\" height=\"2ex\" viewBox=\"0 0 10 10\"", std::string(kDefs) + "<use xlink:href=\"#g1\"/>"),
      72, 1);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->size, (ui::Size{720, 144}));
  // The argument scales the document's size: 720 by 144 becomes 72 by 14.4.
  ui::Image image = svg->renderImage(0.1);
  EXPECT_NEAR(image.size().width, 72, 1e-9);
  EXPECT_NEAR(image.size().height, 14.4, 1e-9);
  ASSERT_TRUE(image.hasPixels());
  bool inked = false;
  const auto& pixels = *image.pixels();
  // Starts at the fourth byte and steps by four, so it reads just the alpha values; one that is
  // not zero shows that something was drawn.
  for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) inked |= pixels.rgba[i] != 0;
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace zorb::markdown
