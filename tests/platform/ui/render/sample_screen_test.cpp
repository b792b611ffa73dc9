// A sample screen built only from the UI layer: a declarative screen with a
// header, a scrolling list of cards, a setting and a composer, next to a
// retained-tree badge. It is laid out on a 390 x 844 phone with safe-area
// insets 47 / 34, queried, tapped, typed into and rendered to a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "tests/platform/foundation/temp_folder.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::ui::sample_screen_tests {
namespace {

using namespace nodes;

Node card(const std::string& title, const std::string& body) {
  return VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                {Text(title).font(Font::preferred(TextStyle::headline)),
                 Text(body).font(Font::preferred(TextStyle::subheadline))
                     .foregroundColor(Color::system(SystemColor::secondaryLabel))})
      .padding()
      .maxWidth(1e300, Alignment::leading())
      .background(RoundedRectangle(14, true).fill(Color::system(SystemColor::secondarySystemBackground)))
      .shadow(Color::black().opacity(0.1), 4, 0, 2);
}

Node sampleScreen() {
  return Component([](BuildContext& ctx) -> Node {
    auto messages = ctx.state<std::vector<std::string>>({"Plan a trip to Lisbon", "What is a monad?"});
    auto draft = ctx.state<std::string>("");
    auto notify = ctx.state<bool>(true);
    std::vector<Node> cards = ForEach<std::string>(
        messages.get(), [](const std::string& m) { return m; },
        [](const std::string& m) { return card(m, "Tap to open the conversation"); });
    auto badge = [] {
      auto v = std::make_shared<View>();
      v->setBackgroundColor(Color::system(SystemColor::systemOrange));
      v->layer().cornerRadius = 6;
      v->setAccessibilityIdentifier("badge");
      return v;
    };
    return VStack({.spacing = 12},
                  {HStack({Text("Zorb").font(Font::preferred(TextStyle::largeTitle)).fontWeight(FontWeight::bold),
                           Spacer(), Hosted(badge).frame(12, 12)})
                       .padding(Edge::horizontal),
                   nodes::ScrollView(VStack({.spacing = 10}, cards).padding(Edge::horizontal)).accessibilityIdentifier("list"),
                   Toggle("Notifications", notify.binding()).padding(Edge::horizontal).accessibilityIdentifier("notify"),
                   HStack({nodes::TextField("Ask anything", draft.binding())
                               .padding(10)
                               .background(Capsule().fill(Color::system(SystemColor::tertiarySystemFill))),
                           Button(Text("Send").fontWeight(FontWeight::semibold),
                                  [messages, draft] {
                                    if (draft.get().empty()) return;
                                    auto list = messages.get();
                                    list.push_back(draft.get());
                                    messages.set(list);
                                    draft.set("");
                                  })
                               .accessibilityIdentifier("send")})
                       .padding(Edge::horizontal)
                       .padding(Edge::bottom, 8)});
  });
}

TEST(SampleScreenTest, BuildsLaysOutAnswersQueriesTakesInputAndRenders) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().message();
  // Laid out with the same faces it is drawn with.
  TestAppOptions screen;
  screen.measurer = fonts.value().get();
  TestApp app(screen);
  app.setRoot(sampleScreen());

  // Laid out inside the safe area.
  View* title = app.find(byText("Zorb"));
  ASSERT_NE(title, nullptr);
  EXPECT_GE(app.frameInWindow(*title).minY(), 47);
  View* send = app.find(byId("send"));
  ASSERT_NE(send, nullptr);
  EXPECT_LE(app.frameInWindow(*send).maxY(), 844 - 34);
  EXPECT_TRUE(app.isVisible(*app.find(byText("Plan a trip to Lisbon"))));
  View* badge = app.find(byId("badge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(app.frameInWindow(*badge).size, (Size{12, 12}));
  EXPECT_EQ(app.frameInWindow(*badge).maxX(), 390 - 16);

  // Type a message and send it; the list grows on the next turn.
  ASSERT_TRUE(app.tap(*app.find(byType("TextField"))));
  EXPECT_TRUE(app.window().isKeyboardVisible());
  ASSERT_TRUE(app.type("Draw a cat 🐈"));
  EXPECT_TRUE(app.tap(*app.find(byId("send"))));
  app.advance(0);
  EXPECT_NE(app.find(byText("Draw a cat 🐈")), nullptr);
  EXPECT_NE(app.find(byText("Ask anything")), nullptr);  // the field is empty again

  // Render the screen and check the file is a picture of it.
  const foundation::testing::TempFolder dir;
  auto path = dir / "sample_screen.png";
  RenderOptions options;
  options.scale = 2;
  options.fonts = fonts.value().get();
  ASSERT_TRUE(ViewRenderer::writePng(app.window(), path, options).ok());
  if (const char* keep = std::getenv("ZORB_KEEP_RENDER")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
  auto image = readImageFile(path, 2);
  ASSERT_TRUE(image.ok());
  ASSERT_NE(image.value().pixels(), nullptr);
  const PixelBuffer& px = *image.value().pixels();
  EXPECT_EQ(px.width, 780);
  EXPECT_EQ(px.height, 1688);
  // Not a blank page: several distinct colours, some dark text pixels.
  int dark = 0;
  for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4) {
    if (px.rgba[i] < 80 && px.rgba[i + 1] < 80 && px.rgba[i + 2] < 80 && px.rgba[i + 3] > 200) ++dark;
  }
  EXPECT_GT(dark, 500);
}

}  // namespace
}  // namespace zorb::ui::sample_screen_tests
