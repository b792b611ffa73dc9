/*
 * Builds small view trees by hand, runs layoutAudit over them and checks which findings come back
 * and how they name the views involved. Small helpers add labels and images to a parent and reduce
 * findings to a list of kind names. Cases that must be reported stand beside close variants that
 * must not, and some trees are changed and audited again to show that one property decides the
 * outcome.
 */
#include "platform/ui/testing/layout_audit.h"

#include <gtest/gtest.h>

#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::ui {
namespace {

// A 200 x 200 root to build small trees in.
std::shared_ptr<View> makeRoot() { return View::make({0, 0, 200, 200}); }

// The frame is in the parent's coordinates. Call order matters: a later label is drawn over an
// earlier one, and its place among the parent's subviews becomes the index in a finding's path.
std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, const std::string& text, int lines = 0,
                                LineBreakMode mode = LineBreakMode::byWordWrapping) {
  auto label = std::make_shared<Label>(frame);
  label->setText(text);
  label->setNumberOfLines(lines);
  label->setLineBreakMode(mode);
  parent.addSubview(label);
  return label;
}

std::shared_ptr<ImageView> addImage(View& parent, const Rect& frame, Image image) {
  auto view = std::make_shared<ImageView>(image);
  view->setFrame(frame);
  parent.addSubview(view);
  return view;
}

// Keeps order and repeats, so comparing the result with a list also checks how many findings there
// are and in what order; no findings give an empty list.
std::vector<std::string> kinds(const std::vector<LayoutFinding>& findings) {
  std::vector<std::string> out;
  for (const LayoutFinding& f : findings) out.emplace_back(layoutFindingKindName(f.kind));
  return out;
}

const std::string kLong = "a sentence long enough to need several lines at this width";

TEST(LayoutAuditTest, TextCutByItsFrameIsAFindingUnlessTheViewDeclaresTruncation) {
  static const struct {
    const char* name;
    int lines;
    LineBreakMode mode;
    Rect frame;
    bool found;
  } cases[] = {
      {"wrapping in a frame one line high", 0, LineBreakMode::byWordWrapping, {0, 0, 120, 16}, true},
      {"one line that clips", 1, LineBreakMode::byClipping, {0, 0, 120, 40}, true},
      {"a line limit that truncates", 2, LineBreakMode::byTruncatingTail, {0, 0, 120, 40}, false},
      {"wrapping with room for every line", 0, LineBreakMode::byWordWrapping, {0, 0, 120, 190}, false},
  };
  for (const auto& c : cases) {
    auto root = makeRoot();
    addLabel(*root, c.frame, kLong, c.lines, c.mode);
    const auto findings = layoutAudit(*root);
    EXPECT_EQ(kinds(findings), c.found ? std::vector<std::string>{"text-cut"} : std::vector<std::string>{}) << c.name;
    // EXPECT_EQ lets the test go on after a mismatch, and two rows expect nothing, so findings[0]
    // may be read only behind this guard.
    if (!findings.empty()) {
      EXPECT_EQ(findings[0].text, kLong);
      // The view's name shortens a long text to its first 40 characters and an ellipsis, while the
      // finding's text keeps all 58.
      EXPECT_EQ(findings[0].view, "Label \"a sentence long enough to need several l…\"");
      EXPECT_EQ(findings[0].path, "View/Label[0]");
      EXPECT_EQ(findings[0].limit, c.frame);
    }
  }
}

TEST(LayoutAuditTest, TextStillFadingInIsNotDrawnSoNotCut) {
  // A text view one line high whose text has a second line: cut, unless
  // that line is still clear, fading in as the reply streams.
  for (bool fading : {false, true}) {
    auto root = makeRoot();
    auto view = std::make_shared<AttributedTextView>(Rect{0, 0, 200, 40});
    view->textContainerInset = {};
    AttributedString text("Shown\nFading in");
    TextAttributes clear;
    clear.foregroundColor = Color::black().withAlphaComponent(fading ? 0 : 1);
    // The range is a start and a length: "Shown\n" takes 6 of the 15 characters, leaving the 9 of
    // "Fading in". The first line keeps its colour in both passes.
    text.fillAttributes(clear, {6, text.length() - 6});
    view->setAttributedText(text);
    // The text must be set before this, since the height comes from its layout. Only the height
    // shrinks, to that of line one; with the inset cleared, no room is left for line two.
    view->setFrame({0, 0, 200, view->textLayout().lines.front().rect.height()});
    root->addSubview(view);
    EXPECT_EQ(kinds(layoutAudit(*root)), fading ? std::vector<std::string>{} : std::vector<std::string>{"text-cut"})
        << (fading ? "fading" : "shown");
  }
}

TEST(LayoutAuditTest, TextOverTextIsAFindingUnlessAFillDrawnBetweenCoversIt) {
  auto root = makeRoot();
  addLabel(*root, {10, 10, 150, 20}, "Behind");
  addLabel(*root, {20, 12, 150, 20}, "In front");
  const auto findings = layoutAudit(*root);
  ASSERT_EQ(kinds(findings), std::vector<std::string>{"text-overlap"});
  EXPECT_EQ(findings[0].view, "Label \"In front\"");
  EXPECT_EQ(findings[0].other, "Label \"Behind\"");
  EXPECT_EQ(findings[0].otherPath, "View/Label[0]");
  // The labels span x 10 to 160 and 20 to 170, y 10 to 30 and 12 to 32, so they share 140 x 18.
  EXPECT_TRUE(findings[0].frame.intersects(findings[0].limit));

  // A sheet over the first text hides it.
  auto covered = makeRoot();
  addLabel(*covered, {10, 10, 150, 20}, "Behind");
  auto sheet = View::make({0, 0, 200, 100});
  sheet->setBackgroundColor(Color::white());
  covered->addSubview(sheet);
  addLabel(*sheet, {20, 12, 150, 20}, "In front");
  EXPECT_TRUE(layoutAudit(*covered).empty());

  // So does a material blurring it past reading.
  auto blurred = makeRoot();
  addLabel(*blurred, {10, 10, 150, 20}, "Behind");
  auto material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::regular, false});
  material->setFrame({0, 0, 200, 200});
  material->effectFraction = 0.3;
  blurred->addSubview(material);
  addLabel(*blurred, {20, 12, 150, 20}, "In front");
  EXPECT_TRUE(layoutAudit(*blurred).empty());

  // A faint fill does not, and texts side by side or the same text drawn
  // twice in one place (a shadow) are no finding.
  sheet->setBackgroundColor(Color::white().withAlphaComponent(0.2));
  EXPECT_EQ(kinds(layoutAudit(*covered)), std::vector<std::string>{"text-overlap"});
  auto apart = makeRoot();
  addLabel(*apart, {10, 10, 60, 20}, "Left");
  addLabel(*apart, {100, 10, 60, 20}, "Right");
  // Starts at y 30, exactly where "Left" ends: edges that touch are not an overlap.
  addLabel(*apart, {10, 30, 60, 20}, "Below");
  addLabel(*apart, {100, 60, 60, 20}, "Twice");
  addLabel(*apart, {100, 60, 60, 20}, "Twice");
  // A menu over a blurred backdrop.
  auto backdrop = std::make_shared<NodeView>("Modifier");
  backdrop->setFrame({0, 100, 200, 100});
  backdrop->blurRadius = 8;
  apart->addSubview(backdrop);
  // Lands at y 110 to 130 in the root, beneath the menu item at 112 to 132. It is blurred because
  // it sits inside the backdrop; the menu item is added to the root and stays sharp.
  addLabel(*backdrop, {10, 10, 150, 20}, "Blurred");
  addLabel(*apart, {20, 112, 150, 20}, "Menu item");
  EXPECT_TRUE(layoutAudit(*apart).empty());
}

TEST(LayoutAuditTest, TextAndImagesBeyondTheWindowOrAClippingParentAreFindings) {
  auto root = makeRoot();
  addLabel(*root, {-30, 10, 150, 20}, "Off the edge");
  auto card = View::make({20, 100, 100, 60});
  card->setClipsToBounds(true);
  root->addSubview(card);
  addImage(*card, {70, 10, 40, 40}, Image::systemNamed("xmark", 40));
  const auto findings = layoutAudit(*root);
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
  // ASSERT ends the test unless both findings are there for the reads below.
  ASSERT_EQ(kinds(findings), (std::vector<std::string>{"outside-window", "clipped-by-parent"}));
  EXPECT_EQ(findings[0].limit, (Rect{0, 0, 200, 200}));
  EXPECT_EQ(findings[1].view, "ImageView xmark");
  // The index counts subviews of whatever type: the card is the root's only plain View, but it
  // comes after a label, hence 1.
  EXPECT_EQ(findings[1].otherPath, "View/View[1]");
  // Frames are reported in root coordinates and uncropped: 20 + 70, 100 + 10 and the full 40 x 40.
  EXPECT_EQ(findings[1].frame, (Rect{90, 110, 40, 40}));
  EXPECT_EQ(findings[1].limit, (Rect{20, 100, 100, 60}));

  // A parent that does not clip lets its content show: no finding.
  card->setClipsToBounds(false);
  EXPECT_EQ(kinds(layoutAudit(*root)), std::vector<std::string>{"outside-window"});
}

TEST(LayoutAuditTest, HiddenTransparentAndScrolledAwayViewsAreNoFindings) {
  auto root = makeRoot();
  addLabel(*root, {-30, 10, 100, 20}, "Hidden")->setHidden(true);
  addLabel(*root, {-30, 40, 100, 20}, "Transparent")->setAlpha(0);
  auto faded = View::make({0, 0, 200, 200});
  faded->setAlpha(0);
  root->addSubview(faded);
  addImage(*faded, {10, 10, 20, 20}, Image::systemNamed("no.such.symbol", 20));
  // A pager: three pages side by side, the first shown; and a list
  // scrolled down.
  auto pager = std::make_shared<ScrollView>(Rect{0, 100, 200, 100});
  root->addSubview(pager);
  // Pages start at x 10, 210 and 410 in a pager 200 wide, so the last two lie wholly beyond what
  // it shows.
  for (int page = 0; page < 3; ++page) addLabel(*pager, {page * 200.0 + 10, 10, 180, 20}, "Page");
  auto list = std::make_shared<ScrollView>(Rect{0, 0, 200, 100});
  root->addSubview(list);
  addLabel(*list, {10, 10, 180, 20}, "Scrolled above");
  list->setContentOffset({0, 80});
  // A page parked beside the window, moved in by its owner when shown, and
  // a row folded away inside a clipping parent of no height.
  auto parked = View::make({200, 0, 200, 200});
  root->addSubview(parked);
  // Lies at x 210 to 390, wholly outside the window, unlike the label in the test above that
  // straddles the edge and is reported.
  addLabel(*parked, {10, 10, 180, 20}, "Next page");
  auto folded = View::make({0, 60, 200, 0});
  folded->setClipsToBounds(true);
  root->addSubview(folded);
  addLabel(*folded, {10, 0, 180, 20}, "Folded");
  // A picture cropped to fill its card, and one filling the window.
  auto card = View::make({0, 120, 100, 60});
  card->setClipsToBounds(true);
  root->addSubview(card);
  // Overhangs the 100 wide card by 20 on both sides. This bitmap may be cropped, while the symbol
  // cut by its card in the test above is a finding.
  addImage(*card, {-20, 0, 140, 60}, Image::fromPixels(PixelBuffer(4, 4)));
  addImage(*root, {-50, -50, 300, 300}, Image::fromPixels(PixelBuffer(4, 4)));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(layoutAudit(*root).empty()) << describe(layoutAudit(*root).front());
}

TEST(LayoutAuditTest, ImagesDrawnAsTheMissingArtworkStandInAreFindings) {
  static const struct {
    const char* name;
    Image image;
    bool missing;
  } cases[] = {
      {"a symbol with an icon", Image::systemNamed("xmark", 20), false},
      {"a symbol without one", Image::systemNamed("no.such.symbol", 20), true},
      {"an asset with a placeholder", Image::named("zorb-bolt", {20, 20}), false},
      {"an asset without one", Image::named("no-such-asset", {20, 20}), true},
      {"a bitmap", Image::fromPixels(PixelBuffer(4, 4)), false},
  };
  for (const auto& c : cases) {
    auto root = makeRoot();
    addImage(*root, {10, 10, 20, 20}, c.image);
    const auto findings = layoutAudit(*root);
    EXPECT_EQ(kinds(findings), c.missing ? std::vector<std::string>{"missing-artwork"} : std::vector<std::string>{})
        << c.name;
    if (!findings.empty()) {
      EXPECT_EQ(findings[0].text, c.image.name());
      // For this kind, other tells which sort of artwork is missing instead of naming a second
      // view.
      EXPECT_EQ(findings[0].other, c.image.isSymbol() ? "symbol" : "asset");
    }
  }
}

}  // namespace
}  // namespace zorb::ui
