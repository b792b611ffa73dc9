// UrlSession: plain HTTP(S) requests, one response each, over libcurl.
//
// A session runs its transfers on one thread of its own; `start` hands the
// outcome to the completion on that thread, and `data` awaits it from a task
// (the task resumes on its own executor). A transfer that fails before an
// HTTP response arrives fails with a URL error (url_error.h): a time-out after
// the request's time-out, a host that cannot be found or reached, a broken
// TLS handshake, a malformed URL. Any HTTP status is a response, not an error.
//
// Threading: every method may be called from any thread. Ownership: the
// shared session lives for the whole process; a session of one's own ends
// its transfers (their completions get `cancelled`) when destroyed.
//
//   auto response = co_await UrlSession::shared().data({.url = "https://example.com/x"});
//   if (response && response->statusCode == 200) use(response->body);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::http {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in order; names as given.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{60000};
  // False: a redirect is the response (a browser stand-in reads its
  // location, which may name an app's own scheme).
  bool followRedirects = true;
  // A body longer than this many bytes ends the transfer with a
  // `dataLengthExceedsMaximum` URL error; 0 takes any length.
  std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
  long statusCode = 0;
  // In arrival order, names in lower case.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class UrlSession {
 public:
  UrlSession();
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
