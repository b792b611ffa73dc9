// Every kind of reply block in its states, laid out by the content view in
// light and dark appearance at phone and tablet transcript widths, drawn to
// PNG files for people to look at (<build>/review/reply-content-*.png),
// with the frames checked: 18 points between blocks, indents kept, nothing
// overlapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/content/new_markdown_table_header_view.h"
#include "app/markdown/content/new_markdown_table_view.h"
#include "app/markdown/latex_renderer.h"
#include "app/models/citation_card.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "app/models/vane_users_card.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

// Makes a card whose one type string serves as both card type and variant. The id is what the
// reply's blocks and citation links refer to.
models::ZorbCard payloadCard(const std::string& id, const std::string& type, models::ZorbCardPayload payload) {
  return {.id = id, .cardType = type, .variant = type, .payload = models::makeCardPayload(std::move(payload))};
}

// Draws a gradient with red growing to the right and green downwards, so a flipped or cropped
// image is easy to spot. At 400 by 300 red runs from 60 to 209 and green from 90 to 189, within a
// byte.
ui::Image picture(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      pixels.set(x, y, {static_cast<std::uint8_t>(60 + 150 * x / w), static_cast<std::uint8_t>(90 + 100 * y / h), 200, 255});
    }
  }
  return ui::Image::fromPixels(std::move(pixels), 1, "generated");
}

// Builds the reply in a fixed order that the test relies on by position: the table is at index 5
// and the waiting image at index 10. A block added before either of them shifts those indexes. The
// image and card blocks name cards by id, so the ids must match the ones put in the view model.
ComponentList reply(const ui::Image& formula) {
  ui::AttributedString paragraph("Sources agree on the figures ", {.font = ui::Font::preferred(ui::TextStyle::body)});
  for (const char* id : {"c1", "c2"}) {
    // The card_id in the link has to equal the id of a citation card in the view model, here c1
    // and c2.
    paragraph.append(ui::AttributedString(std::string("[") + id + "]", {.font = ui::Font::preferred(ui::TextStyle::body),
                                                                         .link = std::string("zorb://citation?card_id=") + id}));
    paragraph.append(ui::AttributedString(" ", {.font = ui::Font::preferred(ui::TextStyle::body)}));
  }
  paragraph.append(ui::AttributedString("and a cited post.", {.font = ui::Font::preferred(ui::TextStyle::body)}));
  const std::string python = "def area(r):\n    return 3.14159 * r ** 2\n";
  return {
      {component::Text(paragraph), 0},
      code(python, "python"),
      code(python + "print(area(2))\n", "python", 24),
      quote({text("A quoted line, as the source put it."), code("x = 1", "python")}),
      {component::LaTeX("\\int_0^1 x^2 dx", formula), 0},
      table({"City", "Population"}, {{"Lyon", "522250"}, {"Paris", "2102650"}, {"Nice", "342669"}}),
      {component::Artifact{"a1", "Trip notes", "text/markdown", "# Trip\n- day one\n    - museum\n- day two", true}, 0},
      {component::Artifact{"a2", "Trip notes, final", "text/markdown", "# Trip", false}, 0},
      {component::WebView{"chart", "{\"type\":\"bar\"", false}, 0},
      {component::WebView{"chart", "{\"type\":\"bar\"}", true}, 0},
      image("waiting"),
      image("partial"),
      image("final"),
      task(ZorbTaskMessageCard{.name = "Morning walk", .prompt = "Remind me to walk before work, with the weather.",
                               .cadence = TaskCadence::onceWeekday, .timeOfDay = "07:30"}),
      card("posts"),
      card("users"),
  };
}

// Runs the same reply through four combinations of width and appearance. The fonts and the formula
// image are made once and shared; the clock, loop, highlighter, app and views are made anew for
// each case, so nothing carries over from one picture to the next.
TEST(ReplyContentPictureTest, DrawsEveryBlockKindInBothAppearancesAtPhoneAndTabletWidths) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  auto formula = LaTeXRenderer::shared().uiImage("\\int_0^1 x^2\\,dx = \\frac{1}{3}", 0.1);
  ASSERT_TRUE(formula.ok()) << formula.error().describe();

  const struct {
    const char* name;
    bool dark;
    double width;
  } cases[] = {{"light-phone", false, 390}, {"dark-phone", true, 390}, {"light-tablet", false, 820}, {"dark-tablet", true, 820}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::VirtualClock clock;
    runtime::MainLoop loop(clock);
    auto highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
    ASSERT_TRUE(highlighter);
    // A width of 820 gets the tablet traits and 390 the phone ones. The same traits go to the app
    // and to the PNG writer, so layout and drawing agree on the appearance.
    ui::TraitCollection traits = c.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (c.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::TestApp app({.screen = {c.width, 4200}, .traits = traits, .measurer = fonts->get(), .loop = &loop});

    Recorded recorded;
    recorded.cardView = socialNetworkCardView;
    recorded.gates = {"ios_process_with_citations", "ios_enable_zorb_tasks"};
    auto services = recorded.services();
    services->highlighter = highlighter.get();
    const ui::Image generated = picture(400, 300);
    // Answers at once, within the call. A URL containing "final" gets the generated picture and
    // any other gets no image, so no network is involved.
    services->imageLoader = [generated](const std::string& url, appui::ZorbImageStreamingView::LoadCompletion done) {
      done(url.find("final") != std::string::npos ? std::optional<ui::Image>(generated) : std::nullopt);
    };
    auto vm = std::make_shared<MarkdownContentViewModel>(services);
    vm->messageId = "m1";
    models::VaneUser user{.id = "u1", .name = "Ada Lovelace", .username = "ada"};
    // Three image cards give the three states: no chunk yet, a chunk at 40 without a URL, and a
    // chunk at 100 with the URL that the loader above answers.
    vm->cards = {
        payloadCard("c1", "citation_card", models::CitationCard{"c1", "citation_card", "https://www.example.com/report"}),
        payloadCard("c2", "citation_card", models::CitationCard{"c2", "citation_card", "https://vane.example/Ada/status/7"}),
        payloadCard("waiting", "image_generation_card", models::ImageGenerationCard{.id = "waiting"}),
        payloadCard("partial", "image_generation_card",
                    models::ImageGenerationCard{.id = "partial", .imageChunk = models::ImageGenerationChunk{.progress = 40}}),
        payloadCard("final", "image_generation_card",
                    models::ImageGenerationCard{.id = "final", .imageChunk = models::ImageGenerationChunk{
                                                                   .imageURL = "https://dev.example/final.png", .progress = 100}}),
        payloadCard("posts", "vane_posts_card",
                    models::VanePostsCard{.id = "posts", .posts = std::vector<models::Post>{
                                                             {.username = "ada", .name = "Ada", .text = "Notes on the engine.", .postId = "1"},
                                                             {.username = "bob", .name = "Bob", .text = "Agreed.", .postId = "2"}}}),
        payloadCard("users", "vane_users_card", models::VaneUsersCard{.id = "users", .users = std::vector<models::VaneUser>{user}}),
    };

    auto view = std::make_shared<MarkdownContentView>(vm);
    auto background = ui::View::make({0, 0, c.width, 4200});
    background->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    app.window().addSubview(background);
    background->addSubview(view);
    const ComponentList components = reply(*formula);
    view->update(components, false);
    // The cast to a reference throws if the component at index 5 is no longer the table.
    auto& sortable = dynamic_cast<NewMarkdownTableView&>(*view->componentViews()[5]);
    // One tap sorts the population column ascending, so the picture shows Nice, Lyon, Paris
    // instead of the order in the reply.
    sortable.didTapSortButton(*sortable.headerViews()[1]->sortButton);
    view->update(components, true);  // the images pick up their cards

    // Leaves 16 points on each side: 358 for the phone and 788 for the tablet.
    const double width = c.width - 32;
    // Measures at the fixed width, sets the frame from the result and lays out. It runs again
    // after the wait below, as content that changed meanwhile may need another height.
    auto place = [&] {
      const ui::Size size = view->sizeThatFits({width, 0});
      view->setFrame({16, 16, width, size.height});
      app.layout();
    };
    place();
    // Let the highlighter answer for the first block only: the indented one
    // shows the code before highlighting.
    for (int i = 0; i < 3000; ++i) {
      app.runUntilIdle();
      // The highlighter works in real time while the loop's clock is virtual, so the wait has to
      // be a real sleep between runs of the loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (i > 300) break;
    }
    app.advance(2);
    place();

    // Frames: stacked 18 apart, each at its indent, as wide as it fitted.
    double y = 0;
    // Walks down the blocks with y as the expected top of the next one. A block that ends at 40
    // puts the next at 58.
    for (std::size_t i = 0; i < components.size(); ++i) {
      const auto& v = view->componentViews()[i];
      // Stops here on a missing view, as the lines below read through the pointer.
      ASSERT_TRUE(v) << i;
      EXPECT_NEAR(v->frame().minY(), y, 1e-6) << i;
      EXPECT_EQ(v->frame().minX(), components[i].indent) << i;
      // The indent counts towards the width: on the phone the code block at indent 24 may be at
      // most 334 wide.
      EXPECT_LE(v->frame().maxX(), width + 1e-6) << i;
      y = v->frame().maxY() + MarkdownContentView::kVerticalSpacing;
    }
    // The loop adds a spacing after the last block too, which the view's height does not include.
    EXPECT_NEAR(view->bounds().height(), y - MarkdownContentView::kVerticalSpacing, 1e-6);
    // This is the image still waiting for its picture, so the placeholder already takes its final
    // shape: 358 wide gives 268.5 high.
    EXPECT_EQ(view->componentViews()[10]->frame().height(), width * 3 / 4) << "images at 4:3";

    // Cuts the 4200-point background down to the content and a 16-point margin, since the whole
    // background is what gets drawn.
    background->setFrame({0, 0, c.width, view->frame().maxY() + 16});
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("reply-content-") + c.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(*background, path, {.scale = 2, .fonts = fonts->get(), .traits = traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
    // A rough guard against a blank or nearly blank picture; how it looks is left to people.
    EXPECT_GT(std::filesystem::file_size(path), 20000u);
    // Draws the opening paragraph with its citation links once more, larger, for one case.
    if (std::string(c.name) == "light-phone") {
      auto& first = *view->componentViews()[0];
      auto top = std::filesystem::path(ZORB_REVIEW_DIR) / "reply-content-pills.png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(first, top, {.scale = 3, .fonts = fonts->get(), .traits = traits}).ok());
    }
  }
}

}  // namespace
}  // namespace zorb::markdown
