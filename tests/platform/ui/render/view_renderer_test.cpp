#include "platform/ui/render/view_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::ui {
namespace {

// The real fonts, for pictures whose text must show.
const FreeTypeTextMeasurer* fonts() {
  static const auto made = FreeTypeTextMeasurer::create();
  EXPECT_TRUE(made.ok());
  return made.ok() ? made.value().get() : nullptr;
}

// Renders `view` at scale 1 on white and reads the PNG back; text draws
// only with `glyphs`.
PixelBuffer render(const View& view, const FreeTypeTextMeasurer* glyphs = nullptr) {
  auto path = std::filesystem::temp_directory_path() / ("view_renderer_test_" + std::to_string(::getpid()) + ".png");
  RenderOptions options;
  options.scale = 1;
  options.background = Color::white();
  options.fonts = glyphs;
  EXPECT_TRUE(ViewRenderer::writePng(view, path, options).ok());
  auto image = readImageFile(path);
  std::filesystem::remove(path);
  return image.ok() ? *image->pixels() : PixelBuffer();
}

std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->backgroundColor = color;
  return v;
}

TEST(ViewRendererTest, AViewWithoutAFillCastsTheShadowOfWhatItDraws) {
  auto root = std::make_shared<View>(Rect{0, 0, 80, 80});
  auto holder = std::make_shared<View>(Rect{0, 0, 80, 80});  // no background of its own
  holder->addSubview(box({20, 20, 20, 20}, *Color::fromHex("#FF0000")));
  holder->layer().shadowOpacity = 1;
  holder->layer().shadowRadius = 0;
  holder->layer().shadowOffset = {10, 10};
  holder->layer().shadowColor = Color::black();
  root->addSubview(holder);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.width, 80);
  EXPECT_EQ(px.at(35, 35), (PixelBuffer::Pixel{255, 0, 0, 255})) << "the square over its shadow";
  EXPECT_EQ(px.at(45, 45), (PixelBuffer::Pixel{0, 0, 0, 255})) << "the shadow, offset";
  EXPECT_EQ(px.at(25, 45), (PixelBuffer::Pixel{255, 255, 255, 255})) << "beside the shadow";
  EXPECT_EQ(px.at(5, 5), (PixelBuffer::Pixel{255, 255, 255, 255})) << "no box-shaped shadow of the holder";
}

TEST(ViewRendererTest, AViewScaledFlatDrawsNothingAndTheViewsAfterItStillDraw) {
  auto root = std::make_shared<View>(Rect{0, 0, 80, 80});
  auto flat = box({0, 0, 40, 40}, *Color::fromHex("#FF0000"));
  flat->setTransform(AffineTransform::scale(0, 1));
  root->addSubview(flat);
  root->addSubview(box({40, 40, 40, 40}, *Color::fromHex("#0000FF")));
  PixelBuffer px = render(*root);
  EXPECT_EQ(px.at(20, 20), (PixelBuffer::Pixel{255, 255, 255, 255})) << "the flat view covers nothing";
  EXPECT_EQ(px.at(60, 60), (PixelBuffer::Pixel{0, 0, 255, 255})) << "its next sibling is drawn";
}

TEST(ViewRendererTest, MaterialsBlurWhatLiesBehindThem) {
  // Black on the left half, white on the right; a material over the middle of the lower half.
  auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
  root->addSubview(box({0, 0, 50, 100}, Color::black()));
  root->addSubview(box({50, 0, 50, 100}, Color::white()));
  auto material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 20.0});
  material->setFrame({10, 50, 80, 50});
  root->addSubview(material);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.width, 100);
  EXPECT_EQ(px.at(47, 20)[0], 0) << "above the material the edge stays sharp";
  // Under the tint alone the black side would read 89 (white at 35 %); the blur brings white over the edge.
  EXPECT_GT(px.at(47, 75)[0], 130);
  EXPECT_LT(px.at(53, 75)[0], 235);
  EXPECT_LT(px.at(47, 75)[0], px.at(53, 75)[0]) << "still darker on the dark side";
}

// A subtree drawn in an appearance of its own resolves the dynamic colours
// in it, whatever the window's appearance; its surroundings keep theirs.
TEST(ViewRendererTest, AnOverriddenAppearanceDrawsItsSubtreesColoursInIt) {
  const Color label = Color::system(SystemColor::label);
  auto root = std::make_shared<View>(Rect{0, 0, 60, 20});
  root->overrideUserInterfaceStyle = UserInterfaceStyle::light;
  root->addSubview(box({0, 0, 20, 20}, label));
  auto dark = std::make_shared<View>(Rect{20, 0, 40, 20});
  dark->overrideUserInterfaceStyle = UserInterfaceStyle::dark;
  dark->addSubview(box({0, 0, 20, 20}, label));
  auto lightAgain = std::make_shared<View>(Rect{20, 0, 20, 20});
  lightAgain->overrideUserInterfaceStyle = UserInterfaceStyle::light;
  lightAgain->addSubview(box({0, 0, 20, 20}, label));
  dark->addSubview(lightAgain);
  root->addSubview(dark);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.width, 60);
  EXPECT_EQ(px.at(10, 10)[0], 0) << "the window's light label colour";
  EXPECT_EQ(px.at(30, 10)[0], 255) << "the dark subtree's label colour";
  EXPECT_EQ(px.at(50, 10)[0], 0) << "light again inside the dark subtree";
}

// A controller's own appearance is its view's: its backgrounds and its
// text draw in it.
TEST(ViewRendererTest, AControllersAppearanceDrawsItsViewsColoursAndTextInIt) {
  auto root = std::make_shared<View>(Rect{0, 0, 60, 20});
  root->overrideUserInterfaceStyle = UserInterfaceStyle::light;
  auto controller = std::make_shared<ViewController>();
  controller->overrideUserInterfaceStyle = UserInterfaceStyle::dark;
  controller->view()->setFrame({0, 0, 60, 20});
  controller->view()->backgroundColor = Color::system(SystemColor::systemBackground);
  auto label = std::make_shared<Label>(Rect{30, 0, 30, 20});
  label->setFont(Font::systemFont(40, FontWeight::black));
  label->setText("W");
  label->setClipsToBounds(true);
  controller->view()->addSubview(label);
  root->addSubview(controller->viewShared());
  PixelBuffer px = render(*root, fonts());
  ASSERT_EQ(px.width, 60);
  EXPECT_EQ(px.at(10, 10)[0], 0) << "the dark background";
  int lightest = 0;
  for (int x = 30; x < 60; ++x) {
    for (int y = 0; y < 20; ++y) lightest = std::max<int>(lightest, px.at(x, y)[0]);
  }
  EXPECT_GT(lightest, 200) << "the label's text in the dark label colour";
}

// The darkest red value in a band of rows.
int darkestIn(const PixelBuffer& px, int fromY, int toY) {
  int darkest = 255;
  for (int y = fromY; y < toY; ++y) {
    for (int x = 0; x < px.width; ++x) darkest = std::min<int>(darkest, px.at(x, y)[0]);
  }
  return darkest;
}

// A text view's text starts below its top inset; a text field's one line
// sits in the middle of its height.
TEST(ViewRendererTest, ATextViewsTextStartsAtItsTopAndATextFieldsIsCentred) {
  auto root = std::make_shared<View>(Rect{0, 0, 60, 200});
  auto view = std::make_shared<TextView>(Rect{0, 0, 60, 100});
  view->font = Font::systemFont(20, FontWeight::black);
  view->textColor = Color::black();
  view->setText("W");
  auto field = std::make_shared<TextField>(Rect{0, 100, 60, 100});
  field->font = Font::systemFont(20, FontWeight::black);
  field->textColor = Color::black();
  field->setText("W");
  root->addSubview(view);
  root->addSubview(field);
  PixelBuffer px = render(*root, fonts());
  ASSERT_EQ(px.height, 200);
  EXPECT_LT(darkestIn(px, 8, 34), 60) << "the text view's line, under its 8-point inset";
  EXPECT_EQ(darkestIn(px, 40, 100), 255) << "nothing in the rest of the text view";
  EXPECT_EQ(darkestIn(px, 100, 130), 255) << "nothing at the top of the field";
  EXPECT_LT(darkestIn(px, 135, 165), 60) << "the field's line, in its middle";
}

TEST(ViewRendererTest, ASelectedRangeShowsBehindItsTextAndNothingElseIsTinted) {
  auto make = [](TextRange selection) {
    auto root = std::make_shared<View>(Rect{0, 0, 200, 60});
    auto text = std::make_shared<AttributedTextView>(Rect{10, 10, 180, 40});
    text->isSelectable = true;
    text->setAttributedText(AttributedString("Hello world", {}));
    text->setSelectedRange(selection);
    root->addSubview(text);
    return std::make_pair(root, text);
  };
  auto [plainRoot, plain] = make({0, 0});
  auto [selectedRoot, selected] = make({0, 5});
  const PixelBuffer before = render(*plainRoot);
  const PixelBuffer after = render(*selectedRoot);
  const std::vector<Rect> segments = selected->segmentFrames({0, 5});
  ASSERT_EQ(segments.size(), 1u);
  const Rect inWindow = segments[0].offsetBy(10 + selected->textContainerOrigin().x, 10 + selected->textContainerOrigin().y);
  const PixelBuffer::Pixel white{255, 255, 255, 255};
  int tinted = 0;
  for (int y = static_cast<int>(inWindow.minY()) + 1; y < static_cast<int>(inWindow.maxY()) - 1; ++y) {
    for (int x = static_cast<int>(inWindow.minX()) + 1; x < static_cast<int>(inWindow.maxX()) - 1; ++x) {
      if (before.at(x, y) != white) continue;
      const auto p = after.at(x, y);
      EXPECT_NE(p, white) << "inside the selection at " << x << "," << y;
      tinted += p[2] > p[0];
    }
  }
  EXPECT_GT(tinted, 0) << "the selection takes the tint colour";
  const int beyond = static_cast<int>(inWindow.maxX()) + 4;
  EXPECT_EQ(after.at(beyond, static_cast<int>(inWindow.midY())), before.at(beyond, static_cast<int>(inWindow.midY())))
      << "the unselected rest";
  EXPECT_EQ(after.at(5, 5), white);
}

}  // namespace
}  // namespace zorb::ui
