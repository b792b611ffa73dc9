#include "platform/http/url_session.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/http/url_error.h"
#include "tests/platform/http/endless_body_server.h"
#include "tools/devbackend/self_signed_certificate.h"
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

// A server with gigabytes to send: the transfer stops at the cap (the
// default one when the request names none), having read little past it.
TEST_F(UrlSessionTest, AnEndlessBodyStopsAtTheCapWithoutBeingRead) {
  static const struct {
    const char* name;
    bool announceLength;
    std::optional<std::size_t> cap;
  } cases[] = {
      {"announced length, own cap", true, std::size_t{1} << 20},
      {"unannounced length, own cap", false, std::size_t{1} << 20},
      {"unannounced length, default cap", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EndlessBodyServer server({.announceLength = c.announceLength});
    HttpRequest request{.url = server.url()};
    if (c.cap) request.maxBodyBytes = *c.cap;
    auto outcome = fetch(session_, request);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(isUrlError(outcome.error(), UrlErrorCode::dataLengthExceedsMaximum)) << outcome.error().describe();
    auto sent = server.waitForEnded(1);
    ASSERT_TRUE(sent) << "the client kept the connection";
    // What the kernel's socket buffers took in beside what the client read.
    EXPECT_LT((*sent)[0], request.maxBodyBytes + (std::uint64_t{64} << 20));
  }
}

TEST_F(UrlSessionTest, RedirectsAreFollowedOnlyWhenAskedAndOnlySoFar) {
  web_.route("/hop/", [](const DevWebServer::Request& r) {
    const int left = std::stoi(r.path.substr(5));
    if (left == 0) return DevWebServer::Response{200, "text/plain", "landed"};
    return DevWebServer::Response{302, "text/plain", "moved", {{"location", "/hop/" + std::to_string(left - 1)}}};
  });
  web_.route("/loop", [](const DevWebServer::Request&) {
    return DevWebServer::Response{302, "text/plain", "again", {{"location", "/loop"}}};
  });
  static const struct {
    const char* name;
    std::string path;
    bool follow;
    int maxRedirects;
    long status;  // 0: fails with too many redirects
    std::size_t requests;
  } cases[] = {
      {"not asked", "/hop/2", false, kDefaultMaxRedirects, 302, 1},
      {"asked", "/hop/2", true, kDefaultMaxRedirects, 200, 3},
      {"exactly the limit", "/hop/2", true, 2, 200, 3},
      {"one past the limit", "/hop/2", true, 1, 0, 2},
      {"to itself", "/loop", true, kDefaultMaxRedirects, 0, kDefaultMaxRedirects + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = web_.requests().size();
    auto outcome = fetch(session_, {.url = web_.baseURL() + c.path, .followRedirects = c.follow,
                                    .maxRedirects = c.maxRedirects});
    if (c.status == 0) {
      ASSERT_FALSE(outcome.ok());
      EXPECT_TRUE(isUrlError(outcome.error(), UrlErrorCode::httpTooManyRedirects)) << outcome.error().describe();
    } else {
      ASSERT_TRUE(outcome.ok()) << outcome.error().describe();
      EXPECT_EQ(outcome->statusCode, c.status);
    }
    EXPECT_EQ(web_.requests().size() - before, c.requests);
  }
}

TEST_F(UrlSessionTest, ARedirectFromHttpsToHttpIsRefused) {
  auto certificate = devbackend::makeSelfSignedCertificate();
  ASSERT_TRUE(certificate);
  DevWebServer secure;
  ASSERT_TRUE(secure.start(0, DevWebServer::TlsIdentity{certificate->certificatePem, certificate->privateKeyPem}));
  UrlSession trusting({.trustedCertificatePem = certificate->certificatePem});
  web_.route("/landed", [](const DevWebServer::Request&) { return DevWebServer::Response{200, "text/plain", "plain"}; });
  web_.route("/up", [&](const DevWebServer::Request&) {
    return DevWebServer::Response{302, "text/plain", "", {{"location", secure.baseURL() + "/landed"}}};
  });
  secure.route("/landed", [](const DevWebServer::Request&) { return DevWebServer::Response{200, "text/plain", "secure"}; });
  secure.route("/within", [](const DevWebServer::Request&) {
    return DevWebServer::Response{301, "text/plain", "", {{"location", "/landed"}}};
  });
  secure.route("/down", [&](const DevWebServer::Request&) {
    return DevWebServer::Response{302, "text/plain", "", {{"location", web_.baseURL() + "/landed"}}};
  });

  auto up = fetch(trusting, {.url = web_.baseURL() + "/up", .followRedirects = true});
  ASSERT_TRUE(up.ok()) << up.error().describe();
  EXPECT_EQ(up->body, "secure");
  auto within = fetch(trusting, {.url = secure.baseURL() + "/within", .followRedirects = true});
  ASSERT_TRUE(within.ok()) << within.error().describe();
  EXPECT_EQ(within->body, "secure");

  const std::size_t plainBefore = web_.requests().size();
  auto down = fetch(trusting, {.url = secure.baseURL() + "/down", .followRedirects = true});
  ASSERT_FALSE(down.ok());
  EXPECT_TRUE(isUrlError(down.error(), UrlErrorCode::appTransportSecurityRequiresSecureConnection))
      << down.error().describe();
  EXPECT_EQ(web_.requests().size(), plainBefore) << "nothing went out over http";
  // Not following, the redirect is the answer, location and all.
  auto read = fetch(trusting, {.url = secure.baseURL() + "/down"});
  ASSERT_TRUE(read.ok()) << read.error().describe();
  EXPECT_EQ(read->statusCode, 302);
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
