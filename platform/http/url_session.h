// UrlSession: plain HTTP(S) requests, one response each, over libcurl.
//
// A session runs its transfers on one thread of its own; `start` hands the
// outcome to the completion on that thread, and `data` awaits it from a task
// (the task resumes on its own executor). A transfer that fails before an
// HTTP response arrives fails with a URL error (url_error.h): a time-out after
// the request's time-out, a host that cannot be found or reached, a broken
// TLS handshake, a malformed URL, a body past the request's cap, too many
// redirects or a redirect from https to http. Any HTTP status is a response,
// not an error.
//
// Every request has a body cap: the default fits API answers, and a download
// names the cap of its kind (`kPictureBodyLimit`, `kVideoBodyLimit`, ...).
// Redirects are followed only when a request asks for it, for at most
// `maxRedirects` hops, and never from https to http.
//
// Threading: every method may be called from any thread. Ownership: the
// shared session lives for the whole process; a session of one's own ends
// its transfers (their completions get `cancelled`) when destroyed.
//
//   auto response = co_await UrlSession::shared().data({.url = "https://example.com/x"});
//   if (response && response->statusCode == 200) use(response->body);
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::http {

// Body caps by what a transfer carries.
inline constexpr std::size_t kJsonBodyLimit = std::size_t{4} << 20;  // API answers; the default
inline constexpr std::size_t kPictureBodyLimit = std::size_t{32} << 20;
inline constexpr std::size_t kAudioBodyLimit = std::size_t{64} << 20;
inline constexpr std::size_t kDocumentBodyLimit = std::size_t{64} << 20;  // PDFs, attachments
inline constexpr std::size_t kVideoBodyLimit = std::size_t{256} << 20;

inline constexpr int kDefaultMaxRedirects = 5;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in order; names as given.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{60000};
  // False: a redirect is the response (a browser stand-in reads its
  // location, which may name an app's own scheme). True: up to
  // `maxRedirects` hops are followed; one more fails the transfer with
  // `httpTooManyRedirects`, and a redirect from https to http with
  // `appTransportSecurityRequiresSecureConnection`.
  bool followRedirects = false;
  // Largest body taken in, in bytes (after content decoding); a longer body,
  // or a longer announced length, ends the transfer with a
  // `dataLengthExceedsMaximum` URL error as soon as it shows.
  std::size_t maxBodyBytes = kJsonBodyLimit;
  int maxRedirects = kDefaultMaxRedirects;
};

struct HttpResponse {
  long statusCode = 0;
  // In arrival order, names in lower case.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class UrlSession {
 public:
  struct Options {
    // A PEM certificate trusted beside the system's authorities (a
    // development server's own).
    std::optional<std::string> trustedCertificatePem;
  };

  explicit UrlSession(Options options = {});
  ~UrlSession();
  UrlSession(const UrlSession&) = delete;
  UrlSession& operator=(const UrlSession&) = delete;

  // The process-wide session.
  static UrlSession& shared();

  // Starts the transfer; `completion` runs exactly once, on the session's
  // thread. Dropping or cancelling the handle ends the transfer, and the
  // completion then gets a `cancelled` URL error.
  runtime::Cancellable start(HttpRequest request, std::function<void(Result<HttpResponse>)> completion);

  // The response, or the URL error; a cancelled task ends the transfer.
  runtime::Task<Result<HttpResponse>> data(HttpRequest request);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zorb::http
