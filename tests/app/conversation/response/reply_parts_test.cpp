/*
 * Checks the smaller parts around a reply: the negative feedback menu and thumbs, the rules for
 * generated images, the streaming picture, and the sources, summary lines and preview of the
 * research card. Most tests call plain functions with tables of values. The menu tests inject
 * their configuration through ReplyServices, and the streaming picture tests inject an image
 * loader the same way. That loader holds back its callbacks, so a test decides when and in what
 * order downloads end.
 */
#include <gtest/gtest.h>

#include "app/conversation/response/feedback_view.h"
#include "app/conversation/response/generated_images_view.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/streaming_image_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/ui/generated_images_view_model.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;
namespace {

using State = models::Message::State;

// Turns a menu into one list of titles per section. Each top element must be an inline submenu
// holding only actions; std::get throws for anything else.
std::vector<std::vector<std::string>> sectionTitles(const std::vector<ui::MenuElement>& elements) {
  std::vector<std::vector<std::string>> out;
  for (const auto& e : elements) {
    const auto& menu = std::get<std::shared_ptr<ui::Menu>>(e);
    EXPECT_TRUE(menu->displayInline);
    std::vector<std::string> titles;
    for (const auto& a : menu->children) titles.push_back(std::get<ui::MenuAction>(a).title);
    out.push_back(titles);
  }
  return out;
}

TEST(FeedbackMenuTest, TheDefaultAndConfiguredMenusFitTheReply) {
  auto services = std::make_shared<ReplyServices>();
  // Captured by reference, so assigning it later changes what the next menu is built from. In its
  // default state it holds no menu, and the built-in one is expected.
  foundation::Json config;
  services->dynamicConfig = [&](const std::string& name) {
    EXPECT_EQ(name, "negative_feedback_menu");
    return config;
  };
  models::Message withImages;
  withImages.generatedImages = {{.id = "a"}};
  models::Message withSources;
  withSources.webResults = {{.url = "https://example.com"}};
  auto menuFor = [&](const models::Message& m) {
    FeedbackActions actions(services, m, [] { return std::nullopt; }, [](auto) {}, [] {});
    return sectionTitles(actions.negativeFeedbackMenuElements());
  };
  const std::vector<std::string> general{"Wanted something else", "Incorrect answer", "Biased answer", "Bad style/tone"};
  // The middle section depends on the reply: one with images can reject them or ask for a search,
  // and one with web results gets the opposite choices plus a complaint about the results.
  EXPECT_EQ(menuFor(withImages), (std::vector<std::vector<std::string>>{
                                     general, {"Didn't want image", "Wanted search"}, {"Tell us more"}}));
  EXPECT_EQ(menuFor(withSources),
            (std::vector<std::vector<std::string>>{
                general, {"Wanted image", "Didn't want search", "Bad search results"}, {"Tell us more"}}));

  // Dividers at the start, at the end and in a row would each open an empty section if every one
  // counted. For the reply with sources the has_image item drops out as well, which leaves only
  // the section with "Too long".
  config = foundation::Json::parse(R"({"items": [
      {"text": "_divider_", "icon": "", "action": "", "when": ""},
      {"text": "Too long", "icon": "text.justify", "action": "regenerate", "when": ""},
      {"text": "_divider_", "icon": "", "action": "", "when": ""},
      {"text": "_divider_", "icon": "", "action": "", "when": ""},
      {"text": "No pictures", "icon": "photo", "action": "regenerate_without_image", "when": "has_image"},
      {"text": "_divider_", "icon": "", "action": "", "when": ""}]})");
  EXPECT_EQ(menuFor(withImages), (std::vector<std::vector<std::string>>{{"Too long"}, {"No pictures"}}))
      << "no empty sections";
  EXPECT_EQ(menuFor(withSources), (std::vector<std::vector<std::string>>{{"Too long"}}));

  // An unknown action, an item without its other fields, an array and a bare string. One bad item
  // is enough to reject the whole configuration, and the three built-in sections come back.
  for (const char* bad : {R"({"items": [{"text": "x", "icon": "", "action": "explode", "when": ""}]})",
                          R"({"items": [{"text": "x"}]})", R"([1, 2])", R"("menu")"}) {
    config = foundation::Json::parse(bad);
    EXPECT_EQ(menuFor(withImages).size(), 3u) << "falls back to the built-in menu: " << bad;
  }
}

TEST(FeedbackStateTest, ThumbsFollowTheirTransitions) {
  auto services = std::make_shared<ReplyServices>();
  // The only feedback state in this test: the actions read it through the getter and write it
  // through the setter, so each step starts from what the previous one left.
  std::optional<Feedback> sent;
  int composers = 0;
  FeedbackActions actions(services, models::Message{}, [&] { return sent; }, [&](auto f) { sent = f; },
                          [&] { ++composers; });
  actions.thumbsUpTapped();
  EXPECT_EQ(sent, Feedback::up);
  actions.thumbsUpTapped();
  EXPECT_EQ(sent, std::nullopt);
  // Presenting the menu already counts as a thumbs down, before an item is chosen; the normal tap
  // that follows takes it back.
  actions.menuPresented();
  EXPECT_EQ(sent, Feedback::down);
  actions.normalTap();
  EXPECT_EQ(sent, std::nullopt);
  actions.handleNegativeFeedbackItem({.text = "Tell us more", .action = models::NegativeFeedbackItem::Action::open_feedback_composer});
  EXPECT_EQ(composers, 1);
}

TEST(GeneratedImagesTest, VeilingAndRatios) {
  // An unfinished picture is veiled once the reply has finished or failed, since no further
  // version will replace it, but not after cancelling or without a state. An image with no
  // progress counts as final and stays visible. Moderation veils in any case, here even while
  // loading.
  static const struct {
    models::GeneratedImage image;
    std::optional<State> state;
    bool veiled;
  } cases[] = {
      {{.id = "a", .progress = 0.4}, State::inProgress(), false},
      {{.id = "a", .progress = 0.4}, State::finished(), true},
      {{.id = "a", .progress = 0.4}, State::failed(Error("x")), true},
      {{.id = "a", .progress = 0.4}, State::cancelled(), false},
      {{.id = "a", .progress = 1.0}, State::finished(), false},
      {{.id = "a"}, State::finished(), false},
      {{.id = "a", .moderated = true}, State::loading(), true},
      {{.id = "a", .progress = 0.4}, std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isVeiled(c.image, c.state), c.veiled) << c.image.progress.value_or(-1);

  // A partial picture holds only the top part of the image, so its height is divided by the
  // progress: 150 / 0.5 = 300, which gives 400 / 300.
  EXPECT_DOUBLE_EQ(*aspectRatioFromPicture({.id = "a", .progress = 0.5}, {400, 150}), 400.0 / 300.0);
  EXPECT_FALSE(aspectRatioFromPicture({.id = "a"}, {400, 150})) << "a final picture changes nothing";
  // A progress of 0 would divide by zero, so no ratio is given.
  EXPECT_FALSE(aspectRatioFromPicture({.id = "a", .progress = 0.0}, {400, 150}));
  EXPECT_FALSE(aspectRatioFromPicture({.id = "a", .progress = 0.5}, {0, 0})) << "an empty picture";
  // Without the limit the height would shrink to 300 / 1.7 and the ratio would come out too wide.
  EXPECT_DOUBLE_EQ(*aspectRatioFromPicture({.id = "a", .progress = 1.7}, {400, 300}), 400.0 / 300.0)
      << "a progress beyond 1 counts as 1";
  EXPECT_TRUE(isComplete({.id = "a", .progress = 1.7}));
  EXPECT_FALSE(isVeiled({.id = "a", .progress = -0.2}, State::cancelled()));
  EXPECT_TRUE(isComplete({.id = "a", .progress = 1.0}));
  EXPECT_FALSE(isComplete({.id = "a", .progress = 0.99}));
}

TEST(GeneratedImagesViewModelTest, MadeFromRecordsOfImagesGeneratedInChat) {
  const ui::Image picture = ui::Image::named("cached", {10, 10});
  std::vector<models::ImageGeneration> records(3);
  records[0] = {.conversationID = "c", .imageURL = "u1", .cachedImage = std::make_shared<appui::UIPlatformImage>(picture)};
  records[1] = {.conversationID = "c", .imageURL = "u2"};
  records[2] = {.conversationID = "c", .imageURL = "u1"};  // the same id again, without a picture
  auto model = appui::GeneratedImagesViewModel::forImageGenerations(records);
  // Records with the same id are not merged in the list; only the downloaded pictures are keyed by
  // id. The id joins the conversation and the address: "c" + "u1" = "cu1".
  ASSERT_EQ(model->generatedImages.get().size(), 3u);
  EXPECT_EQ(model->generatedImages.get()[0].id, "cu1");
  EXPECT_EQ(model->generatedImages.get()[1].progress, 1.0);
  EXPECT_FALSE(model->generatedImages.get()[1].moderated);
  EXPECT_TRUE(model->downloadedImages.get().empty()) << "the later record without a picture removed it";
  // Without the third record nothing removes the picture stored for "cu1", so one remains.
  records.pop_back();
  EXPECT_EQ(appui::GeneratedImagesViewModel::forImageGenerations(records)->downloadedImages.get().size(), 1u);
  EXPECT_EQ(model->selectedImageIndex.get(), 0);
}

// The streaming picture with a pipeline whose loads the test finishes in
// any order.
class StreamingImageTest : public ::testing::Test {
 protected:
  // Replaces both image services. A request is made only while credentials_ is set, and a load
  // merely parks its callback in pending_ until the test calls it.
  void SetUp() override {
    services_->imageRequest = [this](const std::string& url) -> std::optional<image::ImageRequest> {
      if (!credentials_) return std::nullopt;
      return image::ImageRequest{.url = url};
    };
    services_->loadImage = [this](image::ImageRequest r, std::function<void(Result<ui::Image>)> done) {
      pending_.emplace_back(r.url, std::move(done));
    };
  }
  // Lets a test change the image of a tile that is already on screen. The component observes it
  // and builds again under the same root, which a second mount would not reproduce.
  struct Shown : ui::ObservableObject {
    ui::Published<models::GeneratedImage> image{*this, {}};
  };
  // Starts a new tile but leaves stored_ and pending_ as they were, so a test that mounts twice
  // must clear them itself if they matter.
  void mount(const models::GeneratedImage& image) {
    shown_ = std::make_shared<Shown>();
    shown_->image.set(image);
    auto shown = shown_;
    app_.setRoot(ui::nodes::Component([this, shown](ui::BuildContext& ctx) {
                   ctx.observe(shown);
                   return StreamingImageRepresentationView(
                       shown->image.get(), ui::Binding<std::optional<ui::Image>>(
                                               [this] { return stored_; },
                                               [this](std::optional<ui::Image> p) { stored_ = p; }));
                 }).environmentObject(services_));
    app_.advance(0.01);
  }
  // A new value of the same tile's image.
  void change(const models::GeneratedImage& image) {
    shown_->image.set(image);
    app_.advance(0.01);
  }

  std::shared_ptr<Shown> shown_;
  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  bool credentials_ = true;
  std::optional<ui::Image> stored_;
  std::vector<std::pair<std::string, std::function<void(Result<ui::Image>)>>> pending_;
};

TEST_F(StreamingImageTest, AnImageWithoutAddressOrCredentialsLoadsNothing) {
  mount({.id = "a"});
  EXPECT_TRUE(pending_.empty());
  EXPECT_FALSE(stored_);
  // An address without credentials differs from no address at all: still nothing is loaded, but
  // the eye.slash symbol is stored in place of the picture.
  credentials_ = false;
  mount({.id = "b", .url = "https://img/b"});
  EXPECT_TRUE(pending_.empty());
  ASSERT_TRUE(stored_);
  EXPECT_EQ(stored_->name(), "eye.slash");
}

TEST_F(StreamingImageTest, OnlyTheNewestImageValuesPictureIsApplied) {
  mount({.id = "a", .url = "https://img/a-30", .progress = 0.3});
  change({.id = "a", .url = "https://img/a-70", .progress = 0.7});
  ASSERT_EQ(pending_.size(), 2u);
  const ui::Image older = ui::Image::named("a-30", {30, 40});
  const ui::Image newer = ui::Image::named("a-70", {70, 40});
  // The newer load finishes first. The late result of the older one must then be ignored, or the
  // tile would fall back from 70 to 30 percent.
  pending_[1].second(newer);
  pending_[0].second(older);  // finishes last, but is older
  ASSERT_TRUE(stored_);
  EXPECT_EQ(stored_->name(), "a-70");
}

TEST_F(StreamingImageTest, AFailureWithNothingShownStoresTheWarningSymbolUnlessModerated) {
  mount({.id = "a", .url = "https://img/a"});
  ASSERT_EQ(pending_.size(), 1u);
  pending_[0].second(Error("http", "404"));
  ASSERT_TRUE(stored_);
  EXPECT_EQ(stored_->name(), "exclamationmark.triangle");
  // The symbol from the first half would count as a shown picture and hide what the moderated
  // image does on failure.
  stored_.reset();
  pending_.clear();
  mount({.id = "m", .url = "https://img/m", .moderated = true});
  ASSERT_EQ(pending_.size(), 1u);
  pending_[0].second(Error("http", "404"));
  EXPECT_FALSE(stored_);
}

TEST(StreamingImageFormatTest, ProgressIsWrittenInItsShortestForm) {
  // Whole numbers keep one decimal, and 0.35 must not show the digits of its inexact binary value.
  EXPECT_EQ(shortestDecimal(0), "0.0");
  EXPECT_EQ(shortestDecimal(0.35), "0.35");
  EXPECT_EQ(shortestDecimal(1), "1.0");
}

TEST(PlumbexTest, SourcesAreCountedOnceAndSummaryLinesCapped) {
  models::Post post{.username = "ada", .postId = "42"};
  models::WebSearchResult web{.url = "https://example.com/a", .title = "A"};
  // Makes a step whose sections are numbered from "0" and have one summary line each, so the
  // section count is also the number of lines.
  auto step = [&](int sections, std::vector<models::Post> posts, std::vector<models::WebSearchResult> results) {
    models::PlumbexItem::Step s;
    for (int i = 0; i < sections; ++i) {
      models::PlumbexItem::Step::Section sec;
      sec.id = std::to_string(i);
      sec.summaryLines = {"line " + std::to_string(i)};
      s.sections.push_back(sec);
    }
    s.postResults = std::move(posts);
    s.webSearchResults = std::move(results);
    return s;
  };
  models::PlumbexItem first;
  // The second step cites post "7" but has no sections, so that post must not be counted.
  first.steps = {step(3, {post}, {web}), step(0, {models::Post{.postId = "7"}}, {})};
  models::PlumbexItem second;
  models::WebSearchResult other = web;
  other.title = "Same address, other title";
  // The repeated web result equals the one in the first item and is dropped across items. The
  // other has the same address but a different title, so it counts: 1 post + 2 results = 3.
  second.steps = {step(1, {}, {web, other})};
  const auto sources = plumbexSources({first, second});
  EXPECT_EQ(sources.posts.size(), 1u) << "one post cited by three sections; a step without sections adds nothing";
  ASSERT_EQ(sources.webResults.size(), 2u) << "equal results once, unequal ones both";
  EXPECT_EQ(sources.webResults[0], web);
  EXPECT_EQ(sources.count(), 3u);

  models::PlumbexItem many;
  // 120 sections give 120 lines, well above the limit of 50.
  many.steps = {step(120, {}, {})};
  EXPECT_EQ(plumbexSummaryLines({many}).size(), 50u);
  EXPECT_EQ(plumbexTitle("deeper"), "Plumbexer");
  for (const char* p : {"deep", "", "other"}) EXPECT_EQ(plumbexTitle(p), "Plumbex");
}

TEST(SummaryPreviewTest, LongSummariesFadeInABoxOfAtMost200Points) {
  static const struct {
    std::optional<double> height;
    double visible, fade;
  } cases[] = {{std::nullopt, 0, 0}, {150, 150, 0}, {180, 180, 60}, {400, 200, 200.0 / 3}};
  for (const auto& c : cases) {
    const auto f = summaryPreviewFrame(c.height, 160);
    EXPECT_DOUBLE_EQ(f.visibleHeight, c.visible);
    EXPECT_DOUBLE_EQ(f.fadeHeight, c.fade);
  }
}

}  // namespace
}  // namespace zorb::conversation::reply
