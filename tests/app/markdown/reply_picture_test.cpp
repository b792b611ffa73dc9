// A reply with mathematics, code and a table, built from the markdown views
// and drawn through the UI layer into a PNG for people to look at
// (<build>/review/markdown-reply.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "app/markdown/code_block_view.h"
#include "app/markdown/latex_renderer.h"
#include "app/markdown/markdown_table_view.h"
#include "app/markdown/selectable_text_view.h"
#include "app/markdown/svg_vector_views.h"
#include "app/markdown/view_contents/old_latex_svg_view.h"
#include "platform/runtime/clock.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

// Runs its jobs on the app's timeline.
class PictureTimelineQueue final : public runtime::Executor {
 public:
  // Ties work meant for an executor to the app's simulated time: a job runs only when the test
  // advances the app, so formula rendering needs no thread here.
  explicit PictureTimelineQueue(ui::Timeline& timeline) : timeline_(timeline) {}
  void post(Job job) override { postAfter({}, std::move(job)); }
  void postAfter(runtime::Clock::Duration delay, Job job) override {
    // Holding the job through a shared pointer keeps the lambda copyable even if the job itself
    // can only be moved.
    auto shared = std::make_shared<Job>(std::move(job));
    timeline_.post(std::chrono::duration<double>(delay).count(), [shared] { (*shared)(); });
  }
  // The jobs run on the test's own thread, from inside advance().
  bool isCurrent() const override { return true; }
  // Nothing moves this clock; delays are counted on the timeline. It is mutable because a const
  // method hands out a non-const reference.
  runtime::Clock& clock() const override { return clock_; }

 private:
  ui::Timeline& timeline_;
  mutable runtime::VirtualClock clock_;
};

// Looks only at the top level of the document, so a table nested in a list or quote would not be
// found.
markup::Markup firstPictureTable(const std::string& source) {
  for (const markup::Markup& child : markup::parseDocument(source).children()) {
    if (child.kind() == markup::NodeKind::Table) return child;
  }
  // A non-fatal failure, because the function has to return a node; the whole document stands in
  // so that the caller can carry on.
  ADD_FAILURE() << "no table";
  return markup::parseDocument(source);
}

ui::AttributedString paragraph(const std::string& text, ui::Font font = ui::Font::preferred(ui::TextStyle::body)) {
  return ui::AttributedString(text, {.font = font});
}

TEST(ReplyPictureTest, DrawsAReplyWithMathematicsCodeAndATable) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  // The measurer that lays out the text here is also given to the PNG writer below, so lines are
  // drawn with the fonts they were measured with.
  ui::TestApp app({.screen = {390, 760}, .measurer = fonts->get()});
  PictureTimelineQueue queue(app.clock());

  LaTeXRenderer latex;
  FormulaTypesetter typesetter = FormulaTypesetter::using_(latex);
  // Typeset directly, not through the queue, because the SVG itself is needed for the vector view.
  // The 0.1 given here is repeated where that view is built.
  auto sum = latex.image("\\sum_{k=1}^{n} k^2 = \\frac{n(n+1)(2n+1)}{6}", 0.1);
  ASSERT_TRUE(sum) << sum.error().describe();

  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  CodeBlockServices services{loop, &app.window().system().pasteboard, highlighter.get()};
  const std::string code = "def area(r):\n    \"\"\"Area of a circle.\"\"\"\n    return 3.14159 * r ** 2  # πr²\n";

  auto table = MarkdownTableView::make(
      firstPictureTable("| Shape | Area | Perimeter |\n|---|---|---|\n| circle | πr² | 2πr |\n| square | a² | 4a |\n"
                 "| triangle | ½bh | a+b+c |\n| hexagon | 2.6a² | 6a |\n"),
      RendererConfiguration::shared());

  auto text = [](const std::string& s, ui::Font font = ui::Font::preferred(ui::TextStyle::body)) {
    return SelectableTextView{ui::ContentSizeCategory::large, paragraph(s, font), s}.body().fixedSize(false, true);
  };
  // The formula queues and the typesetter are set on the outermost node, so the display formula
  // finds them in its environment. The vector view is given its finished SVG, and the code block
  // gets its services as an argument.
  ui::Node reply =
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 14},
             {text("Areas and sums", ui::Font::preferred(ui::TextStyle::title2).bold()),
              text("The area under y = x² between 0 and 1, typeset and drawn as an image:"),
              OldLaTeXSVGView{{"\\int_0^1 x^2\\,dx = \\frac{1}{3}", true}}.body(),
              text("A sum drawn as vector outlines:"),
              SVGView{(*sum)->svg, 0.1}.body(),
              text("In code:"),
              CodeBlockView(services, "python", code, CodeHighlighterTheme{}),
              text("Some shapes:"),
              table.body()})
          .padding(16)
          .environment(formulaRenderingKey(), FormulaRendering{&queue, &queue, typesetter});
  app.setRoot(ScrollView(reply));

  // Let the formula render and the highlight arrive.
  // The code's one text takes the highlighter's colours.
  auto highlighted = [&] {
    // Two distinct colours serve as proof of highlighting, because plain code would have one at
    // most.
    std::set<std::string> colours;
    for (ui::View* v : app.findAll(ui::byText(code))) {
      if (auto* label = dynamic_cast<ui::Label*>(v)) {
        label->attributedText().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
          if (a.foregroundColor) colours.insert(a.foregroundColor->hexString());
        });
      }
    }
    return colours.size() >= 2;
  };
  // Two sources have to be served: the loop delivers the highlighter's answers, and the app's
  // timeline runs the formula jobs. The sleep gives the highlighter's thread real time to work.
  for (int i = 0; i < 20000 && !highlighted(); ++i) {
    loop.runUntilIdle();
    app.advance(0.01);
    if (!highlighted()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The loop above waits for the highlight alone, so this gives the formula and the layout further
  // simulated time before the picture is taken.
  app.advance(3);
  ASSERT_TRUE(highlighted());
  ASSERT_TRUE(app.find(ui::byType("ImageView"))) << "the display formula was drawn";

  auto path = std::filesystem::path(ZORB_REVIEW_DIR) / "markdown-reply.png";
  std::filesystem::create_directories(path.parent_path());
  auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts->get()});
  ASSERT_TRUE(written.ok()) << written.error().describe();
  // A coarse check that something substantial was drawn; how it looks is left to the people
  // opening the picture.
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
}  // namespace zorb::markdown
