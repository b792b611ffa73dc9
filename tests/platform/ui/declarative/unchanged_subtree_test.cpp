// A subtree evaluated again with the same node in the same environment and
// nothing dirty below keeps its elements and its measurements; anything that
// changes what it shows (a text, an environment value, a state inside it,
// the proposal, a hosted view asking for layout) measures it again, and the
// frames always equal those of a host that lays the same tree out afresh.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view_change_journal.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

const EnvironmentKey<int> kValueKey{"test.value", 0};

// What the tree shows, and what tells how often its parts ran.
struct Scene {
  std::string title = "Title";
  int value = 1;
  bool deepLong = false;
  Font font = Font::preferred(TextStyle::body);
  // Counters.
  int sized = 0;    // the hosted view's measures
  int updates = 0;  // the hosted view's updates
  int deepBodies = 0;
  // The kept subtree, built again only when the title changes.
  std::optional<Node> kept;
  std::string keptTitle;
  State<int> tick;
  State<bool> deep;
};

Node probe(Scene& s) {
  return Hosted([] { return View::make(); }, [&s](View&) { ++s.updates; },
                [&s](const ProposedSize& p, View&) -> std::optional<Size> {
                  ++s.sized;
                  return Size{p.width ? std::min(*p.width, 200.0) : 200.0, 20};
                })
      .accessibilityIdentifier("probe")
      .fixedSize(false, true);  // offered the stack's width alone, whatever its siblings take
}

Node deepText(Scene& s) {
  return Component([&s](BuildContext& ctx) {
    s.deep = ctx.state(s.deepLong);
    ++s.deepBodies;
    return Text(s.deep.get() ? "a much longer line of text that has to wrap onto several lines here" : "short")
        .accessibilityIdentifier("deep");
  });
}

Node keptSubtree(Scene& s) {
  if (!s.kept || s.keptTitle != s.title) {
    s.kept = VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                    {Text(s.title).padding().accessibilityIdentifier("title"), probe(s), deepText(s), Spacer(8)});
    s.keptTitle = s.title;
  }
  return *s.kept;
}

// The scene as one tree: a counter above the kept subtree, with the
// environment around it made anew on every evaluation.
Node scene(Scene& s) {
  return VStack({.alignment = HorizontalAlignment::leading, .spacing = 0},
                {Text("above"), keptSubtree(s).environment(kValueKey, s.value).font(s.font).padding(10)});
}

Node sceneRoot(Scene& s) {
  return Component([&s](BuildContext& ctx) {
    s.tick = ctx.state(0);
    (void)s.tick.get();
    return scene(s);
  });
}

// Every frame of `v`'s tree, depth first.
void frames(const View& v, std::vector<std::pair<std::string, Rect>>& out) {
  out.emplace_back(v.className(), v.frame());
  for (const auto& s : v.subviews()) frames(*s, out);
}

class UnchangedSubtreeTest : public HostingFixture {
 public:
  void SetUp() override {
    HostingFixture::SetUp();
    shown = host(sceneRoot(s));
    settle();
  }
  // Runs what is pending and lays the window out.
  void runPending() {
    clock.advance(0);
    window->layoutIfNeeded();
  }
  // Evaluates the root again, as a parent's change would.
  void evaluateAgain() {
    s.tick.set(s.tick.get() + 1);
    runPending();
  }
  // Once the hosted view has its frame its measurement holds.
  void settle() { evaluateAgain(); }
  // The frames a new host gives the same scene, beside the kept host's.
  void expectFramesOfAFreshHost() {
    Scene fresh;
    fresh.title = s.title;
    fresh.value = s.value;
    fresh.deepLong = s.deep.get();
    fresh.font = s.font;
    auto other = std::make_shared<HostingView>(Component([&fresh](BuildContext&) { return scene(fresh); }));
    other->setFrame(shown->frame());
    root->view()->addSubview(other);
    window->layoutIfNeeded();
    std::vector<std::pair<std::string, Rect>> a, b;
    frames(*shown, a);
    frames(*other, b);
    EXPECT_EQ(a, b);
    other->removeFromSuperview();
  }
  Scene s;
  std::shared_ptr<HostingView> shown;
};

TEST_F(UnchangedSubtreeTest, AnUnchangedSubtreeRunsNoBodyAndMeasuresNothingAgain) {
  const int sized = s.sized, updates = s.updates, deepBodies = s.deepBodies;
  const Rect probeFrame = find(shown.get(), "probe")->frame();
  evaluateAgain();
  EXPECT_EQ(s.sized, sized);
  EXPECT_EQ(s.deepBodies, deepBodies);
  EXPECT_EQ(s.updates, updates + 1) << "a hosted view is still updated on every evaluation";
  EXPECT_EQ(find(shown.get(), "probe")->frame(), probeFrame);
  expectFramesOfAFreshHost();
}

TEST_F(UnchangedSubtreeTest, WhatChangesTheSubtreeMeasuresItAgain) {
  const struct {
    const char* name;
    std::function<void(UnchangedSubtreeTest&)> change;
    // Whether the hosted view inside is measured again (none: either, as
    // its proposal may change with what changed beside it).
    std::optional<bool> probeMeasured;
  } cases[] = {
      {"a changed text", [](UnchangedSubtreeTest& t) { t.s.title = "Another, longer title"; t.evaluateAgain(); }, true},
      {"a changed environment value", [](UnchangedSubtreeTest& t) { t.s.value = 2; t.evaluateAgain(); }, true},
      {"a changed font", [](UnchangedSubtreeTest& t) { t.s.font = Font::preferred(TextStyle::largeTitle); t.evaluateAgain(); },
       true},
      // The state's own component runs again and it and its ancestors
      // measure again.
      {"a changed state deep inside", [](UnchangedSubtreeTest& t) {
         t.s.deep.set(true);
         t.runPending();
       }, std::nullopt},
      {"a changed proposal", [](UnchangedSubtreeTest& t) {
         t.shown->setFrame({0, 0, 180, 600});
         t.runPending();
       }, true},
      {"a hosted view asking for layout", [](UnchangedSubtreeTest& t) {
         find(t.shown.get(), "probe")->subviews().front()->invalidateIntrinsicContentSize();
         t.evaluateAgain();
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s = Scene{};
    shown->removeFromSuperview();
    shown = host(sceneRoot(s));
    settle();
    const int sized = s.sized, deepBodies = s.deepBodies;
    const Rect deepFrame = find(shown.get(), "deep")->frame();
    c.change(*this);
    if (c.probeMeasured) {
      EXPECT_EQ(s.sized > sized, *c.probeMeasured);
    }
    if (std::string(c.name) == "a changed state deep inside") {
      EXPECT_EQ(s.deepBodies, deepBodies + 1);
      EXPECT_GT(find(shown.get(), "deep")->frame().height(), deepFrame.height());
    }
    expectFramesOfAFreshHost();
  }
}

// A list wraps its kept rows in new ids on every evaluation: the row keeps
// its element and views, still moves when a sibling above grows, and a
// frame set on one of its views from outside is put back by the next pass.
TEST_F(UnchangedSubtreeTest, AKeptSubtreeUnderANewIdMovesWithItsSiblingsAndIsPlacedBack) {
  auto rows = [&](const std::string& top) { return VStack({Text(top), keptSubtree(s).id("kept")}); };
  shown->setRoot(rows("short"));
  runPending();
  View* title = find(shown.get(), "title");
  View* deep = find(shown.get(), "deep");
  ASSERT_NE(title, nullptr);
  const int deepBodies = s.deepBodies;
  const Rect before = title->convert(title->bounds(), shown.get());
  shown->setRoot(rows("a much longer line above the kept row, long enough to wrap onto more lines"));
  runPending();
  EXPECT_EQ(s.deepBodies, deepBodies);
  EXPECT_EQ(find(shown.get(), "deep"), deep);
  EXPECT_EQ(find(shown.get(), "title"), title);
  EXPECT_GT(title->convert(title->bounds(), shown.get()).minY(), before.minY());
  const Rect placed = title->frame();
  title->setFrame({1, 2, 3, 4});
  shown->setRoot(rows("a much longer line above the kept row, long enough to wrap onto more lines"));
  runPending();
  EXPECT_EQ(title->frame(), placed);
}

// A kept spacer takes its length along the stack it is in now: a root
// stack of the other axis keeps its element, and so its children theirs.
TEST_F(UnchangedSubtreeTest, AKeptSpacerUnderARootStackOfTheOtherAxisMeasuresAgain) {
  const Node spacer = Spacer(12);
  auto stacked = [&](bool horizontal) {
    std::vector<Node> children{Text("one"), spacer, Text("two")};
    return horizontal ? HStack(std::move(children)) : VStack(std::move(children));
  };
  // Ideal sizes: each stack offers its children no length on either axis.
  shown->setRoot(stacked(false));
  const Size down = shown->intrinsicContentSize();
  shown->setRoot(stacked(true));
  const Size across = shown->intrinsicContentSize();
  auto fresh = std::make_shared<HostingView>(stacked(true));
  EXPECT_NE(across, down);
  EXPECT_EQ(across, fresh->intrinsicContentSize());
}

TEST(EnvironmentValueTest, ValuesCompareWhereTheirTypeCanAndNeverOtherwise) {
  static_assert(detail::equalityComparable<int>());
  static_assert(detail::equalityComparable<std::string>());
  static_assert(detail::equalityComparable<std::vector<std::pair<std::string, int>>>());
  static_assert(detail::equalityComparable<std::shared_ptr<View>>());
  static_assert(!detail::equalityComparable<std::function<void()>>());
  static_assert(!detail::equalityComparable<std::vector<std::function<void()>>>());
  static_assert(!detail::equalityComparable<std::pair<int, std::function<void()>>>());
  static_assert(!detail::equalityComparable<std::optional<GeometryProxy>>());
  const auto equal = detail::anyEquality<std::vector<int>>();
  ASSERT_TRUE(equal);
  EXPECT_TRUE(equal(std::any(std::vector<int>{1, 2}), std::any(std::vector<int>{1, 2})));
  EXPECT_FALSE(equal(std::any(std::vector<int>{1, 2}), std::any(std::vector<int>{2})));
  EXPECT_FALSE(detail::anyEquality<std::function<void()>>());
}

// A view that sizes itself (a hosted view with no sizing of its own) may
// answer otherwise from one pass to the next without telling the host: the
// next pass asks it again, and what follows it moves, in kept rows too.
TEST_F(UnchangedSubtreeTest, AViewSizingItselfOtherwiseMovesWhatFollowsAtTheNextPass) {
  class Growing : public View {
   public:
    double height = 20;
    Size intrinsicContentSize() const override { return {100, height}; }
  };
  auto growing = std::make_shared<Growing>();
  std::vector<Node> rows;
  for (int i = 0; i < 6; ++i) {
    Node content = i == 2 ? Hosted([growing] { return growing; }) : Text("row " + std::to_string(i));
    rows.push_back(content.accessibilityIdentifier("row" + std::to_string(i)).id(std::to_string(i)));
  }
  const Node kept = VStack({.spacing = 0}, std::move(rows));
  shown->setRoot(kept);
  runPending();
  // Where a row lies below the first one.
  auto below = [&](const std::string& id) {
    View* row = find(shown.get(), id);
    View* top = find(shown.get(), "row0");
    return row->convert(row->bounds(), shown.get()).minY() - top->convert(top->bounds(), shown.get()).minY();
  };
  const double before = below("row5"), second = below("row1");
  growing->height = 70;
  shown->setNeedsLayout();
  runPending();
  EXPECT_EQ(below("row5"), before + 50);
  EXPECT_EQ(below("row1"), second) << "rows above keep their places";
  EXPECT_EQ(growing->frame().height(), 70);
  // Asked again and answering as before, it leaves every row where it is.
  shown->setNeedsLayout();
  runPending();
  EXPECT_EQ(below("row5"), before + 50);
}

// Rows of a list behind each of which lies a view sized by default (a blur
// or a plain view) and, in one case, a forced appearance: a change inside
// one row measures no other row again, while each view sized by default is
// still asked at every pass (some set themselves up as they are measured),
// and the frames are those of a host that lays the list out afresh.
TEST_F(UnchangedSubtreeTest, AChangeInOneRowMeasuresThatRowAloneBesideViewsSizedByDefault) {
  class Backdrop : public View {
   public:
    int* asked = nullptr;
    Size sizeThatFits(Size size) const override {
      ++*asked;
      return View::sizeThatFits(size);
    }
  };
  const struct {
    const char* name;
    bool forcedAppearance;
  } cases[] = {{"a view behind each row", false}, {"a forced appearance behind each row", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kRows = 8;
    std::vector<int> measured(kRows, 0);
    int asked = 0;
    std::vector<State<std::string>> texts(kRows);
    auto makeList = [&] {
      std::vector<Node> rows;
      for (int i = 0; i < kRows; ++i) {
        Node backdrop = Hosted([&asked] {
          auto v = std::make_shared<Backdrop>();
          v->asked = &asked;
          return v;
        });
        if (c.forcedAppearance) backdrop = ColorSchemeOverride(UserInterfaceStyle::dark, backdrop);
        Node counted = Hosted([] { return View::make(); }, {},
                              [&measured, i](const ProposedSize& p, View&) -> std::optional<Size> {
                                ++measured[i];
                                return Size{p.width.value_or(50), 10};
                              });
        rows.push_back(Component([&texts, i, counted](BuildContext& ctx) {
                         texts[i] = ctx.state<std::string>("row " + std::to_string(i));
                         return VStack({Text(texts[i].get()).accessibilityIdentifier("text" + std::to_string(i)),
                                        counted});
                       })
                           .padding()
                           .background(backdrop)
                           .id(std::to_string(i)));
      }
      return nodes::ScrollView(VStack({.spacing = 4}, std::move(rows)));
    };
    shown->removeFromSuperview();
    shown = host(makeList());
    runPending();
    runPending();
    const std::vector<int> before = measured;
    const int askedBefore = asked;
    const double shortText = find(shown.get(), "text3")->frame().height();
    texts[3].set("row 3, now long enough to wrap onto a second line of the list");
    runPending();
    EXPECT_GT(find(shown.get(), "text3")->frame().height(), shortText);
    for (int i = 0; i < kRows; ++i) {
      if (i != 3) {
        EXPECT_EQ(measured[i], before[i]) << "row " << i;
      }
    }
    if (!c.forcedAppearance) {
      EXPECT_GE(asked, askedBefore + kRows) << "every view sized by default is asked";
    }
    auto fresh = std::make_shared<HostingView>(makeList());
    fresh->setFrame(shown->frame());
    root->view()->addSubview(fresh);
    window->layoutIfNeeded();  // its rows' states are made
    texts[3].set("row 3, now long enough to wrap onto a second line of the list");
    runPending();
    std::vector<std::pair<std::string, Rect>> kept, laidOutAfresh;
    frames(*shown, kept);
    frames(*fresh, laidOutAfresh);
    ASSERT_EQ(kept.size(), laidOutAfresh.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      auto text = [](const std::pair<std::string, Rect>& f) {
        return f.first + " " + std::to_string(f.second.minX()) + "," + std::to_string(f.second.minY()) + " " +
               std::to_string(f.second.width()) + "x" + std::to_string(f.second.height());
      };
      EXPECT_EQ(text(kept[i]), text(laidOutAfresh[i])) << i;
    }
    fresh->removeFromSuperview();
    shown->removeFromSuperview();
    shown = host(Text("none"));
  }
}

// A column of rows that take any height offered (horizontal scroll views)
// inside a vertical scroll view: the column is measured without a height
// and takes its rows' own heights. At a later pass that asks it nothing
// (its measurement kept), it is placed at that size with the same rows'
// heights, not with the shares a column offered that height would give.
class KeptStackTest : public HostingFixture {};

TEST_F(KeptStackTest, AColumnPlacedWithoutBeingAskedKeepsItsRowsHeights) {
  auto row = [](const std::string& id, double height) {
    return nodes::ScrollView(ScrollAxis::horizontal,
                      HStack({Text(id), ColorNode(Color::white()).frame(120, height)}).padding(Edge::bottom, 6))
        .accessibilityIdentifier(id);
  };
  auto tree = [&] { return nodes::ScrollView(VStack({.spacing = 12}, {row("tall", 60), row("short", 30), Text("below")}).padding(12)); };
  auto kept = host(tree());
  for (int i = 0; i < 2; ++i) {
    kept->setNeedsLayout();  // a pass that finds every measurement kept
    window->layoutIfNeeded();
  }
  auto fresh = std::make_shared<HostingView>(tree());
  fresh->setFrame(kept->frame());
  root->view()->addSubview(fresh);
  window->layoutIfNeeded();
  for (const char* id : {"tall", "short"}) {
    View* a = find(kept.get(), id);
    View* b = find(fresh.get(), id);
    ASSERT_TRUE(a && b) << id;
    EXPECT_EQ(a->frame(), b->frame()) << id;
  }
  EXPECT_EQ(find(kept.get(), "tall")->frame().height(), 66);
}


// A host asked for its size from outside (its ideal width, as auto layout
// asks) between two of its own passes: the column answers that proposal
// with the width it also has when placed, yet its row was offered no width
// then. Placed at the next pass without being asked again, the column lays
// its row out for the width it is placed at, spacer and all, as a fresh
// host of the same tree does.
TEST_F(KeptStackTest, AColumnMeasuredFromOutsideIsPlacedAsItsOwnPassAskedIt) {
  auto tree = [] {
    return VStack({GeometryReader([](const GeometryProxy&) { return ColorNode(Color::white()); }).frame(390, 20),
                   HStack({ColorNode(Color::white()).frame(40, 20), Spacer(), ColorNode(Color::white()).frame(30, 20)})
                       .accessibilityIdentifier("row")})
        .accessibilityIdentifier("column")
        .padding(0);
  };
  auto kept = host(tree());
  ASSERT_EQ(find(kept.get(), "row")->frame().width(), 390);
  EXPECT_EQ(kept->sizeThatFits({0, 0}).width, 390) << "its ideal width is its placed width";
  // The next pass places the column again (the geometry reader in it is
  // placed at every pass) without asking it.
  kept->setNeedsLayout();
  window->layoutIfNeeded();
  auto fresh = std::make_shared<HostingView>(tree());
  fresh->setFrame(kept->frame());
  root->view()->addSubview(fresh);
  window->layoutIfNeeded();
  EXPECT_EQ(find(kept.get(), "row")->frame(), find(fresh.get(), "row")->frame());
  EXPECT_EQ(find(kept.get(), "row")->frame().width(), 390);
}


// The host measures a text again whenever it changes and places its label:
// evaluating a new text marks neither the label nor the view around it for
// layout (a pass over unchanged frames then reaches none of them), and a
// text that takes more room still moves what follows it, as a fresh host
// of the same tree places it.
class NewTextTest : public HostingFixture {
 protected:
  static Node card(const std::string& title) {
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                  {Text(title), Text("below").accessibilityIdentifier("below")})
        .padding();
  }
  static Label* firstLabel(View& v) {
    if (auto* l = dynamic_cast<Label*>(&v)) return l;
    for (auto& s : v.subviews()) {
      if (Label* l = firstLabel(*s)) return l;
    }
    return nullptr;
  }
};

TEST_F(NewTextTest, ANewTextMarksNothingForLayoutAndTheHostPlacesIt) {
  auto h = host(card("Card 1"));
  Label* label = firstLabel(*h);
  ASSERT_TRUE(label);
  const Rect labelFrame = label->frame();
  h->setRoot(card("Card 2"));
  (void)h->sizeThatFits(h->bounds().size);  // evaluates it, without a layout pass
  ASSERT_EQ(firstLabel(*h), label);
  EXPECT_EQ(label->text(), "Card 2");
  EXPECT_EQ(label->accessibilityLabel(), "Card 2");
  EXPECT_FALSE(label->needsLayout());
  EXPECT_FALSE(label->superview()->needsLayout());
  window->layoutIfNeeded();
  EXPECT_EQ(label->frame(), labelFrame);

  const std::string longer = "A title long enough to wrap onto a second line, and a third, in a phone's width";
  const Rect belowFrame = find(h.get(), "below")->frame();
  h->setRoot(card(longer));
  window->layoutIfNeeded();
  EXPECT_GT(label->frame().height(), labelFrame.height());
  EXPECT_GT(find(h.get(), "below")->frame().minY(), belowFrame.minY());
  auto fresh = host(card(longer));
  EXPECT_EQ(firstLabel(*fresh)->frame(), label->frame());
  EXPECT_EQ(find(fresh.get(), "below")->frame(), find(h.get(), "below")->frame());
}

// The views of a tree evaluated and laid out again on every frame, as a host
// holding a timeline is, with nothing that moves them: none changes, a
// scaled one (a pressed-looking button) and its contents among them, even
// after a change beside them has moved them once.
class StillViewsTest : public HostingFixture {
 protected:
  struct Counter final : ViewChangeJournal {
    void willChange(View& v) override { note(v); }
    void willLeave(View& v) override { note(v); }
    void didJoin(View& v) override { note(v); }
    void note(View& v) {
      for (View* a = &v; a; a = a->superview()) {
        if (a->accessibilityIdentifier() == "scaled") ++changes;
      }
    }
    int changes = 0;
  };
};

TEST_F(StillViewsTest, AScaledViewPlacedAgainWhereItWasChangesNothing) {
  State<int> tick;
  State<double> lead;
  auto h = host(Component([&](BuildContext& ctx) {
    tick = ctx.state(0);
    lead = ctx.state(10.0);
    (void)tick.get();
    ui::Node button = ColorNode(Color::white())
                          .frame(36, 36)
                          .overlay(Text("Go"))
                          .padding(4)
                          .scaleEffect(0.96)
                          .accessibilityIdentifier("scaled");
    return HStack({ColorNode(Color::black()).frame(lead.get(), 36), button, Spacer()});
  }));
  // The view the scale is on, in the identified one's tree.
  std::function<View*(View*)> transformed = [&](View* v) -> View* {
    if (!v->transform().isIdentity()) return v;
    for (auto& sub : v->subviews()) {
      if (View* t = transformed(sub.get())) return t;
    }
    return nullptr;
  };
  View* scaled = find(h.get(), "scaled");
  ASSERT_TRUE(scaled);
  scaled = transformed(scaled);
  ASSERT_TRUE(scaled) << "no view holds the scale";
  // Moved once by its neighbour: its frame follows, the scale stays.
  lead.set(30);
  clock.advance(0);
  window->layoutIfNeeded();
  const Rect placed = scaled->frame();
  EXPECT_DOUBLE_EQ(scaled->transform().a, 0.96);
  Counter counter;
  {
    ViewChangeJournal::Scope listening(counter);
    for (int frame = 1; frame <= 5; ++frame) {
      tick.set(frame);
      clock.advance(1.0 / 60);
      window->setNeedsLayout();
      window->layoutIfNeeded();
    }
  }
  EXPECT_EQ(counter.changes, 0) << "the scaled view changed while nothing moved it";
  EXPECT_EQ(scaled->frame(), placed);
  EXPECT_DOUBLE_EQ(scaled->transform().a, 0.96);
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
