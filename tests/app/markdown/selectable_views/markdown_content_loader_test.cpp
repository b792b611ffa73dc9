/*
 * Runs the Markdown pipeline with real render threads and shows the outcome in a TestApp. The
 * first test sends a streamed reply through the content loader and waits for its sinks to fire on
 * the main loop. The second feeds one prepared reply to the two older renderers, waits until the
 * formula has been typeset in the background, and writes each window to a PNG. Both depend on the
 * test pumping the loop, because finished work is delivered there.
 */
#include "app/markdown/selectable_views/markdown_content_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/markdown/latex_renderer.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/image_view.h"

namespace zorb::markdown {
namespace {

// Runs the loop until `done` or about two seconds have passed (the render
// threads work on real time).
template <class Done>
void serve(runtime::MainLoop& loop, Done done) {
  // 10000 rounds of 200 microseconds make the two seconds. Running out of time is not reported, so
  // callers must check their condition again afterwards. `done` can run twice in a round and has
  // to allow for that.
  for (int i = 0; i < 10000 && !done(); ++i) {
    loop.runUntilIdle();
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(MarkdownContentLoaderTest, AStreamedRenderArrivesOnTheMainLoopAsOneViewOfTheReply) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  // Declared after the loop it is given, so it is destroyed before the loop.
  OldContentLoaderThreads threads(loop);
  auto loader = makeMarkdownContentLoader(threads.queues(), clock, {});
  std::optional<MarkdownContentLoader::ViewResult> result;
  std::vector<std::string> loaded;
  // Both sinks are connected before the load starts, so the result cannot arrive without a
  // listener.
  auto s1 = loader->asyncLoadedView.sink([&](const MarkdownContentLoader::ViewResult& r) { result = r; });
  auto s2 = loader->viewLoaded.sink([&](const std::string& id) { loaded.push_back(id); });

  loader->loadStreamingView("  Some **bold** words\n\n> quoted\n-", "m1", RendererConfiguration::shared());
  // The sinks run inside the loop on this thread, so `result` can be read here without a lock.
  serve(loop, [&] { return result.has_value(); });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id, "m1");
  EXPECT_EQ(loaded, std::vector<std::string>{"m1"});

  ui::TestApp app;
  app.setRoot(result->view);
  app.advance(0.1);
  // Bold and plain words form one text, and the leading spaces of the source are gone.
  EXPECT_TRUE(app.find(ui::byText("Some bold words")));
  EXPECT_TRUE(app.find(ui::byText("quoted")));
  EXPECT_FALSE(app.find(ui::byText("-"))) << "a final hyphen is not rendered";
}

// A reply drawn by both older renderers into PNG files for people to look at
// (renders/markdown/legacy-*.png in the build folder), its formula typeset for real.
TEST(MarkdownContentLoaderTest, DrawsAReplyThroughBothOlderRenderers) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const std::string text =
      "## Results\n\nThe **first** run was *faster*, see [the notes](https://example.com) [x2].\n\n"
      "1. Build the `tests`\n2. Run them\n   - quickly\n\n> Keep runs short.\n\n---\n\n"
      "The time grows as\n\n$$\nT(n) = \\sum_{k=1}^{n} \\frac{k}{2}\n$$\n\n"
      "| Step | Time |\n|---|---:|\n| build | 40 s |\n| test | 12 s |\n\n```\nctest --output-on-failure\n```\n";
  const auto& regex = MarkdownOptions::shared().regexOptions;
  // Both renderers expect preprocessed text, so it is prepared once and they start from the same
  // input.
  const std::string prepared = MarkdownPreprocessor::preprocess(text, *regex);
  for (const char* name : {"oldest", "middle"}) {
    runtime::VirtualClock clock;
    runtime::MainLoop loop(clock);
    runtime::ThreadPool pool(1, loop);
    LaTeXRenderer latex;
    // The layout measures with the same fonts that draw the PNG below, so line breaks and glyph
    // widths agree.
    ui::TestApp app({.screen = {390, 1000}, .measurer = fonts->get()});
    LegacyRenderServices services;
    // Uses the real typesetter, declared above so that it outlives the services and views made
    // from it.
    services.typesetter = FormulaTypesetter::using_(latex);
    services.views = LegacyBlockViews::standard({loop, &app.window().system().pasteboard, nullptr}, loop, pool,
                                                services.typesetter);
    OldRenderer oldest(prepared, OldRendererConfiguration::makeDefault(), {}, nullptr, services);
    // The oldest renderer visits a document parsed here and has its pieces joined into one view,
    // while the other path takes the prepared text and returns a finished view.
    ui::Node view = std::string_view(name) == "oldest"
                        ? consolidateViewContents(oldest.visitChildren(markup::parseDocument(prepared)), true).view
                        : renderSelectableView(prepared, RendererConfiguration::shared(), nullptr, services);
    app.setRoot(ui::nodes::ScrollView(view.padding(16)));
    // The formula: the one image that is no symbol.
    auto formula = [&] {
      for (ui::View* v : app.findAll(ui::byType("ImageView"))) {
        // Symbols are drawn by image views too, so without this test an icon could pass for the
        // formula.
        auto& image = static_cast<ui::ImageView*>(v)->image();
        if (image && !image->isSymbol()) return true;
      }
      return false;
    };
    // Each check also moves the app on by 0.01 seconds, since a formula that has come back from
    // the pool still has to be taken into the view tree before it can be found.
    serve(loop, [&] {
      app.advance(0.01);
      return formula();
    });
    app.advance(0.5);
    EXPECT_TRUE(app.find(ui::byText("Step"))) << name;
    EXPECT_TRUE(formula()) << name << ": the formula was drawn";
    const std::filesystem::path dir = ZORB_RENDER_DIR;
    std::filesystem::create_directories(dir);
    auto path = dir / ("legacy-" + std::string(name) + ".png");
    auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts->get()});
    // Stops here when writing fails, because file_size would throw for a file that does not exist.
    ASSERT_TRUE(written.ok()) << written.error().describe();
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
}

}  // namespace
}  // namespace zorb::markdown
