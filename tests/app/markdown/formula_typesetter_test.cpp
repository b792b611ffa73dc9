#include "app/markdown/formula_typesetter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zorb::markdown {
namespace {

// A typesetter that fails every formula holding "\bad".
FormulaTypesetter failingOnBad(int* calls) {
  FormulaTypesetter t;
  t.inlineSVG = [calls](const std::string& tex, double) -> Result<SVG> {
    ++*calls;
    if (tex.find("\\bad") != std::string::npos) return Error("latex", "undefined control sequence");
    return SVG::parse(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1ex\" "
        "height=\"1ex\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10L0 10Z\"/></defs>"
        "<use xlink:href=\"#g\"/></svg>",
        72, 0.08);
  };
  t.displayImage = [calls](const std::string& tex) -> Result<ui::Image> {
    ++*calls;
    if (tex.find("\\bad") != std::string::npos) return Error("latex", "undefined control sequence");
    return ui::Image::named("formula", {10, 5});
  };
  return t;
}

TEST(FormulaTypesetterTest, AFormulaThatFailsIsReportedOnceHoweverOftenItIsTypesetAgain) {
  int calls = 0;
  std::vector<std::string> lines;
  const FormulaTypesetter typesetter =
      FormulaTypesetter::reporting(failingOnBad(&calls), [&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(typesetter.isSet());
  for (int render = 0; render < 5; ++render) {
    EXPECT_FALSE(typesetter.typesetInline("x + \\bad", 1).ok());
    EXPECT_TRUE(typesetter.typesetInline("x + y", 1).ok());
    EXPECT_FALSE(typesetter.typesetDisplay("\\bad{2}").ok());
    EXPECT_TRUE(typesetter.typesetDisplay("\\int x").ok());
  }
  EXPECT_EQ(calls, 20) << "every call still typesets: a formula may succeed later";
  ASSERT_EQ(lines.size(), 2u) << "one line per failing formula";
  EXPECT_EQ(lines[0], "Inline LaTeX warning: could not typeset a formula of 8 bytes: latex: undefined control sequence");
  EXPECT_EQ(lines[1].rfind("Display LaTeX warning:", 0), 0u) << lines[1];
  for (const auto& line : lines) EXPECT_EQ(line.find("\\bad"), std::string::npos) << "the reply's text stays out of the log";

  // A copy shares what was reported; the set forgets its oldest first.
  const FormulaTypesetter copy = typesetter;
  EXPECT_FALSE(copy.typesetInline("x + \\bad", 1).ok());
  EXPECT_EQ(lines.size(), 2u);
  for (std::size_t i = 0; i < FormulaTypesetter::kReportedFormulas; ++i) {
    (void)copy.typesetInline("\\bad" + std::to_string(i), 1);
  }
  EXPECT_EQ(lines.size(), 2 + FormulaTypesetter::kReportedFormulas);
  (void)copy.typesetInline("x + \\bad", 1);
  EXPECT_EQ(lines.size(), 3 + FormulaTypesetter::kReportedFormulas) << "forgotten, so reported again";
}

TEST(FormulaTypesetterTest, FormulasFailingOnSeveralThreadsAtOnceAreEachReportedOnce) {
  std::atomic<int> reported = 0;
  FormulaTypesetter inner;
  inner.inlineSVG = [](const std::string&, double) -> Result<SVG> { return Error("latex", "mathJaxUninitialized"); };
  const FormulaTypesetter typesetter = FormulaTypesetter::reporting(inner, [&](const std::string&) { ++reported; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) (void)typesetter.typesetInline("f" + std::to_string(i % 50), 1);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(reported.load(), 50);
  EXPECT_FALSE(typesetter.isSet()) << "the inner typesetter has no display function, nor has the wrapper";
}

}  // namespace
}  // namespace zorb::markdown
