/*
 * Checks how the shared set of reply services is put together, what happens when one is missing,
 * and how long the formula engine is kept. ReplyRendering::create takes the loop, the card view
 * provider and the gate check, and hands out the services that loaders and content views use.
 * Highlights come back through the loop, so a test has to run it to see an answer. The formula
 * engine is shared by the whole program, so the last test compares counts with a starting value
 * and releases the engine itself.
 */
#include "app/markdown/content/reply_rendering.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/latex_renderer.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node_impl.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::markdown {
namespace {

TEST(ReplyRenderingTest, EveryPlaceThatRendersGetsTheTypesetterTheHighlighterAndTheCardViews) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  // Declared before the rendering, so that the lists its callbacks write to outlive it.
  std::vector<std::string> cardsDrawn;
  std::vector<std::string> gatesAsked;
  auto rendering = ReplyRendering::create({.loop = &loop,
                                           .cardView =
                                               [&](const models::ZorbCard& card) {
                                                 cardsDrawn.push_back(card.id);
                                                 return ui::nodes::EmptyNode();
                                               },
                                           .checkGate =
                                               [&](const std::string& gate) {
                                                 gatesAsked.push_back(gate);
                                                 // The answer doesn't matter here; the test checks
                                                 // that the gates were asked at all.
                                                 return false;
                                               }});
  ASSERT_TRUE(rendering.ok()) << rendering.error().describe();
  const auto& services = (*rendering)->services();
  // Ends the program if a required service is missing. The second argument names the place in the
  // message.
  requireRenderServices(services.get(), "the test");
  EXPECT_EQ((*rendering)->renderer(), services->renderer) << "the loaders' part of the same set";

  // The loaders' renderer typesets both kinds of formula and asks the app's gates.
  const ComponentList components = ContentLoader::render("The energy is $E = mc^2$.\n\n$$\n\\int_0^1 x\\,dx\n$$", false,
                                                         RendererConfiguration::shared(), false, *services->renderer);
  int inlineFormulas = 0, displayFormulas = 0;
  for (const auto& c : components) {
    if (const auto* text = std::get_if<component::Text>(&c.content)) {
      text->text().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
        // An inline formula is a run of text with an attachment, described by its LaTeX source. A
        // formula left as plain text has no attachment and adds 0.
        inlineFormulas += a.attachment && a.alternateDescription == "E = mc^2";
      });
    }
    // A display formula is a component of its own, and counts if its image has some width.
    if (const auto* latex = std::get_if<component::LaTeX>(&c.content)) displayFormulas += latex->image().size().width > 0;
  }
  EXPECT_EQ(inlineFormulas, 1);
  EXPECT_EQ(displayFormulas, 1);
  EXPECT_FALSE(gatesAsked.empty());

  // Code is coloured, cards are the provider's, the declarative views are wired.
  ASSERT_NE(services->highlighter, nullptr);
  services->highlighter->setTheme("color-brewer");
  // The outer optional tells whether the callback has run, the inner one whether it brought a
  // result. The wait ends on the first; the check after it needs both.
  std::optional<std::optional<ui::AttributedString>> highlighted;
  services->highlighter->highlight("int main() { return 0; }", "cpp", true,
                                   [&](std::optional<ui::AttributedString> code) { highlighted = std::move(code); });
  for (int i = 0; i < 5000 && !highlighted; ++i) {
    // The answer is delivered on this loop, so sleeping without running it would never set the
    // result.
    loop.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(highlighted && *highlighted);
  std::vector<ui::Color> colours;
  (*highlighted)->enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
    // Gathers distinct colours; more than one shows that the code was coloured by its parts and
    // not as a whole.
    if (a.foregroundColor && std::find(colours.begin(), colours.end(), *a.foregroundColor) == colours.end()) {
      colours.push_back(*a.foregroundColor);
    }
  });
  EXPECT_GT(colours.size(), 1u);
  (void)services->cardView(models::ZorbCard{.id = "weather-1", .cardType = "weather_card"});
  EXPECT_EQ(cardsDrawn, std::vector<std::string>{"weather-1"});
  EXPECT_TRUE(services->views->makeContentLoader());
}

TEST(ReplyRenderingTest, WhatRendersARepliesWithoutARequiredServiceStopsWithAClearMessage) {
  // The threadsafe style runs the test program afresh for each death check instead of going on in
  // a forked copy, which matters because the services have threads of their own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using Services = MarkdownContentServices;
  const struct {
    const char* missing;
    std::function<void(Services&)> remove;
    bool rendering;  // checked where replies are rendered, else where their views are made
    const char* message;
  } cases[] = {
      {"highlighter", [](Services& s) { s.highlighter = nullptr; }, false,
       "MarkdownContentViewModel: made without its code highlighter"},
      {"card views", [](Services& s) { s.cardView = {}; }, false,
       "MarkdownContentViewModel: made without its answer-card views"},
      {"typesetter", [](Services& s) { s.renderer = std::make_shared<const RendererServices>(); }, true,
       "the chat screen: made without its formula typesetter"},
      {"declarative views", [](Services& s) { s.views = nullptr; }, true,
       "the chat screen: made without its declarative markdown views"},
      {"card views where replies render", [](Services& s) { s.cardView = {}; }, true,
       "the chat screen: made without its answer-card views"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    // Copies the set, so that removing a service leaves the shared one intact for the next case
    // and for other tests.
    auto services = std::make_shared<Services>(*testing::testMarkdownServices());
    c.remove(*services);
    if (c.rendering) {
      EXPECT_DEATH(requireRenderServices(services.get(), "the chat screen"), c.message);
    } else {
      // The braces matter: with parentheses this statement would declare a variable named services
      // instead of making a view model from the existing one.
      EXPECT_DEATH(MarkdownContentViewModel{services}, c.message);
    }
  }
  EXPECT_DEATH(MarkdownContentViewModel{nullptr}, "MarkdownContentViewModel: made without its markdown services");
  runtime::MainLoop loop;
  // A missing card view provider ends the program; it does not come back as an error in the
  // result.
  EXPECT_DEATH((void)ReplyRendering::create({.loop = &loop}), "ReplyRendering: made without its answer-card views");
}

// The typesetter's engine goes once no formula has been asked for in its
// rest (on the loop's clock): each formula puts the release off; one after
// the release starts a fresh engine, and those typeset before stay cached.
TEST(ReplyRenderingTest, TheTypesettersEngineGoesAfterItsRestAndStartsAgainForANewFormula) {
  // A virtual clock lets the ten-second rest pass without waiting for it.
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto rendering = ReplyRendering::create(
      {.loop = &loop, .cardView = [](const models::ZorbCard&) { return ui::nodes::EmptyNode(); },
       .typesetterRest = std::chrono::seconds(10)});
  ASSERT_TRUE(rendering.ok()) << rendering.error().describe();
  const FormulaTypesetter& typesetter = (*rendering)->renderer()->typesetter;
  LaTeXRenderer& latex = LaTeXRenderer::shared();
  // Moving the clock is not enough: the loop has to run for work that has come due.
  auto wait = [&](int seconds) {
    clock.advance(std::chrono::seconds(seconds));
    loop.runUntilIdle();
  };
  ASSERT_TRUE(typesetter.typesetDisplay("a^2 + b^2 = c^2").ok());
  EXPECT_TRUE(latex.isStarted());
  wait(9);
  ASSERT_TRUE(typesetter.typesetDisplay("\\frac{1}{n}").ok());
  wait(9);
  // The clock stands at 18 seconds, past ten from the first formula but nine from the second. The
  // next second brings it to 19, when the release is due.
  EXPECT_TRUE(latex.isStarted()) << "released within its rest after a formula";
  wait(1);
  // Released on the formulas' queue, a moment later.
  bool released = false;
  // The release happens on another queue in real time, so this polls with real sleeps and leaves
  // as soon as the engine is gone.
  for (int i = 0; i < 2000 && !(released = !latex.isStarted()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(released) << "kept past its rest";

  // The count belongs to the shared renderer and includes earlier formulas, so the checks compare
  // against this value.
  const std::size_t typeset = latex.typesetCount();
  ASSERT_TRUE(typesetter.typesetDisplay("a^2 + b^2 = c^2").ok());
  EXPECT_EQ(latex.typesetCount(), typeset) << "a cached formula typeset again";
  EXPECT_TRUE(typesetter.typesetDisplay("\\sqrt{2}").ok());
  EXPECT_EQ(latex.typesetCount(), typeset + 1);
  EXPECT_TRUE(latex.isStarted());
  // Gone with the rendering, it releases nothing more.
  rendering->reset();
  // Twenty seconds is twice the rest, so a release still pending from the last formula would show
  // here.
  wait(20);
  EXPECT_TRUE(latex.isStarted());
  // With the rendering gone, the engine started above has to be released by hand.
  latex.releaseEngine();
}

}  // namespace
}  // namespace zorb::markdown
