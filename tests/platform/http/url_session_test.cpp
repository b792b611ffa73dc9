#include "platform/http/url_session.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/http/url_error.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::http {
namespace {

using devbackend::DevWebServer;

// The outcome of one transfer, waited for on the test thread.
Result<HttpResponse> fetch(UrlSession& session, HttpRequest request) {
  std::promise<Result<HttpResponse>> done;
  auto transfer = session.start(std::move(request), [&](Result<HttpResponse> r) { done.set_value(std::move(r)); });
  auto future = done.get_future();
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "no outcome";
    return urlError(UrlErrorCode::unknown);
  }
  transfer.release();
  return future.get();
}

class UrlSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(web_.start()); }
  DevWebServer web_;
  UrlSession session_;
};

TEST_F(UrlSessionTest, AnyStatusIsAResponseWithItsHeadersAndBody) {
  web_.route("/thing", [](const DevWebServer::Request&) {
    return DevWebServer::Response{418, "text/plain", "short and stout"};
  });
  auto response = fetch(session_, {.url = web_.baseURL() + "/thing?a=1",
                                   .headers = {{"X-Token", "abc"}, {"X-Empty", ""}}});
  ASSERT_TRUE(response.ok()) << response.error().message();
  EXPECT_EQ(response->statusCode, 418);
  EXPECT_EQ(response->body, "short and stout");
  bool typed = false;
  for (const auto& [name, value] : response->headers) typed |= name == "content-type" && value == "text/plain";
  EXPECT_TRUE(typed);

  auto seen = web_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].rawQuery, "a=1");
  EXPECT_EQ(seen[0].headers["x-token"], "abc");
  ASSERT_TRUE(seen[0].headers.count("x-empty"));  // sent although empty
  EXPECT_EQ(seen[0].headers["x-empty"], "");
}

TEST_F(UrlSessionTest, FailuresBeforeAResponseAreUrlErrors) {
  DevWebServer closed;
  ASSERT_TRUE(closed.start());
  const std::string gone = closed.baseURL();
  closed.stop();
  static const struct {
    const char* name;
    std::string url;
    UrlErrorCode code;
  } cases[] = {
      {"other scheme", "ftp://127.0.0.1/file", UrlErrorCode::unsupportedURL},
      {"malformed", "http://[::1/", UrlErrorCode::badURL},
      {"nobody listening", gone + "/x", UrlErrorCode::cannotConnectToHost},
  };
  for (const auto& c : cases) {
    auto outcome = fetch(session_, {.url = c.url});
    ASSERT_FALSE(outcome.ok()) << c.name;
    EXPECT_TRUE(isUrlError(outcome.error(), c.code)) << c.name << ": " << outcome.error().code();
  }
}

TEST_F(UrlSessionTest, ABodyPastItsCapEndsTheTransferWithAnError) {
  web_.route("/big", [](const DevWebServer::Request&) {
    return DevWebServer::Response{200, "text/plain", std::string(200000, 'x')};
  });
  auto capped = fetch(session_, {.url = web_.baseURL() + "/big", .maxBodyBytes = 1000});
  ASSERT_FALSE(capped.ok());
  EXPECT_TRUE(isUrlError(capped.error(), UrlErrorCode::dataLengthExceedsMaximum)) << capped.error().code();
  auto exact = fetch(session_, {.url = web_.baseURL() + "/big", .maxBodyBytes = 200000});
  ASSERT_TRUE(exact.ok()) << exact.error().message();
  EXPECT_EQ(exact->body.size(), 200000u) << "a body of exactly the cap is taken whole";
}

TEST_F(UrlSessionTest, CancellingOrEndingTheSessionCancelsTransfersInFlight) {
  // Lets the slow handler answer when the test ends, however it ends.
  struct Release {
    std::promise<void> promise;
    ~Release() { promise.set_value(); }
  } release;
  std::shared_future<void> released = release.promise.get_future().share();
  web_.route("/slow", [released](const DevWebServer::Request&) {
    released.wait();
    return DevWebServer::Response{};
  });
  std::promise<Result<HttpResponse>> first;
  auto transfer = session_.start({.url = web_.baseURL() + "/slow"},
                                 [&](Result<HttpResponse> r) { first.set_value(std::move(r)); });
  transfer.cancel();
  auto cancelled = first.get_future().get();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_TRUE(isUrlError(cancelled.error(), UrlErrorCode::cancelled));

  std::promise<Result<HttpResponse>> second;
  {
    UrlSession own;
    own.start({.url = web_.baseURL() + "/slow"}, [&](Result<HttpResponse> r) { second.set_value(std::move(r)); })
        .release();
  }  // the session ends here
  auto ended = second.get_future().get();
  ASSERT_FALSE(ended.ok());
  EXPECT_TRUE(isUrlError(ended.error(), UrlErrorCode::cancelled));
}

}  // namespace
}  // namespace zorb::http
