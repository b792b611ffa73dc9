// The reply's text, copy, waiting labels and reasoning titles, on their own.
#include <gtest/gtest.h>

#include "app/conversation/response/image_streaming_view.h"
#include "app/conversation/response/karaoke_view.h"
#include "app/conversation/response/loading_dots.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/reasoning_title.h"
#include "app/conversation/response/sources_bottom_sheet.h"
#include "app/conversation/response/sources_view.h"
#include "app/conversation/response/typewriter_text_view.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "app/conversation/response/reply_copy.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/reply_text_view.h"
#include "app/chat/message_analytics.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/font.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;
namespace {

using State = models::Message::State;
using foundation::Date;

TEST(ReplyCopyTest, OneItemWithPrintedMarkdownAndAnHTMLDocument) {
  ui::Pasteboard pasteboard;
  pasteboard.setItems({{{"public.text", "old"}}, {{"public.text", "older"}}});
  copyReplyToPasteboard(pasteboard, "She said \"go\" -- so\n\n* one\n* two");
  ASSERT_EQ(pasteboard.items().size(), 1u) << "what was there before is gone";
  const auto& item = pasteboard.items()[0];
  EXPECT_EQ(item.at(kPlainTextType), "She said “go” – so\n\n  - one\n  - two\n");
  EXPECT_EQ(item.at(kHTMLType),
            "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><p>She said “go” – so</p>\n"
            "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n</body></html>");

  copyReplyToPasteboard(pasteboard, "");
  ASSERT_EQ(pasteboard.items().size(), 1u);
  EXPECT_EQ(pasteboard.items()[0].at(kPlainTextType), "");
  EXPECT_EQ(pasteboard.items()[0].at(kHTMLType),
            "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body></body></html>");
}

TEST(ReplyAnalyticsPropertiesTest, FourKeysWithNullsForWhatIsMissing) {
  models::Message text;
  const foundation::Json plain = chat::responseAnalyticsProperties(text);
  EXPECT_TRUE(plain["response_chat_item_id"].is_null());
  EXPECT_TRUE(plain["response_model"].is_null());
  EXPECT_EQ(plain["all_media_urls"], foundation::Json::array());
  EXPECT_EQ(plain["response_type"], "text");
  EXPECT_EQ(plain.size(), 4u);

  models::Message images;
  images.responseID = "r1";
  images.model = "zorb-3";
  images.generatedImages = {{.id = "a", .url = "https://i/a.png"}, {.id = "b"}, {.id = "c", .url = "https://i/c.png"}};
  const foundation::Json withImages = chat::responseAnalyticsProperties(images);
  EXPECT_EQ(withImages["response_chat_item_id"], "r1");
  EXPECT_EQ(withImages["response_model"], "zorb-3");
  EXPECT_EQ(withImages["all_media_urls"], foundation::Json::parse(R"(["https://i/a.png", "https://i/c.png"])"));
  EXPECT_EQ(withImages["response_type"], "image");

  images.generatedImages = {{.id = "pending"}};
  EXPECT_EQ(chat::responseAnalyticsProperties(images)["response_type"], "image") << "an image without an address yet";
}

TEST(ReplyTextMenuTest, RegenerateOnlyOutsideSharedConversations) {
  int copies = 0, selects = 0, regenerations = 0;
  auto titles = [&](bool shared) {
    auto menu = textContextMenu(shared, [&] { ++copies; }, [&] { ++selects; }, [&] { ++regenerations; });
    std::vector<std::string> out;
    for (const auto& e : menu->children) {
      const auto& action = std::get<ui::MenuAction>(e);
      out.push_back(action.title + ":" + action.imageName);
      action.handler();
    }
    return out;
  };
  EXPECT_EQ(titles(false), (std::vector<std::string>{"Copy:square.on.square", "Select:selection.pin.in.out",
                                                     "Regenerate:arrow.clockwise"}));
  EXPECT_EQ(titles(true), (std::vector<std::string>{"Copy:square.on.square", "Select:selection.pin.in.out"}));
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(regenerations, 1);
}

TEST(ReplyTextScreenReaderTest, InlineStylesAndBlockMarkupAsTyped) {
  const ui::Font body = ui::Font::systemFont(17);
  const ui::AttributedString s = inlineMarkdownText("# Title\nSome **bold** and `code`\n- item", body);
  EXPECT_EQ(s.string(), "# Title\nSome bold and code\n- item");
  EXPECT_EQ(s.attributes(s.string().find("bold")).font->weight(), ui::FontWeight::bold);
  EXPECT_EQ(inlineMarkdownText("", body).string(), "");
  EXPECT_EQ(inlineMarkdownText("Thoughts", body).string(), "Thoughts") << "never looked up as a key";
}

TEST(StillLoadingTest, LabelByStateAndConfiguredValues) {
  static const struct {
    State state;
    const char* text;
  } cases[] = {
      {State::loading(), "Custom"},
      {State::loading(State::LoadingState::uploadingFiles), "Uploading..."},
      {State::loading(State::LoadingState::readingAttachments), "Reading attachments..."},
      {State::inProgress(), "Custom"},
      {State::finished(), "Custom"},
      {State::failed(Error("x")), "Custom"},
  };
  for (const auto& c : cases) EXPECT_EQ(stillLoadingText(c.state, "Custom"), c.text);

  static const struct {
    const char* values;
    std::int64_t delay;
    const char* label;
  } stores[] = {
      {R"({})", 4, "Processing..."},
      {R"({"message_show_still_loading_delay": 0, "still_loading_label": "Thinking hard..."})", 0, "Thinking hard..."},
      {R"({"message_show_still_loading_delay": -3})", 0, "Processing..."},
      {R"({"message_show_still_loading_delay": "7", "still_loading_label": 12})", 4, "Processing..."},
      {R"({"message_show_still_loading_delay": 2.5})", 4, "Processing..."},
  };
  for (const auto& c : stores) {
    featureflags::ParameterStore store("conversation", nlohmann::json::parse(c.values));
    EXPECT_EQ(stillLoadingDelay(store), c.delay) << c.values;
    EXPECT_EQ(stillLoadingLabel(store), c.label) << c.values;
  }
}

// The dots on a screen whose loop runs on virtual time.
class VirtualTimeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->loop = &loop_;
    services_->parameterStore = [this](const std::string& name) {
      return featureflags::ParameterStore(name, name == "conversation" ? conversation_ : nlohmann::json::object());
    };
    services_->eventLogger = [this](const std::string& name, const foundation::Json&, const telemetry::Trackers& t) {
      events_.push_back(name);
      trackers_ = t;
    };
  }
  void mount(ui::Node node) {
    app_.setRoot(std::move(node).environmentObject(services_));
    pass(0);
  }
  void pass(int milliseconds) {
    loop_.advance(std::chrono::milliseconds(milliseconds));
    app_.advance(0.01);
    loop_.runUntilIdle();
    app_.advance(0.01);
  }
  bool shows(const std::string& text) { return app_.find(ui::byText(text)) != nullptr; }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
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
  mount(ui::nodes::Component([&](ui::BuildContext& ctx) {
    auto current = ctx.state<models::Message>(uploading);
    reply = current;
    return LoadingDots(current.get(), false, 22);
  }));
  pass(3900);
  EXPECT_FALSE(shows("Uploading..."));
  EXPECT_TRUE(events_.empty());
  pass(200);
  EXPECT_TRUE(shows("Uploading..."));
  EXPECT_EQ(events_, std::vector<std::string>{"chat_message_show_still_loading"});
  EXPECT_EQ(trackers_, telemetry::trackersWithoutProductAnalytics());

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
  pass(1000);
  app_.setRoot(ui::nodes::EmptyNode());
  pass(3000);
  EXPECT_TRUE(events_.empty()) << "removed before the wait was over";
  mount(LoadingDots(loading, false, 22));
  pass(1900);
  EXPECT_FALSE(shows("Still going..."));
  pass(200);
  EXPECT_TRUE(shows("Still going..."));
  EXPECT_EQ(events_.size(), 1u);

  conversation_ = {{"message_show_still_loading_delay", -5}};
  app_.setRoot(ui::nodes::EmptyNode());
  mount(LoadingDots(loading, false, 22));
  pass(0);
  EXPECT_TRUE(shows("Processing...")) << "a negative delay waits for nothing";
  EXPECT_EQ(events_.size(), 2u);
}

TEST(StreamingImageViewTest, TintDurationAndProgressBounds) {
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
  auto frosting = [&] {
    ui::View* v = app_.find(ui::byId("StreamingImageFrosting"));
    return v ? app_.frameInWindow(*v).height() : -1.0;
  };
  EXPECT_NEAR(frosting(), 400, 0.5) << "nothing revealed at first";

  const ui::Image picture = ui::Image::named("partial", {300, 400});
  loop_.advance(std::chrono::milliseconds(400));
  input->set({picture, std::nullopt, 0.3});
  pass(0);
  app_.advance(30);  // the spring (response 5) settles
  EXPECT_NEAR(frosting(), 400 * 0.7, 0.5);

  input->set({picture, std::nullopt, 2.5});  // out of range: all of it
  pass(0);
  app_.advance(10);
  EXPECT_NEAR(frosting(), 0, 0.5);

  input->set({picture, std::string("Generation failed"), std::nullopt});
  pass(0);
  EXPECT_EQ(app_.find(ui::byId("StreamingImageFrosting")), nullptr) << "the still layout";
  EXPECT_TRUE(shows("Generation failed"));
}

TEST(TypewriterTest, StepsTowardTheTarget) {
  using Kind = TypewriterStep::Kind;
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
  auto shown = [&](const std::string& s) {
    std::string withSpaces = s;
    for (int i = 0; i < 50; ++i) withSpaces += "\u200B";
    return app_.find(ui::byText(withSpaces)) != nullptr;
  };
  for (int i = 0; i < 30; ++i) pass(12);
  EXPECT_FALSE(shown(forty)) << "not yet after 30 characters' time";
  EXPECT_TRUE(shown(std::string(30, 'x')));
  for (int i = 0; i < 11; ++i) pass(12);
  EXPECT_TRUE(shown(forty)) << "complete after about 0.48 s";

  target->set(forty + "yz");
  pass(0);
  EXPECT_TRUE(shown("")) << "cleared at once, the common beginning is not kept";
  pass(150);
  target->set("new");  // changed again during the pause: the old run ends
  pass(0);
  for (int i = 0; i < 40; ++i) pass(12);
  EXPECT_TRUE(shown("new"));
}

TEST_F(VirtualTimeScreenTest, TheReasoningCardTypesHeadlinesAtReadingPace) {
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
  EXPECT_TRUE(shows("Thinking")) << "lines present at creation give no headline";

  auto headlineIs = [&](const std::string& s) {
    std::string withSpaces = s;
    for (int i = 0; i < 50; ++i) withSpaces += "\u200B";
    return app_.find(ui::byText(withSpaces)) != nullptr;
  };
  inputs->set({item({"Comparing two passes. Then more."}), std::nullopt});  // 22 characters
  for (int i = 0; i < 100; ++i) pass(10);
  EXPECT_TRUE(headlineIs("Comparing two passes."));
  // Shown at about 0; 22 characters stay 1.32 s: a line at 1.0 s is dropped.
  inputs->set({item({"Too early."}), std::nullopt});
  for (int i = 0; i < 50; ++i) pass(10);
  EXPECT_TRUE(headlineIs("Comparing two passes."));
  inputs->set({item({"In time ([src](https://example.com/a)) now"}), std::nullopt});
  for (int i = 0; i < 100; ++i) pass(10);
  EXPECT_TRUE(headlineIs("In time  now."));

  inputs->set({item({"In time ([src](https://example.com/a)) now"}), foundation::Date::fromReferenceSeconds(102)});
  pass(0);
  EXPECT_TRUE(shows("Thought for 2 seconds")) << "the title comes back once reasoning ended";
}

TEST(ReasoningTitleTest, TheLatestSummaryLine) {
  EXPECT_EQ(latestSummaryLine({}), std::nullopt);
  models::PlumbexItem item;
  EXPECT_EQ(latestSummaryLine({item}), std::nullopt);
  item.steps.resize(1);
  item.steps[0].sections.resize(2);
  item.steps[0].sections[0].summaryLines = {"a", "b"};
  EXPECT_EQ(latestSummaryLine({item}), std::nullopt) << "the last section has no lines";
  item.steps[0].sections[1].summaryLines = {"c", "d"};
  EXPECT_EQ(latestSummaryLine({item}), "d");
}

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
  EXPECT_EQ(utf16Length("👍🏽"), 4u);
  EXPECT_EQ(utf16Length("é"), 1u);
  EXPECT_EQ(utf16Length(""), 0u);
}

TEST(KaraokeTest, TheTextViewIsOnlyExtendedAndSpokenPartsFadeIn) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  auto alphaAt = [&](std::size_t i) { return view->attributedText().attributes(i).foregroundColor->alpha(); };
  EXPECT_DOUBLE_EQ(alphaAt(4), 1.0);
  EXPECT_DOUBLE_EQ(alphaAt(5), KaraokeUITextView::kUnspokenAlpha);
  EXPECT_TRUE(view->textAnimatedRanges.empty()) << "nothing fades on the first frame";
  EXPECT_DOUBLE_EQ(view->animationDuration, 0.5);

  coordinator.update(*view, "hello", "hello world");
  EXPECT_TRUE(view->textAnimatedRanges.empty());
  EXPECT_TRUE(view->transcriptAnimatedRanges.empty());

  coordinator.update(*view, "hello", "hello world again");
  ASSERT_EQ(view->transcriptAnimatedRanges.size(), 1u);
  EXPECT_EQ(view->transcriptAnimatedRanges[0].range.location, 11u);
  EXPECT_TRUE(view->textAnimatedRanges.empty()) << "the bright part does not move";

  coordinator.update(*view, "hello world again", "hello world again");
  ASSERT_EQ(view->textAnimatedRanges.size(), 1u);
  EXPECT_EQ(view->textAnimatedRanges[0].range.location, 5u);
  EXPECT_EQ(view->textAnimatedRanges[0].range.length, 12u);
  EXPECT_EQ(coordinator.currentText, "hello world again");

  KaraokeCoordinator emoji(ui::ContentSizeCategory::large);
  auto withEmoji = emoji.makeView("👍🏽 ok", "👍🏽 ok then");
  EXPECT_EQ(withEmoji->textLength, 7u) << "the emoji counts its UTF-16 units";
}

TEST(KaraokeTest, SizesAreReusedNearTheMeasuredWidth) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  const ui::Size first = coordinator.sizeThatFits(*view, 300.0, ui::ContentSizeCategory::large);
  EXPECT_EQ(first.width, 300);
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(coordinator.measurements, 1);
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
  coordinator.sizeThatFits(*view, 306.0, ui::ContentSizeCategory::extraLarge);
  const int before = coordinator.measurements;
  coordinator.update(*view, "hello", "hello world!");
  coordinator.sizeThatFits(*view, 306.0, ui::ContentSizeCategory::extraLarge);
  EXPECT_EQ(coordinator.measurements, before + 1) << "a new transcript character measures again";
}

TEST(KaraokeTest, TheEditMenuOffersUnselectAndSelectAll) {
  KaraokeCoordinator coordinator(ui::ContentSizeCategory::large);
  auto view = coordinator.makeView("hello", "hello world");
  auto titles = [&](std::vector<std::string> suggested) {
    std::vector<ui::MenuElement> elements;
    for (auto& t : suggested) elements.push_back(ui::MenuAction::make(t, [] {}));
    auto menu = coordinator.editMenu(*view, view->selectedRange(), elements);
    std::vector<std::string> out;
    for (const auto& e : menu->children) out.push_back(std::get<ui::MenuAction>(e).title);
    EXPECT_EQ(menu->title, "");
    return out;
  };
  view->setSelectedRange({3, 3});
  EXPECT_EQ(titles({"Copy", "Look Up"}), (std::vector<std::string>{"Copy", "Select All", "Unselect", "Look Up"}));
  EXPECT_EQ(titles({"Copy", "Select All"}), (std::vector<std::string>{"Copy", "Unselect", "Select All"}));
  EXPECT_EQ(titles({}), (std::vector<std::string>{"Unselect", "Select All"}));
  view->setSelectedRange({0, 11});
  EXPECT_EQ(titles({"Copy"}), (std::vector<std::string>{"Copy", "Unselect"}));
  view->setSelectedRange({0, 0});
  EXPECT_EQ(titles({}), (std::vector<std::string>{"Select All"}));

  view->setSelectedRange({3, 3});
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
  models::Post sameID = first;
  sameID.text = "edited";
  conversation::SourcesIDWrapper request{.id = "x",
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
  services->hapticFeedbackGeneral = [&] { return haptics; };
  models::Post post;
  post.postId = "p1";
  post.name = "Ada";
  post.text = "Brenner is clear today";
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
  EXPECT_EQ(app.window().system().haptics.size(), 1u) << "none with the setting off";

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
    ui::TestApp app;
    auto services = std::make_shared<ReplyServices>();
    services->checkGate = [simplified](const std::string& name) { return simplified && name == "simplified_plumbex_enabled"; };
    auto text = std::make_shared<runtime::CurrentValueSubject<std::string>>("Reading two road reports");
    app.setRoot(PlumbexView("default", true, text, false, {item}).environmentObject(services));
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byText("Comparing the passes")), nullptr) << "folded";
    ASSERT_NE(app.find(ui::byId("ThinkingPreviewRow")), nullptr);
    app.tap(*app.find(ui::byId("ThinkingPreviewRow")));
    app.advance(1);
    EXPECT_EQ(app.find(ui::byText("Comparing the passes")) != nullptr, !simplified) << "the step list's item row";
    EXPECT_EQ(app.find(ui::byId("PlumbexSummaryLines")) != nullptr, simplified);
  }
}

TEST(StillLoadingTest, TheLabelSweepsInFromItsLeadingEdgeAndRestsFadedAtItsEnd) {
  ui::TestApp app;
  app.setRoot(ShimmerTextLabel("Processing..."));
  auto maskOf = [&]() -> const ui::View* {
    for (ui::View* v : app.findAll([](const ui::View& v) { return v.layer().mask != nullptr; })) return v->layer().mask.get();
    return nullptr;
  };
  auto sweep = [&]() -> ui::GradientView* { return static_cast<ui::GradientView*>(app.find(ui::byType("GradientView"), maskOf())); };
  app.advance(0);
  ASSERT_NE(maskOf(), nullptr);
  EXPECT_EQ(sweep(), nullptr) << "hidden before the sweep starts";
  ASSERT_NE(app.find(ui::byText("Processing...")), nullptr);

  double last = 0;
  for (double t : {0.3, 0.65, 0.95, 1.5}) {
    app.advance(t - last);
    last = t;
    ASSERT_NE(sweep(), nullptr) << t;
    const double reach = sweep()->endPoint.x;
    EXPECT_NEAR(sweep()->startPoint.x, -reach / 2, 1e-9) << "both ends move together";
    EXPECT_NEAR(sweep()->startPoint.y, 0.5, 1e-9);
    if (t == 0.95) {
      EXPECT_NEAR(reach / 2, 0.82, 0.03) << "half the spring's response in: about 82 % of the way";
    }
  }
  app.advance(5);
  EXPECT_NEAR(sweep()->startPoint.x, -1, 1e-3) << "at rest";
  EXPECT_NEAR(sweep()->endPoint.x, 2, 1e-3);
  EXPECT_EQ(sweep()->stops, ui::GradientView::evenStops({ui::Color::white(), ui::Color::white(), ui::Color::clear()}))
      << "opaque to the middle, fading towards the trailing edge";
}

TEST(StillLoadingTest, DotsSwingInAWave) {
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0, 0), 0.3);
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.5, 0), 1.0);
  EXPECT_NEAR(loadingDotOpacity(1.0, 0), 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.1, 1), 0.3) << "the second dot starts 0.2 s later";
  EXPECT_DOUBLE_EQ(loadingDotOpacity(0.9, 2), 1.0);
  for (double t = 0; t < 3; t += 0.05) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(loadingDotOpacity(t, i), 0.3);
      EXPECT_LE(loadingDotOpacity(t, i), 1.0);
    }
  }
}

TEST(ReasoningTitleTest, DurationTitles) {
  const Date start = Date::fromReferenceSeconds(1000);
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
  EXPECT_EQ(thinkingDurationTitle(std::nullopt, start), "Thoughts");
  EXPECT_EQ(thinkingDurationTitle(std::nullopt, std::nullopt), "Thoughts");
  EXPECT_EQ(thinkingDurationTitle(start, std::nullopt), "Thinking");
  EXPECT_EQ(oneUnitDuration(std::nan("")), "");
  EXPECT_EQ(thinkingDurationTitle(start, Date::fromReferenceSeconds(std::nan(""))), "Thought for nan seconds");
}

TEST(ReasoningTitleTest, HeadlinesFromSummaryLines) {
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
  const std::string twenty(20, 'a');
  const Date shown = Date::fromReferenceSeconds(0);
  EXPECT_FALSE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.0)));
  EXPECT_FALSE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.2)));
  EXPECT_TRUE(shouldReplaceHeadline(shown, twenty, Date::fromReferenceSeconds(1.3)));
  EXPECT_FALSE(shouldReplaceHeadline(shown, "👍🏽👍🏽", Date::fromReferenceSeconds(0.1))) << "characters, not bytes";
  EXPECT_TRUE(shouldReplaceHeadline(shown, "👍🏽👍🏽", Date::fromReferenceSeconds(0.13)));
}

TEST(SourcesCapsuleTest, FaviconAndAvatarAddressesWithCounts) {
  const std::string origin = "https://icons.example";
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
  EXPECT_EQ(postIconAddresses(posts), std::vector<std::string>{"https://pbs.example/ada.jpg"});
  EXPECT_EQ(sourcesCountText(posts.size(), true), "3 posts");
  posts[1].profileImageUrl = "https://pbs.example/bo.png";
  EXPECT_EQ(postIconAddresses(posts), (std::vector<std::string>{"https://pbs.example/ada.jpg", "https://pbs.example/bo.png"}))
      << "an address without _normal is used unchanged";
  EXPECT_EQ(sourcesCountText(1, true), "1 post");

  const auto first = sourcesRequest(pages, {}, 0);
  const auto second = sourcesRequest(pages, {}, 0);
  EXPECT_NE(first.id, second.id);
  EXPECT_FALSE(first.isCollapsible);
  EXPECT_EQ(first.webResults.size(), 7u) << "the sheet gets every result; it removes repeats itself";
}

}  // namespace
}  // namespace zorb::conversation::reply
