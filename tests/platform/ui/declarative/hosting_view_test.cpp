#include "platform/ui/declarative/hosting_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

class HostingTest : public HostingFixture {
 protected:
  static std::string labelText(View* v) {
    if (auto* l = dynamic_cast<Label*>(v)) return l->text();
    for (auto& s : v->subviews()) {
      std::string t = labelText(s.get());
      if (!t.empty()) return t;
    }
    return "";
  }
  static View* findLabel(View* v) {
    if (!v || dynamic_cast<Label*>(v)) return v;
    for (auto& s : v->subviews()) {
      if (View* l = findLabel(s.get())) return l;
    }
    return nullptr;
  }
  void tap(View* v) {
    Point p = v->convert(Point{v->bounds().midX(), v->bounds().midY()}, nullptr);
    window->touchDown(1, p);
    window->touchUp(1, p);
  }
};

// A host measured while out of its window measures with the measurer used
// there (the reference metric); put back in the window, its texts are
// measured again with the window's fonts, not placed at the sizes of
// that other metric (a sign-in button's title cut to its first line).
TEST_F(HostingTest, AHostMeasuredOutOfItsWindowMeasuresWithTheWindowsFontsOnceBackInIt) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
  window->setTextMeasurer(fonts->get());
  auto button = [](const std::string& title) {
    return VStack({Text(title).fixedSize().accessibilityIdentifier("title")});
  };
  auto shown = host(button("Continue with Google"));
  auto width = [&] { return find(shown.get(), "title")->frame().width(); };
  auto measured = [&](const TextMeasurer& m, const std::string& text) {
    TextAttributes a;
    a.font = Font::preferred(TextStyle::body);
    return std::ceil(m.boundingSize(AttributedString(text, a), 1e9).width - 1e-9);
  };
  EXPECT_DOUBLE_EQ(width(), measured(**fonts, "Continue with Google"));

  // Taken out of the window, given another title and measured there (with
  // the reference metric), then put back in the same window.
  View* parent = shown->superview();
  shown->removeFromSuperview();
  shown->setRoot(button("Continue with Vane"));
  shown->sizeThatFits({390, 0});
  parent->addSubview(shown);
  window->layoutIfNeeded();
  ASSERT_NE(measured(**fonts, "Continue with Vane"), measured(defaultTextMeasurer(), "Continue with Vane"));
  EXPECT_DOUBLE_EQ(width(), measured(**fonts, "Continue with Vane")) << "placed at the size the reference metric measured";
}

// What a text or a shape node holds reaches its view as it was given, as
// the node is made and when a new tree changes it: a plain text and an
// attributed one (its runs kept) the label's attributed string and its
// accessibility label; a common shape, one drawn from a trimmed path and
// one from an outline the shape view's shape.
TEST_F(HostingTest, TextsAndShapesReachTheirViewsAsGiven) {
  TextAttributes bold;
  bold.font = Font::boldSystemFont(15);
  AttributedString styled("Bold then plain");
  styled.addAttributes(bold, {0, 4});
  const auto path = std::make_shared<const Path>(Path::rect({0, 0, 30, 20}));
  auto outline = [](double w, double h) { return std::vector<std::pair<double, double>>{{0, 0}, {w, 0}, {0, h}}; };
  auto tree = [&](const std::string& plain, double trimTo) {
    ShapeSpec drawn;
    drawn.kind = ShapeKind::custom;
    drawn.outline = outline;
    return VStack({Text(plain).accessibilityIdentifier("plain"), Text(styled).accessibilityIdentifier("styled"),
                   RoundedRectangle(12, true).frame(40, 40).accessibilityIdentifier("rounded"),
                   PathShape(path, 0.25, trimTo).frame(40, 40).accessibilityIdentifier("path"),
                   ShapeNode(drawn).frame(40, 40).accessibilityIdentifier("outline")});
  };
  auto label = [](View* v) { return dynamic_cast<Label*>(v); };
  auto shape = [](View* v) {
    while (v && !dynamic_cast<ShapeView*>(v)) v = v->subviews().empty() ? nullptr : v->subviews().front().get();
    return v ? static_cast<ShapeView*>(v)->shape() : ShapeSpec{};
  };
  auto shown = host(tree("First text", 0.75));
  for (const std::string text : {"First text", "Second, longer text"}) {
    SCOPED_TRACE(text);
    const double trimTo = text == "First text" ? 0.75 : 0.5;
    if (text != "First text") {
      shown->setRoot(tree(text, trimTo));
      window->layoutIfNeeded();
    }
    Label* plain = label(findLabel(find(shown.get(), "plain")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->attributedText(), AttributedString(text));
    EXPECT_EQ(plain->accessibilityLabel(), text);
    Label* rich = label(findLabel(find(shown.get(), "styled")));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->attributedText(), styled);

    const ShapeSpec rounded = shape(find(shown.get(), "rounded"));
    EXPECT_EQ(rounded.kind, ShapeKind::roundedRectangle);
    EXPECT_EQ(rounded.cornerRadius, 12);
    EXPECT_TRUE(rounded.continuous);
    const ShapeSpec trimmed = shape(find(shown.get(), "path"));
    EXPECT_EQ(trimmed.kind, ShapeKind::custom);
    EXPECT_EQ(trimmed.path, path);
    EXPECT_EQ(trimmed.trimFrom, 0.25);
    EXPECT_EQ(trimmed.trimTo, trimTo);
    const ShapeSpec outlined = shape(find(shown.get(), "outline"));
    ASSERT_TRUE(outlined.outline);
    EXPECT_EQ(outlined.outline(4, 2), outline(4, 2));
  }
}

// A window's environment values reach every host in it, set before the
// host shows or after; a view's own value above wins; a host that was never
// in a window finds the key's default, one taken out of it keeps its values.
TEST_F(HostingTest, HostsFindTheWindowsEnvironmentValuesUnlessAViewAboveSetsItsOwn) {
  static const EnvironmentKey<std::string> place{"testPlace", "nowhere"};
  auto reader = [](const std::string& id) {
    return Component([id](BuildContext& ctx) { return Text(ctx.environment(place)).accessibilityIdentifier(id); });
  };
  window->setEnvironmentValue(place.name, std::string("home"));
  auto shown = host(VStack({reader("plain"), reader("own").environment(place, std::string("away"))}));
  EXPECT_EQ(labelText(find(shown.get(), "plain")), "home");
  EXPECT_EQ(labelText(find(shown.get(), "own")), "away");

  window->setEnvironmentValue(place.name, std::string("office"));
  window->layoutIfNeeded();
  EXPECT_EQ(labelText(find(shown.get(), "plain")), "office") << "a value set later reaches a host already shown";
  EXPECT_EQ(labelText(find(shown.get(), "own")), "away");

  auto outside = std::make_shared<HostingView>(reader("outside"));
  outside->setFrame({0, 0, 200, 100});
  outside->layoutIfNeeded();
  EXPECT_EQ(labelText(find(outside.get(), "outside")), "nowhere");
  root->view()->addSubview(outside);
  window->layoutIfNeeded();
  EXPECT_EQ(labelText(find(outside.get(), "outside")), "office") << "a host moved into the window takes its values";
  outside->removeFromSuperview();
  outside->setNeedsLayout();
  outside->layoutIfNeeded();
  EXPECT_EQ(labelText(find(outside.get(), "outside")), "office") << "and keeps them out of it";
}

// Rows that change their parent's environment alike, or alike in part,
// each show their own settings: a text takes the font of its own modifier
// and the colour of its own row, whatever its neighbours were given, as
// the rows are made and as they change.
TEST_F(HostingTest, RowsChangingTheEnvironmentAlikeShowEachTheirOwnSettings) {
  struct Row {
    double size;
    bool red;
  };
  auto tree = [](const std::vector<Row>& rows) {
    std::vector<Node> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out.push_back(VStack({Text("Row").font(Font::systemFont(rows[i].size))})
                        .foregroundColor(rows[i].red ? Color::system(SystemColor::systemRed) : Color::black())
                        .accessibilityIdentifier("row" + std::to_string(i)));
    }
    return VStack(std::move(out));
  };
  auto check = [&](HostingView& h, const std::vector<Row>& rows, const std::string& when) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto* label = dynamic_cast<const Label*>(findLabel(find(&h, "row" + std::to_string(i))));
      ASSERT_NE(label, nullptr) << when << ", row " << i;
      EXPECT_EQ(label->font().pointSize(), rows[i].size) << when << ", row " << i;
      EXPECT_EQ(label->textColor, rows[i].red ? Color::system(SystemColor::systemRed) : Color::black())
          << when << ", row " << i;
    }
  };
  const std::vector<Row> first{{17, false}, {17, false}, {13, false}, {17, true}, {13, true}, {17, false}};
  auto h = host(tree(first));
  check(*h, first, "made");
  // Rows that change their font or colour, and one that takes a font its
  // neighbour had.
  const std::vector<Row> next{{13, false}, {17, true}, {13, false}, {17, false}, {17, true}, {20, false}};
  h->setRoot(tree(next));
  window->layoutIfNeeded();
  check(*h, next, "changed");
}

// A body that reads the traits runs again when they change, even though
// no state it reads changed and it sits below a body that does not re-run.
TEST_F(HostingTest, ATraitChangeRunsTheBodiesThatReadTraitsAgain) {
  Node style = Component([](BuildContext& ctx) {
    return Text(ctx.traits().isDark() ? "dark" : "light").accessibilityIdentifier("style");
  });
  auto h = host(VStack({Text("Header"), style}));
  EXPECT_EQ(labelText(find(h.get(), "style")), "light");
  TraitCollection dark = window->traitCollection();
  dark.userInterfaceStyle = UserInterfaceStyle::dark;
  window->setWindowTraits(dark);
  window->layoutIfNeeded();
  EXPECT_EQ(labelText(find(h.get(), "style")), "dark");
  const int before = h->bodyEvaluations();
  window->layoutIfNeeded();  // unchanged traits: nothing runs again
  EXPECT_EQ(h->bodyEvaluations(), before);
}

TEST_F(HostingTest, StateChangesReEvaluateOnTheNextTurnOnlyTheReader) {
  int outerRuns = 0;
  Node counter = Component([](BuildContext& ctx) {
    auto count = ctx.state<int>(0);
    return Button(Text("Count " + std::to_string(count.get())), [count] { count.set(count.get() + 1); })
        .accessibilityIdentifier("button");
  });
  auto h = host(Component([&](BuildContext&) {
    ++outerRuns;
    return VStack({Text("Header"), counter});
  }));
  View* button = find(h.get(), "button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(labelText(button), "Count 0");
  int before = h->bodyEvaluations();
  tap(button);
  tap(button);
  EXPECT_EQ(labelText(button), "Count 0");  // nothing re-evaluated inside the change
  clock.advance(0);
  EXPECT_EQ(labelText(find(h.get(), "button")), "Count 2");
  EXPECT_EQ(h->bodyEvaluations() - before, 1);  // one pass, only the counter's body
  EXPECT_EQ(outerRuns, 1);
}

struct Model : ObservableObject {
  Published<std::string> title{*this, "first"};
};

TEST_F(HostingTest, ObservedObjectsAndBindingsDriveControls) {
  auto model = std::make_shared<Model>();
  bool flag = false;
  auto h = host(Component([model, &flag](BuildContext& ctx) {
    ctx.observe(model);
    return VStack({Text(model->title.get()).accessibilityIdentifier("title"),
                   Toggle("Enabled", Binding<bool>([&flag] { return flag; }, [&flag](bool v) { flag = v; }))
                       .accessibilityIdentifier("toggle")});
  }));
  model->title.set("second");
  clock.advance(0);
  EXPECT_EQ(labelText(find(h.get(), "title")), "second");
  View* toggle = find(h.get(), "toggle");
  tap(toggle->subviews().front().get());
  EXPECT_TRUE(flag);
}

TEST_F(HostingTest, AppearChangeAndDisappearRunAroundThePass) {
  std::vector<std::string> log;
  State<bool>* show = nullptr;
  State<bool> keep;
  auto h = host(Component([&](BuildContext& ctx) {
    keep = ctx.state<bool>(true);
    show = &keep;
    Node child = keep.get() ? Text("child").onAppear([&] { log.push_back("appear"); }).onDisappear([&] {
      log.push_back("disappear");
    })
                            : EmptyNode();
    return VStack({child}).onChange<bool>(keep.get(), [&](const bool& a, const bool& b) {
      log.push_back(std::string("change ") + (a ? "1" : "0") + (b ? "1" : "0"));
    });
  }));
  EXPECT_EQ(log, (std::vector<std::string>{"appear"}));
  show->set(false);
  clock.advance(0);
  EXPECT_EQ(log, (std::vector<std::string>{"appear", "disappear", "change 10"}));
  (void)h;
}

TEST_F(HostingTest, SheetAndAlertFollowTheirBindings) {
  bool sheet = false;
  bool alert = false;
  int deleted = 0;
  auto h = host(Text("main")
                    .sheet(Binding<bool>([&] { return sheet; }, [&](bool v) { sheet = v; }),
                           [] { return Text("sheet content"); }, {0.5})
                    .alert("Delete?", Binding<bool>([&] { return alert; }, [&](bool v) { alert = v; }),
                           {{"Delete", AlertButton::Role::destructive, [&] { ++deleted; }},
                            {"Cancel", AlertButton::Role::cancel, {}}}));
  sheet = true;
  h->update();
  auto* presented = root->presentedViewController();
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->view()->frame().height(), std::round((844 - 47 - 10) * 0.5 * 1e6) / 1e6);
  presented->interactiveDismiss();
  EXPECT_FALSE(sheet);

  alert = true;
  h->update();
  ASSERT_EQ(window->system().alerts.size(), 1u);
  EXPECT_EQ(window->system().alerts[0].title, "Delete?");
  EXPECT_TRUE(window->system().chooseAlertAction(0, "Delete"));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(alert);
}

// Content closes the presentation it is shown in through the environment,
// as a close button in it does: a declarative sheet (its binding turns
// false) and a hosting controller presented as it is.
TEST_F(HostingTest, ContentClosesItsPresentationThroughTheEnvironment) {
  auto closer = [] {
    return Component([](BuildContext& ctx) {
      auto dismiss = ctx.environment(presentationDismiss());
      return Button(Text("Close"), [dismiss] { dismiss(); });
    });
  };
  auto tapClose = [&] {
    root->presentedViewController()->view()->layoutIfNeeded();
    WindowDriver hands(*window);
    View* close = hands.findVisible(byText("Close"));
    ASSERT_NE(close, nullptr);
    hands.tap(*close);
    clock.advance(1);
  };
  bool sheet = true;
  auto h = host(Text("main").sheet(Binding<bool>([&] { return sheet; }, [&](bool v) { sheet = v; }), closer));
  h->update();
  ASSERT_NE(root->presentedViewController(), nullptr);
  tapClose();
  h->update();
  EXPECT_FALSE(sheet);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  root->present(std::make_shared<HostingController>(closer()), false);
  ASSERT_NE(root->presentedViewController(), nullptr);
  tapClose();
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The closer a hosting controller hands its content is the same from one
// pass to the next: a change in one row measures that row again and no
// other, in a controller shown as the window's root and as a sheet.
TEST_F(HostingTest, AChangeUnderAHostingControllerMeasuresItsOwnRowAlone) {
  std::vector<int> asked(3, 0);
  auto rows = [&] {
    std::vector<Node> list;
    for (int i = 0; i < 3; ++i) {
      list.push_back(Component([&asked, i](BuildContext& ctx) {
        auto count = ctx.state<int>(0);
        // A view that answers for its own size, measured again only when
        // its row is.
        Node sized = Hosted([] { return std::make_shared<View>(); }, [](View&) {},
                            [&asked, i](const ProposedSize&, View&) -> std::optional<Size> {
                              ++asked[i];
                              return Size{100, 20};
                            });
        return VStack({Button(Text("Row " + std::to_string(i) + " tapped " + std::to_string(count.get())),
                              [count] { count.set(count.get() + 1); })
                           .accessibilityIdentifier("row" + std::to_string(i)),
                       sized});
      }));
    }
    return VStack(std::move(list));
  };
  auto tapRow = [&](View* top) {
    View* row = find(top, "row1");
    ASSERT_NE(row, nullptr);
    tap(row);
    clock.advance(0);
    top->layoutIfNeeded();
  };
  // The first change settles the views placed since they were measured.
  auto tapRowAndCount = [&](View* top) {
    top->layoutIfNeeded();
    tapRow(top);
    const std::vector<int> before = asked;
    tapRow(top);
    EXPECT_EQ(labelText(find(top, "row1")), "Row 1 tapped 2");
    EXPECT_GT(asked[1], before[1]);
    EXPECT_EQ(asked[0], before[0]) << "the row above is measured again";
    EXPECT_EQ(asked[2], before[2]) << "the row below is measured again";
  };

  auto shown = std::make_shared<HostingController>(rows());
  root->present(shown, false);
  ASSERT_EQ(root->presentedViewController(), shown.get());
  {
    SCOPED_TRACE("a sheet");
    tapRowAndCount(shown->view());
  }
  root->dismiss(false);

  asked.assign(3, 0);
  auto main = std::make_shared<HostingController>(rows());
  window->setRootViewController(main);
  window->layoutIfNeeded();
  SCOPED_TRACE("the window's root");
  tapRowAndCount(main->view());
}

// A sheet of fixed heights worked out for the width class rests at its
// height at the bottom of a phone and, once the window turns into a
// tablet's while it is up, is a card of the form width as high as the
// height the sheet asks for there, not the form's.
TEST_F(HostingTest, AFixedHeightSheetFollowsTheWidthClassWhileItIsUp) {
  bool shown = true;
  auto h = host(Component([&](BuildContext& ctx) {
    const double height = ctx.traits().horizontalSizeClass == SizeClass::compact ? 320 : 390;
    return Text("main").sheet(Binding<bool>([&] { return shown; }, [&](bool v) { shown = v; }),
                              [] { return Text("editor"); },
                              Node::FixedSheet{.heights = {height, height + 0.01}, .style = UserInterfaceStyle::dark});
  }));
  h->update();
  auto* presented = root->presentedViewController();
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->view()->frame(), (Rect{0, 844 - 320, 390, 320}));
  window->setFrame({0, 0, 1024, 1366});
  window->setWindowSafeAreaInsets({24, 0, 20, 0});
  window->setWindowTraits(TraitCollection::pad());
  h->setFrame(window->bounds());
  window->layoutIfNeeded();
  h->update();
  // The safe area is 1024 x 1322 from y 24.
  EXPECT_EQ(presented->view()->frame(), (Rect{222, 24 + (1322 - 390) / 2, 580, 390}));
  EXPECT_EQ(presented->view()->layer().maskedCorners, Corner::all);
  window->setWindowTraits(TraitCollection::phone());
  window->setFrame({0, 0, 390, 844});
  window->setWindowSafeAreaInsets({47, 0, 34, 0});
  h->setFrame(window->bounds());
  window->layoutIfNeeded();
  h->update();
  EXPECT_EQ(presented->view()->frame(), (Rect{0, 844 - 320, 390, 320}));
}

// A fixed sheet that leaves what it shows over interactive is never
// dimmed and on a tablet rests at the window's foot; one not dismissible
// stays up under a swipe. Its content hears that it disappeared when the
// sheet closes, however it is closed.
TEST_F(HostingTest, AnInteractiveFixedSheetRestsAtTheFootUndimmedAndItsContentHearsItClose) {
  bool shown = true;
  int appeared = 0;
  int disappeared = 0;
  auto h = host(Component([&](BuildContext& ctx) {
    const double height = ctx.traits().horizontalSizeClass == SizeClass::compact ? 320 : 390;
    return Text("main").sheet(
        Binding<bool>([&] { return shown; }, [&](bool v) { shown = v; }),
        [&] { return Text("editor").onAppear([&] { ++appeared; }).onDisappear([&] { ++disappeared; }); },
        Node::FixedSheet{.heights = {height, height + 0.01}, .presenterInteractive = true, .interactivelyDismissible = false});
  }));
  h->update();
  ASSERT_NE(root->presentedViewController(), nullptr);
  EXPECT_EQ(root->presentedViewController()->view()->frame(), (Rect{0, 844 - 320, 390, 320}));
  EXPECT_EQ(WindowDriver(*window).find(byId("sheet.dimming")), nullptr);
  // Turned into a tablet while it is up: its heights follow, still undimmed.
  window->setFrame({0, 0, 1024, 1366});
  window->setWindowSafeAreaInsets({24, 0, 20, 0});
  window->setWindowTraits(TraitCollection::pad());
  h->setFrame(window->bounds());
  window->layoutIfNeeded();
  h->update();
  auto* presented = root->presentedViewController();
  ASSERT_NE(presented, nullptr);
  window->layoutIfNeeded();
  EXPECT_EQ(presented->view()->frame(), (Rect{222, 1366 - 20 - 20 - 390, 580, 390}));
  EXPECT_EQ(WindowDriver(*window).find(byId("sheet.dimming")), nullptr);
  EXPECT_FALSE(presented->interactiveDismiss());
  EXPECT_TRUE(shown);
  EXPECT_EQ(appeared, 1);
  EXPECT_EQ(disappeared, 0);

  shown = false;
  h->setNeedsLayout();
  h->update();
  clock.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(disappeared, 1) << "the sheet's content never heard it close";
}

// Presenters asking at once act in the order of the tree, whatever order
// they came in: a row inserted above another one alerts first.
TEST_F(HostingTest, PresentersAskingAtOnceActInTheOrderOfTheTree) {
  std::map<std::string, bool> wanted;
  auto row = [&](const std::string& name) {
    return Text(name)
        .alert(name, Binding<bool>([&wanted, name] { return wanted[name]; }, [&wanted, name](bool v) { wanted[name] = v; }),
               {})
        .id(name);
  };
  auto h = host(VStack({row("b")}));
  h->setRoot(VStack({row("a"), VStack({row("inner")}), row("b")}));
  h->update();
  wanted = {{"a", true}, {"inner", true}, {"b", true}};
  h->setNeedsLayout();
  h->update();
  std::vector<std::string> titles;
  for (const auto& alert : window->system().alerts) titles.push_back(alert.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"a", "inner", "b"}));
}

// Rows named by id keep their views wherever they move among their
// siblings: those that stay in place, those moved, inserted or dropped
// around them, in any mix, and each is drawn in the list's order.
TEST_F(HostingTest, RowsNamedByIdKeepTheirViewsAsTheListChangesAroundThem) {
  auto list = [](const std::vector<std::string>& names) {
    std::vector<Node> rows;
    for (const auto& name : names) rows.push_back(Text(name).frame(100, 20).id(name).accessibilityIdentifier(name));
    return VStack({.spacing = 0}, std::move(rows));
  };
  const std::vector<std::vector<std::string>> steps = {
      {"a", "b", "c"}, {"a", "b", "c"}, {"a", "c", "b", "d"}, {"x", "a", "c"},
      {"x", "a", "c", "y"}, {"c"}, {"c", "a"}, {"c"},
  };
  auto h = host(list(steps[0]));
  std::map<std::string, View*> seen;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const auto& names = steps[step];
    h->setRoot(list(names));
    h->update();
    std::map<std::string, View*> now;
    for (std::size_t i = 0; i < names.size(); ++i) {
      View* row = find(h.get(), names[i]);
      ASSERT_TRUE(row) << names[i] << " at step " << step;
      now[names[i]] = row;
      EXPECT_EQ(labelText(row), names[i]) << "at step " << step;
      EXPECT_EQ(row->convert(Point{0, 0}, h.get()).y - find(h.get(), names[0])->convert(Point{0, 0}, h.get()).y,
                20.0 * static_cast<double>(i))
          << names[i] << " is drawn in its place at step " << step;
      if (seen.contains(names[i])) {
        EXPECT_EQ(row, seen[names[i]]) << names[i] << " kept its view at step " << step;
      }
    }
    const View* stack = now[names[0]]->superview();
    EXPECT_EQ(stack->subviews().size(), names.size()) << "the rows dropped left at step " << step;
    seen = std::move(now);
  }
}

TEST_F(HostingTest, ChangesInsideWithAnimationMoveFrameByFrame) {
  std::optional<State<bool>> wide;
  auto h = std::make_shared<HostingView>(Component([&](BuildContext& ctx) {
    wide = ctx.state<bool>(false);
    return Rectangle().frame(wide->get() ? 300.0 : 100.0, 50).accessibilityIdentifier("bar");
  }));
  h->animationMode = AnimationMode::stepped;
  h->setFrame(window->bounds());
  root->view()->addSubview(h);
  window->layoutIfNeeded();
  View* bar = find(h.get(), "bar");
  ASSERT_EQ(bar->frame().width(), 100);
  withAnimation(Animation::linear(1), [&] { wide->set(true); });
  clock.advance(0.5);
  EXPECT_NEAR(bar->frame().width(), 200, 4);
  clock.advance(0.6);
  EXPECT_EQ(bar->frame().width(), 300);
  EXPECT_FALSE(h->animationRecords().empty());

  wide->set(false);  // outside withAnimation: at once
  clock.advance(0);
  EXPECT_EQ(bar->frame().width(), 100);

  // Each animated change's records replace the last ones: a host that
  // animates for hours keeps one pass's worth.
  for (bool on : {true, false, true}) {
    withAnimation(Animation::linear(0.1), [&] { wide->set(on); });
    clock.advance(0.2);
  }
  EXPECT_EQ(bar->frame().width(), 300);
  ASSERT_FALSE(h->animationRecords().empty());
  for (const FrameAnimationRecord& r : h->animationRecords()) {
    EXPECT_EQ(r.from.width(), 100) << r.path;
    EXPECT_EQ(r.to.width(), 300) << r.path;
  }
}

TEST_F(HostingTest, AnImplicitAnimationPlaysTheUpdatesThatChangeItsValue) {
  std::optional<State<bool>> wide, tall;
  auto h = std::make_shared<HostingView>(Component([&](BuildContext& ctx) {
    wide = ctx.state<bool>(false);
    tall = ctx.state<bool>(false);
    return Rectangle()
        .frame(wide->get() ? 300.0 : 100.0, tall->get() ? 80.0 : 50.0)
        .accessibilityIdentifier("bar")
        .animation(Animation::easeIn(1), wide->get());
  }));
  h->animationMode = AnimationMode::stepped;
  h->setFrame(window->bounds());
  root->view()->addSubview(h);
  window->layoutIfNeeded();
  View* bar = find(h.get(), "bar");
  ASSERT_EQ(bar->frame().width(), 100);

  wide->set(true);  // no withAnimation: the watched value changed
  clock.advance(0);
  EXPECT_EQ(bar->frame().width(), 100) << "t = 0";
  clock.advance(0.5);
  // Ease-in: a quarter of the way or less at half time, never the linear half.
  EXPECT_GT(bar->frame().width(), 105);
  EXPECT_LT(bar->frame().width(), 180);
  clock.advance(0.6);
  EXPECT_EQ(bar->frame().width(), 300) << "the end";

  tall->set(true);  // the watched value is the same: at once
  clock.advance(0);
  EXPECT_EQ(bar->frame().height(), 80);
}

// The view with the transition sits right around the identified one.
double alphaAround(View* v) { return v->superview()->alpha(); }
AffineTransform transformAround(View* v) { return v->superview()->transform(); }

TEST_F(HostingTest, TransitionsPlayOnInsertionAndRemoval) {
  // Half-way through a linear second, in and out. The card is 100 x 40.
  static const struct {
    const char* name;
    AnyTransition transition;
    double alphaIn, scaleIn, xIn, yIn;  // half-way in
    double alphaOut, scaleOut;          // half-way out
  } cases[] = {
      {"opacity", AnyTransition::opacity(), 0.5, 1, 0, 0, 0.5, 1},
      {"scale and opacity", AnyTransition::of(TransitionKind::scale).combined(AnyTransition::opacity()), 0.5, 0.5, 0, 0,
       0.5, 0.5},
      // From half its size about its top-left corner: that corner stays put.
      {"scale from 0.5 about the top leading corner", AnyTransition::scale(0.5, UnitPoint::zero()), 1, 0.75,
       -12.5, -5, 1, 0.75},
      {"offset 64 down, fading", AnyTransition::offset(0, 64).combined(AnyTransition::opacity()), 0.5, 1, 0, 32, 0.5, 1},
      {"in from the leading edge, out fading",
       AnyTransition::asymmetric(AnyTransition::of(TransitionKind::moveLeading), AnyTransition::opacity()), 1, 1, -50, 0,
       0.5, 1},
      // None on the way in; out fading and growing to 1.2.
      {"none in, out fading and growing",
       AnyTransition::asymmetric(AnyTransition::identity(), AnyTransition::opacity().combined(AnyTransition::scale(1.2))),
       1, 1, 0, 0, 0.5, 1.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<State<bool>> shown;
    AnyTransition transition = c.transition;
    auto h = std::make_shared<HostingView>(Component([&shown, transition](BuildContext& ctx) {
      shown = ctx.state<bool>(false);
      Node card = shown->get() ? Rectangle().frame(100, 40).accessibilityIdentifier("card").transition(transition)
                               : EmptyNode();
      return VStack({card, Rectangle().frame(10, 10)});
    }));
    h->animationMode = AnimationMode::stepped;
    h->setFrame(window->bounds());
    root->view()->addSubview(h);
    window->layoutIfNeeded();
    ASSERT_EQ(find(h.get(), "card"), nullptr);

    withAnimation(Animation::linear(1), [&] { shown->set(true); });
    clock.advance(0);
    View* card = find(h.get(), "card");
    ASSERT_NE(card, nullptr);
    clock.advance(0.5);
    EXPECT_NEAR(alphaAround(card), c.alphaIn, 0.02);
    EXPECT_NEAR(transformAround(card).a, c.scaleIn, 0.02);
    // Frames fall every 1/60 s: a point of the way may sit a frame off.
    EXPECT_NEAR(transformAround(card).tx, c.xIn, 2);
    EXPECT_NEAR(transformAround(card).ty, c.yIn, 2);
    clock.advance(0.6);
    EXPECT_EQ(alphaAround(card), 1);
    EXPECT_EQ(transformAround(card), AffineTransform::identity());

    withAnimation(Animation::linear(1), [&] { shown->set(false); });
    clock.advance(0.5);
    ASSERT_EQ(find(h.get(), "card"), card) << "still on screen while it leaves";
    EXPECT_NEAR(alphaAround(card), c.alphaOut, 0.02);
    EXPECT_NEAR(transformAround(card).a, c.scaleOut, 0.02);
    clock.advance(0.6);
    EXPECT_EQ(find(h.get(), "card"), nullptr) << "gone at the end";

    // Without an animation it comes and goes at once.
    shown->set(true);
    clock.advance(0);
    ASSERT_NE(find(h.get(), "card"), nullptr);
    EXPECT_EQ(alphaAround(find(h.get(), "card")), 1);
    shown->set(false);
    clock.advance(0);
    EXPECT_EQ(find(h.get(), "card"), nullptr);
    h->removeFromSuperview();
  }
}

TEST_F(HostingTest, AContentShapeDecidesWhereTouchesLand) {
  int round = 0, below = 0;
  auto h = host(ZStack({
      ColorNode(Color::white()).frame(100, 100).onTapGesture([&] { ++below; }).accessibilityIdentifier("below"),
      ColorNode(Color::black())
          .frame(100, 100)
          .contentShape(ShapeSpec{ShapeKind::circle})
          .onTapGesture([&] { ++round; })
          .accessibilityIdentifier("round"),
  }));
  View* shape = find(h.get(), "round");
  ASSERT_NE(shape, nullptr);
  auto touch = [&](Point local) {
    Point p = shape->convert(local, nullptr);
    window->touchDown(1, p);
    window->touchUp(1, p);
  };
  static const struct {
    Point at;
    int round, below;
  } cases[] = {
      {{50, 50}, 1, 0},  // the centre
      {{50, 3}, 1, 0},   // just inside the circle's top
      {{5, 5}, 0, 1},    // a corner of the frame, outside the circle: passes through
      {{97, 95}, 0, 1},
  };
  for (const auto& c : cases) {
    round = below = 0;
    touch(c.at);
    clock.advance(0);
    EXPECT_EQ(round, c.round) << c.at.x << "," << c.at.y;
    EXPECT_EQ(below, c.below) << c.at.x << "," << c.at.y;
  }
}

// The form without a value animates the node's own insertion and removal,
// as views written `.transition(...).animation(...)` expect.
TEST_F(HostingTest, AnAnimationWithoutAValueAnimatesTheNodeComingAndGoing) {
  std::optional<State<bool>> shown;
  auto h = std::make_shared<HostingView>(Component([&](BuildContext& ctx) {
    shown = ctx.state<bool>(false);
    return VStack({shown->get() ? Rectangle()
                                      .frame(100, 40)
                                      .accessibilityIdentifier("card")
                                      .transition(TransitionKind::opacity)
                                      .animation(Animation::linear(1))
                                : EmptyNode(),
                   Rectangle().frame(10, 10)});
  }));
  h->animationMode = AnimationMode::stepped;
  h->setFrame(window->bounds());
  root->view()->addSubview(h);
  window->layoutIfNeeded();
  shown->set(true);
  clock.advance(0.5);
  View* card = find(h.get(), "card");
  ASSERT_NE(card, nullptr);
  EXPECT_NEAR(alphaAround(card), 0.5, 0.02);
  clock.advance(0.6);
  EXPECT_EQ(alphaAround(card), 1);
  shown->set(false);
  clock.advance(0.5);
  ASSERT_EQ(find(h.get(), "card"), card);
  EXPECT_NEAR(alphaAround(card), 0.5, 0.02);
  clock.advance(0.6);
  EXPECT_EQ(find(h.get(), "card"), nullptr);
}

// With the immediate mode the views stand as an animated change leaves them
// from the start; what is left to come is the going of the views that
// leave with a transition, which the host tells until the animation ends.
TEST_F(HostingTest, ViewsLeavingUnderAnAnimationAreTheChangeStillToCome) {
  std::optional<State<bool>> shown;
  std::optional<State<double>> width;
  auto h = host(Component([&](BuildContext& ctx) {
    shown = ctx.state<bool>(true);
    width = ctx.state<double>(10);
    return VStack({shown->get() ? Rectangle().frame(100, 40).accessibilityIdentifier("card").transition(
                                      AnyTransition::offset(0, 64))
                                : EmptyNode(),
                   Rectangle().frame(width->get(), 10).accessibilityIdentifier("bar")});
  }));
  EXPECT_FALSE(h->hasLeavingViews());
  View* card = find(h.get(), "card");
  ASSERT_NE(card, nullptr);

  // A change that removes nothing leaves nothing to come.
  withAnimation(Animation::linear(1), [&] { width->set(50); });
  clock.advance(0);
  EXPECT_EQ(find(h.get(), "bar")->frame().width(), 50);
  EXPECT_FALSE(h->hasLeavingViews());

  withAnimation(Animation::linear(1), [&] { shown->set(false); });
  clock.advance(0);
  ASSERT_EQ(find(h.get(), "card"), card) << "still shown while it leaves";
  EXPECT_TRUE(h->hasLeavingViews());
  EXPECT_EQ(transformAround(card).ty, 64) << "at the end of its way out from the start";
  clock.advance(0.5);
  EXPECT_TRUE(h->hasLeavingViews());
  clock.advance(0.6);
  EXPECT_EQ(find(h.get(), "card"), nullptr);
  EXPECT_FALSE(h->hasLeavingViews());

  // Without an animation it goes at once.
  shown->set(true);
  clock.advance(0);
  ASSERT_NE(find(h.get(), "card"), nullptr);
  shown->set(false);
  clock.advance(0);
  EXPECT_EQ(find(h.get(), "card"), nullptr);
  EXPECT_FALSE(h->hasLeavingViews());
}

// What takes another node's place under the same identity (the same
// position, the same overlay) gets an element of its own kind: a text where
// a colour was is drawn as a text, and a modifier swapped for another leaves
// nothing of itself behind.
TEST_F(HostingTest, ANodeOfAnotherKindInTheSamePlaceStartsAfresh) {
  std::optional<State<bool>> swapped;
  auto h = host(Component([&](BuildContext& ctx) {
    swapped = ctx.state<bool>(false);
    Node square = Rectangle().frame(100, 100);
    if (!swapped->get()) return square.overlay(ColorNode(Color::white())).opacity(0.5).accessibilityIdentifier("node");
    return square.overlay(Text("label")).padding(0).accessibilityIdentifier("node");
  }));
  swapped->set(true);
  clock.advance(0);
  View* node = find(h.get(), "node");
  ASSERT_TRUE(node);
  EXPECT_EQ(labelText(node), "label");
  double alpha = 1;
  for (View* v = node; v && v != h.get(); v = v->subviews().empty() ? nullptr : v->subviews().front().get()) {
    alpha *= v->alpha();
  }
  EXPECT_EQ(alpha, 1) << "no opacity is left where the padding took its place";
}

TEST_F(HostingTest, AnotherComponentInTheSamePlaceStartsWithItsOwnState) {
  std::optional<State<bool>> swapped;
  std::optional<State<int>> counter;
  int seen = -1;
  auto h = host(Component([&](BuildContext& ctx) {
    swapped = ctx.state<bool>(false);
    if (!swapped->get()) {
      return Component([&](BuildContext& inner) {
        counter = inner.state<int>(1);
        return Text(std::to_string(counter->get()));
      });
    }
    return Component([&](BuildContext& inner) {
      seen = inner.state<int>(100).get();
      return Text(std::to_string(seen));
    });
  }));
  counter->set(5);
  clock.advance(0);
  swapped->set(true);
  clock.advance(0);
  EXPECT_EQ(seen, 100) << "the second component's state is its own, not the first one's";
}

struct Heights {
  static PreferenceKey<double> key() { return {"heights", 0, [](double& v, const double& n) { v += n; }}; }
};

TEST_F(HostingTest, PreferencesGeometryAndHostingBothWays) {
  double total = -1;
  Rect seen;
  auto inner = std::make_shared<View>();
  inner->setAccessibilityIdentifier("uikit");
  auto h = host(VStack({.spacing = 0},
                       {Rectangle().frame(10, 20).preference(Heights::key(), 20.0),
                        Rectangle().frame(10, 30).preference(Heights::key(), 30.0),
                        GeometryReader([&](const GeometryProxy& g) {
                          seen = g.frame(CoordinateSpace::named("list"));
                          return Hosted([inner] { return inner; });
                        }).frame(100, 40)})
                    .coordinateSpace("list")
                    .onPreferenceChange<double>(Heights::key(), [&](const double& v) { total = v; }));
  EXPECT_EQ(total, 50);
  EXPECT_EQ(seen, (Rect{0, 50, 100, 40}));
  EXPECT_EQ(inner->superview() != nullptr, true);
  EXPECT_EQ(inner->frame().size, (Size{100, 40}));

  // The other way: a declarative tree inside a controller's view.
  auto hosting = std::make_shared<HostingController>(Text("hi").font(Font::systemFont(10)));
  EXPECT_EQ(hosting->sizeThatFits({300, 0}), (Size{10, 12}));
  (void)h;
}

TEST_F(HostingTest, LinksTakeTheTintInTextsAndInHostedTextViews) {
  AttributedString text("see ");
  text.append(AttributedString("docs", {.foregroundColor = Color::white(), .link = "https://example.com"}));
  const Color tint = Color::fromRGB24(0x0069FF);
  auto hosted = std::make_shared<AttributedTextView>();
  hosted->setAttributedText(text);
  host(VStack({Text(text).accessibilityIdentifier("text"), Hosted([hosted] { return hosted; })}).tint(tint));

  std::function<Label*(View*)> firstLabel = [&](View* v) -> Label* {
    if (auto* l = dynamic_cast<Label*>(v)) return l;
    for (auto& sub : v->subviews()) {
      if (Label* l = firstLabel(sub.get())) return l;
    }
    return nullptr;
  };
  View* marked = find(window.get(), "text");
  ASSERT_TRUE(marked);
  Label* label = firstLabel(marked);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->resolvedText().attributes(5).foregroundColor, tint) << "the link's own white gives way";
  EXPECT_EQ(label->resolvedText().attributes(0).foregroundColor, Color::system(SystemColor::label));
  EXPECT_EQ(hosted->tintColor(), tint) << "a hosted view inherits the tint";
  EXPECT_EQ(hosted->resolvedText().attributes(5).foregroundColor, tint);
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
