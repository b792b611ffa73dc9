#include "platform/ui/render/view_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/canvas_view.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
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
  v->setBackgroundColor(color);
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

// A material panel casts its shadow from its whole outline (its blur covers
// what lies behind it), and the shadow stays outside it: a white panel over
// a white page shows its edge by its shadow, and stays white inside.
TEST(ViewRendererTest, AMaterialPanelCastsItsShadowAroundItNotThroughIt) {
  auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
  root->addSubview(box({0, 0, 100, 100}, Color::white()));
  auto holder = std::make_shared<View>(Rect{20, 20, 60, 60});  // the panel's shadow, no fill of its own
  holder->layer().shadowOpacity = 0.5;
  holder->layer().shadowRadius = 4;
  holder->layer().shadowOffset = {0, 0};
  holder->layer().shadowColor = Color::black();
  auto material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial});
  material->setFrame({0, 0, 60, 60});
  holder->addSubview(material);
  root->addSubview(holder);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.width, 100);
  EXPECT_LT(px.at(18, 50)[0], 245) << "the shadow shows just outside the panel";
  EXPECT_GT(px.at(50, 50)[0], 250) << "the page, not the shadow, shows through the panel";
  EXPECT_GT(px.at(22, 50)[0], 250) << "also just inside its edge";
  EXPECT_GT(px.at(5, 5)[0], 250) << "far from the panel";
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

// What lies under a view that hides the whole window is not drawn (a
// viewer over a page whose glow animates); a cover that lets anything of it
// show does not save its drawing.
TEST(ViewRendererTest, ViewsUnderOneThatHidesTheWholeWindowAreNotDrawn) {
  struct Case {
    const char* what;
    std::function<void(View&)> shape;
    bool drawsUnder;
  } cases[] = {
      {"an opaque cover of the window", [](View&) {}, false},
      {"a cover with rounded corners", [](View& c) { c.layer().cornerRadius = 20; }, true},
      {"a translucent cover", [](View& c) { c.setBackgroundColor(Color::black().withAlphaComponent(0.5)); }, true},
      {"a cover faded out a little", [](View& c) { c.setAlpha(0.9); }, true},
      {"a cover short of the window's edge", [](View& c) { c.setFrame({0, 10, 390, 834}); }, true},
      {"a cover turned a little", [](View& c) { c.setTransform(AffineTransform::rotation(0.1)); }, true},
  };
  ManualTimeline timeline;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = Window::make({390, 844}, {}, timeline);
    int drawn = 0;
    auto under = std::make_shared<CanvasView>();
    under->setFrame(window->bounds());
    under->draw = [&drawn](GraphicsContext&, Size) { ++drawn; };
    window->addSubview(under);
    auto cover = box(window->bounds(), Color::black());
    window->addSubview(cover);
    c.shape(*cover);
    const PixelBuffer px = render(*window);
    EXPECT_EQ(drawn > 0, c.drawsUnder);
    if (!c.drawsUnder) {
      EXPECT_EQ(px.at(195, 422)[0], 0) << "the cover itself still draws";
    }
  }
}

// The system alert's field typed into shows where typing goes: a text too
// long for it ends at the caret, at the field's trailing end; the other
// field shows no caret; after select all its whole text is marked instead.
TEST(ViewRendererTest, AnAlertsFieldTypedIntoShowsItsTextsEndAndTheCaret) {
  ManualTimeline timeline;
  auto window = Window::make({390, 844}, {}, timeline);
  window->setTextMeasurer(fonts());
  const std::string title = "Remind me every Monday at nine in the morning to water the plants";
  window->system().alerts.push_back(AlertRecord{.title = "Rename Conversation",
                                                .actions = {{"Cancel", AlertActionStyle::cancel, {}}},
                                                .textFieldPlaceholders = {"Title", "Note"},
                                                .textFieldTexts = {title, title}});
  const auto fields = shownAlertFields(*window);
  ASSERT_EQ(fields.size(), 2u);
  // The caret and the selection are the tint's blue; nothing else in a field is.
  const auto bluest = [](const PixelBuffer& px, const Rect& r) {
    int column = -1, count = 0;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        const auto p = px.at(x, y);
        if (p[2] > 200 && p[0] < 120 && p[1] < 180) {
          column = std::max(column, x);
          ++count;
        }
      }
    }
    return std::pair{column, count};
  };
  PixelBuffer px = render(*window, fonts());
  const auto [caret, caretPixels] = bluest(px, fields[0].frame);
  EXPECT_GT(caretPixels, 0) << "no caret in the field typed into";
  EXPECT_GT(caret, fields[0].frame.maxX() - 12) << "the caret is not at the long text's end";
  EXPECT_EQ(bluest(px, fields[1].frame).second, 0) << "a caret in the other field";

  window->system().alerts[0].editingTextSelected = true;
  px = render(*window, fonts());
  int marked = 0;
  const Rect& f = fields[0].frame;
  for (int x = static_cast<int>(f.minX()) + 8; x < static_cast<int>(f.maxX()) - 8; ++x) {
    const auto p = px.at(x, static_cast<int>(f.midY()) - 4);
    marked += p[2] > p[0] + 20;
  }
  EXPECT_GT(marked, static_cast<int>(f.width()) / 2) << "the selected text is not marked";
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
  root->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  root->addSubview(box({0, 0, 20, 20}, label));
  auto dark = std::make_shared<View>(Rect{20, 0, 40, 20});
  dark->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  dark->addSubview(box({0, 0, 20, 20}, label));
  auto lightAgain = std::make_shared<View>(Rect{20, 0, 20, 20});
  lightAgain->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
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
  root->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  auto controller = std::make_shared<ViewController>();
  controller->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  controller->view()->setFrame({0, 0, 60, 20});
  controller->view()->setBackgroundColor(Color::system(SystemColor::systemBackground));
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

// A sheet draws at the elevated level: in a dark window its system
// backgrounds (its own and a grouped one inside it) are lighter than the
// black presenter behind, as on a phone; a cover is not elevated.
TEST(ViewRendererTest, ADarkSheetDrawsItsBackgroundsAtTheElevatedLevel) {
  for (const bool cover : {false, true}) {
    SCOPED_TRACE(cover ? "cover" : "sheet");
    ManualTimeline clock;
    TraitCollection dark = TraitCollection::phone();
    dark.userInterfaceStyle = UserInterfaceStyle::dark;
    auto window = Window::make({100, 200}, {}, clock, dark);
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    root->view()->setBackgroundColor(Color::system(SystemColor::systemBackground));
    auto sheet = std::make_shared<ViewController>();
    if (cover) sheet->modalPresentationStyle = ModalPresentationStyle::fullScreen;
    sheet->view()->addSubview(box({0, 100, 100, 40}, Color::system(SystemColor::systemGroupedBackground)));
    if (cover) sheet->view()->setBackgroundColor(Color::system(SystemColor::systemBackground));
    root->present(sheet, false);
    window->layoutIfNeeded();
    PixelBuffer px = render(*window);
    const int shown = cover ? 0x00 : 0x1C;
    EXPECT_EQ(px.at(50, 5)[0], cover ? 0x00 : 0x00) << "the presenter above the sheet";
    EXPECT_EQ(px.at(50, 190)[0], shown) << "the sheet's own background";
    EXPECT_EQ(px.at(50, sheet->view()->frame().minY() + 120)[0], shown) << "a grouped background inside it";
  }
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

  // Empty, both show their placeholder in the placeholder's grey, not in
  // the black their text would take.
  view->setText("");
  view->placeholder = "W";
  field->setText("");
  field->placeholder = "W";
  px = render(*root, fonts());
  for (const auto& [top, what] : {std::pair{8, "the text view's placeholder"}, std::pair{135, "the field's placeholder"}}) {
    const int darkest = darkestIn(px, top, top + 26);
    EXPECT_GT(darkest, 100) << what << " is grey";
    EXPECT_LT(darkest, 255) << what << " shows";
  }
}

// A sheet with a background of its own still has its top corners rounded
// and clipped, and a grabber drawn over its content when it asks for one.
TEST(ViewRendererTest, ASheetRoundsItsTopCornersOverItsOwnBackgroundAndDrawsItsGrabber) {
  for (const bool grabber : {false, true}) {
    SCOPED_TRACE(grabber ? "with a grabber" : "without");
    ManualTimeline clock;
    auto window = Window::make({200, 400}, {}, clock);
    window->setBackgroundColor(Color::white());
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto sheet = std::make_shared<ViewController>();
    sheet->view()->setBackgroundColor(*Color::fromHex("#FF0000"));
    sheet->sheetPresentationController().preferredCornerRadius = 20;
    sheet->sheetPresentationController().prefersGrabberVisible = grabber;
    root->present(sheet, false);
    const int top = static_cast<int>(sheet->view()->frame().minY());
    PixelBuffer px = render(*window);
    ASSERT_EQ(px.width, 200);
    auto red = [&](int x, int y) { return px.at(x, y)[0] > 200 && px.at(x, y)[1] < 60; };
    EXPECT_FALSE(red(1, top + 1)) << "the rounded top-left corner";
    EXPECT_FALSE(red(198, top + 1)) << "the rounded top-right corner";
    EXPECT_TRUE(red(1, px.height - 2)) << "square bottom corners";
    EXPECT_TRUE(red(100, top + 20));
    EXPECT_EQ(red(100, top + 7), !grabber) << "the grabber near the top, centred";
    EXPECT_TRUE(red(60, top + 7)) << "the grabber is short";
  }
}

// A white sheet over a white page has an edge on a phone: at its full
// height the page behind is pushed back and dimmed over black, at its medium
// detent only dimmed; gone with the sheet.
TEST(ViewRendererTest, APhoneSheetDrawsItsPresenterPushedBackAndDimmed) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  root->view()->setBackgroundColor(Color::white());
  auto sheet = std::make_shared<ViewController>();
  sheet->view()->setBackgroundColor(Color::white());
  sheet->sheetPresentationController().detents = {SheetDetent::medium(), SheetDetent::large()};
  sheet->sheetPresentationController().selectedDetentIdentifier = "large";
  root->present(sheet, false);
  window->layoutIfNeeded();
  auto grey = [](const PixelBuffer& px, int x, int y) { return static_cast<int>(px.at(x, y)[0]); };
  const int dimmedWhite = 153;  // white under black at 0.4
  PixelBuffer px = render(*window);
  EXPECT_EQ(grey(px, 195, 20), 0) << "the window's black above the presenter";
  EXPECT_EQ(grey(px, 8, 52), 0) << "and beside it";
  EXPECT_NEAR(grey(px, 195, 52), dimmedWhite, 2) << "the strip of the dimmed presenter above the sheet";
  EXPECT_EQ(grey(px, 17, 48), 0) << "its rounded top corner";
  EXPECT_EQ(grey(px, 195, 400), 255) << "the sheet";

  sheet->selectDetent("medium");
  px = render(*window);
  EXPECT_NEAR(grey(px, 195, 20), dimmedWhite, 2) << "the whole presenter dimmed in place";
  EXPECT_NEAR(grey(px, 2, 300), dimmedWhite, 2);
  EXPECT_EQ(grey(px, 195, 700), 255) << "the sheet";

  root->dismiss(false);
  px = render(*window);
  EXPECT_EQ(grey(px, 195, 20), 255);
  EXPECT_EQ(grey(px, 8, 52), 255);
}

// Siblings draw by their layers' z position, equal ones in order, and the
// one drawn on top takes the touch.
TEST(ViewRendererTest, SiblingsDrawAndTakeTouchesByTheirZPosition) {
  auto root = std::make_shared<View>(Rect{0, 0, 30, 10});
  auto raised = box({0, 0, 20, 10}, *Color::fromHex("#FF0000"));
  raised->layer().zPosition = 1;
  auto plain = box({10, 0, 20, 10}, *Color::fromHex("#0000FF"));
  root->addSubview(raised);
  root->addSubview(plain);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.width, 30);
  EXPECT_EQ(px.at(15, 5)[0], 255) << "the raised view over the later one";
  EXPECT_EQ(px.at(25, 5)[2], 255);
  EXPECT_EQ(root->hitTest({15, 5}), raised.get());
  EXPECT_EQ(root->hitTest({25, 5}), plain.get());
}

// One-point black stripes on a 40 x 100 page, for blurs to wipe out.
std::shared_ptr<View> stripedPage() {
  auto root = std::make_shared<View>(Rect{0, 0, 40, 100});
  for (int x = 0; x < 40; x += 2) root->addSubview(box({double(x), 0, 1, 100}, Color::black()));
  return root;
}

// A blur of radius 8 over the whole page.
std::shared_ptr<VisualEffectView> pageBlur() {
  auto blur = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::regular, false, 8, false});
  blur->setFrame({0, 0, 40, 100});
  return blur;
}

// A one-pixel-wide strength mask whose row y has the alpha `alpha(y)`.
PixelBuffer columnMask(const std::function<int(int)>& alpha) {
  PixelBuffer mask(1, 100);
  for (int y = 0; y < 100; ++y) mask.rgba[static_cast<size_t>(y) * 4 + 3] = static_cast<std::uint8_t>(alpha(y));
  return mask;
}

// How far the stripes in row y still stand apart: 255 sharp, near 0 blurred.
int stripeContrast(const PixelBuffer& px, int y) {
  int low = 255, high = 0;
  for (int x = 10; x < 30; ++x) {
    low = std::min<int>(low, px.at(x, y)[0]);
    high = std::max<int>(high, px.at(x, y)[0]);
  }
  return high - low;
}

// A blur with a strength mask fades along it: the blurred half mixes the
// stripes below, the clear half leaves them sharp, with no tint and no
// edge between the two.
TEST(ViewRendererTest, AProgressiveBlurFadesAlongItsMaskWithoutATint) {
  auto root = stripedPage();
  auto blur = pageBlur();
  blur->strengthMask = columnMask([](int y) { return y < 50 ? 255 : 0; });
  root->addSubview(blur);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.height, 100);
  EXPECT_LT(stripeContrast(px, 10), 40) << "blurred where the mask is opaque";
  EXPECT_EQ(stripeContrast(px, 90), 255) << "sharp where it is clear";
  EXPECT_NEAR(px.at(20, 10)[0], 128, 30) << "grey from the stripes, not a tint";
  EXPECT_EQ(px.at(20, 10)[0], px.at(20, 10)[2]) << "no colour cast";
}

// Along a mask that fades from opaque to clear, the blur's radius fades with
// it, as a variable blur's does: at half strength one-point stripes are
// blurred away at half the radius, not shown sharp at half their contrast;
// near the clear end they stay sharp.
TEST(ViewRendererTest, AProgressiveBlursRadiusFollowsItsMask) {
  auto root = stripedPage();
  auto blur = pageBlur();
  blur->strengthMask = columnMask([](int y) { return 255 - y * 255 / 99; });
  root->addSubview(blur);
  PixelBuffer px = render(*root);
  ASSERT_EQ(px.height, 100);
  EXPECT_LT(stripeContrast(px, 5), 20) << "blurred at the opaque end";
  EXPECT_LT(stripeContrast(px, 50), 40) << "half the radius still blurs one-point stripes away";
  EXPECT_GT(stripeContrast(px, 98), 200) << "sharp at the clear end";
}

// A blur inside a view under a mask blurs what lies behind the view, as it
// would without the mask; where the mask does not reach the stripes stay
// sharp. A mask that is one filled rectangle (a bar's blurred backdrop cut
// to its edge) clips; one that fades (a list's bottom fade) has the view
// drawn apart in a bitmap of its own, where the blur found only the
// bitmap's empty pixels and a glass button in the list showed the page's
// stripes sharp through it.
TEST(ViewRendererTest, ABlurUnderAMaskBlursWhatLiesBehindTheMaskedView) {
  auto rectangle = std::make_shared<ShapeView>();
  rectangle->setFrame({0, 0, 40, 60});
  rectangle->fillColor = Color::black();
  auto fade = std::make_shared<GradientView>();
  fade->setFrame({0, 0, 40, 100});
  fade->stops = {{0, Color::black()}, {0.5, Color::black()}, {0.9, Color::clear()}, {1, Color::clear()}};
  const struct {
    const char* name;
    std::shared_ptr<View> mask;
    int blurredRow, sharpRow;
  } cases[] = {{"a rectangle", rectangle, 30, 90}, {"a fade", fade, 20, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = stripedPage();
    auto masked = std::make_shared<View>(Rect{0, 0, 40, 100});
    masked->addSubview(pageBlur());
    masked->layer().mask = c.mask;
    root->addSubview(masked);
    PixelBuffer px = render(*root);
    ASSERT_EQ(px.height, 100);
    EXPECT_LT(stripeContrast(px, c.blurredRow), 40) << "the blur inside the mask found nothing behind it";
    EXPECT_NEAR(px.at(20, c.blurredRow)[0], 128, 30) << "grey from the stripes";
    EXPECT_EQ(stripeContrast(px, c.sharpRow), 255) << "the mask does not reach here";
  }
}

// An alert the window shows is drawn over it (dimmed, the alert in the
// middle with its buttons' blue text) until it is answered; an open menu
// is drawn below the button it came from until it closes.
TEST(ViewRendererTest, AlertsAndTheOpenMenuAreDrawnOverTheirWindowUntilTheyEnd) {
  ManualTimeline clock;
  auto window = Window::make({300, 600}, {}, clock);
  window->setBackgroundColor(Color::white());
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  auto button = std::make_shared<Button>(Rect{20, 100, 80, 40});
  button->menu = Menu::make("", {MenuAction::make("Copy", [] {}), MenuAction::make("Share", [] {})});
  root->view()->addSubview(button);
  auto blueIn = [](const PixelBuffer& px, Rect r) {
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        if (px.at(x, y)[2] > 150 && px.at(x, y)[0] < 100) return true;
      }
    }
    return false;
  };

  auto alert = AlertController::make("Delete chat?", "This cannot be undone.");
  alert->addAction({"Cancel", AlertActionStyle::cancel, {}});
  alert->addAction({"Keep", AlertActionStyle::defaultStyle, {}});
  root->present(alert, false);
  PixelBuffer shown = render(*window, fonts());
  ASSERT_EQ(shown.width, 300);
  EXPECT_LT(shown.at(5, 5)[0], 230) << "the window is dimmed";
  EXPECT_GT(shown.at(150, 300)[0], shown.at(5, 5)[0]) << "the alert is lighter than the dimmed window";
  EXPECT_TRUE(blueIn(shown, {15, 250, 270, 120})) << "its buttons' titles";
  ASSERT_TRUE(window->system().chooseAlertAction(0, "Keep"));
  PixelBuffer answered = render(*window);
  EXPECT_EQ(answered.at(5, 5)[0], 255);
  EXPECT_EQ(answered.at(150, 300)[0], 255);

  ASSERT_TRUE(button->presentMenu());
  const std::optional<Rect> menu = openMenuFrame(*window);
  ASSERT_TRUE(menu);
  EXPECT_NEAR(menu->minY(), 148, 1e-9) << "below the button";
  EXPECT_EQ(menu->height(), 88) << "two rows";
  PixelBuffer open = render(*window);
  EXPECT_LT(open.at(static_cast<int>(menu->midX()), static_cast<int>(menu->minY()) + 2)[2], 255) << "the menu's card";
  ASSERT_TRUE(window->system().chooseMenuAction("Copy"));
  EXPECT_FALSE(openMenuFrame(*window));
  EXPECT_EQ(render(*window).at(static_cast<int>(menu->midX()), static_cast<int>(menu->minY()) + 2)[2], 255);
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
