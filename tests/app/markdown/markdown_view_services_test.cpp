// A reply shown end to end through the markdown view wrapper wired to the
// app's renderers: with the selection gate on, the declarative view and its
// content loader (the middle generation); with it off, the legacy
// declarative view and the oldest renderer. Formulas are typeset for real.
#include "app/markdown/markdown_view_services.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/markdown/latex_renderer.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"

namespace zorb::markdown {
namespace {

const char* const kReply =
    "## Planets\n\n"
    "- Mercury is closest\n- Venus is hottest\n\n"
    "```python\nprint(\"orbit\")\n```\n\n"
    "$$\nE = mc^2\n$$\n\n"
    "| Planet | Moons |\n|---|---|\n| Earth | 1 |\n| Mars | 2 |\n";

// Everything the window shows as text, one view a line.
std::string shownText(ui::TestApp& app) {
  std::string out;
  for (ui::View* v : app.findAll([](const ui::View& v) { return !ui::shownText(v).empty(); })) {
    out += ui::shownText(*v) + "\n";
  }
  return out;
}

// An image view showing a drawn picture (not a symbol): the typeset formula.
const ui::ImageView* formulaImage(ui::TestApp& app) {
  for (ui::View* v : app.findAll(ui::byType("ImageView"))) {
    auto* image = static_cast<const ui::ImageView*>(v);
    if (image->image() && !image->image()->isSymbol() && !image->image()->isEmpty()) return image;
  }
  return nullptr;
}

class MarkdownViewServicesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { MarkdownContentLoader::viewCache().clear(); }
  void TearDown() override { MarkdownContentLoader::viewCache().clear(); }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  OldContentLoaderThreads threads{loop};
  runtime::ThreadPool formulas{1, loop};
};

TEST_P(MarkdownViewServicesTest, AReplyRendersItsHeadingListCodeFormulaAndTable) {
  const bool selectable = GetParam();
  ui::TestApp app;
  LaTeXRenderer latex;
  const FormulaTypesetter typesetter = FormulaTypesetter::using_(latex);
  LegacyRenderServices services;
  services.typesetter = typesetter;
  services.views = LegacyBlockViews::standard({loop, &app.window().system().pasteboard, nullptr}, loop, formulas,
                                              typesetter);
  FeatureGate gate = [selectable](std::string_view name) { return name == "markdown_selection_enabled" && selectable; };
  MarkdownViewServices views = makeMarkdownViewServices(gate, threads.queues(), clock, services);

  app.setRoot(ui::nodes::ScrollView(MarkdownViewWrapper(views, kReply).padding(16)));
  auto done = [&] { return formulaImage(app) && shownText(app).find("Mars") != std::string::npos; };
  for (int i = 0; i < 10000 && !done(); ++i) {
    loop.runUntilIdle();
    app.advance(0.01);
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  app.advance(1);

  const std::string shown = shownText(app);
  for (const char* part : {"Planets", "Mercury is closest", "Venus is hottest", "print(\"orbit\")", "Planet", "Moons",
                           "Earth", "Mars"}) {
    EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
  }
  EXPECT_EQ(shown.find("ZORB_BLOCK_LATEX"), std::string::npos) << "the formula is no code block";
  EXPECT_EQ(shown.find("E = mc^2"), std::string::npos);
  const ui::ImageView* formula = formulaImage(app);
  ASSERT_TRUE(formula) << app.dump();
  EXPECT_GT(app.frameInWindow(*formula).width(), 20);
  EXPECT_EQ(app.find(ui::byType("CustomUITextView")) != nullptr, selectable)
      << "only the middle generation's text is selectable";
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, MarkdownViewServicesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SelectionGateOn" : "SelectionGateOff";
                         });

}  // namespace
}  // namespace zorb::markdown
