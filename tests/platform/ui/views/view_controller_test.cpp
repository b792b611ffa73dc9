#include "platform/ui/views/view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

class Logged : public ViewController {
 public:
  Logged(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { add("load"); }
  void viewWillAppear(bool) override { add("willAppear"); }
  void viewDidAppear(bool) override { add("didAppear"); }
  void viewWillDisappear(bool) override { add("willDisappear"); }
  void viewDidDisappear(bool) override { add("didDisappear"); }
  void viewWillLayoutSubviews() override { add("willLayout"); }
  void viewDidLayoutSubviews() override { add("didLayout"); }
  void viewSafeAreaInsetsDidChange() override { add("safeArea"); }
  void traitCollectionDidChange(const TraitCollection&) override { add("traits"); }

 private:
  void add(const char* what) { log_->push_back(name_ + ":" + what); }
  std::string name_;
  std::vector<std::string>* log_;
};

class ViewControllerTest : public ::testing::Test {
 protected:
  ManualTimeline clock;
  std::shared_ptr<Window> window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  std::vector<std::string> log;
};

TEST_F(ViewControllerTest, RootGoesThroughLoadAppearAndLayoutInOrder) {
  auto root = std::make_shared<Logged>("root", &log);
  auto child = std::make_shared<Logged>("child", &log);
  window->setRootViewController(root);
  root->addChild(child);
  root->view()->addSubview(child->viewShared());
  child->didMoveToParent(root.get());
  window->layoutIfNeeded();
  EXPECT_EQ(log, (std::vector<std::string>{"root:load", "root:willAppear", "root:didAppear",
                                           "child:load", "child:willAppear", "child:didAppear",
                                           "root:safeArea", "root:willLayout", "root:didLayout",
                                           "child:willLayout", "child:didLayout"}));
  EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 390, 844}));

  log.clear();
  TraitCollection dark = window->windowTraits();
  dark.userInterfaceStyle = UserInterfaceStyle::dark;
  window->setWindowTraits(dark);
  EXPECT_EQ(log, (std::vector<std::string>{"root:traits", "child:traits"}));
}

TEST_F(ViewControllerTest, SheetUsesDetentsAndLeavesThePresenterShown) {
  auto root = std::make_shared<Logged>("root", &log);
  auto sheet = std::make_shared<Logged>("sheet", &log);
  window->setRootViewController(root);
  sheet->sheetPresentationController().detents = {SheetDetent::medium(), SheetDetent::large()};
  log.clear();
  bool done = false;
  root->present(sheet, true, [&] { done = true; });
  EXPECT_EQ(root->presentedViewController(), sheet.get());
  // Smallest detent first: half of 844 - 47 - 10.
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 844 - 394, 390, 394}));
  EXPECT_FALSE(done);
  clock.advance(0.3);
  EXPECT_TRUE(done);
  EXPECT_EQ(log, (std::vector<std::string>{"sheet:load", "sheet:willAppear", "sheet:didAppear"}));
  sheet->selectDetent("large");
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 57, 390, 787}));

  log.clear();
  sheet->dismiss(false);
  EXPECT_EQ(log, (std::vector<std::string>{"sheet:willDisappear", "sheet:didDisappear"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// On a phone the presenter is dimmed behind a sheet at every detent larger
// than the largest undimmed one (all of them when none is named); at the
// full height a sheet also pushes a full-screen presenter back: drawn 16
// points in from each side, its top at the top of the safe area, its
// corners rounded, over a black window, while its views keep their places.
// Both are undone as the sheet comes down or leaves.
class CompactSheetTest : public ViewControllerTest {
 protected:
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  void SetUp() override { window->setRootViewController(root); }
  View* dimming() const {
    for (const auto& v : window->subviews()) {
      if (v->accessibilityIdentifier() == "sheet.dimming") return v.get();
    }
    return nullptr;
  }
  bool pushedBack() const { return !root->view()->layer().drawingTransform.isIdentity(); }
  // Where the presenter is drawn, in the window.
  Rect drawnFrame() const {
    const View& v = *root->view();
    const Rect b = v.bounds();
    return v.layer().drawingTransform.apply(Rect{-b.width() / 2, -b.height() / 2, b.width(), b.height()})
        .offsetBy(v.center().x, v.center().y);
  }
  void expectRestored() {
    EXPECT_EQ(dimming(), nullptr);
    EXPECT_FALSE(pushedBack());
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(root->view()->layer().cornerRadius, 0);
    EXPECT_FALSE(root->view()->layer().drawingClipsToBounds);
    EXPECT_FALSE(window->backgroundColor().has_value());
  }
};

TEST_F(CompactSheetTest, AFullHeightSheetDimsAndPushesBackItsPresenterUntilItLeaves) {
  auto sheet = std::make_shared<ViewController>();
  root->present(sheet, true);
  ASSERT_NE(dimming(), nullptr);
  EXPECT_EQ(dimming()->frame(), window->bounds());
  EXPECT_EQ(dimming()->backgroundColor(), Color::gray(0, 0.4));
  const auto& all = window->subviews();
  auto layer = [&](const View* v) {
    return std::find_if(all.begin(), all.end(), [v](auto& s) { return s.get() == v; }) - all.begin();
  };
  EXPECT_EQ(layer(root->view()) + 1, layer(dimming()));
  EXPECT_EQ(layer(dimming()) + 1, layer(sheet->view()));
  const Rect f = drawnFrame();
  EXPECT_NEAR(f.minX(), 16, 1e-9);
  EXPECT_NEAR(f.width(), 358, 1e-9);
  EXPECT_NEAR(f.minY(), 47, 1e-9);
  EXPECT_NEAR(f.height(), 844 * 358.0 / 390, 1e-9);
  EXPECT_LT(f.minY(), sheet->view()->frame().minY()) << "a strip of the presenter shows above the sheet";
  EXPECT_EQ(root->view()->frame(), window->bounds()) << "its views keep their places";
  EXPECT_TRUE(root->view()->transform().isIdentity());
  EXPECT_EQ(root->view()->layer().cornerRadius, 10);
  EXPECT_TRUE(root->view()->layer().drawingClipsToBounds);
  EXPECT_FALSE(root->view()->clipsToBounds()) << "what lies beyond its edges is not cut off for layout";
  EXPECT_EQ(window->backgroundColor(), Color::black());
  root->dismiss(true);
  expectRestored();
  clock.advance(0.3);

  // A swipe down undoes it too, and a presenter's own look comes back.
  root->view()->layer().cornerRadius = 4;
  window->setBackgroundColor(Color::white());
  root->present(sheet, false);
  EXPECT_TRUE(pushedBack());
  EXPECT_TRUE(sheet->interactiveDismiss());
  EXPECT_EQ(root->view()->layer().cornerRadius, 4);
  EXPECT_EQ(window->backgroundColor(), Color::white());
  EXPECT_FALSE(pushedBack());
}

TEST_F(CompactSheetTest, TheDetentAndTheLargestUndimmedDetentDecideDimmingAndPushingBack) {
  const struct {
    const char* name;
    std::optional<std::string> undimmed;
    const char* detent;
    bool dims;
    bool pushesBack;
  } cases[] = {
      {"medium, none undimmed", std::nullopt, "medium", true, false},
      {"large, none undimmed", std::nullopt, "large", true, true},
      {"medium, medium undimmed", "medium", "medium", false, false},
      {"large, medium undimmed", "medium", "large", true, true},
      {"large, large undimmed", "large", "large", false, false},
      {"an unknown name", "huge", "medium", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = std::make_shared<ViewController>();
    sheet->sheetPresentationController().detents = {SheetDetent::medium(), SheetDetent::large()};
    sheet->sheetPresentationController().largestUndimmedDetentIdentifier = c.undimmed;
    root->present(sheet, false);
    sheet->selectDetent(c.detent);
    EXPECT_EQ(dimming() != nullptr, c.dims);
    EXPECT_EQ(pushedBack(), c.pushesBack);
    // Back down to the smallest detent and up again.
    sheet->selectDetent("medium");
    EXPECT_FALSE(pushedBack());
    sheet->selectDetent(c.detent);
    EXPECT_EQ(pushedBack(), c.pushesBack);
    root->dismiss(false);
    expectRestored();
  }
}

// Only a full-screen presenter is pushed back: a sheet over a sheet dims
// what lies below it, and a cover over a sheet brings the presenter
// forward until it goes.
TEST_F(CompactSheetTest, ASheetOverASheetOnlyDimsAndACoverTakesThePushBackAlong) {
  auto first = std::make_shared<ViewController>();
  auto second = std::make_shared<ViewController>();
  root->present(first, false);
  const Rect pushed = drawnFrame();
  EXPECT_TRUE(pushedBack());
  first->present(second, false);
  EXPECT_EQ(drawnFrame(), pushed);
  EXPECT_TRUE(first->view()->layer().drawingTransform.isIdentity());
  EXPECT_EQ(std::count_if(window->subviews().begin(), window->subviews().end(),
                          [](auto& v) { return v->accessibilityIdentifier() == "sheet.dimming"; }),
            2);
  first->dismiss(false);
  EXPECT_EQ(drawnFrame(), pushed);

  auto cover = std::make_shared<ViewController>();
  cover->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  first->present(cover, false);
  expectRestored();
  cover->dismiss(false);
  EXPECT_EQ(drawnFrame(), pushed);
  root->dismiss(false);
  expectRestored();
}

// In a regular-width window a sheet is a card in the middle, whatever its
// detents: as wide as readable content and nearly as high as the window
// (page sizing), or of the form size or its preferred content size (form
// sizing), all its corners rounded, over a dimmed presenter. A tap on the
// dimming dismisses it as a swipe would, unless it is modal.
class RegularWidthSheetTest : public ViewControllerTest {
 protected:
  std::shared_ptr<Window> tablet = Window::make({1024, 1366}, {24, 0, 20, 0}, clock, TraitCollection::pad());
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  void SetUp() override { tablet->setRootViewController(root); }
  View* dimming() const {
    for (const auto& v : tablet->subviews()) {
      if (v->accessibilityIdentifier() == "sheet.dimming") return v.get();
    }
    return nullptr;
  }
  std::ptrdiff_t layer(const View* v) const {
    const auto& all = tablet->subviews();
    return std::find_if(all.begin(), all.end(), [v](auto& s) { return s.get() == v; }) - all.begin();
  }
  void tapBesideTheCard() {
    tablet->touchDown(1, {30, 700});
    tablet->touchUp(1, {30, 700});
  }
};

TEST_F(RegularWidthSheetTest, ASheetIsACentredCardOfItsSizingOverADimmedPresenter) {
  // The safe area is 1024 x 1322 from y 24; the card keeps 20 from its edges.
  const struct {
    const char* name;
    ModalPresentationStyle style;
    bool pageSizing;
    Size preferred;
    Rect frame;
  } cases[] = {
      {"page sheet", ModalPresentationStyle::pageSheet, true, {}, {160, 44, 704, 1282}},
      {"automatic", ModalPresentationStyle::automatic, true, {}, {160, 44, 704, 1282}},
      {"form sizing", ModalPresentationStyle::automatic, false, {}, {222, 375, 580, 620}},
      {"form sheet", ModalPresentationStyle::formSheet, true, {}, {222, 375, 580, 620}},
      {"preferred size", ModalPresentationStyle::formSheet, true, {0, 390}, {222, 490, 580, 390}},
      {"too tall", ModalPresentationStyle::formSheet, true, {800, 2000}, {112, 44, 800, 1282}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = std::make_shared<ViewController>();
    sheet->modalPresentationStyle = c.style;
    sheet->preferredContentSize = c.preferred;
    sheet->sheetPresentationController().prefersPageSizing = c.pageSizing;
    sheet->sheetPresentationController().detents = {SheetDetent::medium(), SheetDetent::large()};
    root->present(sheet, false);
    EXPECT_EQ(sheet->view()->frame(), c.frame);
    sheet->selectDetent("large");
    EXPECT_EQ(sheet->view()->frame(), c.frame) << "detents do not apply";
    EXPECT_EQ(sheet->view()->layer().maskedCorners, Corner::all);
    ASSERT_NE(dimming(), nullptr);
    EXPECT_EQ(dimming()->frame(), tablet->bounds());
    EXPECT_LT(layer(root->view()), layer(dimming()));
    EXPECT_EQ(layer(dimming()) + 1, layer(sheet->view()));
    root->dismiss(false);
    EXPECT_EQ(dimming(), nullptr);
  }
}

TEST_F(RegularWidthSheetTest, ATapBesideTheCardDismissesItUnlessItIsModal) {
  auto sheet = std::make_shared<ViewController>();
  int dismissed = 0;
  sheet->sheetPresentationController().onDismiss = [&] { ++dismissed; };
  sheet->isModalInPresentation = true;
  root->present(sheet, false);
  tapBesideTheCard();
  EXPECT_EQ(root->presentedViewController(), sheet.get());
  EXPECT_EQ(dismissed, 0);
  sheet->isModalInPresentation = false;
  tapBesideTheCard();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(dimming(), nullptr);
}

// A sheet over a card is a card of its own over a dimming of its own; a
// cover over a card hides the card's dimming with it until it goes.
TEST_F(RegularWidthSheetTest, StackedCardsAndACoverOverACardKeepTheirDimmingInOrder) {
  auto first = std::make_shared<ViewController>();
  auto second = std::make_shared<ViewController>();
  auto cover = std::make_shared<ViewController>();
  cover->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  root->present(first, false);
  first->present(second, false);
  std::vector<std::string> ids;
  for (const auto& v : tablet->subviews()) ids.push_back(v->accessibilityIdentifier());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "sheet.dimming"), 2);
  EXPECT_LT(layer(first->view()), layer(second->view()) - 1);
  EXPECT_EQ(tablet->subviews()[layer(second->view()) - 1]->accessibilityIdentifier(), "sheet.dimming");
  second->dismiss(false);
  first->present(cover, false);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(dimming(), nullptr);
  cover->dismiss(false);
  ASSERT_NE(dimming(), nullptr);
  EXPECT_EQ(layer(dimming()) + 1, layer(first->view()));
}

// The look follows the window between compact and regular widths: at the
// bottom at its detent with its top corners rounded, or a card.
TEST_F(ViewControllerTest, ASheetTurnsIntoACardAndBackAsTheWindowsWidthClassChanges) {
  auto root = std::make_shared<ViewController>();
  auto sheet = std::make_shared<ViewController>();
  window->setRootViewController(root);
  sheet->sheetPresentationController().detents = {SheetDetent::medium()};
  root->present(sheet, false);
  window->setFrame({0, 0, 1024, 1366});
  window->setWindowSafeAreaInsets({24, 0, 20, 0});
  window->setWindowTraits(TraitCollection::pad());
  window->layoutIfNeeded();
  EXPECT_EQ(sheet->view()->frame(), (Rect{160, 44, 704, 1282}));
  EXPECT_EQ(sheet->view()->layer().maskedCorners, Corner::all);
  window->setWindowTraits(TraitCollection::phone());
  window->setFrame({0, 0, 390, 844});
  window->setWindowSafeAreaInsets({47, 0, 34, 0});
  window->layoutIfNeeded();
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 844 - 394, 390, 394}));
  EXPECT_EQ(sheet->view()->layer().maskedCorners, Corner::minXMinY | Corner::maxXMinY);
  // At its medium detent the sheet dims the presenter without pushing it back.
  EXPECT_EQ(std::count_if(window->subviews().begin(), window->subviews().end(),
                          [](auto& v) { return v->accessibilityIdentifier() == "sheet.dimming"; }),
            1);
  EXPECT_TRUE(root->view()->layer().drawingTransform.isIdentity());
  // A full-height sheet pushes the presenter back on the phone only.
  sheet->sheetPresentationController().detents = {SheetDetent::large()};
  sheet->selectDetent("large");
  EXPECT_FALSE(root->view()->layer().drawingTransform.isIdentity());
  window->setFrame({0, 0, 1024, 1366});
  window->setWindowTraits(TraitCollection::pad());
  window->layoutIfNeeded();
  EXPECT_TRUE(root->view()->layer().drawingTransform.isIdentity());
  EXPECT_EQ(root->view()->frame(), window->bounds());
}

// Presented content is elevated: a sheet (at the bottom edge or as a card)
// and a popover and what they hold, so that their system backgrounds draw
// lighter in the dark look; the presenter and a cover are not, and a
// dismissed sheet no longer is.
TEST_F(ViewControllerTest, SheetsAndPopoversAreElevatedAndCoversAreNot) {
  TraitCollection darkPad = TraitCollection::pad();
  darkPad.userInterfaceStyle = UserInterfaceStyle::dark;
  TraitCollection dark = TraitCollection::phone();
  dark.userInterfaceStyle = UserInterfaceStyle::dark;
  const struct {
    const char* name;
    TraitCollection traits;
    ModalPresentationStyle style;
    bool elevated;
  } cases[] = {
      {"sheet", dark, ModalPresentationStyle::automatic, true},
      {"card", darkPad, ModalPresentationStyle::formSheet, true},
      {"popover", darkPad, ModalPresentationStyle::popover, true},
      {"cover", dark, ModalPresentationStyle::fullScreen, false},
  };
  const Color background = Color::system(SystemColor::systemBackground);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = Window::make({1024, 1366}, {24, 0, 20, 0}, clock, c.traits);
    auto root = std::make_shared<ViewController>();
    w->setRootViewController(root);
    auto sheet = std::make_shared<ViewController>();
    sheet->modalPresentationStyle = c.style;
    auto inside = std::make_shared<View>();
    sheet->view()->addSubview(inside);
    root->present(sheet, false);
    EXPECT_EQ(sheet->isElevated(), c.elevated);
    EXPECT_FALSE(root->isElevated());
    const UserInterfaceLevel level = c.elevated ? UserInterfaceLevel::elevated : UserInterfaceLevel::base;
    EXPECT_EQ(inside->traitCollection().userInterfaceLevel, level);
    EXPECT_EQ(background.resolved(inside->traitCollection()),
              c.elevated ? Color::fromRGB24(0x1C1C1E) : Color::black());
    // A cover takes its presenter out of the window.
    if (c.elevated) {
      EXPECT_EQ(background.resolved(root->view()->traitCollection()), Color::black());
    }
    root->dismiss(false);
    EXPECT_EQ(inside->traitCollection().userInterfaceLevel, UserInterfaceLevel::base);
  }
}

// A window that changes size (a phone's look turned into a tablet's) places
// what is presented again: the sheet at its detent at the bottom, as wide as
// the window, the cover over all of it.
TEST_F(ViewControllerTest, PresentedControllersFollowTheWindowsSize) {
  auto root = std::make_shared<ViewController>();
  auto sheet = std::make_shared<ViewController>();
  auto cover = std::make_shared<ViewController>();
  window->setRootViewController(root);
  sheet->sheetPresentationController().detents = {SheetDetent::medium(), SheetDetent::large()};
  root->present(sheet, false);
  cover->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  sheet->present(cover, false);
  window->setFrame({0, 0, 1024, 1366});
  window->layoutIfNeeded();
  EXPECT_EQ(cover->view()->frame(), window->bounds());
  // The sheet the cover hid comes back at its place in the new size: half
  // of 1366 - 47 - 10, rounded up.
  cover->dismiss(false);
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 1366 - 655, 1024, 655}));
  EXPECT_EQ(root->view()->frame(), window->bounds());
  window->setFrame({0, 0, 390, 844});
  window->layoutIfNeeded();
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 844 - 394, 390, 394}));
  EXPECT_EQ(root->view()->frame(), window->bounds());
}

TEST_F(ViewControllerTest, SheetsFollowTheWindowToItsNewSizeAndAMovedSheetStaysWhileTheSizeDoesNot) {
  auto root = std::make_shared<Logged>("root", &log);
  auto child = std::make_shared<Logged>("child", &log);
  auto sheet = std::make_shared<Logged>("sheet", &log);
  auto inner = std::make_shared<Logged>("inner", &log);
  window->setRootViewController(root);
  root->addChild(child);
  root->view()->addSubview(child->viewShared());
  child->didMoveToParent(root.get());
  window->layoutIfNeeded();
  sheet->sheetPresentationController().detents = {SheetDetent::medium()};
  // Presented from a child, and a sheet over that sheet.
  child->present(sheet, false);
  sheet->present(inner, false);
  window->setFrame({0, 0, 1024, 1366});
  window->setWindowSafeAreaInsets({24, 0, 20, 0});
  window->layoutIfNeeded();
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 1366 - 666, 1024, 666}));  // half of 1366 - 24 - 10
  EXPECT_EQ(inner->view()->frame().width(), 1024);

  // A sheet a finger moved keeps its place through a layout at the same size.
  sheet->view()->setFrame({0, 900, 1024, 466});
  window->setNeedsLayout();
  window->layoutIfNeeded();
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 900, 1024, 466}));
}

TEST_F(ViewControllerTest, FullScreenHidesThePresenterUntilDismissed) {
  auto root = std::make_shared<Logged>("root", &log);
  auto cover = std::make_shared<Logged>("cover", &log);
  cover->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  window->setRootViewController(root);
  log.clear();
  root->present(cover, false);
  EXPECT_EQ(log, (std::vector<std::string>{"cover:load", "cover:willAppear", "cover:didAppear",
                                           "root:willDisappear", "root:didDisappear"}));
  EXPECT_EQ(cover->view()->frame(), window->bounds());
  log.clear();
  cover->dismiss(false);
  EXPECT_EQ(log, (std::vector<std::string>{"root:willAppear", "root:didAppear",
                                           "cover:willDisappear", "cover:didDisappear"}));
  EXPECT_EQ(root->view()->superview(), window.get());
}

TEST_F(ViewControllerTest, OverCurrentContextCoversTheContextOnlyAndLeavesThePresenterShown) {
  auto root = std::make_shared<ViewController>();
  auto page = std::make_shared<ViewController>();
  window->setRootViewController(root);
  root->addChild(page);
  page->view()->setFrame({0, 100, window->bounds().width(), 300});
  root->view()->addSubview(page->viewShared());
  page->didMoveToParent(root.get());

  // Without a context the window is covered; with one, only the context.
  for (bool context : {false, true}) {
    page->definesPresentationContext = context;
    auto over = std::make_shared<ViewController>();
    over->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
    page->present(over, false);
    EXPECT_EQ(over->view()->frame(), context ? page->view()->frame() : window->bounds()) << context;
    EXPECT_EQ(page->view()->window(), window.get());
    EXPECT_EQ(root->view()->superview(), window.get());
    over->dismiss(false);
    EXPECT_EQ(page->presentedViewController(), nullptr);
  }
}

TEST_F(ViewControllerTest, AScreenOverAContextStaysUnderWhatLiesAboveTheContextAndItsOwnScreenGoesAboveIt) {
  auto root = std::make_shared<ViewController>();
  auto page = std::make_shared<ViewController>();
  page->definesPresentationContext = true;
  window->setRootViewController(root);
  root->addChild(page);
  page->view()->setFrame(window->bounds());
  root->view()->addSubview(page->viewShared());
  page->didMoveToParent(root.get());
  // A bar over the page, at the bottom of the screen.
  auto bar = std::make_shared<View>(Rect{0, 744, 390, 100});
  root->view()->addSubview(bar);
  window->layoutIfNeeded();

  auto over = std::make_shared<ViewController>();
  over->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
  page->present(over, false);
  EXPECT_EQ(over->view()->frame(), page->view()->frame());
  EXPECT_EQ(window->hitTest({195, 800}), bar.get());
  EXPECT_TRUE(window->hitTest({195, 300})->isDescendant(over->view()));
  // A screen the first one presents over the same context goes above it,
  // still under the bar.
  auto nested = std::make_shared<ViewController>();
  nested->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
  over->present(nested, false);
  EXPECT_TRUE(window->hitTest({195, 300})->isDescendant(nested->view()));
  EXPECT_EQ(window->hitTest({195, 800}), bar.get());
  nested->dismiss(false);
  over->dismiss(false);
  EXPECT_EQ(page->presentedViewController(), nullptr);
  EXPECT_EQ(over->view()->superview(), nullptr);
  EXPECT_TRUE(window->hitTest({195, 300})->isDescendant(page->view()));
}

// A root view that places its page below a bar of 100 points as it lays
// out, and its controller.
class PagedView : public View {
 public:
  std::shared_ptr<View> page;
  void layoutSubviews() override {
    View::layoutSubviews();
    if (page) page->setFrame({0, 100, bounds().width(), bounds().height() - 100});
  }
};
class PagedController : public ViewController {
 public:
  void loadView() override { setView(std::make_shared<PagedView>()); }
};

TEST_F(ViewControllerTest, AScreenOverAContextFollowsTheContextWhenTheWindowIsResized) {
  auto root = std::make_shared<PagedController>();
  auto* rootView = static_cast<PagedView*>(root->view());
  auto page = std::make_shared<ViewController>();
  page->definesPresentationContext = true;
  window->setRootViewController(root);
  root->addChild(page);
  rootView->page = page->viewShared();
  rootView->addSubview(page->viewShared());
  page->didMoveToParent(root.get());
  window->layoutIfNeeded();
  auto over = std::make_shared<ViewController>();
  over->modalPresentationStyle = ModalPresentationStyle::overCurrentContext;
  page->present(over, false);
  ASSERT_EQ(over->view()->frame(), (Rect{0, 100, 390, 744}));

  // A rotation: the page is placed anew as the root lays out, and the
  // screen over it takes its new frame, not the old one.
  window->setFrame({0, 0, 844, 390});
  window->layoutIfNeeded();
  EXPECT_EQ(page->view()->frame(), (Rect{0, 100, 844, 290}));
  EXPECT_EQ(over->view()->frame(), page->view()->frame());
}

TEST_F(ViewControllerTest, ACameraCancelledWithoutAHandlerClosesItselfAndOneWithAHandlerLeavesItToTheOwner) {
  auto root = std::make_shared<Logged>("root", &log);
  window->setRootViewController(root);
  auto camera = std::make_shared<ImagePickerController>();
  camera->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  root->present(camera, false);
  camera->cancel();
  clock.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  auto owned = std::make_shared<ImagePickerController>();
  int cancels = 0;
  owned->didCancel = [&] { ++cancels; };
  root->present(owned, false);
  owned->cancel();
  clock.advance(1);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(root->presentedViewController(), owned.get());
}

TEST_F(ViewControllerTest, InteractiveDismissRespectsModalInPresentation) {
  auto root = std::make_shared<ViewController>();
  auto sheet = std::make_shared<ViewController>();
  window->setRootViewController(root);
  int dismissed = 0;
  sheet->sheetPresentationController().onDismiss = [&] { ++dismissed; };
  root->present(sheet, false);
  sheet->isModalInPresentation = true;
  EXPECT_FALSE(sheet->interactiveDismiss());
  sheet->isModalInPresentation = false;
  EXPECT_TRUE(sheet->interactiveDismiss());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A presentation covers the field that held the keyboard: the field gives
// it up, so that keys typed over the sheet land in no field no one sees; a
// field of the sheet takes them, and the one under it stays as it was.
TEST_F(ViewControllerTest, APresentationTakesTheKeyboardFromTheFieldItCovers) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  auto field = std::make_shared<TextField>();
  field->setFrame({20, 700, 350, 44});
  root->view()->addSubview(field);
  window->layoutIfNeeded();

  for (const bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "at once");
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    auto sheet = std::make_shared<ViewController>();
    root->present(sheet, animated);
    EXPECT_EQ(window->firstResponder(), nullptr);
    auto inSheet = std::make_shared<TextField>();
    inSheet->setFrame({20, 100, 350, 44});
    sheet->view()->addSubview(inSheet);
    ASSERT_TRUE(window->makeFirstResponder(inSheet.get()));
    inSheet->insertText("over");
    EXPECT_EQ(inSheet->text(), "over");
    EXPECT_EQ(field->text(), "");
    root->dismiss(animated);
    clock.advance(1);
    EXPECT_EQ(window->firstResponder(), nullptr);
  }
}

TEST_F(ViewControllerTest, KeyboardNotificationsAndGuideFollowTheSimulatedKeyboard) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  std::vector<KeyboardNotification> seen;
  auto token = window->observeKeyboard([&](const KeyboardNotification& n) { seen.push_back(n); });
  window->showKeyboard(336, 0.25);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, KeyboardEvent::willShow);
  EXPECT_EQ(seen[0].endFrame, (Rect{0, 508, 390, 336}));
  EXPECT_DOUBLE_EQ(seen[0].animationDuration, 0.25);
  clock.advance(0.25);
  EXPECT_EQ(seen[2].event, KeyboardEvent::didShow);
  EXPECT_EQ(root->view()->keyboardLayoutGuide()->layoutFrame(), (Rect{0, 508, 390, 336}));
  window->hideKeyboard();
  EXPECT_EQ(seen.back().event, KeyboardEvent::willChangeFrame);
  EXPECT_EQ(root->view()->keyboardLayoutGuide()->layoutFrame(), (Rect{0, 810, 390, 34}));
}

TEST_F(ViewControllerTest, SystemScreensAreRecordedAndTheirActionsRun) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  int deleted = 0;
  auto alert = AlertController::make("Delete chat?", "This cannot be undone.");
  alert->addAction({"Delete", AlertActionStyle::destructive, [&] { ++deleted; }});
  alert->addAction({"Cancel", AlertActionStyle::cancel, {}});
  bool presented = false;
  root->present(alert, true, [&] { presented = true; });
  EXPECT_TRUE(presented);
  EXPECT_EQ(root->presentedViewController(), nullptr);  // no view was shown
  ASSERT_EQ(window->system().alerts.size(), 1u);
  EXPECT_EQ(window->system().alerts[0].message, "This cannot be undone.");
  EXPECT_FALSE(window->system().chooseAlertAction(0, "Archive"));
  EXPECT_TRUE(window->system().chooseAlertAction(0, "Delete"));
  EXPECT_FALSE(window->system().chooseAlertAction(0, "Cancel"));  // already dismissed
  EXPECT_EQ(deleted, 1);

  auto share = std::make_shared<ActivityViewController>(std::vector<std::string>{"https://zorb.example/s/1"});
  root->present(share, true);
  ASSERT_EQ(window->system().shares.size(), 1u);
  EXPECT_EQ(window->system().shares[0].items[0], "https://zorb.example/s/1");

  window->system().pasteboard.setString("copied");
  EXPECT_EQ(window->system().pasteboard.string(), "copied");
  window->system().canOpenURL = [](const std::string& url) { return url.rfind("https:", 0) == 0; };
  window->system().openURL("zorb://chat/1");
  window->system().openURL("https://zorb.example");
  EXPECT_EQ(window->system().openedURLs, (std::vector<std::string>{"https://zorb.example"}));
}

// A screen that notes whether it was being dismissed when it disappeared.
class DismissWatcher : public Logged {
 public:
  using Logged::Logged;
  void viewDidDisappear(bool animated) override {
    Logged::viewDidDisappear(animated);
    dismissedOnDisappear = isBeingDismissed();
  }
  bool dismissedOnDisappear = false;
};

TEST_F(ViewControllerTest, AnInteractiveDismissalCancelledComesBackCompletedDismisses) {
  auto root = std::make_shared<Logged>("root", &log);
  window->setRootViewController(root);
  auto sheet = std::make_shared<DismissWatcher>("sheet", &log);
  sheet->modalPresentationStyle = ModalPresentationStyle::fullScreen;
  root->present(sheet, false);
  log.clear();
  std::vector<bool> outcomes;
  sheet->beginInteractiveDismissal();
  ASSERT_TRUE(sheet->transitionCoordinator());
  EXPECT_TRUE(sheet->transitionCoordinator()->isInteractive);
  sheet->transitionCoordinator()->notifyWhenInteractionChanges([&](bool cancelled) { outcomes.push_back(cancelled); });
  sheet->endInteractiveDismissal(/*cancelled=*/true);
  EXPECT_FALSE(sheet->transitionCoordinator());
  EXPECT_EQ(root->presentedViewController(), sheet.get());
  EXPECT_EQ(log, (std::vector<std::string>{"sheet:willDisappear", "sheet:willAppear", "sheet:didAppear"}));

  log.clear();
  sheet->beginInteractiveDismissal();
  sheet->transitionCoordinator()->notifyWhenInteractionChanges([&](bool cancelled) { outcomes.push_back(cancelled); });
  sheet->endInteractiveDismissal(/*cancelled=*/false);
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(sheet->dismissedOnDisappear);
  EXPECT_FALSE(sheet->isBeingDismissed());
  EXPECT_EQ(std::count(log.begin(), log.end(), "sheet:didDisappear"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "sheet:willDisappear"), 1);
}

TEST_F(ViewControllerTest, AZoomTransitionKeepsTheViewItZoomedOutOf) {
  auto root = std::make_shared<Logged>("root", &log);
  window->setRootViewController(root);
  auto tile = View::make();
  int asked = 0;
  auto sheet = std::make_shared<Logged>("sheet", &log);
  sheet->preferredTransition = {ViewController::PreferredTransition::Kind::zoom, [&] {
                                  ++asked;
                                  return tile;
                                }};
  root->present(sheet, true);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sheet->zoomSourceView(), tile);
  auto plain = std::make_shared<Logged>("plain", &log);
  sheet->present(plain, false);
  EXPECT_FALSE(plain->zoomSourceView());
}

// Makes room at the bottom for a bar of its own once it knows its size, as
// a chat screen does for its toolbar: its additional insets change inside
// its own layout pass.
class RoomForABar : public ViewController {
 public:
  explicit RoomForABar(double barHeight) : barHeight_(barHeight) {}
  void viewDidLayoutSubviews() override {
    ++passes;
    setAdditionalSafeAreaInsets({0, 0, grow ? barHeight_ * passes : barHeight_, 0});
  }
  int passes = 0;
  // Asks for more room on every pass: a layout that never settles.
  bool grow = false;

 private:
  double barHeight_;
};

// Remembers the safe area it was laid out with.
class InsetsSeen : public View {
 public:
  void layoutSubviews() override {
    View::layoutSubviews();
    seen = safeAreaInsets();
  }
  EdgeInsets seen;
};

TEST_F(ViewControllerTest, InsetsAControllerSetsWhileItLaysOutReachItsChildrenInTheSamePass) {
  auto root = std::make_shared<RoomForABar>(60);
  window->setRootViewController(root);
  auto content = std::make_shared<InsetsSeen>();
  content->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->view()->addSubview(content);
  auto safe = root->view()->safeAreaLayoutGuide();
  LayoutConstraint::activate({content->topAnchor().constraintEqualTo(safe->topAnchor()),
                              content->bottomAnchor().constraintEqualTo(safe->bottomAnchor()),
                              content->leadingAnchor().constraintEqualTo(safe->leadingAnchor()),
                              content->trailingAnchor().constraintEqualTo(safe->trailingAnchor())});
  auto corner = std::make_shared<InsetsSeen>();
  corner->setFrame({0, 0, 390, 844});
  root->view()->addSubview(corner);

  window->layoutIfNeeded();
  // The window's 34 points at the bottom plus the bar's 60.
  EXPECT_EQ(root->view()->safeAreaInsets(), (EdgeInsets{47, 0, 94, 0}));
  EXPECT_EQ(content->frame(), (Rect{0, 47, 390, 844 - 47 - 94}));
  EXPECT_EQ(corner->seen, (EdgeInsets{47, 0, 94, 0}));
  EXPECT_EQ(corner->safeAreaInsets(), (EdgeInsets{47, 0, 94, 0}));
  // Once settled, a pass with nothing to do asks nothing of the controller.
  const int passes = root->passes;
  window->layoutIfNeeded();
  EXPECT_EQ(root->passes, passes);
}

TEST_F(ViewControllerTest, ALayoutPassThatNeverSettlesStopsAfterAFewRuns) {
  auto root = std::make_shared<RoomForABar>(1);
  root->grow = true;
  window->setRootViewController(root);
  window->layoutIfNeeded();
  EXPECT_GE(root->passes, 2);
  EXPECT_LE(root->passes, 8);
}

}  // namespace
}  // namespace zorb::ui
