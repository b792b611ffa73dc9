/*
 * Checks the text view of a reply: the fading in of streamed text, link taps, the edit menu,
 * copying, and the turning of citation links into pills or short titles. A fixture puts each view
 * into a test window at a width of 320, so taps, layout and changes of appearance work as on a
 * screen. Effects are read from the window's system object, which holds opened addresses and the
 * pasteboard, and from the recorder's events and logs. Citation titles come from the cards on the
 * view model, which therefore have to be set before the view is made.
 */
#include "app/markdown/content/markdown_text_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/citation_manager.h"
#include "app/models/citation_card.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

// The object replacement character, one UTF-16 unit that stands in the text for an attachment. In
// the UTF-8 literals below it appears as the bytes EF BF BC.
constexpr char16_t kAttachment = 0xFFFC;

models::ZorbCard citationCard(const std::string& id, const std::string& url) {
  return {.id = id, .cardType = "citation_card", .variant = "citation_card",
          .payload = models::makeCardPayload(models::CitationCard{id, "citation_card", url})};
}

// "See " link(1) " and " link(2) ... with one citation link per card id.
ui::AttributedString citing(const std::vector<std::string>& ids) {
  // For c1 and c2 the text reads "See and [c1] and [c2]". Each link is a run of its own, and
  // repeating an id gives two links to the same card.
  ui::AttributedString s("See", {.font = ui::Font::systemFont(17)});
  for (const std::string& id : ids) {
    s.append(ui::AttributedString(" and ", {.font = ui::Font::systemFont(17)}));
    s.append(ui::AttributedString("[" + id + "]", {.font = ui::Font::systemFont(17), .link = "zorb://citation?card_id=" + id}));
  }
  return s;
}

// The view model is made from the recorder in its initialiser, so recorded has to stay declared
// before vm.
struct TextFixture {
  Recorded recorded;
  ui::TestApp app;
  std::shared_ptr<MarkdownContentViewModel> vm = recorded.viewModel();

  std::shared_ptr<MarkdownTextView> make(const ui::AttributedString& s, bool citations = false, bool lite = false) {
    auto view = MarkdownTextView::make(vm, {component::Text(s), 0}, citations, lite);
    app.window().addSubview(view);
    // The height is measured at the same width the frame gets, so the whole text is laid out and
    // its segments have real positions for taps.
    view->setFrame({0, 0, 320, view->sizeThatFits({320, 0}).height});
    app.layout();
    return view;
  }
};

TEST(MarkdownTextViewTest, StreamedTextFadesInOnlyWhatIsNew) {
  TextFixture f;
  auto view = f.make(ui::AttributedString("Hello"));
  // The first 5 characters are unchanged and the new text has 9, so the animated range starts at 5
  // and is 4 long.
  view->update(text("Hello wor"), true);
  EXPECT_EQ(view->textView().text(), "Hello wor");
  ASSERT_EQ(view->textView().animatedRanges.size(), 1u);
  EXPECT_EQ(view->textView().animatedRanges[0].range, (ui::TextRange{5, 4}));
  EXPECT_TRUE(view->textView().isFading());
  f.app.advance(0.6);
  EXPECT_FALSE(view->textView().isFading());

  // This text does not continue the old one and the update is not animated, so it replaces
  // everything without a fade.
  view->update(text("Goodbye"), false);
  EXPECT_EQ(view->textView().text(), "Goodbye");
  EXPECT_FALSE(view->textView().isFading()) << "shown at once";
  EXPECT_EQ(view->component().indent, 0);
  view->update(ViewComponent{component::Citation{"c"}, 0}, false);
  EXPECT_EQ(view->textView().text(), "Goodbye") << "another kind is ignored";
}

TEST(MarkdownTextViewTest, EveryLinkTapIsRecordedButOnlyWebAndMailLinksOpen) {
  const struct {
    std::string link;
    bool opens;
  } cases[] = {
      {"https://example.com/a?b=c", true},
      {"http://example.com", true},
      {"mailto:someone@example.com", true},
      {"zorb://conversation/123", false},
      {"quillet://user?screen_name=x", false},
      {"javascript:alert(1)", false},
      {"https:///no-host", false},
      {"not a link", false},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each link keeps the opened addresses, events and logs of one case out of
    // the counts of the next.
    TextFixture f;
    auto view = f.make(ui::AttributedString("x"));
    // The flag says whether this is a real tap. A tap is recorded even when the link is refused;
    // with false, as below, no event is recorded.
    EXPECT_EQ(view->interactWithLink(c.link, true), c.opens) << c.link;
    EXPECT_EQ(f.app.window().system().openedURLs, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    ASSERT_EQ(f.recorded.events.size(), 1u) << c.link;
    EXPECT_EQ(f.recorded.events[0].name, "chat_citation_clicked");
    EXPECT_EQ(f.recorded.events[0].trackers.size(), 3u);
    EXPECT_EQ(f.recorded.logs.size(), c.opens ? 0u : 1u) << "refused links are logged";
  }
  TextFixture f;
  auto view = f.make(ui::AttributedString("x"));
  view->interactWithLink("https://example.com", false);
  EXPECT_TRUE(f.recorded.events.empty()) << "a preview is not a tap";
}

TEST(MarkdownTextViewTest, ATapOnALinkInTheTextOpensIt) {
  TextFixture f;
  auto view = f.make(ui::AttributedString("a whole link", {.font = ui::Font::systemFont(17), .link = "https://example.com"}));
  // The whole text is one link, so the middle of the first segment is sure to hit it. Segment
  // frames are in the text view's coordinates and have to be converted, since the tap takes a
  // point in the window.
  ui::Rect line = view->textView().segmentFrames({0, 5})[0];
  f.app.tap(view->textView().convert(ui::Point{line.midX(), line.midY()}, &f.app.window()));
  EXPECT_EQ(f.app.window().system().openedURLs, std::vector<std::string>{"https://example.com"});
}

TEST(MarkdownTextViewTest, TheEditMenuAddsUnselectAndSelectAllInSecondPlace) {
  // The text has 11 characters. A selection of part of it gets both additions after the first
  // suggested item, a full selection gets no "Select All", and an empty one gets no "Unselect".
  // When the suggestions already hold "Select All" it is not added twice, and only "Unselect" goes
  // in second.
  const struct {
    ui::TextRange selection;
    std::vector<std::string> suggested;
    std::vector<std::string> titles;
  } cases[] = {
      {{2, 3}, {"Copy", "Look Up"}, {"Copy", "Select All", "Unselect", "Look Up"}},
      {{0, 11}, {"Copy"}, {"Copy", "Unselect"}},
      {{0, 0}, {}, {"Select All"}},
      {{2, 3}, {"Copy", "Select All"}, {"Copy", "Unselect", "Select All"}},
  };
  for (const auto& c : cases) {
    TextFixture f;
    auto view = f.make(ui::AttributedString("Hello world"));
    std::vector<ui::MenuElement> suggested;
    for (const std::string& t : c.suggested) suggested.push_back(ui::MenuAction::make(t, {}));
    auto menu = view->editMenu(c.selection, suggested);
    std::vector<std::string> titles;
    for (const auto& e : menu->children) titles.push_back(std::get<ui::MenuAction>(e).title);
    EXPECT_EQ(titles, c.titles);
  }
}

TEST(MarkdownTextViewTest, CopyingGivesRichAndPlainTextWithoutBreaksAndIsRecorded) {
  TextFixture f;
  ui::AttributedString s("Alpha ", {.font = ui::Font::systemFont(17)});
  // A rule drawn as an attachment sits in the middle of the selection. Its character has to vanish
  // from both copied forms while the line break after it stays.
  s.append(ui::AttributedString("\xEF\xBF\xBC", {.attachment = ui::TextAttachment{}, .alternateDescription = "",
                                                 .textItemTag = "hr"}));
  s.append(ui::AttributedString("\nBeta {x}\\ \xC3\xA9", {.font = ui::Font::systemFont(17).bold()}));
  auto view = f.make(s);
  view->textView().setSelectedRange({0, s.length()});
  // The suggested "Copy" has an empty handler, so whatever reaches the pasteboard comes from the
  // handler the view puts in its place.
  view->editMenu(view->textView().selectedRange(), {ui::MenuAction::make("Copy", {})})->find("Copy")->handler();

  const auto& items = f.app.window().system().pasteboard.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].at("public.utf8-plain-text"), "Alpha \nBeta {x}\\ \xC3\xA9");
  const std::string& rtf = items[0].at("public.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("Beta \\{x\\}\\\\ \\u233?"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\b "), std::string::npos) << "bold survives";
  // RTF writes code units as signed 16-bit numbers, so U+FFFC, which is 65532, would show up as
  // 65532 - 65536 = -4.
  EXPECT_EQ(rtf.find("\\u-4?"), std::string::npos) << "no attachment character";
  // One copy records two events. Only the first carries the copied text, and it goes to a single
  // tracker; the second has no properties and goes to two.
  ASSERT_EQ(f.recorded.events.size(), 2u);
  EXPECT_EQ(f.recorded.events[0].properties.at("text"), "Alpha \nBeta {x}\\ \xC3\xA9");
  EXPECT_EQ(f.recorded.events[0].trackers, telemetry::Trackers{telemetry::AllowedTracker::mixpanel});
  EXPECT_TRUE(f.recorded.events[1].properties.empty());
  EXPECT_EQ(f.recorded.events[1].trackers.size(), 2u);
}

TEST(MarkdownTextViewTest, CitationsBecomePillsNamedAfterTheirSources) {
  TextFixture f;
  f.vm->cards = {citationCard("c1", "https://www.Example.COM/a"), citationCard("c2", "https://vane.example/Alice/status/1"),
                 citationCard("c3", "https://vane.example/")};
  const ui::AttributedString source = citing({"c1", "c2", "c3"});
  auto view = f.make(source, true, false);
  const ui::AttributedString& shown = view->textView().attributedText();
  // Each bracketed link text shrinks to a single attachment character, while the words between the
  // links stay.
  EXPECT_EQ(shown.string(), "See and \xEF\xBF\xBC and \xEF\xBF\xBC and \xEF\xBF\xBC");
  std::vector<std::string> titles;
  std::vector<std::string> links;
  shown.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
    if (!a.attachment) return;
    titles.push_back(*a.alternateDescription);
    links.push_back(*a.link);
    EXPECT_TRUE(a.attachment->image.has_value());
    EXPECT_LT(a.attachment->bounds.minY(), 0) << "the pill hangs below the baseline";
    EXPECT_EQ(a.underlineStyle, ui::UnderlineStyle::none);
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"example.com", "@alice", "vane.example"}));
  // Only the title is put in lower case. The link keeps the address as the card has it, since the
  // case of a path can matter.
  EXPECT_EQ(links[1], "https://vane.example/Alice/status/1");
}

TEST(MarkdownTextViewTest, CitationsThatCannotBeResolvedStayPlainLinks) {
  // Each case breaks one step of the lookup: finding the card by its id, finding an id in the link
  // at all, the kind of the card, and getting a host out of its address.
  const struct {
    const char* name;
    std::string link;
    models::ZorbCard card;
  } cases[] = {
      {"unknown card", "zorb://citation?card_id=nope", citationCard("c1", "https://example.com")},
      {"no card id", "zorb://citation", citationCard("c1", "https://example.com")},
      {"card of another kind", "zorb://citation?card_id=c1",
       {.id = "c1", .cardType = "weather_card", .variant = "weather_card"}},
      {"address without host", "zorb://citation?card_id=c1", citationCard("c1", "mailto:x@example.com")},
      {"not an address", "zorb://citation?card_id=c1", citationCard("c1", "::::")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool lite : {false, true}) {
      TextFixture f;
      f.vm->cards = {c.card};
      ui::AttributedString s("cited", {.font = ui::Font::systemFont(17), .link = c.link});
      auto view = f.make(s, true, lite);
      // The comparison covers attributes too, so the original link and font must survive untouched
      // in the full and the lite form alike.
      EXPECT_EQ(view->textView().attributedText(), s);
    }
  }
}

TEST(MarkdownTextViewTest, TheLiteFormShowsShortTitlesAsUnderlinedLinks) {
  TextFixture f;
  f.vm->cards = {citationCard("c1", "https://www.example.com/a")};
  auto view = f.make(citing({"c1"}), true, true);
  const ui::AttributedString& shown = view->textView().attributedText();
  EXPECT_EQ(shown.string(), "See and example.com");
  EXPECT_EQ(shown.utf16().find(kAttachment), std::u16string::npos);
  // The citation comes last in the text, so the last character carries the attributes of the
  // shortened link.
  const ui::TextAttributes& a = shown.attributes(shown.length() - 1);
  EXPECT_EQ(a.link, "https://www.example.com/a");
  EXPECT_EQ(a.underlineStyle, ui::UnderlineStyle::single);
  EXPECT_EQ(a.font, view->textView().font);

  TextFixture off;
  off.vm->cards = f.vm->cards;
  auto plain = off.make(citing({"c1"}), false, true);
  EXPECT_EQ(plain.get()->textView().attributedText(), citing({"c1"})) << "without the gate links stay as they are";
}

TEST(MarkdownTextViewTest, PillsShareSizesAcrossUsesAndDrawAPicturePerPlaceAndAppearance) {
  TextFixture f;
  CitationManager& caches = *f.recorded.citations;
  f.vm->cards = {citationCard("c1", "https://example.com/a")};
  // Both links name the same card. They share one title and so one measured size, but each place
  // keeps its own picture.
  auto view = f.make(citing({"c1", "c1"}), true, false);
  EXPECT_EQ(caches.sizeCache.size(), 1u) << "one title, one size";
  EXPECT_EQ(caches.snapshotCache.size(), 2u) << "two places";
  // Plain text removes the pills and the next update brings them back. The count stays at 2
  // because the pictures are found in the cache again.
  view->update(text("ignored"), false);
  view->update({component::Text(citing({"c1", "c1"})), 0}, true);
  EXPECT_EQ(caches.snapshotCache.size(), 2u) << "drawn once per key";
  for (const auto& [key, picture] : caches.snapshotCache) EXPECT_NE(key.find("_light"), std::string::npos) << key;

  // Reads the text anew on each call, so after the change of appearance it returns the picture
  // shown then and not the earlier one.
  auto pillImage = [&] {
    const ui::AttributedString& shown = view->textView().attributedText();
    return *shown.attributes(shown.length() - 1).attachment->image;
  };
  const ui::Image light = pillImage();
  ui::TraitCollection dark = f.app.window().windowTraits();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  // The text is not updated here. The change of traits alone has to make the view draw its two
  // pills again, which adds two dark pictures to the two light ones.
  f.app.window().setWindowTraits(dark);
  f.app.layout();
  EXPECT_EQ(caches.snapshotCache.size(), 4u) << "dark pictures drawn beside the light ones";
  EXPECT_FALSE(pillImage() == light) << "the pill shows the dark picture";
  // One decimal is written even for a whole size.
  EXPECT_EQ(CitationManager::pointSizeText(11), "11.0");
  EXPECT_EQ(CitationManager::pointSizeText(11.5), "11.5");
}

}  // namespace
}  // namespace zorb::markdown
