// Typeahead requests while typing, against the development backend's
// suggestions procedure (its markers make it fail).
#include "app/input/toolbar/typeahead_fetching.h"

#include <gtest/gtest.h>

#include <set>

#include "app/chat/chat_backend_fixture.h"
#include "app/models/parsed_json.h"

namespace zorb::input {
namespace {

// Tests reach the fetching two ways. After appeared(), type() goes through the real pause before a
// request. Without it, type() only sets the composer's text and the test calls textSettled()
// itself, as if the pause had just ended.
class TypeaheadFetchingTest : public chat::testing::ChatBackendFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, because loop_ and model_ used below are its members.
    ChatBackendFixture::SetUp();
    TypeaheadsManager::Services s;
    // With minCharacters at 3, the tests' "fox" is just long enough to be asked about. The short
    // debounceTime keeps the waits for a pause brief.
    s.config = models::testing::parsedJson(
        R"({"minCharacters":3,"maxCharacters":50,"debounceTime":0.05,"sendMessageOnSelection":false,)"
        R"("provider":"zorb","includeAnswers":true})");
    s.log = [](int, std::string_view) {};
    s.countEvent = [](telemetry::AnalyticsEvent) {};
    // The backend is looked up at each call rather than captured once, so the manager follows
    // whatever model_ holds then.
    s.backend = [this] { return model_->backend(); };
    manager_ = std::make_shared<TypeaheadsManager>(std::move(s));
    fetching_ = TypeaheadFetching::create({.loop = loop_,
                                           .composer = composer_,
                                           .manager = manager_,
                                           .checkGate = [this](const std::string& g) { return gates_.contains(g); },
                                           .log = [this](std::string_view line, telemetry::LogLevel level) {
                                             logs_.emplace_back(std::string(line), level);
                                           }});
    // While the first-message-only gate is on, only an empty conversation asks, so this is the
    // state in which requests go out.
    fetching_->isConversationEmpty = true;
  }
  void TearDown() override {
    // The fetching holds callbacks into this fixture and the base's loop, so the fixture lets go
    // of it before the base is torn down.
    fetching_.reset();
    ChatBackendFixture::TearDown();
  }
  void gates(std::set<std::string> on) {
    // The set changes before the notification, because checkGate reads gates_ when it is called
    // and would otherwise answer with the old gates.
    gates_ = std::move(on);
    fetching_->featureFlagsUpdated();
  }
  void type(const std::string& text) { composer_->resizableTextFieldModel().currentText.send(text); }
  // The published suggestions' queries; none when cleared.
  std::optional<std::vector<std::string>> shown() {
    const auto& t = composer_->typeaheads().value();
    // No value means cleared, while an answer without suggestions gives an empty vector. Tests
    // that wait on has_value() rely on the difference.
    if (!t) return std::nullopt;
    std::vector<std::string> q;
    for (const auto& s : t->typeaheads) q.push_back(s.query);
    return q;
  }
  // A recognisable starting value: a test can tell suggestions left alone from ones cleared (no
  // value) or replaced by a new answer.
  static models::Typeaheads earlier() {
    models::Typeaheads t;
    t.original = "earlier";
    t.typeaheads = {models::Typeahead{.query = "earlier suggestion"}};
    return t;
  }

  std::shared_ptr<CompositionManager> composer_ =
      CompositionManager::create({.clock = runtime::RealClock::shared(), .assets = nullptr});
  std::shared_ptr<TypeaheadsManager> manager_;
  std::shared_ptr<TypeaheadFetching> fetching_;
  std::set<std::string> gates_;
  std::vector<std::pair<std::string, telemetry::LogLevel>> logs_;
};

// The first gate turns requests on; the second limits them to conversations without messages. The
// first alone lets any conversation ask, as the end of WhenNotToAsk checks.
const std::set<std::string> kOn = {"brave_autocomplete_enabled", "brave_autocomplete_enabled_for_first_message_only"};

TEST_F(TypeaheadFetchingTest, PausesInTypingAskAndPublishTheAnswer) {
  gates(kOn);
  fetching_->appeared();
  type("weath");
  // This change comes before the loop runs again, so the pause starts over and only "weather" is
  // asked about, as the answer's original shows.
  type("weather");
  runUntil([&] { return shown().has_value(); });
  EXPECT_EQ(composer_->typeaheads().value()->original, "weather");
  ASSERT_FALSE(shown()->empty());
  // rfind with position 0 can match only at the start, so this checks that the suggestion begins
  // with the typed text.
  EXPECT_EQ(shown()->front().rfind("weather", 0), 0u);

  // Emptying the field clears them after the pause, without asking.
  type("");
  runUntil([&] { return !shown().has_value(); });
}

// No pause's end waits on the loop to find nothing to do: none is timed
// while the gate is off, nor for a field emptied while no suggestions show.
TEST_F(TypeaheadFetchingTest, ChangesWhosePauseWouldDoNothingTimeNone) {
  gates({});
  fetching_->appeared();
  // Counted after appeared(), so anything already waiting on the loop is part of the baseline.
  const std::size_t before = loop_.pendingCount();
  type("weath");
  type("weather");
  EXPECT_EQ(loop_.pendingCount(), before);
  gates(kOn);
  type("");
  EXPECT_EQ(loop_.pendingCount(), before);
  type("weather ");
  // Gate on and text present: now exactly one timer is added, which also shows that the unchanged
  // counts above were not just a count that never moves.
  EXPECT_EQ(loop_.pendingCount(), before + 1);
  runUntil([&] { return shown().has_value(); });
}

TEST_F(TypeaheadFetchingTest, WhenNotToAsk) {
  static const struct {
    const char* name;
    std::set<std::string> gates;
    bool conversationEmpty;
    bool temporary;
    const char* text;
    bool cleared;  // else the earlier suggestions stay untouched
  } cases[] = {
      {"gate off", {}, true, false, "weather", false},
      {"a conversation with messages", kOn, false, false, "weather", true},
      {"empty text", kOn, true, false, "", true},
      {"temporary chat", kOn, true, true, "weather", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gates(c.gates);
    fetching_->isConversationEmpty = c.conversationEmpty;
    fetching_->isTemporaryChat = c.temporary;
    // Put back for every case, since a case that clears would leave the next one nothing to clear
    // or keep.
    composer_->setTypeaheads(earlier());
    type(c.text);
    // Called directly, so the decision is tested without waiting for a pause.
    fetching_->textSettled(c.text);
    if (c.cleared) {
      runUntil([&] { return !shown().has_value(); });
    } else {
      // Leaving things alone gives no event to wait for, so the loop is served for a fixed time in
      // which a wrong request could be answered.
      serve(std::chrono::milliseconds(100));  // nothing asked meanwhile
    }
    EXPECT_EQ(shown().has_value(), !c.cleared) << c.name;
    if (!c.cleared) {
      EXPECT_EQ(shown(), std::vector<std::string>{"earlier suggestion"}) << c.name;
    }
  }
  // Without first-message-only, a conversation with messages asks too.
  gates({"brave_autocomplete_enabled"});
  // The last case left an empty, temporary chat behind; both flags are set so that only the
  // missing second gate decides here.
  fetching_->isConversationEmpty = false;
  fetching_->isTemporaryChat = false;
  type("weather");
  fetching_->textSettled("weather");
  runUntil([&] { return shown() && shown() != std::vector<std::string>{"earlier suggestion"}; });
}

TEST_F(TypeaheadFetchingTest, AnswersForOlderTextAreDropped) {
  gates(kOn);
  // One more letter typed before the answer came: dropped.
  type("fox");
  fetching_->textSettled("fox");
  type("fox h");
  // "fox h" is never settled, so no second request can fill the list; anything shown here would be
  // the late answer for "fox".
  serve(std::chrono::milliseconds(300));
  EXPECT_FALSE(shown().has_value());

  // The first message went out meanwhile: dropped too.
  type("fox");
  fetching_->textSettled("fox");
  // The conversation was still empty when the request was made, so this passes only if the
  // condition is checked again when the answer arrives.
  fetching_->isConversationEmpty = false;
  serve(std::chrono::milliseconds(300));
  EXPECT_FALSE(shown().has_value());

  // Only white space at the ends differs: shown.
  fetching_->isConversationEmpty = true;
  type("fox");
  // The composer holds "fox" while the request is for "fox ". They match once trimmed, yet the
  // published original keeps the space as it was asked.
  fetching_->textSettled("fox ");
  runUntil([&] { return shown().has_value(); });
  EXPECT_EQ(composer_->typeaheads().value()->original, "fox ");
}

TEST_F(TypeaheadFetchingTest, AFailedRequestKeepsTheSuggestionsAndLogsWithoutTheText) {
  gates(kOn);
  composer_->setTypeaheads(earlier());
  // The bracketed marker makes the backend fail, and the word before it is what the log line is
  // searched for.
  const std::string secret = "secret [suggest:fail]";
  type(secret);
  fetching_->textSettled(secret);
  runUntil([&] { return !logs_.empty(); });
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_EQ(logs_[0].second, telemetry::LogLevel::error);
  EXPECT_EQ(logs_[0].first.find("secret"), std::string::npos) << logs_[0].first;
  // A failure is not an empty answer: what was shown before stays.
  EXPECT_EQ(shown(), std::vector<std::string>{"earlier suggestion"});
}

}  // namespace
}  // namespace zorb::input
