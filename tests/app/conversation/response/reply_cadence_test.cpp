// The pace of a reply: the waiting label's delay, the streaming picture's
// reveal, the typewriter and the reasoning card's titles and headlines, the
// views on a screen whose loop runs on virtual time.
#include <gtest/gtest.h>

#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/image_streaming_view.h"
#include "app/conversation/response/loading_dots.h"
#include "app/conversation/response/reasoning_title.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/typewriter_text_view.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;
namespace {

using State = models::Message::State;
using foundation::Date;

// The dots on a screen whose loop runs on virtual time.
class VirtualTimeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->loop = &loop_;
    // The store is made from conversation_ at the time of the call, so a test can change the
    // values between two mounts. Other store names get an empty object and so the defaults.
    services_->parameterStore = [this](const std::string& name) {
      return featureflags::ParameterStore(name, name == "conversation" ? conversation_ : nlohmann::json::object());
    };
    // Names are collected in order, but only the trackers of the latest event are kept.
    services_->eventLogger = [this](const std::string& name, const foundation::Json&, const telemetry::Trackers& t) {
      events_.push_back(name);
      trackers_ = t;
    };
  }
  // The services are put into the environment around the node, and pass(0) then lets the first
  // build and the tasks it starts run without moving the loop's clock.
  void mount(ui::Node node) {
    app_.setRoot(std::move(node).environmentObject(services_));
    pass(0);
  }
  // Two times move separately. The loop advances by the given amount, the screen by just two
  // frames of 0.01 s however long the wait is. The first frame lets views take up changes,
  // runUntilIdle runs what is due, and the second frame shows the result. Animations therefore
  // need app_.advance as well.
  void pass(int milliseconds) {
    loop_.advance(std::chrono::milliseconds(milliseconds));
    app_.advance(0.01);
    loop_.runUntilIdle();
    app_.advance(0.01);
  }
  bool shows(const std::string& text) { return app_.find(ui::byText(text)) != nullptr; }

  // The order matters: loop_ is constructed from clock_, so the clock must come first. Members are
  // destroyed in reverse, so app_ goes before the loop and the clock.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  // Empty unless a test fills it, which means a delay of 4 seconds and the label "Processing...".
  nlohmann::json conversation_ = nlohmann::json::object();
  std::vector<std::string> events_;
  telemetry::Trackers trackers_;
};

TEST_F(VirtualTimeScreenTest, TheLabelComesAfterTheWaitAndFollowsTheReply) {
  models::Message uploading;
  uploading.localID = "r";
  uploading.state = State::loading(State::LoadingState::uploadingFiles);
  // A parent that rebuilds the dots with newer copies of the reply.
  std::optional<ui::State<models::Message>> reply;
  // The state handle is copied out of the builder, so the test can set a newer reply from outside
  // and cause a rebuild, as a real parent would.
  mount(ui::nodes::Component([&](ui::BuildContext& ctx) {
    auto current = ctx.state<models::Message>(uploading);
    reply = current;
    return LoadingDots(current.get(), false, 22);
  }));
  // The default wait is 4 s: 3.9 s is still short of it, and 200 ms more make 4.1 s. The event is
  // logged when the label appears, not when the wait begins.
  pass(3900);
  EXPECT_FALSE(shows("Uploading..."));
  EXPECT_TRUE(events_.empty());
  pass(200);
  EXPECT_TRUE(shows("Uploading..."));
  EXPECT_EQ(events_, std::vector<std::string>{"chat_message_show_still_loading"});
  EXPECT_EQ(trackers_, telemetry::trackersWithoutProductAnalytics());

  // The same localID marks this as the same reply in a newer state. Only pass(0) follows, so the
  // text has to change without a second wait.
  models::Message processing;
  processing.localID = "r";
  processing.state = State::loading();
  reply->set(std::move(processing));
  pass(0);
  EXPECT_TRUE(shows("Processing...")) << "a shown label stays and reads the newest state";
  EXPECT_FALSE(shows("Uploading..."));
}

TEST_F(VirtualTimeScreenTest, GoingAwayCancelsTheWaitAndEachAppearanceWaitsAgain) {
  conversation_ = {{"message_show_still_loading_delay", 2}, {"still_loading_label", "Still going..."}};
  models::Message loading;
  loading.state = State::loading();
  mount(LoadingDots(loading, false, 22));
  // The dots leave after one of their two seconds. The next 3 s run well past the moment the label
  // was due, so a wait that was not cancelled would have logged its event.
  pass(1000);
  app_.setRoot(ui::nodes::EmptyNode());
  pass(3000);
  EXPECT_TRUE(events_.empty()) << "removed before the wait was over";
  // The second appearance starts a full wait of its own. If the first second still counted, the
  // label would already be there at 1.9 s.
  mount(LoadingDots(loading, false, 22));
  pass(1900);
  EXPECT_FALSE(shows("Still going..."));
  pass(200);
  EXPECT_TRUE(shows("Still going..."));
  EXPECT_EQ(events_.size(), 1u);

  // The dots are removed before mounting again, so that this is a new appearance that reads the
  // new values. The store no longer has a label, hence the default text, and a label without a
  // wait is logged too.
  conversation_ = {{"message_show_still_loading_delay", -5}};
  app_.setRoot(ui::nodes::EmptyNode());
  mount(LoadingDots(loading, false, 22));
  pass(0);
  EXPECT_TRUE(shows("Processing...")) << "a negative delay waits for nothing";
  EXPECT_EQ(events_.size(), 2u);
}

TEST(StreamingImageViewTest, TintDurationAndProgressBounds) {
  // The tint exists only while the reply is loading or in progress: 0.15 for a single image, 0.05
  // for two or for an unknown count. Without a state, or once the reply has finished, failed or
  // been cancelled, it is 0.
  static const struct {
    std::optional<State> state;
    std::optional<int> count;
    double opacity;
  } cases[] = {
      {std::nullopt, 1, 0},           {State::inProgress(), 1, 0.15}, {State::inProgress(), 2, 0.05},
      {State::loading(), std::nullopt, 0.05}, {State::loading(State::LoadingState::uploadingFiles), 1, 0.15},
      {State::finished(), 1, 0},      {State::failed(Error("x")), 1, 0}, {State::cancelled(), 1, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(streamingTintOpacity(c.state, c.count), c.opacity);
  EXPECT_DOUBLE_EQ(streamingAnimationDuration(0.4), 5);
  EXPECT_DOUBLE_EQ(streamingAnimationDuration(2), 14);
  // Progress is held between 0 and 1. NaN needs a rule of its own, because comparisons with it are
  // false and an ordinary clamp would let it through; it counts as nothing drawn.
  EXPECT_DOUBLE_EQ(drawnProgress(-0.5), 0);
  EXPECT_DOUBLE_EQ(drawnProgress(1.7), 1);
  EXPECT_DOUBLE_EQ(drawnProgress(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(drawnProgress(0.3), 0.3);
}

TEST_F(VirtualTimeScreenTest, AStreamingPictureIsRevealedDownToItsProgress) {
  models::Message reply;
  reply.localID = "r";
  reply.state = State::inProgress();
  reply.generatedImages = {{.id = "a"}};
  auto model = ZorbMessageViewModel::create(reply);
  std::optional<ui::State<StreamingImage>> input;
  mount(ui::nodes::Component([&](ui::BuildContext& ctx) {
          auto current = ctx.state<StreamingImage>(StreamingImage{std::nullopt, std::nullopt, 0.0});
          input = current;
          return ImageStreamingView(current.get(), 0.9).frame(300, 400);
        }).environmentObject(model));
  // Gives the height of the frosting, or -1 when the view is absent. That keeps a frosting shrunk
  // to 0 apart from one that was taken away, which the checks below rely on.
  auto frosting = [&] {
    ui::View* v = app_.find(ui::byId("StreamingImageFrosting"));
    return v ? app_.frameInWindow(*v).height() : -1.0;
  };
  EXPECT_NEAR(frosting(), 400, 0.5) << "nothing revealed at first";

  const ui::Image picture = ui::Image::named("partial", {300, 400});
  // The loop moves 0.4 s before the new progress arrives, the same value for which
  // streamingAnimationDuration gives 5, the spring's response below. pass(0) moves the screen by
  // only 0.02 s, so the spring is run out with app_.advance.
  loop_.advance(std::chrono::milliseconds(400));
  input->set({picture, std::nullopt, 0.3});
  pass(0);
  app_.advance(30);  // the spring (response 5) settles
  // The frosting covers what is not revealed yet: at progress 0.3 it keeps 0.7 of 400, which is
  // 280.
  EXPECT_NEAR(frosting(), 400 * 0.7, 0.5);

  input->set({picture, std::nullopt, 2.5});  // out of range: all of it
  pass(0);
  app_.advance(10);
  EXPECT_NEAR(frosting(), 0, 0.5);

  // An error text ends the streaming layout even though a picture is still given: the frosting is
  // removed, not just shrunk.
  input->set({picture, std::string("Generation failed"), std::nullopt});
  pass(0);
  EXPECT_EQ(app_.find(ui::byId("StreamingImageFrosting")), nullptr) << "the still layout";
  EXPECT_TRUE(shows("Generation failed"));
}

TEST(TypewriterTest, StepsTowardTheTarget) {
  using Kind = TypewriterStep::Kind;
  // If the target continues the visible text, the next character is added; if both are equal, it
  // is done; otherwise one is removed. Characters are whole clusters: the thumb with its skin tone
  // is added in one step, and "e" is no beginning of an accented "e" although its byte is, so it
  // is removed. next is filled only for an addition.
  static const struct {
    const char* visible;
    const char* target;
    Kind kind;
    const char* next;
  } cases[] = {
      {"", "abc", Kind::add, "a"},
      {"ab", "abc", Kind::add, "c"},
      {"abc", "abc", Kind::done, ""},
      {"abx", "abc", Kind::remove, ""},
      {"abcd", "abc", Kind::remove, ""},
      {"", "", Kind::done, ""},
      {"go ", "go 👍🏽!", Kind::add, "👍🏽"},
      {"e", "e\u0301t", Kind::remove, ""},
  };
  for (const auto& c : cases) {
    const TypewriterStep step = typewriterStep(c.visible, c.target);
    EXPECT_EQ(step.kind, c.kind) << c.visible << " -> " << c.target;
    EXPECT_EQ(step.next, c.next) << c.visible << " -> " << c.target;
  }
  // Removing works on whole characters too, so the emoji goes together with its skin tone, and an
  // empty text stays empty.
  EXPECT_EQ(droppingLastCharacter("ok👍🏽"), "ok");
  EXPECT_EQ(droppingLastCharacter(""), "");
}

TEST_F(VirtualTimeScreenTest, TheTypewriterTypesAndRetypesANewTarget) {
  const std::string forty(40, 'x');
  std::optional<ui::State<std::string>> target;
  mount(ui::nodes::Component([&](ui::BuildContext& ctx) {
    auto current = ctx.state<std::string>(forty);
    target = current;
    return TypewriterTextView(current.get(), 0.012, 0.003);
  }));
  // The view pads its text with 50 zero-width spaces, so a search for the bare text would not
  // match. An empty argument looks for the padding alone, which means nothing is typed yet.
  auto shown = [&](const std::string& s) {
    std::string withSpaces = s;
    for (int i = 0; i < 50; ++i) withSpaces += "\u200B";
    return app_.find(ui::byText(withSpaces)) != nullptr;
  };
  // At 12 ms a character, 30 passes make 360 ms and 30 of the 40 characters. The 11 further ones
  // reach 492 ms, one step more than the 480 ms the whole text needs.
  for (int i = 0; i < 30; ++i) pass(12);
  EXPECT_FALSE(shown(forty)) << "not yet after 30 characters' time";
  EXPECT_TRUE(shown(std::string(30, 'x')));
  for (int i = 0; i < 11; ++i) pass(12);
  EXPECT_TRUE(shown(forty)) << "complete after about 0.48 s";

  // The new target begins with all the text shown, so typewriterStep alone would just add "y". A
  // change of target starts over from nothing instead.
  target->set(forty + "yz");
  pass(0);
  EXPECT_TRUE(shown("")) << "cleared at once, the common beginning is not kept";
  pass(150);
  // The 40 passes that follow give 480 ms, room for the rest of the pause and the 36 ms for three
  // characters. If the old run went on, its "x" characters would get into the text.
  target->set("new");  // changed again during the pause: the old run ends
  pass(0);
  for (int i = 0; i < 40; ++i) pass(12);
  EXPECT_TRUE(shown("new"));
}

TEST_F(VirtualTimeScreenTest, TheReasoningCardTypesHeadlinesAtReadingPace) {
  // Wraps the lines in one item with one step and one section, so that the last line given is also
  // the latest summary line.
  auto item = [](std::vector<std::string> lines) {
    models::PlumbexItem i;
    models::PlumbexItem::Step step;
    models::PlumbexItem::Step::Section section;
    section.summaryLines = std::move(lines);
    step.sections.push_back(section);
    i.steps.push_back(step);
    return std::vector<models::PlumbexItem>{i};
  };
  models::Message reply;
  reply.thinkingMessage = "Let me think";
  const foundation::Date start = foundation::Date::fromReferenceSeconds(100);
  // Items and end time share one state, so a single set changes both and no build sees the new one
  // beside the old other.
  struct Inputs {
    std::vector<models::PlumbexItem> items;
    std::optional<foundation::Date> end;
    bool operator==(const Inputs&) const = default;
  };
  std::optional<ui::State<Inputs>> inputs;
  mount(ui::nodes::Component([&](ui::BuildContext& ctx) {
    auto current = ctx.state<Inputs>({item({"Reading the first source. More."}), std::nullopt});
    inputs = current;
    return UnifiedReasoningView(reply, current.get().items, {}, {}, false, start, current.get().end);
  }));
  // The card starts with its title. Neither the line it was created with nor the thinking message
  // is shown as a headline; only a line that arrives later becomes one.
  EXPECT_TRUE(shows("Thinking")) << "lines present at creation give no headline";

  auto headlineIs = [&](const std::string& s) {
    std::string withSpaces = s;
    for (int i = 0; i < 50; ++i) withSpaces += "\u200B";
    return app_.find(ui::byText(withSpaces)) != nullptr;
  };
  // Only the first sentence becomes the headline. The 100 passes of 10 ms leave time to type it
  // and bring the clock to 1.0 s.
  inputs->set({item({"Comparing two passes. Then more."}), std::nullopt});  // 22 characters
  for (int i = 0; i < 100; ++i) pass(10);
  EXPECT_TRUE(headlineIs("Comparing two passes."));
  // Shown at about 0; 22 characters stay 1.32 s: a line at 1.0 s is dropped.
  inputs->set({item({"Too early."}), std::nullopt});
  // These passes lead to 1.5 s, beyond the headline's reading time, and the old one still stands:
  // a line that comes too early is not kept for later.
  for (int i = 0; i < 50; ++i) pass(10);
  EXPECT_TRUE(headlineIs("Comparing two passes."));
  // By now the reading time is over, so this line is accepted. The citation is cut out with its
  // parentheses, the spaces on both sides of it remain, and a full stop is added.
  inputs->set({item({"In time ([src](https://example.com/a)) now"}), std::nullopt});
  for (int i = 0; i < 100; ++i) pass(10);
  EXPECT_TRUE(headlineIs("In time  now."));

  // The items are unchanged, so the end time alone brings back the title: 102 - 100 = 2 seconds.
  inputs->set({item({"In time ([src](https://example.com/a)) now"}), foundation::Date::fromReferenceSeconds(102)});
  pass(0);
  EXPECT_TRUE(shows("Thought for 2 seconds")) << "the title comes back once reasoning ended";
}

TEST(ReasoningTitleTest, TheLatestSummaryLine) {
  // No items, and an item without steps, both give no line.
  EXPECT_EQ(latestSummaryLine({}), std::nullopt);
  models::PlumbexItem item;
  EXPECT_EQ(latestSummaryLine({item}), std::nullopt);
  item.steps.resize(1);
  // Only the last section is looked at. When it is empty, the search does not go back to "a" and
  // "b" in the one before.
  item.steps[0].sections.resize(2);
  item.steps[0].sections[0].summaryLines = {"a", "b"};
  EXPECT_EQ(latestSummaryLine({item}), std::nullopt) << "the last section has no lines";
  item.steps[0].sections[1].summaryLines = {"c", "d"};
  EXPECT_EQ(latestSummaryLine({item}), "d");
}

TEST(ReasoningTitleTest, DurationTitles) {
  const Date start = Date::fromReferenceSeconds(1000);
  // The title uses a single unit and rounds down: 59.9 gives 59 seconds, and two days and 5
  // seconds give just 2 days. The unit is singular for exactly one.
  static const struct {
    double seconds;
    const char* title;
  } cases[] = {
      {2, "Thought for 2 seconds"}, {1, "Thought for 1 second"},   {0, "Thought for 0 seconds"},
      {59.9, "Thought for 59 seconds"}, {180, "Thought for 3 minutes"}, {3600, "Thought for 1 hour"},
      {2 * 86400 + 5, "Thought for 2 days"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thinkingDurationTitle(start, Date::fromReferenceSeconds(1000 + c.seconds)), c.title) << c.seconds;
  }
  // Without a start the title is "Thoughts", whether or not there is an end. A start without an
  // end means reasoning is still going on.
  EXPECT_EQ(thinkingDurationTitle(std::nullopt, start), "Thoughts");
  EXPECT_EQ(thinkingDurationTitle(std::nullopt, std::nullopt), "Thoughts");
  EXPECT_EQ(thinkingDurationTitle(start, std::nullopt), "Thinking");
  // A length that is not a number has no unit, so oneUnitDuration returns an empty text, while the
  // title still names the raw value in seconds.
  EXPECT_EQ(oneUnitDuration(std::nan("")), "");
  EXPECT_EQ(thinkingDurationTitle(start, Date::fromReferenceSeconds(std::nan(""))), "Thought for nan seconds");
}

TEST(ReasoningTitleTest, HeadlinesFromSummaryLines) {
  // A link in parentheses is a citation and is removed, leaving the spaces around it; a plain link
  // stays. The ends are trimmed, and a full stop is added unless the sentence already has one,
  // even inside a closing quote. A dot within an address does not end the sentence. A line that
  // was only a citation leaves just the added stop.
  static const struct {
    const char* line;
    const char* headline;
  } cases[] = {
      {"Comparing the passes. Then checking closures.", "Comparing the passes."},
      {"Reading sources", "Reading sources."},
      {"Found ([Brenner](https://example.com/b)) in the list", "Found  in the list."},
      {"He said \"go.\"", "He said \"go.\""},
      {"([only](https://example.com))", "."},
      {"  padded line \n", "padded line."},
      {"Keeps [plain](https://example.com) links", "Keeps [plain](https://example.com) links."},
      {"Drops ([a](http://x.y)) and ([b](https://z)) both", "Drops  and  both."},
  };
  for (const auto& c : cases) EXPECT_EQ(headlineFromSummaryLine(c.line), c.headline) << c.line;
}

TEST(ReasoningTitleTest, AHeadlineStaysItsReadingTime) {
  // A headline stays 0.06 s for each character, so 20 characters stay 1.2 s. At exactly 1.2 it is
  // still kept; only a later time replaces it.
  const std::string twenty(20, 'a');
  const Date shown = Date::fromReferenceSeconds(0);
  EXPECT_FALSE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.0)));
  EXPECT_FALSE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.2)));
  EXPECT_TRUE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.3)));
  // Two emoji are two characters and stay 0.12 s, which lies between 0.1 and 0.13. Counted as
  // their 16 bytes they would stay 0.96 s, and the second check would fail.
  EXPECT_FALSE(shouldReplaceHeadline(shown, "👍🏽👍🏽", Date::fromReferenceSeconds(0.1))) << "characters, not bytes";
  EXPECT_TRUE(shouldReplaceHeadline(shown, "👍🏽👍🏽", Date::fromReferenceSeconds(0.13)));
}

}  // namespace
}  // namespace zorb::conversation::reply
