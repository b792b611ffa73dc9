/*
 * Checks the row of buttons that sums up the web pages and posts behind a reply. Each test builds
 * a view in a test window and passes configure a list of posts and a list of pages, from which
 * come the counts, the icon addresses and the hidden state of each button. Size and position are
 * checked after measuring, setting the frame and running layout, in that order. Taps are followed
 * through the store's openSources channel and the recorded host events.
 */
#include "app/conversation/cells/reply/zorb_sources_view.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

models::WebSearchResult page(std::string url) {
  models::WebSearchResult r;
  r.url = std::move(url);
  return r;
}

models::Post post(std::string id, std::string picture) {
  models::Post p;
  p.postId = std::move(id);
  p.profileImageUrl = std::move(picture);
  return p;
}

class ZorbSourcesViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The fixed favicon origin lets the tests compare whole icon addresses.
  std::shared_ptr<ZorbSourcesView> view() {
    auto v = std::make_shared<ZorbSourcesView>(vm_, ZorbSourcesView::Services{.faviconOrigin = "https://icons.test"});
    app_.window().addSubview(v);
    return v;
  }
  ui::TestApp app_;
};

TEST_F(ZorbSourcesViewTest, CountsDistinctSourcesAndShowsTheFirstThreeIcons) {
  auto v = view();
  // Distinct means a distinct address, not a distinct site: eight pages with a.test/1 given twice
  // make 7, and a.test/2 still counts separately.
  v->configure({}, {page("https://a.test/1"), page("https://a.test/1"), page("https://a.test/2"),
                    page("https://b.test/"), page("https://c.test/"), page("https://d.test/"),
                    page("https://e.test/"), page("https://f.test/")});
  EXPECT_FALSE(v->sourcesButton->isHidden());
  EXPECT_TRUE(v->postsButton->isHidden());
  EXPECT_EQ(v->sourcesButton->label->text(), "7 Sources");
  ASSERT_EQ(v->sourcesButton->visiblesIconsURLs().size(), 3u);
  EXPECT_EQ(v->sourcesButton->visiblesIconsURLs()[0],
            "https://icons.test/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL"
            "&url=https%3A%2F%2Fa.test%2F1&size=256");
  EXPECT_EQ(v->sourcesButton->iconImageViews().size(), 3u);

  const ui::Size fit = v->sizeThatFits({358, 100});
  v->setFrame({0, 0, fit.width, fit.height});
  app_.layout();
  EXPECT_EQ(v->sourcesButton->frame().origin, (ui::Point{0, 0})) << "alone, at the left edge";
  EXPECT_DOUBLE_EQ(fit.width, v->sourcesButton->frame().width());
  // Half the height as the radius gives the button fully round ends.
  EXPECT_DOUBLE_EQ(v->sourcesButton->layer().cornerRadius, v->sourcesButton->bounds().height() / 2);
}

// Were the page's own "&size=1" left unescaped, it would end the url value early and read as a
// parameter of the icon request.
TEST_F(ZorbSourcesViewTest, APageAddressStaysOneQueryValue) {
  auto v = view();
  static const struct {
    const char* page;
    const char* encoded;
  } cases[] = {
      {"https://x.test/a?b=1&size=1#frag", "https%3A%2F%2Fx.test%2Fa%3Fb%3D1%26size%3D1%23frag"},
      {"https://x.test/ü space", "https%3A%2F%2Fx.test%2F%C3%BC%20space"},
  };
  for (const auto& c : cases) {
    const std::string favicon = v->faviconURL(c.page);
    // Skips the five characters of "&url=", so the comparison covers the encoded page and the
    // parameter after it.
    EXPECT_EQ(favicon.substr(favicon.find("&url=") + 5), std::string(c.encoded) + "&size=256");
  }
  // Something that is no URL at all shows the grey globe.
  v->configure({}, {page("")});
  // Sets the icons directly, past the address building in configure, so the bad string reaches the
  // image view as it is.
  v->sourcesButton->setIconURLs({"not a url"});
  ASSERT_EQ(v->sourcesButton->iconImageViews().size(), 1u);
  EXPECT_EQ(v->sourcesButton->iconImageViews()[0]->image()->name(), "globe");
}

TEST_F(ZorbSourcesViewTest, PostsUseFullSizePicturesAndOpenTheSheetWithBothLists) {
  auto v = view();
  // Posts are counted by id and pictures by address: p1 twice and p2 make 2 posts, yet their
  // common picture gives one icon. The "_normal" suffix is dropped to get the full-size picture.
  v->configure({post("p1", "https://pics.test/u1_normal.jpg"), post("p1", "https://pics.test/u1_normal.jpg"),
                post("p2", "https://pics.test/u1_normal.jpg")},
               {page("https://a.test/")});
  EXPECT_EQ(v->postsButton->label->text(), "2 Posts");
  EXPECT_EQ(v->postsButton->visiblesIconsURLs(), std::vector<std::string>{"https://pics.test/u1.jpg"});
  const ui::Size fit = v->sizeThatFits({358, 100});
  // The width is both buttons plus the gap of 9 between them, with web sources on the left.
  EXPECT_DOUBLE_EQ(fit.width, v->sourcesButton->sizeThatFits({}).width + 9 + v->postsButton->sizeThatFits({}).width);
  v->setFrame({0, 0, fit.width, fit.height});
  app_.layout();
  EXPECT_DOUBLE_EQ(v->postsButton->frame().minX(), v->sourcesButton->frame().maxX() + 9);

  std::vector<chat::SourcesIDWrapper> opened;
  // The subscription has to exist before the taps, and holding it in a variable keeps it alive
  // through them.
  auto sub = store_->channels().openSources().sink([&](const chat::SourcesIDWrapper& w) { opened.push_back(w); });
  v->postsButton->tapped();
  v->sourcesButton->tapped();
  ASSERT_EQ(opened.size(), 2u);
  // The posts button was tapped first, so the first entry has segment 1. Both buttons send to one
  // channel, and the segment tells which list to open on.
  EXPECT_EQ(opened[0].selectedSegment, 1);
  EXPECT_EQ(opened[0].webResults.size(), 1u) << "the web results go along";
  EXPECT_EQ(opened[0].posts.size(), 2u);
  EXPECT_EQ(opened[1].selectedSegment, 0);
  // Each tap makes a new id, even for the same reply.
  EXPECT_NE(opened[0].id, opened[1].id);
  ASSERT_EQ(chatHost_.events.size(), 2u);
  EXPECT_EQ(chatHost_.events[0].name, "chat_vaneposts_opened");
  EXPECT_EQ(chatHost_.events[1].name, "chat_web_results_opened");

  // Neither: nothing shows and nothing is measured.
  v->configure({}, {});
  EXPECT_EQ(v->sizeThatFits({358, 100}), (ui::Size{0, 0}));
}

}  // namespace
}  // namespace zorb::conversation
