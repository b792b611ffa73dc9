// The empty-conversation header: the length rule and its notice, the
// voice-quality draw over message times, and the header on screen driven
// by real subjects on the virtual clock: the delayed fade-in, the logo and
// the temporary notice, banners and the inset they push, the side bars and
// voice mode, the send flag and the older model selector. Pictures of the
// main states go under <build>/review/wordmark-*.png.
#include "app/conversation/screen/wordmark_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/json_document.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation::screen {
namespace {

using foundation::Date;
using foundation::Json;
using namespace ui::nodes;

TEST(WordmarkRules, InputLengthCountsUserPerceivedCharacters) {
  // The limit itself is allowed: 390,000 characters pass and the 390,001st is the first one too
  // many.
  EXPECT_FALSE(wordmarkInputTooLong(std::string(390000, 'a')));
  EXPECT_TRUE(wordmarkInputTooLong(std::string(390001, 'a')));
  // A thumb with a skin tone is one character of eight bytes.
  std::string thumbs;
  // Each thumb is two code points of four bytes, so the string holds 3,120,000 bytes and 780,000
  // code points but 390,000 characters. A count of bytes or code points would already call it too
  // long.
  for (int i = 0; i < 390000; ++i) thumbs += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
  EXPECT_FALSE(wordmarkInputTooLong(thumbs));
  EXPECT_TRUE(wordmarkInputTooLong(thumbs + "!"));
  // Both numbers are grouped by the locale, with a comma for en_US and a point for de_DE, while
  // the words stay the same.
  EXPECT_EQ(inputTooLongNotice(390001, {"en_US", "UTC"}), "Input too long: 390,001 / 390,000");
  EXPECT_EQ(inputTooLongNotice(390001, {"de_DE", "UTC"}), "Input too long: 390.001 / 390.000");
}

// A conversation whose voice messages were made at the given seconds
// (none: without a time), after `plain` text messages.
models::Conversation voiceConversation(const std::string& id, const std::vector<std::optional<double>>& seconds) {
  std::vector<models::Message> messages;
  // Each message names the one before it as its parent, so the list forms a single trail; the
  // first keeps an empty parent.
  std::string parent;
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.parentLocalID = parent;
    m.mediaTypes = {"audio"};
    // An empty entry leaves createTime unset, which is how the cases below get a voice message
    // without a time.
    if (seconds[i]) m.createTime = Date::fromUnixSeconds(*seconds[i]);
    parent = m.localID;
    messages.push_back(m);
  }
  return models::Conversation({.conversationID = id}, messages, Date::fromUnixSeconds(0));
}

// Gives n times, the last at start + step * (n - 1). Ten messages have nine gaps, so evenly(10,
// 1000, 59.0 / 9) runs from 1000 to 1059, and a step of 59.0 / 10 would fall short of the wanted
// span.
std::vector<std::optional<double>> evenly(std::size_t n, double start, double step) {
  std::vector<std::optional<double>> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(start + step * static_cast<double>(i));
  return out;
}

TEST(WordmarkRules, VoiceQualityDrawOverTheLastTenVoiceMessages) {
  // Ten messages 1000..1059 (span 59 s except where noted); now is given.
  auto eleventh = evenly(10, 1000, 59.0 / 9);
  // Counted in, this one would stretch the span to 159 s; the case is due only because the window
  // stops at the last ten.
  eleventh.insert(eleventh.begin(), 900.0);  // far earlier, outside the window
  auto untimedLast = evenly(10, 1000, 5);
  // With its time this message would be at 1045, five seconds before now and 45 s after the first,
  // so the missing time alone makes the case not due.
  untimedLast.back() = std::nullopt;
  auto untimedMiddle = evenly(10, 1000, 5);
  // The message still counts as one of the ten. The first and last times, 1000 and 1045, remain,
  // which gives a span of 45 s and a last message 25 s old at 1070.
  untimedMiddle[4] = std::nullopt;
  static const struct Case {
    const char* name;
    std::vector<std::optional<double>> seconds;
    double now;
    bool due;
  } cases[] = {
      {"span 59 s, last 25 s old", evenly(10, 1000, 59.0 / 9), 1084, true},
      {"span 61 s", evenly(10, 1000, 61.0 / 9), 1086, false},
      {"last 31 s old", evenly(10, 1000, 59.0 / 9), 1090, false},
      {"nine voice messages", evenly(9, 1000, 5), 1050, false},
      {"eleventh far earlier", eleventh, 1084, true},
      {"last without a time", untimedLast, 1050, false},
      {"a middle one without a time", untimedMiddle, 1070, true},
  };
  for (const Case& c : cases) {
    // The other conversation comes first and ends at 1009, 75 s or more before now in the cases
    // that are due. Judging it instead of the one with the given id would therefore fail them.
    const std::vector<models::Conversation> list{voiceConversation("other", evenly(10, 1000, 1)),
                                                 voiceConversation("voice", c.seconds)};
    EXPECT_EQ(voiceQualityDrawDue(list, std::string("voice"), Date::fromUnixSeconds(c.now)), c.due) << c.name;
  }
  // An id that matches no conversation is simply not due, although the one in the list spans nine
  // seconds and ended a second before now.
  EXPECT_FALSE(voiceQualityDrawDue({voiceConversation("voice", evenly(10, 1000, 1))}, std::string("gone"),
                                   Date::fromUnixSeconds(1010)));
}

// The subjects a chat screen would hand the header.
struct Screen {
  // Unlike the current-value subjects below it has no starting value, so the header's first
  // conversation comes from `current` and later ones from here.
  runtime::PassthroughSubject<models::Conversation> selected;
  runtime::CurrentValueSubject<bool> temporary{false};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbar{ui::Size{390, 120}};
  runtime::CurrentValueSubject<bool> keyboard{false};
  runtime::PassthroughSubject<std::monostate> willSend;
  runtime::CurrentValueSubject<double> leftbar{0};
  runtime::CurrentValueSubject<double> rightbar{0};
  runtime::CurrentValueSubject<std::string> text{std::string()};
  runtime::CurrentValueSubject<bool> voicePresented{false};
  runtime::CurrentValueSubject<bool> voiceConnected{false};
  runtime::CurrentValueSubject<bool> selectorPresented{false};
  runtime::CurrentValueSubject<bool> account{true};

  // The closures in model() read these fields when they are called, so a test can change them
  // after the header is built. No subject announces such a change.
  std::optional<models::Conversation> current;
  std::vector<models::Conversation> list;
  std::string composition;
  std::map<std::string, bool> gates;
  std::map<std::string, Json> configs;
  // Separate from `armed`: a call to arm the banner is only noted there and does not turn this
  // flag on.
  bool flag = false;
  bool hideList = false;
  // Calls from the header are recorded in order, so a test can look at the latest one or check
  // that there was exactly one.
  std::vector<bool> selectorSets;
  std::vector<std::optional<double>> insets;
  std::vector<std::string> logs;
  bool armed = false;

  // The closures hold a pointer to this Screen, so it must stay in place while the header can call
  // them. The loop passed in must be the one the app under test advances, or the header's delays
  // would not follow the virtual clock.
  WordmarkModel model(runtime::Executor* loop) {
    WordmarkModel m;
    m.loop = loop;
    m.selectedConversation = [this] { return current; };
    m.selectedConversationChanged = selected;
    m.conversations = [this] { return list; };
    m.isTemporaryChat = temporary;
    m.toolbarContentSize = toolbar;
    m.keyboardPresented = keyboard;
    m.willSendComposition = willSend;
    m.forceHideConversationsList = [this] { hideList = true; };
    m.leftbarShownPercent = leftbar;
    m.rightbarShownPercent = rightbar;
    m.currentText = text;
    m.compositionText = [this] { return composition; };
    m.isVoicePresented = voicePresented;
    m.isVoiceConnected = voiceConnected;
    // Voice mode is always said to have run in the conversation "voice", so a test puts one with
    // that id into `list` to have its times judged.
    m.previousConversationId = [] { return std::optional<std::string>("voice"); };
    m.isModelSelectorPresented = selectorPresented;
    m.setModelSelectorPresented = [this](bool on) { selectorSets.push_back(on); };
    m.modelSelectorNamespaceID = [] { return std::optional<std::string>("model-button"); };
    m.modelSelectorPopover = [](const std::string&) {
      return Text("Models").padding(20).accessibilityIdentifier("popover");
    };
    m.setContentAdditionalTopInset = [this](std::optional<double> inset) { insets.push_back(inset); };
    m.showVoiceQualityBanner = [this] { return flag; };
    m.armVoiceQualityBanner = [this] { armed = true; };
    m.signedInWithAccount = account;
    // A gate that was not set counts as off, so each test names only the gates it turns on.
    m.checkGate = [this](const std::string& name) { return gates.count(name) && gates.at(name); };
    m.dynamicConfig = [this](const std::string& name) { return configs.count(name) ? configs.at(name) : Json(); };
    // Older than the "latest" 2.0 in the update configs below, which is what makes the update
    // banner due.
    m.appVersion = "1.9.5";
    // The connected state shows in the text, so a test can tell that it reached the layer as well
    // as that the layer is up.
    m.voiceContent = [](bool, bool connected) {
      return Text(connected ? "Voice connected" : "Voice").accessibilityIdentifier("voice-layer");
    };
    // The chance in the draw is fixed to succeed, which leaves the message times to decide the
    // outcome.
    m.coinFlip = [] { return true; };
    // Fixed, and apart from the virtual clock: 25 s after 1059, the last time in evenly(10, 1000,
    // 59.0 / 9). Letting the header settle for some seconds thus does not age the voice messages.
    m.now = [] { return Date::fromUnixSeconds(1084); };
    m.log = [this](int, std::string_view line) { logs.emplace_back(line); };
    m.locale = {"en_US", "UTC"};
    return m;
  }
};

// Takes the parsed value without looking at an error, so the text must be valid JSON. Configs that
// are broken on purpose are wrong in shape, not in syntax.
Json parse(const char* text) { return foundation::parseJson(text)->value; }

class WordmarkViewTest : public ::testing::Test {
 protected:
  // Advancing by zero runs what is due at once without letting time pass, so the fade-in delay is
  // still ahead. Whatever is set on screen_ before this call is the state the header starts from.
  void show() {
    app_.setRoot(WordmarkView(screen_.model(&loop_)));
    app_.advance(0);
  }
  // Moves time on the loop and lets the header settle.
  void settle(double seconds = 1) { app_.advance(seconds); }
  // False both for a view that does not exist and for one that exists but is hidden. Tests that
  // need to know a view is gone altogether use find instead.
  bool visible(const std::string& id) {
    ui::View* v = app_.find(ui::byId(id));
    return v && app_.isVisible(*v);
  }

  // The order matters: the loop refers to the clock and the app to the loop, so each must be built
  // before its user and destroyed after it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_{{.loop = &loop_}};
  Screen screen_;
};

TEST_F(WordmarkViewTest, FadesInAndShowsTheLogoUntilTypingOrMessages) {
  show();
  app_.advance(0.1);
  EXPECT_FALSE(visible("wordmark.logo")) << "shown only 0.3 s after appearing";
  settle();
  EXPECT_TRUE(visible("wordmark.logo"));

  // Only the text subject changes here; `composition` stays empty, so the logo follows the
  // subject.
  screen_.text.send("h");
  settle();
  EXPECT_FALSE(visible("wordmark.logo"));
  screen_.text.send("");
  settle();
  EXPECT_TRUE(visible("wordmark.logo"));

  // A conversation with a server id but no messages: no longer empty.
  screen_.selected.send(models::Conversation({.conversationID = "c1"}, {}, Date::fromUnixSeconds(0)));
  settle();
  EXPECT_FALSE(visible("wordmark.logo"));
}

TEST_F(WordmarkViewTest, TemporaryChatShowsTheNoticeWhateverTheInput) {
  // Both values are sent before the header exists, so it has to pick them up as its starting state
  // rather than as changes.
  screen_.temporary.send(true);
  screen_.text.send("draft");
  show();
  settle();
  EXPECT_TRUE(visible("wordmark.temporaryChatNotice"));
  // The logo is not in the tree at all here, a stricter check than not being visible.
  EXPECT_FALSE(app_.find(ui::byId("wordmark.logo")));
  EXPECT_TRUE(app_.find(ui::byText("Private Chat")));
}

TEST_F(WordmarkViewTest, BannersStackAndTheUpdateBannerPushesTheTranscriptDown) {
  // Screen names are matched with their case, so the first entry is skipped. The second and third
  // both match, and the earlier one wins.
  screen_.configs["traffic_banner_ios_config"] =
      parse(R"({"banners": [{"screen": "Chat", "title": "wrong case"}, {"screen": "chat", "title": "Busy today"},
                            {"screen": "chat", "title": "second"}]})");
  screen_.configs["update_banner_config"] = parse(R"({"latest": "2.0", "shownEvenWhenHasMessages": true})");
  // Gate and flag are both on, so the missing voice-quality banner below is down to the traffic
  // banner and not to a condition left unmet.
  screen_.gates["ios_voice_quality_banner"] = true;
  screen_.flag = true;
  show();
  settle();
  EXPECT_TRUE(app_.find(ui::byText("Busy today")));
  EXPECT_FALSE(app_.find(ui::byText("second")));
  EXPECT_FALSE(app_.find(ui::byId("wordmark.voiceQualityBanner"))) << "a traffic banner wins";
  ui::View* update = app_.find(ui::byId("updateBanner"));
  ASSERT_TRUE(update);
  // The list and then its last entry are checked first, because the comparison below dereferences
  // that entry. An empty inset is a possible value of its own.
  ASSERT_FALSE(screen_.insets.empty());
  ASSERT_TRUE(screen_.insets.back());
  // The inset matches the height of the update banner alone; the traffic banner above it adds
  // nothing.
  EXPECT_NEAR(*screen_.insets.back(), app_.frameInWindow(*update).height(), 1);
  // Traffic banner above the update banner, both at most 700 points wide.
  ui::View* traffic = app_.find(ui::byText("Busy today"));
  EXPECT_LT(app_.frameInWindow(*traffic).minY(), app_.frameInWindow(*update).minY());

  // With messages: the traffic banner goes, the update banner stays.
  models::Message m;
  m.localID = "m";
  screen_.selected.send(models::Conversation({.conversationID = "c1"}, {m}, Date::fromUnixSeconds(0)));
  settle();
  EXPECT_FALSE(app_.find(ui::byText("Busy today")));
  EXPECT_TRUE(app_.find(ui::byId("updateBanner")));
}

TEST_F(WordmarkViewTest, BrokenConfigsFallBackToNoBanners) {
  // A string where a list belongs, and below it a list where an object belongs. Both parse, so it
  // is the reading of the config that has to fall back.
  screen_.configs["traffic_banner_ios_config"] = parse(R"({"banners": "nope"})");
  screen_.configs["update_banner_config"] = parse(R"([1])");
  show();
  settle();
  EXPECT_FALSE(app_.find(ui::byId("updateBanner")));
  EXPECT_NE(std::find(screen_.logs.begin(), screen_.logs.end(), "FALLING BACK to empty traffic config"),
            screen_.logs.end());
  EXPECT_NE(std::find(screen_.logs.begin(), screen_.logs.end(), "FALLING BACK to empty update banner config"),
            screen_.logs.end());
  // A config that cannot be read costs its banner only; the rest of the header still comes up.
  EXPECT_TRUE(visible("wordmark.logo"));
}

TEST_F(WordmarkViewTest, SideBarsVoiceModeAndSmallAreasHideTheContent) {
  show();
  settle();
  screen_.leftbar.send(0.5);
  settle();
  EXPECT_TRUE(visible("wordmark.logo")) << "the left bar only animates";
  // Six percent of the right bar is already enough to hide the logo, while half of the left bar
  // was not.
  screen_.rightbar.send(0.06);
  settle();
  EXPECT_FALSE(visible("wordmark.logo"));
  screen_.rightbar.send(0);
  settle();
  EXPECT_TRUE(visible("wordmark.logo"));
  EXPECT_FALSE(visible("voice-layer"));

  // Connected goes first, so the layer comes up in its connected form.
  screen_.voiceConnected.send(true);
  screen_.voicePresented.send(true);
  settle();
  EXPECT_FALSE(visible("wordmark.logo"));
  EXPECT_TRUE(visible("voice-layer"));
  EXPECT_TRUE(app_.find(ui::byText("Voice connected")));

  // Voice mode is closed first so that it cannot be what hides the logo. The toolbar then leaves
  // 844 - 760 = 84 points, even before the safe area is taken off.
  screen_.voicePresented.send(false);
  // Leaves 100 points or less above the toolbar: banners and greeting hide.
  screen_.toolbar.send(ui::Size{390, 760});
  settle();
  EXPECT_FALSE(visible("wordmark.logo"));
}

TEST_F(WordmarkViewTest, ClosingVoiceModeArmsTheBannerWhenTheLastTurnsWereQuick) {
  // The last message is at 1059 and now is 1084, so the draw is due all through this test and only
  // the changes of voice mode decide.
  screen_.list = {voiceConversation("voice", evenly(10, 1000, 59.0 / 9))};
  show();
  settle();
  // Sends false over false. Arming needs a change from shown to closed, not merely a value that
  // says closed.
  screen_.voicePresented.send(false);
  settle();
  EXPECT_FALSE(screen_.armed) << "voice mode was never shown";
  // No time passes between the two, so the closing is recognised from the values sent and not from
  // a frame in which voice mode was drawn.
  screen_.voicePresented.send(true);
  screen_.voicePresented.send(false);
  settle();
  EXPECT_TRUE(screen_.armed);
}

TEST_F(WordmarkViewTest, SendingRaisesTheListFlagAndLongInputShowsTheNotice) {
  screen_.composition = std::string(390001, 'x');
  show();
  settle();
  screen_.willSend.send({});
  // Checked before any time is advanced: the flag goes up during the send itself.
  EXPECT_TRUE(screen_.hideList);
  ui::View* notice = app_.find(ui::byText("Input too long: 390,001 / 390,000"));
  ASSERT_TRUE(notice);
  // At the bottom of the space above the toolbar (inside the safe area),
  // over its 6-point padding.
  EXPECT_NEAR(app_.frameInWindow(*notice).maxY(), 844 - 34 - 120 - 6, 1);
}

TEST_F(WordmarkViewTest, OlderModelSelectorFollowsTheToolbarUnlessTheMenuGateIsOn) {
  show();
  settle();
  screen_.selectorPresented.send(true);
  settle();
  ui::View* dimming = app_.find(ui::byId("wordmark.modelSelectorDimming"));
  ASSERT_TRUE(dimming);
  EXPECT_TRUE(app_.find(ui::byId("popover")));
  // A point on the dimming and away from the popover, so the tap asks for the selector to close.
  app_.tap(ui::Point{20, 200});
  EXPECT_EQ(screen_.selectorSets, std::vector<bool>{false});

  // The closure only recorded the request, so the subject still says presented and the test has to
  // close the selector itself.
  screen_.selectorPresented.send(false);
  settle();
  // Turned on while the header is already up, so the gate's value must not be fixed when the
  // header is made.
  screen_.gates["ios_enable_chat_control_menu"] = true;
  screen_.selectorPresented.send(true);
  settle();
  EXPECT_FALSE(app_.find(ui::byId("wordmark.modelSelectorDimming")));
}

// Runs the older header with the same model, clock and subjects, so differences in these tests
// come from the header alone.
class OldWordmarkViewTest : public WordmarkViewTest {
 protected:
  void showOld() {
    app_.setRoot(OldWordmarkView(screen_.model(&loop_)));
    app_.advance(0);
  }
};

TEST_F(OldWordmarkViewTest, ProgressWhileAServerConversationLoadsAfterItsDelay) {
  for (bool fromShareLink : {false, true}) {
    SCOPED_TRACE(fromShareLink ? "share link" : "server conversation");
    models::Conversation::Fields fields;
    if (fromShareLink) {
      fields.shareLinkID = "s1";
    } else {
      fields.conversationID = "c1";
    }
    // Set before the header is shown, since that is where it reads its first conversation from.
    // The second pass replaces the root and starts its delay afresh.
    screen_.current = models::Conversation(fields, {}, Date::fromUnixSeconds(0));
    showOld();
    // Late enough for the share link and still short of the second a server conversation waits.
    app_.advance(0.6);
    ui::View* progress = app_.find(ui::byId("wordmark.progress"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(app_.isVisible(*progress), fromShareLink) << "a server conversation waits a second";
    app_.advance(2);
    EXPECT_TRUE(app_.isVisible(*app_.find(ui::byId("wordmark.progress"))));
    EXPECT_FALSE(visible("wordmark.logo")) << "loading is not new and empty";
    models::Message m;
    m.localID = "m";
    // The same conversation, now with a message: loading is over, and the progress view is
    // removed, not just hidden.
    screen_.selected.send(models::Conversation(fields, {m}, Date::fromUnixSeconds(0)));
    app_.advance(1);
    EXPECT_FALSE(app_.find(ui::byId("wordmark.progress")));
  }
}

TEST_F(OldWordmarkViewTest, TheLogoStaysWhileTypingAndTheNoticeHasItsOwnHint) {
  showOld();
  app_.advance(1);
  // The newer header hides its logo on the first letter; this one keeps it.
  screen_.text.send("typing");
  app_.advance(1);
  EXPECT_TRUE(visible("wordmark.logo"));
  screen_.temporary.send(true);
  app_.advance(1);
  EXPECT_TRUE(app_.find(ui::byText("This chat won't appear in your history and will not be used to train models")));
  screen_.voicePresented.send(true);
  app_.advance(1);
  EXPECT_FALSE(visible("wordmark.temporaryChatNotice"));
  EXPECT_TRUE(visible("voice-layer"));
}

TEST(WordmarkPictures, MainStatesInFourLooks) {
  // Made once for all sixteen pictures. The apps and the renderer take a plain pointer to it, so
  // it has to outlive the loops below.
  auto made = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(made.ok());
  auto fonts = std::move(*made);
  struct Look {
    const char* name;
    bool dark;
    ui::Size size;
  };
  const Look looks[] = {{"phone-light", false, {390, 844}},
                        {"phone-dark", true, {390, 844}},
                        {"tablet-light", false, {1024, 1366}},
                        {"tablet-dark", true, {1024, 1366}}};
  const struct State {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture and have to work through the
    // Screen they are given.
    void (*prepare)(Screen&);
  } states[] = {
      {"empty", [](Screen&) {}},
      {"temporary", [](Screen& s) { s.temporary.send(true); }},
      {"banners",
       [](Screen& s) {
         s.configs["traffic_banner_ios_config"] = parse(R"({"banners": [{"screen": "chat", "title": "Zorb is busy"}]})");
         s.configs["update_banner_config"] = parse(R"({"latest": "2.0"})");
       }},
      {"input-too-long", [](Screen& s) { s.composition = std::string(390001, 'x'); }},
  };
  for (const State& state : states) {
    for (const Look& look : looks) {
      // Every picture gets its own clock, loop, app and subjects, so nothing set for one state
      // shows up in the next.
      runtime::VirtualClock clock;
      runtime::MainLoop loop{clock};
      // The widths in use are 390 and 1024, so 400 tells the phone from the tablet.
      ui::TraitCollection traits = look.size.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      ui::TestApp app({.screen = look.size, .traits = traits, .measurer = fonts.get(), .loop = &loop});
      Screen screen;
      screen.toolbar.send(ui::Size{look.size.width, 120});
      // The starting size is 390 wide, which fits the phone only.
      state.prepare(screen);
      app.setRoot(WordmarkView(screen.model(&loop))
                      .background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground))));
      app.advance(1);
      // Wrapped in a string because comparing the two character pointers would compare addresses,
      // not text.
      if (std::string(state.name) == "empty") {
        ui::View* logo = app.find(ui::byId("wordmark.logo"));
        ASSERT_TRUE(logo);
        const ui::Rect frame = app.frameInWindow(*logo);
        EXPECT_NEAR(frame.width(), 80, 0.5);
        // Centred in the safe space above the toolbar.
        EXPECT_NEAR(frame.midX(), look.size.width / 2, 1) << look.name;
        // Halfway between the top inset of 47 and the toolbar's upper edge: on the phone that edge
        // is at 844 - 34 - 120 = 690, so the middle is 368.5.
        EXPECT_NEAR(frame.midY(), (47 + look.size.height - 34 - 120) / 2, 2) << look.name;
      }
      auto path = std::filesystem::path(ZORB_REVIEW_DIR) /
                  (std::string("wordmark-") + state.name + "-" + look.name + ".png");
      std::filesystem::create_directories(path.parent_path());
      // Drawn with the fonts and traits the layout used, so the text fits its measured frames. At
      // scale 2 the phone gives 780 by 1688 pixels.
      auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts.get(), .traits = traits});
      ASSERT_TRUE(written.ok()) << written.error().describe();
    }
  }
}

}  // namespace
}  // namespace zorb::conversation::screen
