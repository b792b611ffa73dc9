// The reply's karaoke text (what is spoken and what is still to come, the
// text view that fades spoken parts in, its sizes and edit menu), its sources
// (the sheet's header, lists and picker, the capsule's addresses and counts)
// and the research card's expanded steps.
#include <gtest/gtest.h>

#include "app/conversation/response/karaoke_view.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/sources_bottom_sheet.h"
#include "app/conversation/response/sources_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {
namespace {

using State = models::Message::State;

// While the reply is loading or in progress, the spoken part is the message and the rest of the
// transcript is still to come. Once it has ended in whatever way, both parts are the full
// transcript, so no text stays dim.
TEST(KaraokeTest, SpokenAndTranscriptByStateAndInUTF16Units) {
  models::Message m;
  m.message = "hello";
  m.fullTranscript = "hello world";
  for (const State& s : {State::loading(), State::inProgress()}) {
    m.state = s;
    EXPECT_EQ(karaokeTexts(m), std::make_pair(std::string("hello"), std::string("hello world")));
  }
  for (const State& s : {State::finished(), State::cancelled(), State::failed(Error("x"))}) {
    m.state = s;
    EXPECT_EQ(karaokeTexts(m), std::make_pair(std::string("hello world"), std::string("hello world")));
  }
  // The thumb and its skin tone are two code points outside the basic plane, and each takes a
  // surrogate pair: 2 + 2 = 4 units. The text view's positions and lengths below are counted in
  // these units, not in bytes or visible characters.
  EXPECT_EQ(utf16Length("👍🏽"), 4u);
  EXPECT_EQ(utf16Length("é"), 1u);
  EXPECT_EQ(utf16Length(""), 0u);
}

TEST(KaraokeTest, TheTextViewIsOnlyExtendedAndSpokenPartsFadeIn) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  auto alphaAt = [&](std::size_t i) { return view->attributedText().attributes(i).foregroundColor->alpha(); };
  // Index 4 is the "o" that ends "hello" and index 5 the space after it, so the two checks sit on
  // both sides of the border between spoken and unspoken text.
  EXPECT_DOUBLE_EQ(alphaAt(4), 1.0);
  EXPECT_DOUBLE_EQ(alphaAt(5), KaraokeUITextView::kUnspokenAlpha);
  EXPECT_TRUE(view->textAnimatedRanges.empty()) << "nothing fades on the first frame";
  EXPECT_DOUBLE_EQ(view->animationDuration, 0.5);

  // Repeating the same texts must not start an animation, since an update can come without any new
  // speech.
  coordinator.update(*view, "hello", "hello world");
  EXPECT_TRUE(view->textAnimatedRanges.empty());
  EXPECT_TRUE(view->transcriptAnimatedRanges.empty());

  // Only the transcript grows, from 11 to 17 units, so one range starting at 11 fades in at the
  // unspoken alpha.
  coordinator.update(*view, "hello", "hello world again");
  ASSERT_EQ(view->transcriptAnimatedRanges.size(), 1u);
  EXPECT_EQ(view->transcriptAnimatedRanges[0].range.location, 11u);
  EXPECT_TRUE(view->textAnimatedRanges.empty()) << "the bright part does not move";

  // The spoken part jumps from 5 to 17 units, which gives one range at location 5 with length 17 -
  // 5 = 12.
  coordinator.update(*view, "hello world again", "hello world again");
  ASSERT_EQ(view->textAnimatedRanges.size(), 1u);
  EXPECT_EQ(view->textAnimatedRanges[0].range.location, 5u);
  EXPECT_EQ(view->textAnimatedRanges[0].range.length, 12u);
  EXPECT_EQ(coordinator.currentText, "hello world again");

  KaraokeCoordinator emoji(ui::ContentSizeCategory::large);
  auto withEmoji = emoji.makeView("👍🏽 ok", "👍🏽 ok then");
  // The emoji takes 4 units, the space 1 and "ok" 2, which makes 7.
  EXPECT_EQ(withEmoji->textLength, 7u) << "the emoji counts its UTF-16 units";
}

// The text view appends the part of each transcript past what it shows,
// whether the transcript grew, was rewritten or was cut inside a character.
TEST(KaraokeTest, TheShownTextIsWhatItShowedPlusTheRestOfTheNewTranscript) {
  // The rest is cut by position, not by comparing characters. "jello world" after "hello" adds
  // what follows unit 5, so the old "h" stays. "caf" with half a character shows U+FFFD as its
  // fourth unit; the whole é is also one unit, so only " ok" is added and the replacement
  // character remains. A shorter transcript adds nothing: "hello!" has 6 units against the 11
  // already shown.
  static const struct {
    const char* first;
    const char* second;
    const char16_t* shown;
  } cases[] = {
      {"hello", "hello world", u"hello world!"},
      {"hello", "jello world", u"hello world!"},
      {"caf\xC3", "caf\xC3\xA9 ok", u"caf\uFFFD ok!"},
      {"caf\xC3\xA9", "caf\xC3\xA9 \xF0\x9F\x91\x8D", u"caf\u00E9 \U0001F44D!"},
      {"hello world", "hello", u"hello world"},
  };
  for (const auto& c : cases) {
    KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
    auto view = coordinator.makeView("", c.first);
    coordinator.update(*view, "", c.second);
    // The second update checks that the position reached by the first one was remembered;
    // otherwise the added "!" would bring repeated text with it.
    coordinator.update(*view, "", std::string(c.second) + "!");
    EXPECT_EQ(view->attributedText().utf16(), std::u16string(c.shown)) << c.first << " then " << c.second;
  }
}

TEST(KaraokeTest, SizesAreReusedNearTheMeasuredWidth) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  const ui::Size first = coordinator.sizeThatFits(*view, 300.0, ui::ContentSizeCategory::large);
  EXPECT_EQ(first.width, 300);
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(coordinator.measurements, 1);
  // The rows share one coordinator and must run in this order, because the counts add up. Widths
  // up to 5 points from the measured 300 reuse its size. That 295 is still reused after 305 shows
  // that the distance is taken from the measured width, not from the last one asked for. A new
  // text size category measures again even at the same width, a zero width never measures, and no
  // width at all does.
  static const struct {
    std::optional<double> width;
    ui::ContentSizeCategory category;
    int measurements;
  } cases[] = {
      {305.0, ui::ContentSizeCategory::large, 1},
      {295.0, ui::ContentSizeCategory::large, 1},
      {306.0, ui::ContentSizeCategory::large, 2},
      {306.0, ui::ContentSizeCategory::extraLarge, 3},
      {0.0, ui::ContentSizeCategory::extraLarge, 3},
      {std::nullopt, ui::ContentSizeCategory::extraLarge, 4},
  };
  for (const auto& c : cases) {
    coordinator.sizeThatFits(*view, c.width, c.category);
    EXPECT_EQ(coordinator.measurements, c.measurements) << c.width.value_or(-1);
  }
  EXPECT_EQ(coordinator.sizeThatFits(*view, 0.0, ui::ContentSizeCategory::extraLarge), (ui::Size{0, 0}));
  // Makes sure that a size for this width and category is held before the count is read, so the
  // one extra measurement after the update can only come from the changed transcript.
  coordinator.sizeThatFits(*view, 306.0, ui::ContentSizeCategory::extraLarge);
  const int before = coordinator.measurements;
  coordinator.update(*view, "hello", "hello world!");
  coordinator.sizeThatFits(*view, 306.0, ui::ContentSizeCategory::extraLarge);
  EXPECT_EQ(coordinator.measurements, before + 1) << "a new transcript character measures again";
}

TEST(KaraokeTest, TheEditMenuOffersUnselectAndSelectAll) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  // Builds the menu for the current selection from the suggested titles and returns the titles in
  // order. Each child must be an action, or std::get throws.
  auto titles = [&](std::vector<std::string> suggested) {
    std::vector<ui::MenuElement> elements;
    for (auto& t : suggested) elements.push_back(ui::MenuAction::make(t, [] {}));
    auto menu = coordinator.editMenu(*view, view->selectedRange(), elements);
    std::vector<std::string> out;
    for (const auto& e : menu->children) out.push_back(std::get<ui::MenuAction>(e).title);
    EXPECT_EQ(menu->title, "");
    return out;
  };
  // Three of the eleven units are selected, so both entries apply. The expected orders match
  // putting Unselect and then Select All at index 1, or at the end of an empty menu. A suggested
  // Select All is kept where it is and not added twice.
  view->setSelectedRange({3, 3});
  EXPECT_EQ(titles({"Copy", "Look Up"}), (std::vector<std::string>{"Copy", "Select All", "Unselect", "Look Up"}));
  EXPECT_EQ(titles({"Copy", "Select All"}), (std::vector<std::string>{"Copy", "Unselect", "Select All"}));
  EXPECT_EQ(titles({}), (std::vector<std::string>{"Unselect", "Select All"}));
  // With all 11 units selected, Select All has nothing left to do and is left out.
  view->setSelectedRange({0, 11});
  EXPECT_EQ(titles({"Copy"}), (std::vector<std::string>{"Copy", "Unselect"}));
  // An empty selection leaves nothing to unselect, so only Select All is offered.
  view->setSelectedRange({0, 0});
  EXPECT_EQ(titles({}), (std::vector<std::string>{"Select All"}));

  view->setSelectedRange({3, 3});
  // No suggestions are passed, so Unselect is child 0 and Select All child 1. Both handlers come
  // from one menu and act on the view when they are called, so the second works on the selection
  // that the first one emptied.
  auto menu = coordinator.editMenu(*view, view->selectedRange(), {});
  std::get<ui::MenuAction>(menu->children[0]).handler();
  EXPECT_EQ(view->selectedRange().length, 0u) << "Unselect";
  std::get<ui::MenuAction>(menu->children[1]).handler();
  EXPECT_EQ(view->selectedRange().length, 11u) << "Select All";
}

TEST(SourcesSheetTest, HeaderByContentAndRepeatsDropped) {
  static const struct {
    std::size_t pages, posts;
    SourcesSheetHeader header;
  } cases[] = {
      {3, 2, SourcesSheetHeader::picker},
      {3, 0, SourcesSheetHeader::pagesTitle},
      {0, 2, SourcesSheetHeader::postsTitle},
      {0, 0, SourcesSheetHeader::none},
  };
  for (const auto& c : cases) EXPECT_EQ(sourcesSheetHeader(c.pages, c.posts), c.header) << c.pages << " " << c.posts;

  models::Post first;
  first.postId = "p1";
  first.text = "first";
  // Shares the id but not the text. It separates the two rules below: withoutRepeats compares
  // posts by id and keeps the first, while distinctPosts compares whole posts and keeps both.
  models::Post sameID = first;
  sameID.text = "edited";
  chat::SourcesIDWrapper request{.id = "x",
                                 .webResults = {{.url = "https://a", .title = "A"}, {.url = "https://a", .title = "again"},
                                                {.url = "https://b"}},
                                 .posts = {first, sameID}};
  const auto cleaned = withoutRepeats(request);
  ASSERT_EQ(cleaned.webResults.size(), 2u);
  EXPECT_EQ(cleaned.webResults[0].title, "A") << "the first of equal addresses is kept";
  ASSERT_EQ(cleaned.posts.size(), 1u);
  EXPECT_EQ(cleaned.posts[0].text, "first");
  EXPECT_EQ(distinctPosts({first, first, sameID}).size(), 2u) << "only exact repeats are dropped";
}

TEST(SourcesSheetTest, ThePickerSwitchesListsWithASoftHaptic) {
  ui::TestApp app;
  auto services = std::make_shared<ReplyServices>();
  bool haptics = true;
  // Reads the variable by reference at each call, so the test can switch the setting off later
  // without building the sheet again.
  services->hapticFeedbackGeneral = [&] { return haptics; };
  models::Post post;
  post.postId = "p1";
  post.name = "Ada";
  post.text = "Brenner is clear today";
  // The last argument chooses the list shown first: 1 opens on the posts, 0 on the pages.
  app.setRoot(SourcesBottomSheet({{.url = "https://a.example", .title = "Alpine passes"}}, {post}, 1).environmentObject(services));
  app.advance(0.01);
  EXPECT_EQ(app.findAll(ui::byId("PostRow")).size(), 1u) << "opened on the posts";
  EXPECT_TRUE(app.findAll(ui::byId("PageRow")).empty());
  app.tap(*app.find(ui::byAccessibilityLabel("Pages")));
  app.advance(0.01);
  EXPECT_EQ(app.findAll(ui::byId("PageRow")).size(), 1u);
  EXPECT_EQ(app.window().system().haptics, std::vector<ui::HapticKind>{ui::HapticKind::impactSoft});
  app.tap(*app.find(ui::byText("Alpine passes")));
  EXPECT_EQ(app.window().system().openedURLs, std::vector<std::string>{"https://a.example"}) << "a page row opens its page";
  haptics = false;
  app.tap(*app.find(ui::byAccessibilityLabel("Posts")));
  app.advance(0.01);
  // The recorder keeps its earlier entries, so a count that stays at 1 means the second switch
  // added no haptic.
  EXPECT_EQ(app.window().system().haptics.size(), 1u) << "none with the setting off";

  // With pages only there is nothing to switch between, so "Pages" appears as plain text and no
  // "Posts" control exists.
  app.setRoot(SourcesBottomSheet({{.url = "https://a.example"}}, {}, 0).environmentObject(services));
  app.advance(0.01);
  EXPECT_NE(app.find(ui::byText("Pages")), nullptr);
  EXPECT_EQ(app.find(ui::byAccessibilityLabel("Posts")), nullptr) << "a title, no picker";
}

TEST(PlumbexCardTest, ExpandedItShowsTheResearchStepsOrBehindTheGateTheirSummaryLines) {
  models::PlumbexItem item;
  item.header = "Comparing the passes";
  item.steps.resize(1);
  item.steps[0].sections.resize(1);
  item.steps[0].sections[0].summaryLines = {"Brenner is open all year"};
  for (bool simplified : {false, true}) {
    SCOPED_TRACE(simplified);
    // A new app for each pass keeps the card expanded by the first pass from affecting the second.
    ui::TestApp app;
    auto services = std::make_shared<ReplyServices>();
    // Opens just this one gate, and only in the second pass; every other name is answered with
    // false.
    services->checkGate = [simplified](const std::string& name) { return simplified && name == "simplified_plumbex_enabled"; };
    auto text = std::make_shared<runtime::CurrentValueSubject<std::string>>("Reading two road reports");
    app.setRoot(PlumbexView("default", true, text, false, {item}).environmentObject(services));
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byText("Comparing the passes")), nullptr) << "folded";
    // Asserted rather than expected because the next statement dereferences the row.
    ASSERT_NE(app.find(ui::byId("ThinkingPreviewRow")), nullptr);
    app.tap(*app.find(ui::byId("ThinkingPreviewRow")));
    app.advance(1);
    // Exactly one of the two forms may appear: the item's header with the gate closed, the summary
    // lines with it open.
    EXPECT_EQ(app.find(ui::byText("Comparing the passes")) != nullptr, !simplified) << "the step list's item row";
    EXPECT_EQ(app.find(ui::byId("PlumbexSummaryLines")) != nullptr, simplified);
  }
}

TEST(SourcesCapsuleTest, FaviconAndAvatarAddressesWithCounts) {
  const std::string origin = "https://icons.example";
  // The page address is percent-encoded as a whole. Left as it is, its & would end the url value
  // early and its # would cut off the size parameter behind it.
  EXPECT_EQ(sourceFaviconAddress(origin, "https://a.example/x?q=1&b=2#top"),
            "https://icons.example/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL"
            "&url=https%3A%2F%2Fa.example%2Fx%3Fq%3D1%26b%3D2%23top&size=25")
      << "the page's own & = # stay inside the url value";
  EXPECT_EQ(sourceFaviconAddress(origin, "a b"), origin + "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=a%20b&size=25");

  std::vector<models::WebSearchResult> pages;
  for (const char* url : {"https://1", "https://2", "https://1", "https://3", "https://2", "https://4", "https://5"}) {
    pages.push_back({.url = url});
  }
  const auto icons = pageIconAddresses(origin, pages);
  ASSERT_EQ(icons.size(), 4u);
  EXPECT_EQ(icons[0], sourceFaviconAddress(origin, "https://1"));
  EXPECT_EQ(icons[3], sourceFaviconAddress(origin, "https://4"));
  EXPECT_EQ(sourcesCountText(pages.size(), false), "7 pages");

  std::vector<models::Post> posts(3);
  for (auto& p : posts) p.profileImageUrl = "https://pbs.example/ada_normal.jpg";
  // Dropping _normal from the address gives the picture's other file name, and three posts with
  // the same picture yield one icon.
  EXPECT_EQ(postIconAddresses(posts), std::vector<std::string>{"https://pbs.example/ada.jpg"});
  EXPECT_EQ(sourcesCountText(posts.size(), true), "3 posts");
  posts[1].profileImageUrl = "https://pbs.example/bo.png";
  EXPECT_EQ(postIconAddresses(posts), (std::vector<std::string>{"https://pbs.example/ada.jpg", "https://pbs.example/bo.png"}))
      << "an address without _normal is used unchanged";
  EXPECT_EQ(sourcesCountText(1, true), "1 post");

  // Equal input must still give a new id each time, so that two requests for the same sources can
  // be told apart.
  const auto first = sourcesRequest(pages, {}, 0);
  const auto second = sourcesRequest(pages, {}, 0);
  EXPECT_NE(first.id, second.id);
  EXPECT_FALSE(first.isCollapsible);
  EXPECT_EQ(first.webResults.size(), 7u) << "the sheet gets every result; it removes repeats itself";
}

}  // namespace
}  // namespace zorb::conversation::reply
