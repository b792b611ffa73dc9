// The sources rows and post card, the user card, the animated logo and the
// explore-more thumbnail fan, in a test app: labels, taps and the opened
// addresses, badges and avatar shapes, the logo's masks and its loop, and
// the thumbnails' placement.
#include <gtest/gtest.h>

#include <cmath>

#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "app/conversation/reasoning/animated_zorb_logo_shape.h"
#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/source_rows.h"
#include "app/conversation/reasoning/vane_user_view.h"
#include "app/models/vane_user.h"
#include "app/ui/app_environment.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// The site name is the fallback label for an address without a usable host, so it is a required
// argument, while title and preview have defaults.
models::WebSearchResult page(std::string url, std::string siteName, std::string title = "A title",
                             std::string preview = "") {
  models::WebSearchResult r;
  r.url = std::move(url);
  r.siteName = std::move(siteName);
  r.title = std::move(title);
  r.preview = std::move(preview);
  return r;
}

// Only the username and the id vary, because the links are built from them. The creation time is
// fixed, so the value does not depend on the day the test runs.
models::Post post(std::string username, std::string postId) {
  models::Post p;
  p.username = std::move(username);
  p.name = "Ada Lovelace";
  p.postId = std::move(postId);
  p.text = "The engine weaves algebraic patterns.";
  p.profileImageUrl = "https://pics.example/a_normal.png";
  p.createTime = models::Date::fromReferenceSeconds(800000000);
  return p;
}

TEST(SourceRowsTest, SiteLabelsAndPostTargets) {
  const struct {
    const char* url;
    const char* label;
  } labels[] = {
      {"https://www.loom.example/a", "loom.example"},
      {"https://WWW.loom.example/a", "WWW.loom.example"},
      {"https://www./a", "Site name"},
      {"not a url", "Site name"},
      {"mailto:a@b.example", "Site name"},
      {"https://h.example:8080/x", "h.example"},
  };
  for (const auto& c : labels) EXPECT_EQ(PageRowView::siteLabel(page(c.url, "Site name")), c.label) << c.url;

  // The flag says whether the app's own scheme can be opened. That link needs only the post's id;
  // the web address also needs the username, so an empty one gives no target there.
  EXPECT_EQ(PostView::openTarget(post("ada", "42"), true, "https://vane.example"), "quillet://status?id=42");
  EXPECT_EQ(PostView::openTarget(post("ada", "42"), false, "https://vane.example"),
            "https://vane.example/ada/status/42");
  EXPECT_EQ(PostView::openTarget(post("", "42"), false, "https://vane.example"), std::nullopt);
  EXPECT_EQ(PostView::openTarget(post("ada", "4 2>"), true, "https://vane.example"), std::nullopt)
      << "an id that cannot stand in a URL opens nothing";
}

class ReasoningViewsTest : public ::testing::Test {
 protected:
  ui::TestApp app_;
};

TEST_F(ReasoningViewsTest, RowsOpenTheirPagesAndPosts) {
  using namespace ui::nodes;
  // The second page has an address that does not parse, so its row has to show the site name and
  // ignore taps.
  app_.setRoot(VStack({PageRowView{page("https://www.loom.example/a", "Loom", "Looms", "")}.body(),
                       PageRowView{page("nope nope", "Broken site", "Broken")}.body(),
                       PostRowView{post("ada", "42")}.body()}));
  app_.layout();
  EXPECT_TRUE(app_.find(ui::byText("loom.example")));
  EXPECT_TRUE(app_.find(ui::byText("Broken site")));
  EXPECT_TRUE(app_.find(ui::byText("@ada")));

  auto& system = app_.window().system();
  // With the app's scheme refused, the tap on the post must fall back to the web address. The
  // later handler accepts everything, and the same tap then opens the scheme link.
  system.canOpenURL = [](const std::string& url) { return !url.starts_with("quillet:"); };
  app_.tap(*app_.find(ui::byText("Looms")));
  app_.tap(*app_.find(ui::byText("Broken")));
  app_.tap(*app_.find(ui::byText("@ada")));
  system.canOpenURL = [](const std::string&) { return true; };
  app_.tap(*app_.find(ui::byText("@ada")));
  // Four taps leave three addresses, because the row with the broken address opens nothing.
  EXPECT_EQ(system.openedURLs, (std::vector<std::string>{"https://www.loom.example/a", "https://x.com/ada/status/42",
                                                         "quillet://status?id=42"}));
}

TEST_F(ReasoningViewsTest, UserCardsBadgesAndAvatarShapes) {
  using namespace ui::nodes;
  // Every picture loads at once as a 4-point square.
  appui::ImagePipeline pipeline = [](const appui::AuthenticatedRequest&, appui::ImagePipeline::Done done) {
    done(ui::Image::named("picture", {4, 4}));
  };
  auto services = std::make_shared<PlumbexServices>();
  services->blueBadgeURL = "https://badges.example/blue.png";
  services->goldBadgeURL = "https://badges.example/gold.png";

  models::VaneUser business;
  business.name = "Loom Works";
  business.username = "loomworks";
  // The suffix is there twice on purpose: both `_normal` parts must go, which gives `a.png`.
  business.profile_image_url = "https://pics.example/a_normal_normal.png";
  business.verified_type = models::VaneUser::VerifiedType::business;
  // The two affiliations are opposites: this one has a picture and no label, the other a label and
  // no picture. Only the picture makes a badge, hence the single affiliation badge counted below.
  business.affiliation = models::VaneUser::Affiliation{std::nullopt, "https://badges.example/aff.png"};
  models::VaneUser plain;
  plain.name = "Plain";
  plain.username = "plain";
  // Sets the flag but no verified type, to show that the badge is chosen by the type.
  plain.verified = true;
  plain.affiliation = models::VaneUser::Affiliation{"Guild", std::nullopt};

  EXPECT_EQ(VaneUserView::avatarAddress(business), "https://pics.example/a.png");
  EXPECT_EQ(VaneUserView::verifiedBadgeAddress(business, *services), "https://badges.example/gold.png");
  EXPECT_EQ(VaneUserView::verifiedBadgeAddress(plain, *services), std::nullopt) << "the flag alone shows no badge";

  // The cards get different widths, so the banner's 150 below can only come from its own card.
  app_.setRoot(HStack({VaneUserView{business}.body().frame(200, std::nullopt).accessibilityIdentifier("business"),
                       VaneUserView{plain}.body().frame(150, std::nullopt).accessibilityIdentifier("plain")})
                   .environment(appui::AppEnvironment::imagePipeline(), pipeline)
                   .environmentObject(services));
  // Pictures are requested once the views are up, and their arrival changes the tree again, so a
  // single layout would not be enough.
  for (int i = 0; i < 3; ++i) {
    app_.advance(0.1);
    app_.layout();
  }
  const auto banners = app_.findAll(ui::byId("VaneUserBanner"));
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_DOUBLE_EQ(app_.frameInWindow(*banners[1]).height(), 80) << "the placeholder fills the banner";
  EXPECT_DOUBLE_EQ(app_.frameInWindow(*banners[1]).width(), 150);
  EXPECT_EQ(app_.findAll(ui::byId("VerifiedBadge")).size(), 1u);
  EXPECT_EQ(app_.findAll(ui::byId("AffiliationBadge")).size(), 1u);
  const auto avatars = app_.findAll(ui::byId("VaneUserAvatar"));
  // The plain user has no picture address and so no avatar view. The one avatar found thus belongs
  // to the first card and is compared with `banners[0]`.
  ASSERT_EQ(avatars.size(), 1u);
  const ui::Rect avatar = app_.frameInWindow(*avatars[0]);
  const ui::Rect banner = app_.frameInWindow(*banners[0]);
  EXPECT_DOUBLE_EQ(avatar.width(), 64);
  EXPECT_DOUBLE_EQ(avatar.minX() - banner.minX(), 20);
  EXPECT_DOUBLE_EQ(avatar.maxY() - banner.maxY(), 30) << "hangs 30 points below the banner";
  EXPECT_TRUE(app_.find(ui::byText("@loomworks")));
}

TEST(AnimatedLogoTest, TrianglesCoverTheFrameOnlyWhenAligned) {
  const ui::Rect frame{0, 0, 22, 22};
  const ui::Size size{22, 22};
  // Four points lie half a point inside the corners and one in the middle. An aligned triangle
  // must cover them all, so it has to reach beyond the frame; one moved away must cover none.
  const ui::Point inside[] = {{0.5, 0.5}, {21.5, 0.5}, {0.5, 21.5}, {21.5, 21.5}, {11, 11}};
  const struct {
    const char* name;
    ui::Path (*triangle)(const ui::Rect&);
    ui::Point (*offset)(const ui::Size&, bool);
  } masks[] = {{"bottom-left", zorb_logo::bottomLeftTriangle, zorb_logo::bottomLeftTriangleOffset},
               {"top-right", zorb_logo::topRightTriangle, zorb_logo::topRightTriangleOffset}};
  for (const auto& m : masks) {
    const ui::Path aligned = m.triangle(frame);
    const ui::Point away = m.offset(size, false);
    // The shape is built again in a shifted frame, which moves the whole triangle by the offset.
    const ui::Path moved = m.triangle(frame.offsetBy(away.x, away.y));
    EXPECT_EQ(m.offset(size, true), (ui::Point{0, 0})) << m.name;
    for (const ui::Point& p : inside) {
      EXPECT_TRUE(aligned.contains(p)) << m.name << " covers " << p.x << "," << p.y;
      EXPECT_FALSE(moved.contains(p)) << m.name << " moved away leaves " << p.x << "," << p.y;
    }
  }
  // The strokes stay inside the design box.
  for (auto stroke : {zorb_logo::topLeft, zorb_logo::topRight}) {
    // The tolerance of 0.01 allows for rounding in the curves' bounding box.
    const ui::Rect box = stroke(frame).boundingBox();
    EXPECT_GE(box.minX(), -0.01);
    EXPECT_LE(box.maxX(), 22.01);
    EXPECT_GE(box.minY(), -0.01);
    EXPECT_LE(box.maxY(), 22.01);
  }
}

// The view with `id` in the tree of `v`, masks included; `maskRoot` is the
// root of the mask it was found in.
ui::View* findThroughMasks(ui::View* v, const std::string& id, ui::View*& maskRoot) {
  // Goes depth first, through the subviews and then the mask, because a mask hangs on the layer
  // and is not among the subviews. `maskRoot` keeps the caller's value when the match lies outside
  // any mask.
  if (v->accessibilityIdentifier() == id) return v;
  for (const auto& sub : v->subviews()) {
    if (ui::View* found = findThroughMasks(sub.get(), id, maskRoot)) return found;
  }
  if (const auto& mask = v->layer().mask) {
    // The root is set before descending, so a nested mask can replace it with its own. When the
    // search fails it is put back, or a later match elsewhere would be measured against the wrong
    // root.
    ui::View* outer = maskRoot;
    maskRoot = mask.get();
    if (ui::View* found = findThroughMasks(mask.get(), id, maskRoot)) return found;
    maskRoot = outer;
  }
  return nullptr;
}

TEST(AnimatedLogoTest, TheLoopWipesAndRedrawsAndStopsWhenRemoved) {
  using namespace ui::nodes;
  ui::TestApp app;
  auto& host = app.setRoot(AnimatedZorbLogoShape(true).frame(22, 22).accessibilityIdentifier("Logo"));
  app.layout();
  auto maskOffsetX = [&] {
    // The first stroke's triangle sits at x 0 while shown and -22 while wiped.
    ui::View* root = nullptr;
    ui::View* mask = findThroughMasks(&app.window(), "LogoFirstMask", root);
    // The position is taken relative to the mask's root, as the mask is not in the window's own
    // tree. 99 equals none of the expected positions, so a missing mask fails the checks.
    return mask ? mask->convert(mask->bounds(), root).minX() : 99.0;
  };
  // Where the first mask stands (the animations' end values) over time:
  // drawn at first, wiped from the loop's start, drawn again by the spring
  // at 1.5 s, wiped again as the next cycle starts at 2.7 s.
  EXPECT_DOUBLE_EQ(maskOffsetX(), 0) << "complete on first display";
  // The times sit 0.05 s on either side of each change, at 1.5 and 2.7 s. The last one follows the
  // second cycle's redraw at 2.7 + 1.5 = 4.2 s.
  const struct {
    double at;
    double x;
  } steps[] = {{0.05, -22}, {1.45, -22}, {1.55, 0}, {2.65, 0}, {2.75, -22}, {4.25, 0}};
  double now = 0;
  for (const auto& step : steps) {
    // The table holds times from the start, while `advance` takes a step: going from 0.05 to 1.45
    // moves the clock by 1.40.
    app.advance(step.at - now);
    now = step.at;
    app.layout();
    EXPECT_DOUBLE_EQ(maskOffsetX(), step.x) << "at " << step.at << " s";
  }

  host.setRoot(EmptyNode());
  app.layout();
  // Ten seconds span several 2.7 s cycles, so a loop that was still running would have set its
  // next timer by now and be counted below.
  app.advance(10);
  app.layout();
  EXPECT_EQ(app.clock().pendingCount(), 0u) << "a removed logo leaves no timer behind";
}

TEST(ExploreMoreStackTest, ThumbnailsFanOutFromTheMiddle) {
  const struct {
    std::size_t images;
    std::vector<double> angles;
  } cases[] = {{5, {0.12, 0, -0.12}}, {2, {0.06, -0.06}}, {1, {0}}, {0, {}}};
  for (const auto& c : cases) {
    auto stack = std::make_shared<ExploreMoreImagesStackView>(ui::Rect{0, 0, 100, 40});
    // Filled with seven images first, so the counts below fail if `setImages` adds to the earlier
    // thumbnails instead of replacing them.
    stack->setImages(std::vector<ui::Image>(7, ui::Image::named("old", {8, 8})));
    stack->setImages(std::vector<ui::Image>(c.images, ui::Image::named("thumb", {8, 8})));
    stack->layoutIfNeeded();
    // At most three thumbnails are shown: five images give three views. The angles are 0.12 apart
    // and centred on zero, so two views get 0.06 and -0.06 and a single one stays upright.
    ASSERT_EQ(stack->imageViews().size(), c.angles.size()) << c.images << " images, the second call's only";
    ASSERT_EQ(stack->subviews().size(), c.angles.size());
    for (std::size_t i = 0; i < c.angles.size(); ++i) {
      const auto& v = *stack->imageViews()[i];
      // `atan2` of the transform's `b` and `a` gives back the rotation angle in radians.
      EXPECT_NEAR(std::atan2(v.transform().b, v.transform().a), c.angles[i], 1e-9) << i;
      // The first thumbnail is centred in the 100-point width, and each later one sits 18 points
      // further left: 50, 32, 14.
      EXPECT_DOUBLE_EQ(v.center().x, 50 - 18.0 * static_cast<double>(i));
      EXPECT_DOUBLE_EQ(v.center().y, 20);
      // The bounds keep the unrotated size of 24, whereas the frame of a turned view would be
      // wider.
      EXPECT_DOUBLE_EQ(v.bounds().width(), 24);
    }
  }
}

}  // namespace
}  // namespace zorb::conversation
