/*
 * Checks the rewriting of an SVG's root tag so that the drawing scales to its view, and the small
 * page put around it for previews. The rewrite is text in, text out: the root tag is rebuilt, and
 * whatever stands before or after it is carried over. Input whose root cannot be read comes back
 * as it was.
 */
#include "app/conversation/artifacts/svg_rewrite.h"

#include <gtest/gtest.h>

namespace zorb::conversation::artifacts {
namespace {

// A fixed size moves into the view box: x="5" with width 200px and height 100 gives "5 0 200 100",
// the missing y counting as 0. A view box already present wins, and the old x, y and size are
// dropped. Other attributes stay in front of the new ones, with their values escaped again.
TEST(SvgRewriteTest, RootSizeBecomesAViewBoxAndFillsTheView) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(<svg width="200" height="100" fill="red"><rect/></svg>)",
       R"(<svg fill="red" viewBox="0 0 200 100" width="100%" height="100%"><rect/></svg>)"},
      {R"(<svg x="5" y="6" viewBox="0 0 10 10" width="300"><g/></svg>)",
       R"(<svg viewBox="0 0 10 10" width="100%" height="100%"><g/></svg>)"},
      {R"(<svg x="5" width="200px" height="100"/>)", R"(<svg viewBox="5 0 200 100" width="100%" height="100%"/>)"},
      // A size in percent gives no view box: never "0 0 100% 300".
      {R"(<svg height="300"></svg>)", R"(<svg width="100%" height="100%"></svg>)"},
      {R"(<svg width="50%" height="300"></svg>)", R"(<svg width="100%" height="100%"></svg>)"},
      // A ">" inside a value does not end the tag.
      {R"(<svg data-x="a>b" width="2" height="1"></svg>)",
       R"(<svg data-x="a&gt;b" viewBox="0 0 2 1" width="100%" height="100%"></svg>)"},
      {R"(<svg aria-label="it's" width="100%" height="100%"></svg>)",
       R"(<svg aria-label="it&apos;s" width="100%" height="100%"></svg>)"},
      {R"(<svg width="100%" height="100%"><circle/></svg>)", R"(<svg width="100%" height="100%"><circle/></svg>)"},
      {R"(<?xml version="1.0"?><!-- a --><svg width="4" height="4"></svg>)",
       R"(<?xml version="1.0"?><!-- a --><svg viewBox="0 0 4 4" width="100%" height="100%"></svg>)"},
      // Unreadable or missing roots stay as they are.
      {R"(<svg width="4" height=4></svg>)", R"(<svg width="4" height=4></svg>)"},
      {R"(<svg width="4)", R"(<svg width="4)"},
      {"<p>no drawing</p>", "<p>no drawing</p>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rewriteSVGSize(c.in), c.out) << c.in;
}

// The 5000 nested groups would strain code that builds or walks a tree by recursion. The body must
// come through byte for byte, which the check of the ending proves.
TEST(SvgRewriteTest, HugeAndDeeplyNestedDrawingsKeepTheirBody) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "<g>";
  for (int i = 0; i < 5000; ++i) body += "</g>";
  const std::string svg = R"(<svg width="10" height="10">)" + body + "</svg>";
  const std::string out = rewriteSVGSize(svg);
  EXPECT_TRUE(out.starts_with(R"(<svg viewBox="0 0 10 10" width="100%" height="100%">)"));
  EXPECT_TRUE(out.ends_with(body + "</svg>"));
  EXPECT_EQ(svgPreviewPage("<p/>"), "<div style=\"width: 100%; height: 100%;\"><p/></div>");
}

}  // namespace
}  // namespace zorb::conversation::artifacts
