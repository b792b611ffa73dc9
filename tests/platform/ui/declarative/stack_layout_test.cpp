// Layout of declarative trees with the reference text metric: each
// character advances 0.5 x the font size, a line is 1.2 x the size high.
// Text here is 10 points: 5 per character, 12 per line.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

Node text(const std::string& s) { return Text(s).font(Font::systemFont(10)); }

// Lays `root` out in a host of `size` (no safe area) and answers the frames
// of the views whose accessibility identifier is set, in host coordinates.
class Fixture {
 public:
  Fixture(Node root, Size size) : host(std::make_shared<HostingView>(std::move(root))) {
    host->setFrame({0, 0, size.width, size.height});
    host->layoutIfNeeded();
  }
  Rect frame(const std::string& id) const {
    const View* v = find(host.get(), id);
    EXPECT_NE(v, nullptr) << id;
    return v ? v->convert(v->bounds(), host.get()) : Rect{};
  }
  static const View* find(const View* v, const std::string& id) {
    if (v->accessibilityIdentifier() == id) return v;
    for (auto& s : v->subviews()) {
      if (const View* f = find(s.get(), id)) return f;
    }
    return nullptr;
  }
  std::shared_ptr<HostingView> host;
};

TEST(StackLayoutTest, LeastFlexibleChildIsOfferedSpaceFirst) {
  // 200 wide, spacing 8: the fixed-size text takes its 40 first, then the
  // rectangle (flexible) gets the rest.
  Fixture f(HStack({.spacing = 8}, {Rectangle().accessibilityIdentifier("rect"),
                                    text("abcdefgh").accessibilityIdentifier("text")})
                .frame(200, 20),
            {300, 100});
  EXPECT_EQ(f.frame("text").width(), 40);
  EXPECT_EQ(f.frame("rect").width(), 152);
  EXPECT_EQ(f.frame("rect").minX(), 50);
}

TEST(StackLayoutTest, SpaceDistributionTable) {
  struct Case {
    const char* name;
    Node stack;
    std::vector<std::pair<const char*, double>> widths;
  } cases[] = {
      {"two flexible shapes share equally",
       HStack({.spacing = 0}, {Rectangle().accessibilityIdentifier("a"), Rectangle().accessibilityIdentifier("b")}),
       {{"a", 100}, {"b", 100}}},
      {"spacer takes what the texts leave",
       HStack({text("ab").accessibilityIdentifier("a"), Spacer().accessibilityIdentifier("s"),
               text("cd").accessibilityIdentifier("b")}),
       {{"a", 10}, {"s", 164}, {"b", 10}}},
      {"text beside a spacer gets its ideal width, the spacer what remains",
       HStack({text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").accessibilityIdentifier("t"), Spacer().accessibilityIdentifier("s")}),
       {{"t", 150}, {"s", 42}}},
      {"text too long wraps in all but the spacer's minimum",
       HStack({text("aaaa bbbb cccc dddd eeee ffff gggg hhhh").accessibilityIdentifier("t"),
               Spacer().accessibilityIdentifier("s")}),
       {{"t", 170}, {"s", 22}}},
      {"a full-width frame leaves nothing to a spacer of no length",
       HStack({.spacing = 0}, {text("ab").maxWidth(1e300, Alignment::leading()).accessibilityIdentifier("f"),
                               Spacer(0).accessibilityIdentifier("s")}),
       {{"f", 200}, {"s", 0}}},
      {"spacers share equally what the others leave",
       HStack({.spacing = 0}, {Spacer().accessibilityIdentifier("s1"),
                               text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").accessibilityIdentifier("t"),
                               Spacer().accessibilityIdentifier("s2")}),
       {{"s1", 25}, {"t", 150}, {"s2", 25}}},
      {"default spacing is 8",
       HStack({text("ab").accessibilityIdentifier("a"), text("cd").accessibilityIdentifier("b"), Spacer()}),
       {{"a", 10}, {"b", 10}}},
      {"layout priority is offered space before the others",
       HStack({.spacing = 0}, {text("aaaaaaaaaaaaaaaaaaaaaaaaa").accessibilityIdentifier("a"),
                               text("bbbbbbbbbbbbbbbbbbbbbbbbb").layoutPriority(1).accessibilityIdentifier("b")}),
       {{"a", 75}, {"b", 125}}},
      {"children that cannot shrink to their shares take their lengths from the flexible ones before them",
       HStack({.spacing = 0}, {Rectangle().accessibilityIdentifier("a"),
                               text("aaaaaaaaaaaaaaaaaaaa").fixedSize().maxWidth(1e300).accessibilityIdentifier("t"),
                               text("bbbbbbbb").fixedSize().maxWidth(1e300).accessibilityIdentifier("b")}),
       {{"a", 60}, {"t", 100}, {"b", 40}}},
      {"fixed frame is inflexible",
       HStack({.spacing = 0}, {Rectangle().frame(30, std::nullopt).accessibilityIdentifier("a"),
                               Rectangle().accessibilityIdentifier("b")}),
       {{"a", 30}, {"b", 170}}},
  };
  for (auto& c : cases) {
    Fixture f(c.stack.frame(200, 40), {200, 40});
    for (auto& [id, w] : c.widths) EXPECT_DOUBLE_EQ(f.frame(id).width(), w) << c.name << ": " << id;
  }
}

TEST(StackLayoutTest, DefaultPaddingFramesAndAlignment) {
  Fixture f(VStack({.alignment = HorizontalAlignment::leading, .spacing = 4},
                   {text("title").accessibilityIdentifier("title"),
                    text("a longer body").padding().accessibilityIdentifier("body"),
                    Rectangle().frame(std::nullopt, std::nullopt, 1e300, 10, std::nullopt, 10)
                        .accessibilityIdentifier("bar")})
                .accessibilityIdentifier("stack"),
            {390, 400});
  // The stack is centred in the host; its children align leading.
  Rect stack = f.frame("stack");
  EXPECT_EQ(stack.width(), 390);  // the bar with an infinite max width fills the offer
  EXPECT_EQ(f.frame("title"), (Rect{0, stack.minY(), 25, 12}));
  EXPECT_EQ(f.frame("body").size, (Size{65 + 32, 12 + 32}));
  EXPECT_EQ(f.frame("body").minY(), stack.minY() + 16);
  EXPECT_EQ(f.frame("bar").height(), 10);
  EXPECT_EQ(stack.height(), 12 + 4 + 44 + 4 + 10);
}

// A stack, a padding, a background or an overlay evaluated again with other
// values keeps its element and views, and is laid out by the new values,
// not those it was first made with.
TEST(StackLayoutTest, ValuesChangedInALaterEvaluationAreThoseLaidOut) {
  const Node small = Rectangle().frame(10, 10).accessibilityIdentifier("mark");
  struct Case {
    const char* name;
    std::function<Node(bool later)> tree;  // the one with id "box"
    Rect before, after;  // of "mark", in the box
  } cases[] = {
      {"vertical spacing",
       [&](bool later) {
         return VStack({.spacing = later ? 12 : 4}, {text("ab"), text("cd").accessibilityIdentifier("mark")});
       },
       {0, 16, 10, 12}, {0, 24, 10, 12}},
      {"horizontal spacing, from the default",
       [&](bool later) {
         std::vector<Node> row{text("ab"), text("cd").accessibilityIdentifier("mark")};
         return later ? HStack({.spacing = 2}, std::move(row)) : HStack(std::move(row));
       },
       {18, 0, 10, 12}, {12, 0, 10, 12}},
      {"vertical stack alignment",
       [&](bool later) {
         return VStack({.alignment = later ? HorizontalAlignment::trailing : HorizontalAlignment::leading},
                       {text("ab").accessibilityIdentifier("mark"), text("abcd")});
       },
       {0, 0, 10, 12}, {10, 0, 10, 12}},
      {"horizontal stack alignment",
       [&](bool later) {
         return HStack({.alignment = later ? VerticalAlignment::bottom : VerticalAlignment::top},
                       {small, Rectangle().frame(10, 40)});
       },
       {0, 0, 10, 10}, {0, 30, 10, 10}},
      {"depth stack alignment",
       [&](bool later) {
         return ZStack(later ? Alignment::bottomTrailing() : Alignment::topLeading(),
                       {Rectangle().frame(40, 40), small});
       },
       {0, 0, 10, 10}, {30, 30, 10, 10}},
      {"padding", [&](bool later) { return small.padding(later ? 10 : 4); }, {4, 4, 10, 10}, {10, 10, 10, 10}},
      {"background alignment",
       [&](bool later) {
         return text("abcdefgh").background(small, later ? Alignment::bottomTrailing() : Alignment::topLeading());
       },
       {0, 0, 10, 10}, {30, 2, 10, 10}},
      {"overlay alignment",
       [&](bool later) {
         return text("abcdefgh").overlay(small, later ? Alignment::trailing() : Alignment::leading());
       },
       {0, 1, 10, 10}, {30, 1, 10, 10}},
  };
  for (auto& c : cases) {
    Fixture f(VStack({c.tree(false).accessibilityIdentifier("box")}), {390, 400});
    const View* mark = Fixture::find(f.host.get(), "mark");
    auto inBox = [&] { return f.frame("mark").offsetBy(-f.frame("box").minX(), -f.frame("box").minY()); };
    EXPECT_EQ(inBox(), c.before) << c.name;
    f.host->setRoot(VStack({c.tree(true).accessibilityIdentifier("box")}));
    f.host->layoutIfNeeded();
    EXPECT_EQ(Fixture::find(f.host.get(), "mark"), mark) << c.name << ": the view is kept";
    EXPECT_EQ(inBox(), c.after) << c.name;
  }
}

TEST(StackLayoutTest, PaddingOfAGivenLengthOnChosenEdges) {
  // No length is the default 16; a negative length pulls the edges in, so
  // the content reaches past its padded frame.
  struct Case {
    const char* name;
    Node padded;
    Size size;
  } cases[] = {
      {"default on the horizontal edges", text("abcd").padding(Edge::horizontal), {20 + 32, 12}},
      {"ten on the top", text("abcd").padding(Edge::top, 10), {20, 22}},
      {"negative on the horizontal edges", text("abcd").padding(Edge::horizontal, -5), {10, 12}},
      {"negative on all edges", Rectangle().frame(40, 40).padding(-4), {32, 32}},
  };
  for (auto& c : cases) {
    Fixture f(VStack({c.padded.accessibilityIdentifier("padded")}), {390, 400});
    EXPECT_EQ(f.frame("padded").size, c.size) << c.name;
  }
}

TEST(StackLayoutTest, TextWrapsToTheWidthItIsOffered) {
  Fixture f(VStack({text("aaaa bbbb cccc").accessibilityIdentifier("t")}).frame(42, std::nullopt), {200, 200});
  EXPECT_EQ(f.frame("t").size, (Size{20, 36}));
}

const Label* firstLabel(const View* v) {
  if (const auto* l = dynamic_cast<const Label*>(v)) return l;
  for (auto& s : v->subviews()) {
    if (const Label* l = firstLabel(s.get())) return l;
  }
  return nullptr;
}

// Text with a minimum scale factor takes the width it is offered and draws
// smaller to fit it; without one, one line truncates.
TEST(StackLayoutTest, TextShrinksToTheWidthItIsOfferedDownToItsMinimumScale) {
  auto row = [](double factor) {
    return HStack({.spacing = 0}, {text("aaaa bbbb").accessibilityIdentifier("t").lineLimit(1).minimumScaleFactor(factor)})
        .frame(36, std::nullopt);
  };
  Fixture shrinking(row(0.5), {200, 200});
  EXPECT_EQ(shrinking.frame("t").size, (Size{36, 12}));
  const auto* label = firstLabel(shrinking.host.get());
  ASSERT_NE(label, nullptr);
  TextLayout drawn = label->textLayout();
  EXPECT_FALSE(drawn.truncated);
  EXPECT_NEAR(drawn.lines.at(0).runs.at(0).font.pointSize(), 8, 0.1);

  Fixture fixed(row(1), {200, 200});
  const auto* plain = firstLabel(fixed.host.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->textLayout().truncated);
}

TEST(StackLayoutTest, SafeAreaIsRespectedUnlessIgnored) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  auto host = std::make_shared<HostingView>(
      ZStack({ColorNode(Color::black()).accessibilityIdentifier("bg").ignoresSafeArea(),
              VStack({text("top").accessibilityIdentifier("top"), Spacer()})}));
  host->setFrame(window->bounds());
  window->addSubview(host);
  window->layoutIfNeeded();
  const View* bg = Fixture::find(host.get(), "bg");
  const View* top = Fixture::find(host.get(), "top");
  EXPECT_EQ(bg->convert(bg->bounds(), nullptr), (Rect{0, 0, 390, 844}));
  EXPECT_EQ(top->convert(top->bounds(), nullptr).minY(), 47);
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
