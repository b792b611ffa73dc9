// The voice-quality and update banners: which banner a configuration
// gives, the question and the thumb event, the actions, the delayed close
// on the virtual clock and the close button on the banner's corner.
#include "app/conversation/message/voice_quality_banner_view.h"

#include <gtest/gtest.h>

#include "app/conversation/message/banner_choice.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::message {
namespace {

using foundation::Json;

// Takes the value without checking that parsing succeeded, so each text passed in must be
// well-formed JSON. A wrong shape such as "42" still parses and reaches the code under test.
Json parse(const char* text) { return foundation::parseJson(text)->value; }

// Versions are compared number by number, not as text: 1.10 counts as newer than 1.9. An unknown
// app version or a latest of "beta" still gives the banner, while a latest that is missing or not
// a string gives none. A conversation with messages hides the banner unless
// shownEvenWhenHasMessages is true.
TEST(BannerChoice, UpdateBannerByVersionMessagesAndConfig) {
  static const struct {
    const char* config;
    std::optional<std::string> appVersion;
    bool hasMessages;
    bool shown;
  } cases[] = {
      {R"({"latest": "2.0"})", "1.9.3", false, true},
      {R"({"latest": "1.10"})", "1.9", false, true},
      {R"({"latest": "1.9.3"})", "1.9.3", false, false},
      {R"({"latest": "1.2"})", "1.9.3", false, false},
      {R"({})", "1.9.3", false, false},
      {R"({"latest": "2.0"})", "1.9.3", true, false},
      {R"({"latest": "2.0", "shownEvenWhenHasMessages": false})", "1.9.3", true, false},
      {R"({"latest": "2.0", "shownEvenWhenHasMessages": true})", "1.9.3", true, true},
      {R"({"latest": "0.1"})", std::nullopt, false, true},
      {R"({"latest": "beta"})", "1.0", false, true},
      {R"({"latest": 2})", "1.0", false, false},
      {R"([1, 2])", "1.0", false, false},
      {R"("nonsense")", "1.0", false, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    const auto shown = updateBannerToShow(parse(c.config), c.appVersion, c.hasMessages,
                                          [&](int, std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(shown.has_value(), c.shown) << c.config << " in " << c.appVersion.value_or("none");
  }
  std::vector<std::string> lines;
  // A number where a string is expected makes the whole config fall back to an empty one. Only
  // warning lines are collected, so the fallback has to be logged at that level to be found below.
  EXPECT_FALSE(updateBannerToShow(parse(R"({"latest": 2})"), "1.0", false,
                                  [&](int level, std::string_view line) {
                                    if (level == models::kLogWarning) lines.emplace_back(line);
                                  }));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FALLING BACK to empty update banner config"), lines.end());
  // A config without a message gets the built-in sentence; a message of its own replaces it
  // entirely.
  EXPECT_EQ(updateBannerMessage({}), "A newer version of Zorb is available.");
  EXPECT_EQ(updateBannerMessage({.message = "Get 3.0"}), "Get 3.0");
}

// The first entry whose screen matches wins, so two chat entries give "One". An entry for another
// screen is passed over, and an entry without a title gives no title.
TEST(BannerChoice, FirstTrafficNoticeOfTheScreen) {
  static const struct {
    const char* config;
    const char* screen;
    std::optional<std::string> title;
  } cases[] = {
      {R"({"banners": [{"screen": "chat", "title": "One"}, {"screen": "chat", "title": "Two"}]})", "chat", "One"},
      {R"({"banners": [{"screen": "auth", "title": "Sign"}, {"screen": "chat", "title": "Chat"}]})", "auth", "Sign"},
      {R"({"banners": [{"screen": "auth", "title": "Sign"}]})", "chat", std::nullopt},
      {R"({"banners": []})", "chat", std::nullopt},
      {R"({"banners": [{"screen": "chat"}]})", "chat", std::nullopt},
      {R"({"banners": "no"})", "chat", std::nullopt},
      {R"(42)", "chat", std::nullopt},
  };
  for (const auto& c : cases) {
    // The log argument is empty here, so configs that fall back, such as 42, must also work with
    // nobody listening. The logged line is checked separately after the loop.
    const auto banner = trafficBannerForScreen(parse(c.config), c.screen, {});
    EXPECT_EQ(banner ? std::optional(banner->title) : std::nullopt, c.title) << c.config;
  }
  std::vector<std::string> lines;
  trafficBannerForScreen(parse("42"), "chat", [&](int, std::string_view line) { lines.emplace_back(line); });
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FALLING BACK to empty traffic config"), lines.end());
}

// The avatar name takes precedence over the voice name, in the question and in the event. An event
// needs both a name and a conversation id: Ava without an id still gets her question but yields no
// properties.
TEST(VoiceQualityBanner, QuestionAndEventPropertiesByWhatTheSessionLeft) {
  static const struct {
    PreviousVoiceSession session;
    const char* question;
    const char* properties;  // null: no event
  } cases[] = {
      {{"Ava", "Breeze", "c1"}, "How was your chat with Ava?", R"({"avatar_name":"Ava","conversation_id":"c1"})"},
      {{std::nullopt, "Breeze", "c1"}, "How was your chat with Breeze?",
       R"({"voice_name":"Breeze","conversation_id":"c1"})"},
      {{std::nullopt, std::nullopt, "c1"}, "How was your voice chat?", nullptr},
      {{"Ava", "Breeze", std::nullopt}, "How was your chat with Ava?", nullptr},
      {{}, "How was your voice chat?", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voiceQualityQuestion(c.session), c.question);
    const auto properties = voiceQualityEventProperties(c.session);
    if (c.properties) {
      // Stops the test here on a null result, because the next line dereferences it.
      ASSERT_TRUE(properties) << c.question;
      // Compared as text, so the order of the keys counts as well: the name comes before
      // conversation_id.
      EXPECT_EQ(properties->dump(), c.properties);
    } else {
      EXPECT_FALSE(properties) << c.question;
    }
  }
}

// Mounts the banner with services whose callbacks write into the fixture, so a test taps a button
// and then reads flag_ and events_. Time moves only through app_.advance, which lets the delayed
// close be tested without waiting.
class VoiceQualityBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->loop = &loop_;
    // The banner listens to this publisher, so selected_.send in a test stands for the user
    // picking a conversation.
    services_->selectedConversationChanged = runtime::Publisher<models::Conversation>(selected_);
    services_->mainScreen = std::make_shared<MainScreenModel>();
    // No avatar name, so the question and the event fall back to the voice name. A test that needs
    // another session must change this before mount().
    services_->mainScreen->previousVoiceSession = {std::nullopt, "Breeze", "c1"};
    services_->setShowVoiceQualityBanner = [this](bool v) { flag_ = v; };
    services_->eventLogger = [this](const std::string& name, const Json& properties, const telemetry::Trackers&) {
      events_.emplace_back(name, properties);
    };
  }
  void mount() {
    // The padding leaves room for the close button, which hangs 8 points over the banner's top and
    // trailing edges.
    app_.setRoot(VoiceQualityBannerView({}).padding(40).environmentObject(services_));
    app_.advance(0.1);
  }
  bool shown() { return app_.find(ui::byId("voiceQualityBanner")) != nullptr; }
  // The id must be on screen, since the found view is dereferenced. The 0.8 seconds give a closing
  // banner time to leave the tree before shown() is asked.
  void tap(const char* id) {
    app_.tap(*app_.find(ui::byId(id)));
    app_.advance(0.8);
  }
  // Builds one unbranched chain: each message's parent is the one before it. For n = 2, m0 has an
  // empty parent and m1 has parent m0; n = 0 gives a conversation without messages.
  models::Conversation withMessages(int n) {
    std::vector<models::Message> messages;
    std::string parent;
    for (int i = 0; i < n; ++i) {
      models::Message m;
      m.localID = "m" + std::to_string(i);
      m.parentLocalID = parent;
      m.createTime = models::Date::fromUnixSeconds(i);
      parent = m.localID;
      messages.push_back(m);
    }
    return models::Conversation({.createTime = models::Date{}}, messages, models::Date{});
  }

  // The order of these members matters: the loop is built from the clock and the app from the
  // loop, and members are initialised in the order they are declared.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_{{.loop = &loop_}};
  runtime::PassthroughSubject<models::Conversation> selected_;
  std::shared_ptr<MessageServices> services_ = std::make_shared<MessageServices>();
  // Empty until the banner calls the setter, so "never touched" can be told from "set to false".
  std::optional<bool> flag_;
  std::vector<std::pair<std::string, Json>> events_;
};

TEST_F(VoiceQualityBannerTest, ThumbsUpReportsAndClearsTheFlagButStays) {
  mount();
  EXPECT_NE(app_.find(ui::byText("How was your chat with Breeze?")), nullptr);
  tap("voiceQualityBanner.up");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, "voice_mode_thumbs_up");
  EXPECT_EQ(events_[0].second.dump(), R"({"voice_name":"Breeze","conversation_id":"c1"})");
  // Fails on an empty optional too, so this also proves that the setter was called.
  EXPECT_EQ(flag_, false);
  EXPECT_TRUE(shown());
}

TEST_F(VoiceQualityBannerTest, ThumbsDownReportsAndLeavesAtOnce) {
  mount();
  tap("voiceQualityBanner.down");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, "voice_mode_thumbs_down");
  EXPECT_EQ(flag_, false);
  EXPECT_FALSE(shown());
}

TEST_F(VoiceQualityBannerTest, WithoutAConversationIdNothingIsReportedButTheFlagClears) {
  // The voice name stays, so only the missing id can hold the event back.
  services_->mainScreen->previousVoiceSession.conversationId.reset();
  mount();
  tap("voiceQualityBanner.up");
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(flag_, false);
}

TEST_F(VoiceQualityBannerTest, CloseButtonSitsOnTheTopTrailingCornerAndCloses) {
  mount();
  const ui::Rect banner = app_.frameInWindow(*app_.find(ui::byId("voiceQualityBanner")));
  const ui::Rect close = app_.frameInWindow(*app_.find(ui::byId("voiceQualityBanner.close")));
  // With a width of 24, a centre 4 points inside the trailing edge puts the button from 16 points
  // inside the banner to 8 points outside it.
  EXPECT_NEAR(close.midX(), banner.maxX() - 4, 0.5) << "its top centre on the corner, 4 points left";
  EXPECT_NEAR(close.minY(), banner.minY() - 8, 0.5) << "and 8 points up";
  EXPECT_NEAR(close.width(), 24, 0.5);
  tap("voiceQualityBanner.close");
  EXPECT_FALSE(shown());
  EXPECT_EQ(flag_, false);
}

// An empty conversation leaves the banner open, 2 messages close it within a second, and 10
// messages close it later, but within 5.5 seconds. Values between these rows are not pinned down
// here.
TEST_F(VoiceQualityBannerTest, SelectingAConversationClosesByItsMessageCount) {
  static const struct {
    int messages;
    bool shownAtOnce;
    bool shownAfterFiveSeconds;
  } cases[] = {{0, true, true}, {2, false, false}, {10, true, false}};
  for (const auto& c : cases) {
    flag_.reset();
    // An empty root takes the previous row's banner down, so the next mount starts with a new one
    // instead of one that is already closed.
    app_.setRoot(ui::nodes::EmptyNode());
    app_.advance(0.1);
    mount();
    selected_.send(withMessages(c.messages));
    app_.advance(1.0);
    EXPECT_EQ(shown(), c.shownAtOnce) << c.messages;
    // Brings the total to 5.5 seconds after the selection, past the delayed close.
    app_.advance(4.5);
    EXPECT_EQ(shown(), c.shownAfterFiveSeconds) << c.messages;
    // The flag is written exactly when the banner closes, so the row with no messages must leave
    // it untouched.
    EXPECT_EQ(flag_.has_value(), !c.shownAfterFiveSeconds) << c.messages;
  }
}

TEST(UpdateBanner, ShowsTheMessageOpensTheStorePageAndCloses) {
  static const struct {
    const char* address;
    bool opens;
  } cases[] = {{"https://apps.example.com/app/zorb/id1", true}, {"not a url at all", false}};
  for (const auto& c : cases) {
    // A new app for each row, so the list of opened URLs starts empty.
    ui::TestApp app;
    app.setRoot(UpdateBannerView({.latest = "2.0"}, {.storePageAddress = c.address}).padding(16));
    app.advance(0.1);
    EXPECT_NE(app.find(ui::byText("A newer version of Zorb is available.")), nullptr);
    app.tap(*app.find(ui::byId("updateBanner.update")));
    app.advance(0.1);
    // An address that does not form a URL opens nothing, and the tap is otherwise harmless.
    EXPECT_EQ(app.window().system().openedURLs.size(), c.opens ? 1u : 0u) << c.address;
    // Finding the close button here also shows that tapping update did not dismiss the banner.
    app.tap(*app.find(ui::byId("updateBanner.close")));
    app.advance(0.8);
    EXPECT_EQ(app.find(ui::byId("updateBanner")), nullptr);
  }
}

}  // namespace
}  // namespace zorb::conversation::message
