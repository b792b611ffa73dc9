/*
 * Runs the typeahead manager against a real backend and a real web server on loopback, and checks
 * when it asks a provider, what it returns and what it remembers. Each manager gets its services
 * from the fixture, which records log lines and analytics events. A fetch that goes out to a
 * provider counts events, so an empty counted_ stands for "no request was made", and the tests
 * clear it before the fetch they want to judge. Cached answers and dead ends live in the manager,
 * so a fresh manager starts without them.
 */
#include "app/input/typeaheads_manager.h"

#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "app/models/parsed_json.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::input {
namespace {

using backend::testing::run;
using telemetry::AnalyticsEvent;

// Both providers for real: the development backend's suggestions procedure
// and its web server's "/suggestions" route, on loopback.
class TypeaheadsManagerTest : public backend::testing::BackendFixture {
 protected:
  // The web server has to run before the backend is configured, because its base URL goes into
  // that configuration. Signing in comes last, as it needs the finished backend.
  void SetUp() override {
    BackendFixture::SetUp();
    ASSERT_TRUE(web_.start());
    backend_ = std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port()),
                                   .appVersion = "1.4", .webAppBaseURL = web_.baseURL()},
        context_);
    signIn(*backend_);
  }

  // A manager on this backend with the config `json` (none: no config).
  std::unique_ptr<TypeaheadsManager> make(std::optional<std::string> json) {
    TypeaheadsManager::Services s;
    if (json) s.config = models::testing::parsedJson(*json);
    s.log = [this](int level, std::string_view line) { logs_.emplace_back(level, std::string(line)); };
    s.countEvent = [this](AnalyticsEvent e) { counted_.push_back(e); };
    s.backend = [this] { return std::static_pointer_cast<backend::ZorbBackendProtocol>(backend_); };
    s.region = "GB";
    // The market sent to the web provider is built from the first preferred language and the
    // region: "de-DE" with "GB" gives de_GB, not de_DE.
    s.preferredLanguages = {"de-DE", "en"};
    return std::make_unique<TypeaheadsManager>(std::move(s));
  }
  // The provider is pasted into the JSON unescaped, so it must be a plain word without quotes or
  // backslashes.
  static std::string config(const char* provider) {
    return std::string(R"({"minCharacters":3,"maxCharacters":50,"debounceTime":0.3,"sendMessageOnSelection":false,)") +
           R"("provider":")" + provider + R"(","includeAnswers":true})";
  }
  std::vector<std::string> queries(const models::Typeaheads& t) {
    std::vector<std::string> q;
    for (const auto& s : t.typeaheads) q.push_back(s.query);
    return q;
  }

  devbackend::DevWebServer web_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::vector<std::pair<int, std::string>> logs_;
  std::vector<AnalyticsEvent> counted_;
};

// Entropy is in bits per character: n different characters give log2(n), so 4 give 2.0 and 17 give
// 4.087. In "hello world", 11 characters with l three times and o twice give 3.459 - (3 * 1.585 +
// 2) / 11 = 2.845. "aA" scores 1.0 because case counts, and the last case scores 0 because a
// letter with its combining accent is one character.
TEST_F(TypeaheadsManagerTest, EntropyFollowsTheCharacterCounts) {
  static const struct {
    const char* text;
    double bits;
  } cases[] = {{"", 0}, {"aaaa", 0}, {"abcd", 2.0}, {"hello world", 2.845}, {"abcdefghijklmnop", 4.0},
               {"abcdefghijklmnopq", 4.087}, {"aA", 1.0}, {"e\u0301e\u0301", 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(TypeaheadsManager::characterEntropy(c.text), c.bits, 0.001) << c.text;
  }
}

// A config with a single bad or absent part is dropped as a whole: the case with just
// minCharacters does not keep its 3 beside defaults, it yields the default config. Provider names
// are matched with their case, so "Zorb" is rejected. The valid case differs from the default
// config, which lets the comparison tell the two outcomes apart.
TEST_F(TypeaheadsManagerTest, ConfigurationsFallBackWholeWithAWarning) {
  static const struct {
    const char* name;
    std::optional<std::string> json;
    bool fallsBack;
  } cases[] = {{"missing", std::nullopt, true},
               {"not an object", "[1,2]", true},
               {"missing key", R"({"minCharacters":3})", true},
               {"provider in capitals", config("Zorb"), true},
               {"zorb", config("zorb"), false}};
  for (const auto& c : cases) {
    // The warning is expected from construction itself, so the log is emptied before the manager
    // is made.
    logs_.clear();
    auto manager = make(c.json);
    const bool warned = std::any_of(logs_.begin(), logs_.end(), [](const auto& l) {
      return l.second == "FALLING BACK to empty typeaheads config" && l.first == models::kLogWarning;
    });
    EXPECT_EQ(warned, c.fallsBack) << c.name;
    EXPECT_EQ(manager->typeaheadsConfig() == models::TypeaheadsConfig(), c.fallsBack) << c.name;
  }
}

TEST_F(TypeaheadsManagerTest, TheBackendProviderGetsTheTextAsTypedAndTheCacheTheLowercasedKey) {
  auto manager = make(config("zorb"));
  auto first = run(manager->fetchTypeaheads("Hello"));
  ASSERT_TRUE(first.ok()) << first.error().describe();
  EXPECT_EQ(first->original, "hello");
  // The server saw "Hello": its completions keep the capital; three of five.
  EXPECT_EQ(queries(*first), (std::vector<std::string>{"Hello today", "Hello explained", "Hello near me"}));
  EXPECT_EQ(first->typeaheads[0].type, models::Typeahead::ResultType::answer);
  EXPECT_EQ(counted_, (std::vector<AnalyticsEvent>{AnalyticsEvent::typeaheads_fetched,
                                                   AnalyticsEvent::typeaheadsFetchedZorb}));
  counted_.clear();
  // "HELLO" and "Hello" share the key "hello", so the second fetch returns the completions stored
  // by the first, still spelled with the first text's capital.
  auto again = run(manager->fetchTypeaheads("HELLO"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(queries(*again), queries(*first));
  EXPECT_TRUE(counted_.empty());  // from the cache: no request counted
}

// A declined text is a success with an empty list, not an error. The length cases have low entropy
// (25 a's and 25 b's give 1 bit), so length decides them; the seventeen letters fit the length
// limits but reach 4.087 bits. "  a" is long enough just because its spaces are not trimmed.
TEST_F(TypeaheadsManagerTest, FiltersDeclineWithoutAsking) {
  auto manager = make(std::nullopt);  // bing, 3 to 50 characters
  static const struct {
    const char* name;
    std::string text;
    bool asked;
  } cases[] = {{"two characters", "hi", false},
               {"three characters", "hey", true},
               {"fifty characters", std::string(25, 'a') + std::string(25, 'b'), true},
               {"fifty-one characters", std::string(51, 'a'), false},
               {"seventeen distinct characters", "abcdefghijklmnopq", false},
               {"spaces count", "  a", true}};
  // The cases share one manager. No text repeats or extends an earlier one, so neither the cache
  // nor a dead end can answer in place of a request.
  for (const auto& c : cases) {
    counted_.clear();
    auto result = run(manager->fetchTypeaheads(c.text));
    ASSERT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(!counted_.empty(), c.asked) << c.name;
    if (!c.asked) {
      EXPECT_TRUE(result->typeaheads.empty()) << c.name;
    }
  }
  // The web provider's request carried the market from the preferences.
  auto requests = web_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests[0].rawQuery.find("mkt=de_GB"), std::string::npos) << requests[0].rawQuery;
}

TEST_F(TypeaheadsManagerTest, AnEmptyAnswerBecomesADeadEndForEveryLongerText) {
  for (const char* provider : {"zorb", "bing"}) {
    // A new manager per provider keeps the first provider's dead end from answering for the
    // second.
    auto manager = make(config(provider));
    auto empty = run(manager->fetchTypeaheads("qw [suggest:empty]"));
    ASSERT_TRUE(empty.ok()) << provider;
    EXPECT_TRUE(empty->typeaheads.empty());
    counted_.clear();
    // With case ignored, this text begins with the one that came back empty, so an empty success
    // is expected without a request.
    auto longer = run(manager->fetchTypeaheads("QW [SUGGEST:EMPTY] more"));
    ASSERT_TRUE(longer.ok());
    EXPECT_TRUE(longer->typeaheads.empty());
    EXPECT_TRUE(counted_.empty()) << provider;
  }
}

TEST_F(TypeaheadsManagerTest, FailuresAreReturnedAndRecordNothing) {
  for (const char* provider : {"zorb", "bing"}) {
    for (const char* text : {"tell [suggest:fail]", "tell [suggest:garbled]"}) {
      auto manager = make(config(provider));
      auto failed = run(manager->fetchTypeaheads(text));
      EXPECT_FALSE(failed.ok()) << provider << " " << text;
      // Clearing here leaves just the second fetch to be judged: it must count events again, which
      // shows that the failure was not stored. Events are counted even though the request fails.
      counted_.clear();
      // Asked again: neither cached nor a dead end.
      auto again = run(manager->fetchTypeaheads(text));
      EXPECT_FALSE(again.ok());
      EXPECT_FALSE(counted_.empty()) << provider << " " << text;
    }
  }
}

}  // namespace
}  // namespace zorb::input
