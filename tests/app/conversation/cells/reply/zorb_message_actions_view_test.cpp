#include "app/conversation/cells/reply/zorb_message_actions_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation {
namespace {

using models::Message;

// A response cell for the bar: hands out the chat view model it is given.
struct ReplyHost : ZorbMessageSubviewDelegate {
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<chat::ChatViewModel> chatViewModel() override { return chat; }
};

// Every reply gets the response id `resp-1`, which is also the key of the time table and of the
// speech players, so tests that need a reply without stored data must change it.
Message reply(Message::State state, std::string text = "Here is **the** answer.") {
  Message m;
  m.localID = "r1";
  m.parentLocalID = "u1";
  m.responseID = "resp-1";
  m.sender = models::Sender::zorb;
  m.message = std::move(text);
  m.state = std::move(state);
  return m;
}

// A time-to-first-token table that records each table handed to it.
struct KeptTTFT final : TTFTTable {
  // Keeps every table in order of arrival, so a test can tell that nothing was sent from the same
  // table being sent again.
  std::vector<Table> sent;
  void send(Table table) override { sent.push_back(std::move(table)); }
};

// A read-aloud manager that keeps one player per reply and hands it out
// as the speech work's does; with `unavailable` it has nothing to read from.
class RecordingSpeech final : public TextToSpeechManager {
 public:
  // Counts plays instead of making sound. `play` leaves `open` alone, so a change of `open` seen
  // in a test comes from the caller.
  struct Player final : TextToSpeechPlayer {
    std::string responseID;
    int plays = 0;
    runtime::CurrentValueSubject<bool> open{false};
    void play() override { ++plays; }
    runtime::CurrentValueSubject<bool>& isOpen() override { return open; }
  };
  // The request is recorded before availability is checked, so refused ones count too.
  // `operator[]` creates an empty entry for a new response id, which is then filled, and later
  // requests for that id get the same player. `done` runs before this returns, so tests need no
  // waiting.
  void player(const std::string& responseID, PlayerCompletion done) override {
    requests.push_back(responseID);
    if (unavailable) return done(nullptr);
    auto& p = players[responseID];
    if (!p) {
      p = std::make_shared<Player>();
      p->responseID = responseID;
    }
    done(p);
  }
  std::map<std::string, std::shared_ptr<Player>> players;
  std::vector<std::string> requests;
  bool unavailable = false;
};

// The second image has no address, like one that is still being produced.
Message withImages(Message m) {
  m.generatedImages = {{.id = "i1", .url = "https://img.example/1.png"}, {.id = "i2"}};
  return m;
}

class ZorbMessageActionsViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The host can be filled only now, since `vm_` is set up by the base fixture.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    host_->chat = vm_;
  }
  std::shared_ptr<ZorbMessageActionsView> bar(ZorbMessageActionsView::Configuration c) {
    auto b = ZorbMessageActionsView::make(std::move(c), host_, services());
    // The height comes from the bar itself, and the layout must run before a test reads frames or
    // calls `row`.
    b->setFrame({0, 0, 358, b->sizeThatFits({358, 0}).height});
    app_.window().addSubview(b);
    app_.layout();
    return b;
  }
  ZorbMessageActionsView::Services services() {
    // Gates are looked up in `gates_` at each call, so a test has to insert a gate before making
    // the bar that depends on it.
    return {.checkGate = [this](const std::string& g) { return gates_.contains(g); },
            .ttftStore = ttft_,
            .textToSpeech = speech_};
  }
  // The visible parts, left to right.
  static std::vector<std::string> row(ZorbMessageActionsView& b) {
    // Pairs sort by left edge first, so the result follows what is seen on screen and not the
    // order in which subviews were added. Hidden views are left out by their alpha, as the bar
    // keeps them as subviews.
    std::vector<std::pair<double, std::string>> items;
    for (const auto& v : b.subviews()) {
      if (v->alpha() == 0) continue;
      std::string name = v->accessibilityLabel();
      if (v.get() == b.siblingsSwitcher.get()) name = "switcher";
      // The presence check comes first because `ttftButton()` hands out a reference. The title
      // goes into the name so that a case can state the time it expects.
      if (b.hasTTFTButton() && v.get() == &b.ttftButton()) name = "time " + b.ttftButton().currentTitle();
      items.emplace_back(v->frame().minX(), name);
    }
    std::sort(items.begin(), items.end());
    std::vector<std::string> out;
    for (auto& [x, name] : items) out.push_back(name);
    return out;
  }
  std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (const auto& e : chatHost_.events) out.push_back(e.name);
    return out;
  }

  ui::TestApp app_;
  std::shared_ptr<ReplyHost> host_ = std::make_shared<ReplyHost>();
  // Speech and the time label are on by default; the other gates start off, and tests that need
  // them insert them.
  std::set<std::string> gates_{"ios_voice_text_to_speech_enabled", "ios_show_time_to_first_any_token"};
  std::shared_ptr<KeptTTFT> ttft_ = std::make_shared<KeptTTFT>();
  std::shared_ptr<RecordingSpeech> speech_ = std::make_shared<RecordingSpeech>();
};

TEST_F(ZorbMessageActionsViewTest, ShowsTheButtonsTheReplyAndConversationCallFor) {
  Message timed = reply(Message::State::finished());
  timed.createTime = foundation::Date::fromReferenceSeconds(100);
  // The first token comes 1.234 seconds after creation, which the label shows as `1.23s`. The
  // other cases set no dates and expect no time.
  timed.firstTokenAppearDate = foundation::Date::fromReferenceSeconds(101.234);
  Message moderated = reply(Message::State::failed(Error("moderation", "flagged")), "");
  const std::vector<std::string> fullRow = {"Copy Text", "Thumbs Up", "Thumbs Down", "Speech",
                                            "Regenerate", "Share Conversation", "More Actions Menu"};
  struct Case {
    const char* name;
    ZorbMessageActionsView::Configuration config;
    std::vector<std::string> expected;
  };
  // Most cases differ from the first by a small change, so the table reads as a list of rules.
  // Comparing the last case with `not last, voice` shows, for example, that voice removes Speech,
  // while Regenerate is gone in both because neither reply is the last.
  const Case cases[] = {
      {"finished text, last", {.message = timed, .isLastMessage = true},
       [&] { auto r = fullRow; r.push_back("time 1.23s"); return r; }()},
      {"still streaming", {.message = reply(Message::State::inProgress()), .isLastMessage = true},
       {"Copy Text", "Thumbs Up", "Thumbs Down", "Speech", "Regenerate", "More Actions Menu"}},
      {"finished images", {.message = withImages(reply(Message::State::finished())), .isLastMessage = true},
       {"Download Images", "Thumbs Up", "Thumbs Down", "Regenerate", "Share Conversation"}},
      {"moderated", {.message = moderated, .isLastMessage = true, .isModerated = true},
       {"Share Conversation", "More Actions Menu"}},
      {"shared", {.message = reply(Message::State::finished()), .isShare = true, .isLastMessage = true},
       {"Copy Text", "More Actions Menu"}},
      {"not last, voice", {.message = reply(Message::State::finished()), .isVoice = true},
       {"Copy Text", "Thumbs Up", "Thumbs Down", "Share Conversation", "More Actions Menu"}},
      {"versions", {.message = reply(Message::State::finished()), .siblings = 3, .currentIndex = 1},
       {"Copy Text", "Thumbs Up", "Thumbs Down", "Speech", "Share Conversation", "More Actions Menu", "switcher"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = bar(c.config);
    EXPECT_EQ(row(*b), c.expected);
    EXPECT_EQ(b->sizeThatFits({358, 0}).height, 40);
    // Collects the right edge of the ordinary buttons so the row can be checked against the width
    // of 358. The switcher and the time label are pinned to the right edge instead and are skipped
    // here.
    double x = 0;
    for (const auto& v : b->subviews()) {
      if (v.get() == b->siblingsSwitcher.get() || (b->hasTTFTButton() && v.get() == &b->ttftButton())) {
        EXPECT_DOUBLE_EQ(v->frame().maxX(), 358) << "the right edge";
        continue;
      }
      EXPECT_DOUBLE_EQ(v->frame().midY(), 20);
      x = std::max(x, v->frame().maxX());
    }
    EXPECT_LE(x, 358);
    // Takes the bar out of the window so that bars from earlier cases do not pile up.
    b->removeFromSuperview();
    // A computed time is stored for the response (and would show for it
    // from now on).
    if (b->hasTTFTButton()) {
      EXPECT_EQ(ttft_->messageIDToTTFT["resp-1"], "1.23s");
      ASSERT_FALSE(ttft_->sent.empty()) << "the table is handed over to be kept";
      EXPECT_EQ(ttft_->sent.back(), ttft_->messageIDToTTFT);
    }
    // All cases share `resp-1`, so the `1.23s` stored by the first would otherwise appear as a
    // stored time in the streaming case that follows.
    ttft_->messageIDToTTFT.clear();
    ttft_->sent.clear();
  }
}

TEST_F(ZorbMessageActionsViewTest, TimeLabelUsesTheStoredTimeAndTheModelPrefix) {
  gates_.insert("ios_chat_show_response_model_enabled");
  models::AvailableModels available;
  models::ZorbLanguageModel fast;
  fast.id = "zorb-fast";
  fast.modelMode = models::ZorbLanguageModelMode::fast;
  available.models = {fast};
  // Published before the bar is made, so that the reply's model id `zorb-fast` has an entry to
  // match.
  vm_->userManager()->availableModels.send(available);
  // The table holds finished text, and the label shows it unchanged after the model name and a
  // bullet.
  ttft_->messageIDToTTFT["resp-1"] = "0.80s";

  Message m = withImages(reply(Message::State::finished()));
  m.model = "zorb-fast";
  auto b = bar({.message = m});
  ASSERT_TRUE(b->hasTTFTButton()) << "a stored time shows even with images";
  EXPECT_EQ(b->ttftButton().currentTitle(), "Fast \u2022 0.80s");
  EXPECT_TRUE(ttft_->sent.empty()) << "a stored time is not handed over again";

  m.model = "unknown-model";
  // The new id has no entry in the table, so the stored `0.80s` cannot be picked up here.
  m.responseID = "resp-2";
  auto unknown = bar({.message = m});
  EXPECT_FALSE(unknown->hasTTFTButton()) << "images and no stored time: nothing computed";
}

TEST_F(ZorbMessageActionsViewTest, ThumbsToggleAndRecordOnlyTheirSelection) {
  auto b = bar({.message = reply(Message::State::finished()), .isLastMessage = true});
  // Noted before the tap, because choosing the other thumb moves it to this position.
  const double firstThumb = b->thumbsUpButton->frame().minX();
  b->thumbsDownTapped();
  EXPECT_EQ(b->sentFeedback(), ZorbMessageActionsView::Feedback::down);
  EXPECT_EQ(b->thumbsUpButton->alpha(), 0);
  EXPECT_DOUBLE_EQ(b->thumbsDownButton->frame().minX(), firstThumb) << "the chosen thumb slides into first place";
  // Tapping the chosen thumb again withdraws the choice and brings the other thumb back. It logs
  // nothing, which is why the count below is still two after two taps.
  b->thumbsDownTapped();
  EXPECT_FALSE(b->sentFeedback());
  EXPECT_EQ(b->thumbsUpButton->alpha(), 1);
  EXPECT_EQ(row(*b)[1], "Thumbs Up");
  // One negative record, logged twice: without and with the history.
  ASSERT_EQ(eventNames(), (std::vector<std::string>{"chat_negative_feedback_pressed", "chat_negative_feedback_pressed"}));
  // The two events split the data: the first goes out without the conversation history, while the
  // second carries it and goes to a single tracker.
  EXPECT_EQ(chatHost_.events[0].trackers, telemetry::trackersWithoutProductAnalytics());
  EXPECT_FALSE(chatHost_.events[0].properties.contains("conversation_history"));
  EXPECT_EQ(chatHost_.events[1].trackers, telemetry::Trackers{telemetry::AllowedTracker::mixpanel});
  EXPECT_TRUE(chatHost_.events[1].properties.contains("conversation_history"));

  // Going straight from up to down replaces the choice without clearing it first. Each selection
  // logs two events, so 2 + 2 + 2 = 6, and index 2 is the first positive one.
  b->thumbsUpTapped();
  b->thumbsDownTapped();
  EXPECT_EQ(b->sentFeedback(), ZorbMessageActionsView::Feedback::down);
  EXPECT_EQ(b->thumbsUpButton->alpha(), 0);
  EXPECT_EQ(chatHost_.events.size(), 6u);
  EXPECT_EQ(chatHost_.events[2].name, "chat_positive_feedback_pressed");
}

TEST_F(ZorbMessageActionsViewTest, CopyPutsMarkdownAndHtmlAndKeepsTheCheckmarkTwoSecondsAfterTheLastTap) {
  auto b = bar({.message = reply(Message::State::finished(), "Here is **the** answer.\n\n* one\n* two"), .isLastMessage = true});
  auto& system = app_.window().system();
  b->copyTapped();
  // One pasteboard item holds both forms, so the receiving app can take whichever it supports.
  ASSERT_EQ(system.pasteboard.items().size(), 1u);
  const auto& item = system.pasteboard.items()[0];
  // The list markers change from `*` to an indented `-`, so the text is written out again from the
  // parsed Markdown and not copied as typed.
  EXPECT_EQ(item.at("public.text"), "Here is **the** answer.\n\n  - one\n  - two\n");
  EXPECT_EQ(item.at("public.html"),
            "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><p>Here is <strong>the</strong> "
            "answer.</p>\n<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n</body></html>");
  EXPECT_EQ(system.haptics.back(), ui::HapticKind::notificationSuccess);
  EXPECT_EQ(eventNames(), std::vector<std::string>{"chat_copy_pressed"});
  EXPECT_EQ(chatHost_.events[0].properties["response_chat_item_id"], "resp-1");
  EXPECT_EQ(b->copyButton->currentImage()->name(), "zorb-checkmark");
  // The taps fall at 0 and 1.5 seconds. At 2.5 the first tap's two seconds are over, yet the
  // checkmark must remain; at 3.6 the second tap's period, ending at 3.5, has passed too.
  app_.advance(1.5);
  b->copyTapped();
  app_.advance(1.0);
  EXPECT_EQ(b->copyButton->currentImage()->name(), "zorb-checkmark") << "the second tap extends it";
  app_.advance(1.1);
  EXPECT_EQ(b->copyButton->currentImage()->name(), "zorb-copy");
}

TEST_F(ZorbMessageActionsViewTest, MenuCopiesPlainTextAndTheConversationIdAndReportsToTheScreen) {
  // These two gates bring in the last two menu entries; the one for referenced chats is tested on
  // a reply that has a memory reference.
  gates_.insert("ios_show_report_issue_in_chat");
  gates_.insert("show_memories_in_chat");
  Message m = reply(Message::State::finished(), "A <b>bold</b> claim<br/>.");
  m.memoryReferences = {{.conversationID = "c0", .summary = "earlier"}};
  auto b = bar({.message = m, .isLastMessage = true});
  const auto& menu = *b->moreActionsMenu->menu;
  std::vector<std::string> titles;
  for (const auto& e : menu.children) titles.push_back(std::get<ui::MenuAction>(e).title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Copy Plaintext", "Copy Conversation ID", "Report Issue", "Referenced Chats"}));
  // The app's images are drawn from its assets, the system's as symbols.
  static const struct {
    const char* title;
    const char* asset;
    const char* symbol;
  } images[] = {{"Copy Plaintext", "zorb-copy", ""},
                {"Copy Conversation ID", "zorb-copy", ""},
                {"Report Issue", "", "exclamationmark.bubble"},
                {"Referenced Chats", "zorb-memories", ""}};
  for (const auto& c : images) {
    EXPECT_EQ(menu.find(c.title)->assetImageName, c.asset) << c.title;
    EXPECT_EQ(menu.find(c.title)->imageName, c.symbol) << c.title;
  }

  auto& pasteboard = app_.window().system().pasteboard;
  menu.find("Copy Plaintext")->handler();
  // Tags are dropped and their contents kept; the `<br/>` leaves neither a space nor a line break
  // behind.
  EXPECT_EQ(pasteboard.items()[0].at("public.text"), "A bold claim.");
  // Comparing the change count also catches a write that would leave the same text on the
  // pasteboard. No message was sent in this test, so the conversation has no id yet.
  const int before = pasteboard.changeCount();
  menu.find("Copy Conversation ID")->handler();
  EXPECT_EQ(pasteboard.changeCount(), before) << "an unsaved conversation has no id to copy";

  std::vector<std::optional<Message>> reports;
  std::vector<Message> memories;
  // Both sinks are attached before the handlers run, so the requests to the screen are caught as
  // they are sent.
  auto s1 = vm_->chatConversationManager().showReportIssue.sink([&](const auto& p) { reports.push_back(p.first); });
  auto s2 = vm_->chatConversationManager().showMemories.sink([&](const Message& r) { memories.push_back(r); });
  menu.find("Report Issue")->handler();
  menu.find("Referenced Chats")->handler();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->localID, "r1");
  ASSERT_EQ(memories.size(), 1u);
  // The two copy entries ran earlier in this test, so this exact list also shows that they log no
  // event.
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"chat_report_issue_pressed", "chat_memories_pressed"}));

  // Once the cell is gone, the entries do nothing.
  host_.reset();
  // The menu is still held by `b`, so its handler can be called, but the host is gone. The bar
  // therefore must not keep the host alive, or this would add a second report.
  menu.find("Report Issue")->handler();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ZorbMessageActionsViewTest, SpeechPlaysTheRepliesPlayerAndOpensTheBarOnce) {
  auto b = bar({.message = reply(Message::State::finished()), .isLastMessage = true});
  int opened = 0;
  b->speechTapped();
  auto player = speech_->players["resp-1"];
  ASSERT_TRUE(player);
  // The player exists only after the first tap, so the sink is attached to a bar that is already
  // open. The subject passes on its current value when subscribed to, which gives the count of 1;
  // the second tap must not add to it.
  auto sub = player->open.sink([&](bool open) { opened += open; });
  b->speechTapped();
  EXPECT_EQ(speech_->requests, (std::vector<std::string>{"resp-1", "resp-1"}));
  EXPECT_EQ(player->plays, 2);
  EXPECT_TRUE(player->open.value());
  EXPECT_EQ(opened, 1) << "an open bar is not opened again";
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"chat_speech_pressed", "chat_speech_pressed"}));

  // Nothing to read from, or no response id yet: no player, nothing breaks.
  speech_->unavailable = true;
  // This request reaches the manager and is recorded as the third, but it gets no player, so the
  // play count stays at 2.
  b->speechTapped();
  Message unsent = reply(Message::State::finished());
  unsent.responseID.reset();
  // Made available again, so that the missing response id is the one thing left to stop the next
  // tap, which must not reach the manager at all.
  speech_->unavailable = false;
  bar({.message = unsent})->speechTapped();
  EXPECT_EQ(speech_->requests.size(), 3u);
  EXPECT_EQ(player->plays, 2);
}

TEST_F(ZorbMessageActionsViewTest, TheButtonsReachALittleAboveAndBelowThemselves) {
  auto b = bar({.message = reply(Message::State::finished())});
  // Points are in the button's own coordinates. The touch area extends above the top edge to
  // somewhere between -14 and -15 and ends below at 46, which is already outside; it does not
  // widen to the left, so x = -1 misses and neighbouring buttons keep their own taps.
  static const struct {
    ui::Point p;
    bool inside;
  } cases[] = {{{10, -14}, true}, {{10, -15}, false}, {{10, 45.9}, true}, {{10, 46}, false}, {{-1, 10}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(b->copyButton->pointInside(c.p), c.inside) << c.p.y;
  }
}

}  // namespace
}  // namespace zorb::conversation
