/*
 * Checks the view that hosts a card inside a reply: how it finds its card through the delegate,
 * when it reports a new size, and how it is laid out near the bottom bar. One test goes past the
 * view and checks the profile links formed from user names. The view asks its delegate for the
 * card by id on an update, so the tests change what the owner holds and then update the view. The
 * hosted content is built by the function set on the recorder, which has to be set before the view
 * model is made.
 */
#include "app/markdown/content/markdown_zorb_card_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/social_network_cards.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/testing/window_driver.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

// Plays the transcript's part: it answers lookups from a list the test can change at any time and
// counts the reports of a new size.
class Owner : public MarkdownZorbCardViewDelegate {
 public:
  std::vector<models::ZorbCard> cards;
  int resized = 0;
  std::optional<models::ZorbCard> card(const std::string& id) override {
    for (const auto& c : cards) {
      if (c.id == id) return c;
    }
    // A missing card is an ordinary answer, which is how the tests show a card that has not
    // arrived or is gone again.
    return std::nullopt;
  }
  void cardViewDidResize() override { ++resized; }
};

// Without a value for posts the card has no list at all, which is enough for the tests that look
// only at sizes.
models::ZorbCard postsCard(const std::string& id, std::optional<std::vector<models::Post>> posts) {
  models::VanePostsCard payload{.id = id, .cardType = "vane_posts_card", .posts = std::move(posts)};
  return {.id = id, .cardType = "vane_posts_card", .variant = "vane_posts_card", .payload = models::makeCardPayload(payload)};
}

// The text is unique to each name, so "Post by ann" finds that one tile. The post id is the same
// for all, and the tests do not tell posts apart by it.
models::Post post(const std::string& name) {
  models::Post p;
  p.username = name;
  p.name = name + " Name";
  p.text = "Post by " + name;
  p.postId = "1";
  return p;
}

TEST(MarkdownZorbCardViewTest, AnEmptyCardViewHostsItsCardOnceTheCardArrives) {
  ui::TestApp app;
  Recorded recorded;
  recorded.cardView = socialNetworkCardView;
  auto owner = std::make_shared<Owner>();
  auto view = MarkdownZorbCardView::make(recorded.viewModel());
  view->delegate = owner;
  app.window().addSubview(view);
  // The owner holds no cards yet, so the view builds no host and takes up no room in the reply.
  view->update(card("p1"), false);
  EXPECT_FALSE(view->isHosting());
  EXPECT_EQ(view->sizeThatFits({300, 0}), (ui::Size{0, 0}));

  owner->cards = {postsCard("p1", std::vector<models::Post>{post("ann"), post("bob")})};
  view->update(card("p1"), true);
  ASSERT_TRUE(view->isHosting());
  EXPECT_GT(view->sizeThatFits({300, 0}).height, 0);
  // Updates repeat while a reply streams. They have to reuse the host and not stack a new one on
  // top each time.
  for (int i = 0; i < 3; ++i) view->update(card("p1"), true);
  EXPECT_EQ(view->subviews().size(), 1u) << "one host for the view's life";

  // Losing the card from the list must not empty a view that already shows it.
  owner->cards.clear();
  view->update(card("p1"), true);
  EXPECT_TRUE(view->card().has_value()) << "a card that can no longer be found stays shown";

  // The tiles have frames to compare only after a layout at the measured height.
  view->setFrame({0, 0, 300, view->sizeThatFits({300, 0}).height});
  app.layout();
  auto ann = app.find(ui::byText("Post by ann"));
  auto bob = app.find(ui::byText("Post by bob"));
  ASSERT_TRUE(ann && bob);
  EXPECT_LT(app.frameInWindow(*ann).minX(), app.frameInWindow(*bob).minX()) << "tiles keep the list order";
}

TEST(MarkdownZorbCardViewTest, OnlyAChangeOfTheLaidOutSizeAfterTheFirstTellsTheTranscript) {
  ui::TestApp app;
  Recorded recorded;
  recorded.cardView = socialNetworkCardView;
  auto owner = std::make_shared<Owner>();
  owner->cards = {postsCard("p1", std::nullopt)};
  // This view is made with its card at once, so no lookup through the delegate is needed before it
  // has something to show.
  auto view = MarkdownZorbCardView::make(owner->cards[0], recorded.viewModel());
  view->delegate = owner;
  app.window().addSubview(view);
  EXPECT_EQ(owner->resized, 0) << "the initial zero size tells nothing";
  view->setFrame({0, 0, 300, 120});
  app.layout();
  EXPECT_EQ(owner->resized, 1) << "the first real size";
  // Forces another layout pass with the same frame. Reports depend on the size and not on the
  // number of passes.
  view->setNeedsLayout();
  app.layout();
  EXPECT_EQ(owner->resized, 1) << "the same size again";
  view->setFrame({0, 0, 300, 160});
  app.layout();
  EXPECT_EQ(owner->resized, 2);
  // The reported width is 300 + 2 * 16 = 332, while the height stays that of the frame.
  EXPECT_EQ(view->reportedSize(), (ui::Size{332, 160})) << "16 points past each side";

  // With the owner released, the next change of size has nobody to go to and has to pass without
  // effect.
  owner.reset();
  view->setFrame({0, 0, 300, 200});
  app.layout();  // no delegate: dropped
}

TEST(MarkdownZorbCardViewTest, ACardReachingUnderTheBottomBarIsLaidOutInItsWholeHeight) {
  ui::TestApp app;
  Recorded recorded;
  recorded.cardView = socialNetworkCardView;
  auto owner = std::make_shared<Owner>();
  owner->cards = {postsCard("p1", std::vector<models::Post>{post("ann")})};
  auto view = MarkdownZorbCardView::make(owner->cards[0], recorded.viewModel());
  view->delegate = owner;
  app.window().addSubview(view);
  const double height = view->sizeThatFits({300, 0}).height;
  // The view starts at 844 - 34 - 20 = 790 and the bar at 810. The tile's text must count as
  // visible although most of the card lies below that edge.
  view->setFrame({0, 844 - 34 - 20, 300, height});  // all but its top 20 points under the bottom bar
  app.layout();
  ui::WindowDriver hands(app.window());
  auto name = hands.find(ui::byText("Post by ann"));
  ASSERT_TRUE(name);
  EXPECT_TRUE(hands.isVisible(*name)) << "not clipped to the part above the bar";
}

TEST(MarkdownZorbCardViewTest, UserNamesArePercentEncodedIntoBothProfileLinks) {
  // Left as they are, a slash would add a path segment, a question mark or hash would cut the name
  // short, and an ampersand would start another parameter in the app's link. A space becomes %20
  // in both forms. An empty name gives no link, whether or not the app is installed.
  const struct {
    std::string username;
    bool appInstalled;
    std::optional<std::string> link;
  } cases[] = {
      {"ann", false, "https://vane.example/ann"},
      {"ann", true, "quillet://user?screen_name=ann"},
      {"a b/c?d#e&f", false, "https://vane.example/a%20b%2Fc%3Fd%23e%26f"},
      {"a b/c?d#e&f", true, "quillet://user?screen_name=a%20b%2Fc%3Fd%23e%26f"},
      {"", false, std::nullopt},
      {"", true, std::nullopt},
  };
  for (const auto& c : cases) {
    models::VaneUser user{.id = "u", .name = "Ann", .username = c.username};
    // The answer is the same for any address, so the flag alone decides between the app's link and
    // the web link.
    CardActions actions{.canOpenURL = [&](const std::string&) { return c.appInstalled; },
                        .webOrigin = "https://vane.example"};
    EXPECT_EQ(userProfileLink(user, actions), c.link) << c.username << " " << c.appInstalled;
  }
  models::VaneUser user{.username = "ann"};
  EXPECT_EQ(user.profileURL("javascript:alert(1)//"), std::nullopt) << "an origin that is no web origin forms nothing";
}

}  // namespace
}  // namespace zorb::markdown
