// The thinking section of a reply: its header by timing and parameters, the
// timer on virtual time, the card's looks and the expandable trace.
#include <gtest/gtest.h>

#include <thread>

#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/markdown/markdown_view_services.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "app/conversation/response/reasoning_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/thinking_preview_view.h"
#include "app/conversation/response/thinking_timer_text.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/views/window.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "platform/runtime/thread_pool.h"
#include "tests/app/markdown/test_renderer_services.h"

namespace zorb::conversation::reply {
namespace {

using message::ReasoningParagraph;
using message::ZorbMessageViewModel;
using State = models::Message::State;

// The header shows one second more than has passed, so 0 reads "1 second" and 11 reads "12
// seconds". The server can replace the words through r_timer_0 (no timing), r_timer_1 (done) and
// r_timer_2 (still running). A value that is not a string, such as 5, null or a list, leaves the
// built-in words in place. Without timing, neither the done flag nor the seconds matter.
TEST(ReasoningHeaderTest, FollowsTimingFlagsAndTheServersWords) {
  struct Case {
    const char* store;
    bool hasNoTiming;
    bool isDone;
    long seconds;
    const char* header;
  } cases[] = {
      {"{}", true, false, 7, "thoughts"},
      {R"({"r_timer_0": "Mulling"})", true, true, 7, "Mulling"},
      {"{}", false, false, 0, "Thinking for 1 second"},
      {"{}", false, false, 4, "Thinking for 5 seconds"},
      {"{}", false, true, 11, "Thought for 12 seconds"},
      {R"({"r_timer_1": "Pondered for"})", false, true, 11, "Pondered for 12 seconds"},
      {R"({"r_timer_2": "Still going for"})", false, false, 1, "Still going for 2 seconds"},
      {R"({"r_timer_1": 5, "r_timer_0": null})", false, true, 0, "Thought for 1 second"},
      {R"({"r_timer_0": ["x"]})", true, false, 0, "thoughts"},
  };
  for (const auto& c : cases) {
    featureflags::ParameterStore store("zorb3", nlohmann::json::parse(c.store));
    EXPECT_EQ(reasoningHeaderText(store, c.hasNoTiming, c.isDone, c.seconds), c.header) << c.store << " " << c.seconds;
  }
}

TEST(ReasoningHeaderTest, ParagraphsJoinWithBlankLinesAndCompareByText) {
  // The blank line follows every paragraph, the last one too, so the joined text ends in two line
  // breaks.
  EXPECT_EQ(joinedParagraphs({{0, "a"}, {1, "b"}}), "a\n\nb\n\n");
  EXPECT_EQ(joinedParagraphs({}), "");
  // The numbers differ and the texts agree, and the lists are equal: a paragraph's number plays no
  // part in the comparison.
  EXPECT_EQ((std::vector<ReasoningParagraph>{{0, "a"}, {1, "b"}}), (std::vector<ReasoningParagraph>{{5, "a"}, {9, "b"}}));
  // Fractions are cut toward zero in both directions: 5.7 gives 5, and -5.7 gives -5 rather than
  // -6.
  EXPECT_EQ(wholeSecondsBetween(foundation::Date::fromReferenceSeconds(100), foundation::Date::fromReferenceSeconds(105.7)), 5);
  EXPECT_EQ(wholeSecondsBetween(foundation::Date::fromReferenceSeconds(105.7), foundation::Date::fromReferenceSeconds(100)), -5);
}

// The second flag matters only while the first is false: 0.15 against 0.5. With the first one true
// the opacity is 0.25 either way.
TEST(ThinkingCardTest, OutlineByState) {
  EXPECT_DOUBLE_EQ(thinkingOutline(true, true).opacity, 0.25);
  EXPECT_DOUBLE_EQ(thinkingOutline(true, false).opacity, 0.25);
  EXPECT_DOUBLE_EQ(thinkingOutline(false, true).opacity, 0.15);
  EXPECT_DOUBLE_EQ(thinkingOutline(false, false).opacity, 0.5);
  EXPECT_EQ(thinkingOutline(false, false).color, ui::Color::system(ui::SystemColor::systemBlue));
  // One colour that resolves by the traits it is given, so a single value serves both light and
  // dark.
  const ui::Color surface = thinkingSurfaceColor();
  ui::TraitCollection dark = ui::TraitCollection::phone();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  EXPECT_EQ(surface.resolved(dark), ui::Color::fromRGB24(0x0A0A0A));
  EXPECT_EQ(surface.resolved(ui::TraitCollection::phone()), ui::Color::fromRGB24(0xF8F7F5));
}

class ThinkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The services keep a plain pointer to the loop. The loop is declared before them in this
    // class and so outlives them.
    services_->loop = &loop_;
    // Looks the gate up at each call, so a test may add one after SetUp, as long as it does so
    // before the view asks.
    services_->checkGate = [this](const std::string& g) { return gates_.contains(g); };
  }
  // Has no first-token date, which makes the thinking untimed until a test adds one. The emphasis
  // marks in the trace let a test tell rendered Markdown from raw text.
  models::Message reply(State state = State::inProgress()) {
    models::Message m;
    m.localID = "r";
    m.state = std::move(state);
    m.thinkingMessage = "Weighing the **Brenner** against the Gotthard.";
    return m;
  }
  // Makes a new view model each time, so a second mount in one test starts afresh. Updates must be
  // sent through model_ afterwards; changing the caller's message has no effect on the view.
  void mount(ui::Node node, const models::Message& m) {
    model_ = ZorbMessageViewModel::create(m);
    app_.setRoot(std::move(node).environmentObject(model_).environmentObject(services_));
    pass(0);
  }
  // The order matters: the loop fires what is due, the app redraws, the loop then runs what the
  // redraw queued, and a second redraw shows the outcome. This is why pass(0) is enough to make a
  // message just sent visible.
  void pass(int milliseconds) {
    loop_.advance(std::chrono::milliseconds(milliseconds));
    app_.advance(0.01);
    loop_.runUntilIdle();
    app_.advance(0.01);
  }
  // Reads the virtual clock, so a date set 5.7 seconds back is exactly that far back, however slow
  // the machine is.
  foundation::Date now() { return foundation::Date::now(clock_); }
  bool shows(const std::string& text) { return app_.find(ui::byText(text)) != nullptr; }
  // What the timer last handed its content: "no timing|done|seconds".
  std::string timerText() {
    // The bar sign picks out the probe's text. If nothing is found the result is empty, and the
    // comparison fails instead of reading a null view.
    ui::View* v = app_.find([](const ui::View& v) { return ui::shownText(v).find('|') != std::string::npos; });
    return v ? ui::shownText(*v) : "";
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  std::shared_ptr<ZorbMessageViewModel> model_;
  std::set<std::string> gates_;
};

// Stands in for the real header and prints the raw values the timer hands over. The flags print as
// 1 or 0, so "0|1|7" means timed, done, 7 seconds. These are elapsed seconds, without the one the
// header adds.
ui::Node timerProbe() {
  return ThinkingTimerText([](bool noTiming, bool done, long seconds) {
    return ui::nodes::Text(std::to_string(noTiming) + "|" + std::to_string(done) + "|" + std::to_string(seconds))
        .accessibilityIdentifier("timer");
  });
}

TEST_F(ThinkingTest, TheTimerCountsFromTheFirstThinkingTokenAndStopsAtTheAnswer) {
  models::Message m = reply();
  mount(timerProbe(), m);
  pass(3000);
  EXPECT_EQ(timerText(), "1|0|0") << "no start: ticks change nothing";

  // 5.7 seconds cut to 5; two seconds later 7.7 is cut to 7.
  m.thinkingFirstTokenAppearDate = now().addingTimeInterval(-5.7);
  model_->messageUpdate.send(m);
  pass(0);
  EXPECT_EQ(timerText(), "0|0|5");
  pass(2000);
  EXPECT_EQ(timerText(), "0|0|7");

  // The first answer token ends thinking before the reply is finished.
  m.firstTokenAppearDate = now();
  model_->messageUpdate.send(m);
  pass(0);
  EXPECT_EQ(timerText(), "0|1|7");
  pass(5000);
  EXPECT_EQ(timerText(), "0|1|7") << "the timer stopped";
}

TEST_F(ThinkingTest, TheResearchDateWinsOnceThenTheThinkingDateOnTicks) {
  models::Message m = reply();
  mount(timerProbe(), m);
  m.thinkingFirstTokenAppearDate = now().addingTimeInterval(-10.2);
  // Both dates arrive in one update. The first figure comes from this one, 3.5 cut to 3; the tick
  // a second later uses the thinking date, 10.2 + 1 = 11.2 cut to 11, where going on from this one
  // would give 4.
  m.plumbexItemsFirstTokenAppearDate = now().addingTimeInterval(-3.5);
  model_->messageUpdate.send(m);
  pass(0);
  EXPECT_EQ(timerText(), "0|0|3");
  pass(1000);
  EXPECT_EQ(timerText(), "0|0|11");
}

TEST_F(ThinkingTest, AFailedReplyEndsThinkingHalfASecondAfterItsLastUpdate) {
  models::Message m = reply();
  m.thinkingFirstTokenAppearDate = now();
  mount(timerProbe(), m);
  pass(2000);
  // The two passes below bracket the half second: at 400 ms the timer still runs, at 600 ms it is
  // done. The later pass of 3 seconds would raise the 2 to 5 if it had not stopped.
  m.state = State::failed(Error("x"));
  model_->messageUpdate.send(m);
  pass(400);
  EXPECT_EQ(timerText(), "0|0|2");
  pass(200);
  EXPECT_EQ(timerText(), "0|1|2");
  pass(3000);
  EXPECT_EQ(timerText(), "0|1|2");
}

TEST_F(ThinkingTest, WithoutTheTraceGateAnUntimedSectionIsEmptyAndTapsChangeNothing) {
  // Neither a date nor the gate, so the card is not built at all.
  mount(ReasoningView(false, "Weighing the passes"), reply());
  EXPECT_EQ(app_.find(ui::byId("ThinkingPreviewView")), nullptr);

  models::Message timed = reply();
  // 4.2 seconds are 4 whole ones, which the header shows as 5.
  timed.thinkingFirstTokenAppearDate = now().addingTimeInterval(-4.2);
  mount(ReasoningView(false, "Weighing the passes"), timed);
  EXPECT_TRUE(shows("Thinking for 5 seconds"));
  EXPECT_TRUE(shows("Tap to read my mind"));
  app_.tap(*app_.find(ui::byId("ThinkingPreviewRow")));
  // Leaves time for an expansion to play out, so finding no paragraph means that the tap did
  // nothing, not that it was still under way.
  pass(600);
  EXPECT_EQ(app_.find(ui::byId("ReasoningParagraph")), nullptr);
  EXPECT_TRUE(shows("Tap to read my mind"));
}

TEST_F(ThinkingTest, WithTheTraceGateATapShowsTheWholeTraceAndASecondHidesIt) {
  // Added before mounting, so the first build of the view already sees the gate open.
  gates_.insert(kRawThinkingTraceGate);
  mount(ReasoningView(false, "Weighing the passes"), reply());
  EXPECT_TRUE(shows("thoughts"));
  ASSERT_NE(app_.find(ui::byId("ThinkingPreviewRow")), nullptr);
  EXPECT_TRUE(app_.tap(*app_.find(ui::byId("ThinkingPreviewRow"))));
  pass(600);
  ui::View* trace = app_.find(ui::byId("ReasoningParagraph"));
  ASSERT_NE(trace, nullptr);
  EXPECT_FALSE(shows("Tap to read my mind"));
  // The source reads "**Brenner** against", so the two words can only stand side by side once the
  // marks are gone. The text also shows that the trace comes from the message's thinkingMessage,
  // not from the preview string given to the view.
  EXPECT_NE(app_.find([](const ui::View& v) { return ui::shownText(v).find("Brenner against") != std::string::npos; }, trace),
            nullptr)
      << app_.dump(trace);
  // Measured in window coordinates, because the card and the trace sit at different depths of the
  // view tree.
  const ui::Rect card = app_.frameInWindow(*app_.find(ui::byId("ThinkingPreviewView")));
  EXPECT_NEAR(card.maxY() - app_.frameInWindow(*trace).maxY(), 16, 0.5) << "16 points below the text";

  app_.tap(*app_.find(ui::byId("ThinkingPreviewRow")));
  pass(600);
  EXPECT_EQ(app_.find(ui::byId("ReasoningParagraph")), nullptr);
}

TEST_F(ThinkingTest, TheCardShowsCirclesAndFrostOnlyWhileStreaming) {
  // The circles need a streaming card that is also collapsed; the frost needs only streaming. A
  // finished card has neither, expanded or not.
  struct Case {
    bool finished;
    bool expanded;
    bool circles;
    bool frost;
  } cases[] = {{false, false, true, true}, {false, true, false, true}, {true, false, false, false}, {true, true, false, false}};
  for (const auto& c : cases) {
    ThinkingPreview card;
    card.isFinished = c.finished;
    card.isExpanded = c.expanded;
    card.header = "Thinking";
    card.content = justText("line one\nline two");
    card.expandedContent = [] { return ui::nodes::Text("all of it").accessibilityIdentifier("expanded"); };
    // The message under the card is still in progress in every row, so the finished look must come
    // from the card's own flag.
    mount(ThinkingPreviewView(card).frame(358, std::nullopt), reply());
    ui::View* circles = app_.find(ui::byId("ThinkingPreviewCircles"));
    // The circles' container is present in all four rows and only its content is shown or hidden,
    // hence the visibility test below. The frost and the expanded content are instead judged by
    // whether they exist.
    ASSERT_TRUE(circles && !circles->subviews().empty());
    EXPECT_EQ(app_.isVisible(*circles->subviews().front()), c.circles) << c.finished << c.expanded;
    EXPECT_EQ(app_.find(ui::byId("ThinkingPreviewFrost")) != nullptr, c.frost) << c.finished << c.expanded;
    EXPECT_EQ(app_.find(ui::byId("expanded")) != nullptr, c.expanded) << c.finished << c.expanded;
  }
}

}  // namespace
}  // namespace zorb::conversation::reply

namespace zorb::conversation::reply {
namespace {

TEST(MemorySummaryTest, TheDetailRendersItsSummaryAsMarkdown) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  // The loader and the formula pool use real threads even though the clock is virtual. They are
  // declared before the services and the app, so the views are gone before the threads they may
  // use.
  markdown::OldContentLoaderThreads threads(loop);
  runtime::ThreadPool formulas(1, loop);
  auto services = std::make_shared<ReplyServices>();
  services->loop = &loop;
  // Answers false to every name it is asked about.
  services->markdown = std::make_shared<markdown::MarkdownViewServices>(markdown::makeMarkdownViewServices(
      [](std::string_view) { return false; }, threads.queues(), clock,
      markdown::testing::testLegacyRenderServices(loop, formulas)));
  models::ConversationMetadata trip;
  trip.conversationId = "c1";
  trip.title = "Trip to Lisbon";
  MemoryReference reference{{"c1", "You planned **three days** in Lisbon."}, trip};
  ui::TestApp app;
  app.setRoot(MemoryReferenceDetailView(reference, [] {}, [] {}, [] {}).environmentObject(services));
  auto shows = [&](const std::string& part) {
    return app.find([&](const ui::View& v) { return ui::shownText(v).find(part) != std::string::npos; }) != nullptr;
  };
  // The Markdown is prepared on other threads, so each round sleeps for real, runs what they
  // handed back and redraws. It stops as soon as the text shows and gives up after 200 rounds,
  // about two seconds, which leaves the failing to the expectations below.
  for (int i = 0; i < 200 && !shows("three days"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loop.runUntilIdle();
    app.advance(0.05);
  }
  EXPECT_NE(app.find(ui::byId("MemorySummaryMarkdown")), nullptr);
  EXPECT_TRUE(shows("You planned three days in Lisbon.")) << app.dump();
  EXPECT_FALSE(shows("**")) << "the emphasis marks are markup, not text";
}

TEST(MemorySummaryTest, WithoutTheAppsMarkdownViewsTheSummaryStillShowsItsEmphasisNotItsMarks) {
  MemoryReference reference{{"c1", "You planned **three days** in Lisbon."}, std::nullopt};
  ui::TestApp app;
  // No services are put in the environment here. The summary then needs no other thread, and a
  // single layout is enough to show it.
  app.setRoot(MemoryReferenceDetailView(reference, [] {}, [] {}, [] {}));
  app.layout();
  auto shows = [&](const std::string& part) {
    return app.find([&](const ui::View& v) { return ui::shownText(v).find(part) != std::string::npos; }) != nullptr;
  };
  EXPECT_TRUE(shows("You planned three days in Lisbon.")) << app.dump();
  EXPECT_FALSE(shows("**"));
}

}  // namespace
}  // namespace zorb::conversation::reply

namespace zorb::conversation::reply {
namespace {

TEST_F(ThinkingTest, AnArtifactTheMarkdownAsksForOpensItsSheetAgainAfterADismissal) {
  // The reply text's markdown model, as the legacy markdown view receives it.
  std::shared_ptr<markdown::MarkdownViewModel> markdownModel;
  auto views = std::make_shared<markdown::MarkdownViewServices>();
  // Replaces the real Markdown view with plain text and keeps the model it was given, which is the
  // only handle the test has for asking for an artifact.
  views->legacyView = [&](std::shared_ptr<markdown::MarkdownViewModel> model, std::string text,
                          markdown::MarkdownOptions) {
    markdownModel = model;
    return ui::nodes::Text(text);
  };
  services_->markdown = views;
  models::Message m = reply(State::finished());
  m.message = "Here is the chart.";
  m.isHydrated = true;
  // Ties the reply to the prompt "p" added below, so the conversation holds the two as parent and
  // child.
  m.parentLocalID = "p";
  models::Message prompt;
  prompt.localID = "p";
  models::Conversation conversation({}, {prompt, m}, {});
  mount(ZorbMessageView(conversation, m.localID), m);
  pass(500);
  // Fatal on purpose: the rounds below dereference the model.
  ASSERT_NE(markdownModel, nullptr);
  ui::Window& window = app_.window();
  // Kept as the baseline. A sheet is open exactly when the top controller is a different one.
  const ui::ViewController* root = window.rootViewController();
  // The same id is sent in both rounds. The second one fails if a dismissal leaves the first
  // request standing, as an unchanged value would then open nothing.
  for (int round = 0; round < 2; ++round) {
    markdownModel->activateRawArtifactIDFromMarkdown.send("chart-1");
    pass(600);
    ui::ViewController* sheet = window.topViewController();
    // Must stop the test when no sheet came up, or the dismissal below would be sent to the root
    // controller.
    ASSERT_NE(sheet, root) << "round " << round;
    std::vector<std::string> detents;
    for (const auto& d : sheet->sheetPresentationController().detents) detents.push_back(d.identifier);
    EXPECT_EQ(detents.size(), 2u);
    sheet->dismiss(false);
    pass(600);
    EXPECT_EQ(window.topViewController(), root) << "round " << round;
  }
}

}  // namespace
}  // namespace zorb::conversation::reply
