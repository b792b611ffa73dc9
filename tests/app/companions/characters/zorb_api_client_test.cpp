// The dialogue client against the development backend's dialogue service
// over loopback HTTP: the scripted answers, every failure marker, the
// session cookie, and requests that must not be sent.
#include "app/companions/characters/zorb_api_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/companion_dialogue_routes.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Sends real HTTP requests from the client to a development server inside the test process and
// checks the events that come back. The fixture signs an account in and hands its cookie to the
// client through a callback; `send` makes a fresh client, runs a loop and gathers events by means
// of `collect`. The words of the user message steer the scripted service, including the fault
// markers in square brackets. `credentials`, `logged` and `printed` belong to the fixture, so they
// carry over from one `send` to the next within a test.
constexpr const char* kActions = "/http/avatars/chat/completions?dialog=avatar_view_actions";
constexpr const char* kBackground = "/http/avatars/fast/chat/completions?dialog=bg_change";

// `wave` is listed before `perform_move`, so an answer naming `perform_move` shows that the choice
// follows the user's words and not the order of the tools.
ZorbRequest actionRequest(const std::string& said) {
  ZorbTool spin;
  spin.function.name = "perform_move";
  spin.function.description = "A move";
  spin.function.parameters.properties["move"] = {"string", "Which move", std::vector<std::string>{"spin", "dance"}};
  ZorbTool wave;
  wave.function.name = "wave";
  wave.function.description = "Wave";
  wave.function.parameters.properties["hand"] = {"string", "Which hand", std::vector<std::string>{"left", "right"}};
  return ZorbRequest{{{"system", "Detect actions"}, {"user", said}}, "zorb-3", {wave, spin}, "auto", std::nullopt};
}

class ZorbAPIClientTest : public ::testing::Test {
 protected:
  ZorbAPIClientTest() {
    devbackend::serveCompanionDialogue(web, accounts);
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // start is reported here and the test body still runs.
    EXPECT_TRUE(web.start());
    cookie = accounts.signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2, "alice@example.com", "", ""}).cookie;
    credentials = session::Credentials::authed({cookie, std::nullopt, std::nullopt});
  }

  std::unique_ptr<ZorbAPIClient> makeClient() {
    ZorbAPIClient::Settings settings;
    settings.baseURL = web.baseURL();
    // Read through the fixture when the client asks, so a test changes who is signed in by
    // assigning `credentials` before the next `send`.
    settings.credentials = [this] { return credentials; };
    settings.logError = [this](std::string_view line) { logged.emplace_back(line); };
    settings.print = [this](std::string_view line) { printed.emplace_back(line); };
    return std::make_unique<ZorbAPIClient>(settings);
  }

  // Sends one request and collects its events until `count` arrived or the wait ends.
  std::vector<ZorbEvents> send(const ZorbRequest& request, const std::string& endpoint, bool expectsJSON,
                               std::size_t count = 1, std::chrono::milliseconds wait = 5s) {
    // The client has to live until the loop has ended, since replies for a destroyed client are
    // dropped.
    auto client = makeClient();
    runtime::MainLoop loop;
    auto events = std::make_shared<std::vector<ZorbEvents>>();
    // The stream is taken before the request goes out, so an early reply cannot be missed.
    auto handle = runtime::spawn(loop, collect(client->eventsStream(), events, count, &loop));
    client->sendRequest(request, endpoint, expectsJSON);
    // Ends the wait when fewer than `count` events arrive; an empty result therefore means that
    // nothing came within `wait`.
    loop.asyncAfter(wait, [&loop] { loop.stop(); });
    loop.run();
    return *events;
  }

  // Static, with its state passed as parameters: these are kept in the coroutine's frame, so the
  // shared list stays valid for as long as the coroutine does. The loop is a plain pointer and
  // must outlive it.
  static runtime::Task<void> collect(runtime::AsyncStream<ZorbEvents> stream,
                                     std::shared_ptr<std::vector<ZorbEvents>> out, std::size_t count,
                                     runtime::MainLoop* loop) {
    while (out->size() < count) {
      auto event = co_await stream.next();
      // A stream that has ended yields no event; the loop is then stopped at once instead of
      // running until the timer.
      if (!event) break;
      out->push_back(std::move(*event));
    }
    loop->stop();
  }

  static std::optional<ZorbError::Kind> failure(const std::vector<ZorbEvents>& events) {
    // Anything but exactly one event gives no kind, so a success, a silence or a doubled report
    // fails the comparison in the tests.
    if (events.size() != 1) return std::nullopt;
    if (auto* f = std::get_if<zorb_events::Failure>(&events[0])) return f->error.kind;
    return std::nullopt;
  }

  devbackend::DevWebServer web;
  devbackend::AccountRegistry accounts;
  std::string cookie;
  std::optional<session::Credentials> credentials;
  std::vector<std::string> logged, printed;
};

TEST_F(ZorbAPIClientTest, AScriptedTurnBecomesOneToolCall) {
  std::vector<ZorbEvents> events = send(actionRequest("Could you spin for me?"), kActions, false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<zorb_events::FunctionCall>(events[0]),
            (zorb_events::FunctionCall{"perform_move", {{"move", "spin"}}}));
  // The service received the session cookie twice, as the signed-in header.
  EXPECT_EQ(web.requests().back().headers.at("cookie"), "sso=" + cookie + "; sso-rw=" + cookie);
  EXPECT_EQ(web.requests().back().rawQuery, "dialog=avatar_view_actions");
}

TEST_F(ZorbAPIClientTest, EachFailureMarkerGivesItsEvent) {
  static const struct {
    const char* said;
    ZorbError::Kind kind;
  } cases[] = {
      {"spin [fault:500]", ZorbError::Kind::invalidResponse},
      {"spin [fault:201]", ZorbError::Kind::invalidResponse},
      {"spin [fault:204]", ZorbError::Kind::invalidResponse},
      {"spin [fault:nocreated]", ZorbError::Kind::decodingError},
      {"spin [fault:notjson]", ZorbError::Kind::decodingError},
      {"spin [fault:numeric]", ZorbError::Kind::argumentParsingError},
  };
  // The table includes 201 and 204: HTTP counts them as success, but the client reports them as
  // invalid responses.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(failure(send(actionRequest(c.said), kActions, false)), c.kind);
  }
  std::vector<ZorbEvents> events = send(actionRequest("[fault:500]"), kActions, false);
  // The detail joins the status code and the unchanged body, which keeps the server's own
  // explanation for the log.
  EXPECT_EQ(std::get<zorb_events::Failure>(events.at(0)).error.detail, R"(HTTP 500: {"error":"internal"})");
  EXPECT_EQ(printed.at(0), std::string("❌ ") + kActions);
}

TEST_F(ZorbAPIClientTest, OnlyTheFirstToolCallCountsAndEmptyRepliesSayNothing) {
  std::vector<ZorbEvents> two = send(actionRequest("dance [fault:twocalls]"), kActions, false);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(std::get<zorb_events::FunctionCall>(two[0]).name, "perform_move");
  // No event is expected, so the wait always runs to its end; 1.5 seconds keeps that short.
  EXPECT_TRUE(send(actionRequest("[fault:nocontent]"), kActions, false, 1, 1500ms).empty());
  // Text without a response format or JSON expected is not reported either.
  EXPECT_TRUE(send(actionRequest("hello there"), kActions, false, 1, 1500ms).empty());
}

TEST_F(ZorbAPIClientTest, ABackgroundDecisionArrivesUnfenced) {
  std::vector<ZorbEvents> events = send(actionRequest("Let's go to the beach"), kBackground, true);
  ASSERT_EQ(events.size(), 1u);
  // `json::parse` throws on text wrapped in a code fence, so parsing at all shows that the fence
  // was removed.
  json decision = json::parse(std::get<zorb_events::StructuredResponse>(events[0]).data);
  EXPECT_EQ(decision["place"], "beach");
  EXPECT_EQ(decision["environment_change"], true);
  EXPECT_EQ(decision["environment_prompt"], "a sunny beach with soft waves");
}

TEST_F(ZorbAPIClientTest, AnonymousOrMissingCredentialsAreRefusedButStillSent) {
  credentials = session::Credentials::authless({"anon-1", "challenge", "signature"});
  EXPECT_EQ(failure(send(actionRequest("spin"), kActions, false)), ZorbError::Kind::invalidResponse);
  // The request did reach the server, and it carried no cookie header.
  EXPECT_EQ(web.requests().back().headers.count("cookie"), 0u);
  credentials.reset();
  std::vector<ZorbEvents> events = send(actionRequest("spin"), kActions, false);
  EXPECT_EQ(failure(events), ZorbError::Kind::invalidResponse);
  EXPECT_EQ(std::get<zorb_events::Failure>(events[0]).error.detail, R"(HTTP 401: {"error":"unauthorized"})");
  // Two requests were sent but one line was logged: anonymous credentials count as present, and
  // missing ones are logged.
  EXPECT_EQ(logged, (std::vector<std::string>{"No credentials"}));
}

TEST_F(ZorbAPIClientTest, EndpointsThatAreNoURLAreNeverSent) {
  // Counted first so that the comparison after the loop shows that none of these endpoints led to
  // a request.
  const std::size_t before = web.requests().size();
  // In turn: nothing at all, a path without its leading slash, a scheme other than HTTP, a URL
  // without a host, and a host containing a space.
  for (const char* endpoint : {"", "avatars/chat", "ftp://127.0.0.1/x", "http://", "http://host name/x"}) {
    SCOPED_TRACE(endpoint);
    EXPECT_EQ(failure(send(actionRequest("spin"), endpoint, false)), ZorbError::Kind::networkError);
  }
  EXPECT_EQ(web.requests().size(), before);
  // The slash that ends the base and the one that starts the path become one; an absolute
  // endpoint, as in the next check, ignores the base.
  EXPECT_EQ(ZorbAPIClient::resolveEndpoint("/a?b=c", "http://h:1/"), "http://h:1/a?b=c");
  EXPECT_EQ(ZorbAPIClient::resolveEndpoint("https://x.org/y", "http://h"), "https://x.org/y");
  // Text that is not UTF-8 cannot be encoded and is not sent either.
  EXPECT_EQ(failure(send(actionRequest("\xff"), kActions, false)), ZorbError::Kind::encodingError);
}

TEST_F(ZorbAPIClientTest, RepliesForAClientThatIsGoneAreDropped) {
  auto client = makeClient();
  // The test keeps the stream itself, so it can still listen after the client is destroyed.
  auto stream = client->eventsStream();
  client->sendRequest(actionRequest("spin"), kActions, false);
  client.reset();  // before the reply
  runtime::MainLoop loop;
  auto events = std::make_shared<std::vector<ZorbEvents>>();
  auto handle = runtime::spawn(loop, collect(std::move(stream), events, 1, &loop));
  // Gives a late reply a second to show up; if the stream ends sooner, `collect` stops the loop.
  loop.asyncAfter(1s, [&loop] { loop.stop(); });
  loop.run();
  EXPECT_TRUE(events->empty());
}

}  // namespace
}  // namespace zorb::companions
