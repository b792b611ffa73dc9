#include "platform/http/url_session.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/http/url_error.h"
#include "platform/runtime/completion.h"

namespace zorb::http {

namespace {

UrlErrorCode codeFor(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT: return UrlErrorCode::badURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return UrlErrorCode::unsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST: return UrlErrorCode::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return UrlErrorCode::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return UrlErrorCode::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return UrlErrorCode::secureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return UrlErrorCode::networkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY: return UrlErrorCode::badServerResponse;
    case CURLE_TOO_MANY_REDIRECTS: return UrlErrorCode::httpTooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED: return UrlErrorCode::dataLengthExceedsMaximum;
    default: return UrlErrorCode::unknown;
  }
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

struct UrlSession::Impl {
  using Completion = std::function<void(Result<HttpResponse>)>;

  struct Transfer {
    std::uint64_t id = 0;
    HttpRequest request;
    Completion completion;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool oversized = false;
    // A redirect from https to http was refused.
    bool downgraded = false;
    // The status of the response whose headers are arriving.
    long headerStatus = 0;

    ~Transfer() {
      if (headerList) curl_slist_free_all(headerList);
      if (easy) curl_easy_cleanup(easy);
    }
  };

  explicit Impl(Options o) : options(std::move(o)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    curl_multi_cleanup(multi);
  }

  std::uint64_t enqueue(HttpRequest request, Completion completion) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->completion = std::move(completion);
    std::uint64_t id;
    {
      std::lock_guard lock(mutex);
      id = t->id = nextId++;
      incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
    return id;
  }

  void cancel(std::uint64_t id) {
    {
      std::lock_guard lock(mutex);
      cancels.push_back(id);
    }
    curl_multi_wakeup(multi);
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t cap = t->request.maxBodyBytes;
    if (size * count > cap - std::min(cap, t->response.body.size())) {
      t->oversized = true;
      return 0;  // ends the transfer with a write error
    }
    t->response.body.append(data, size * count);
    return size * count;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      t->response.headers.clear();  // a new response (after a redirect or "100 Continue")
      const auto space = line.find(' ');
      t->headerStatus = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string name = lowerCase(trimmed(line.substr(0, colon)));
      std::string value = trimmed(line.substr(colon + 1));
      if (name == "location" && isDowngrade(*t, value)) {
        t->downgraded = true;
        return 0;  // ends the transfer before the redirect is followed
      }
      t->response.headers.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
  }

  // Whether following `location` from the response now arriving would leave
  // https for http. A relative location keeps the scheme.
  static bool isDowngrade(const Transfer& t, const std::string& location) {
    if (!t.request.followRedirects || t.headerStatus < 300 || t.headerStatus > 399) return false;
    const char* current = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
    return current != nullptr && lowerCase(current).starts_with("https:") && lowerCase(location).starts_with("http:");
  }

  // Sets the transfer up and adds it; a set-up failure completes it at once.
  void begin(std::unique_ptr<Transfer> t) {
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t->request.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(t->request.maxRedirects, 0)));
    // An announced length past the cap fails before any of the body comes.
    if (t->request.maxBodyBytes < static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())) {
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.maxBodyBytes));
    }
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->request.timeout.count()));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (options.trustedCertificatePem) {
      curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::trustCertificate);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(&*options.trustedCertificatePem));
    }
    if (t->request.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
    }
    if (!t->request.body.empty()) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
    }
    for (const auto& [name, value] : t->request.headers) {
      // "Name;" is how curl sends a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      finish(std::move(t), urlError(UrlErrorCode::unknown, "could not start the transfer"));
      return;
    }
    active[t->id] = std::move(t);
  }

  static void finish(std::unique_ptr<Transfer> t, Result<HttpResponse> outcome) {
    Completion completion = std::move(t->completion);
    t.reset();
    completion(std::move(outcome));
  }

  void end(std::uint64_t id, std::optional<CURLcode> code) {
    auto it = active.find(id);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, t->easy);
    if (!code) {
      finish(std::move(t), urlError(UrlErrorCode::cancelled, "cancelled"));
      return;
    }
    if (*code != CURLE_OK && (t->oversized || *code == CURLE_FILESIZE_EXCEEDED)) {
      const std::string text = "the response is longer than " + std::to_string(t->request.maxBodyBytes) + " bytes";
      finish(std::move(t), urlError(UrlErrorCode::dataLengthExceedsMaximum, text));
      return;
    }
    if (*code != CURLE_OK && t->downgraded) {
      finish(std::move(t), urlError(UrlErrorCode::appTransportSecurityRequiresSecureConnection,
                                    "a redirect from https to http is not followed"));
      return;
    }
    if (*code == CURLE_TOO_MANY_REDIRECTS) {
      const std::string text = "more than " + std::to_string(t->request.maxRedirects) + " redirects";
      finish(std::move(t), urlError(UrlErrorCode::httpTooManyRedirects, text));
      return;
    }
    if (*code != CURLE_OK) {
      std::string text = t->errorText[0] ? std::string(t->errorText) : std::string(curl_easy_strerror(*code));
      finish(std::move(t), urlError(codeFor(*code), std::move(text)));
      return;
    }
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->response.statusCode);
    HttpResponse response = std::move(t->response);
    finish(std::move(t), std::move(response));
  }

  void run() {
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> starting;
      std::vector<std::uint64_t> cancelling;
      bool stop;
      {
        std::lock_guard lock(mutex);
        starting.swap(incoming);
        cancelling.swap(cancels);
        stop = stopping;
      }
      for (auto& t : starting) {
        if (stop) {
          finish(std::move(t), urlError(UrlErrorCode::cancelled, "cancelled"));
        } else {
          begin(std::move(t));
        }
      }
      for (auto id : cancelling) end(id, std::nullopt);
      if (stop) {
        std::vector<std::uint64_t> ids;
        for (const auto& entry : active) ids.push_back(entry.first);
        for (auto id : ids) end(id, std::nullopt);
        return;
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) end(t->id, msg->data.result);
      }
      // With nothing under way the thread sleeps until a request, a
      // cancel or the end wakes it (curl_multi_wakeup); with transfers,
      // curl's own timers shorten the wait.
      curl_multi_poll(multi, nullptr, 0, active.empty() ? std::numeric_limits<int>::max() : 1000, nullptr);
    }
  }

  // Adds the trusted certificate to a TLS context curl sets up.
  static CURLcode trustCertificate(CURL*, void* context, void* user) {
    const std::string& pem = *static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return CURLE_OUT_OF_MEMORY;
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, certificate);
      X509_free(certificate);
    }
    ERR_clear_error();  // the read that found no further certificate
    BIO_free(bio);
    return CURLE_OK;
  }

  const Options options;
  CURLM* multi = nullptr;
  std::thread thread;
  std::mutex mutex;
  bool stopping = false;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::vector<std::uint64_t> cancels;
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> active;  // the session's thread only
};

UrlSession::UrlSession(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

UrlSession::~UrlSession() = default;

UrlSession& UrlSession::shared() {
  static UrlSession session;
  return session;
}

runtime::Cancellable UrlSession::start(HttpRequest request, std::function<void(Result<HttpResponse>)> completion) {
  const std::uint64_t id = impl_->enqueue(std::move(request), std::move(completion));
  std::weak_ptr<Impl> weak = impl_;
  return runtime::Cancellable([weak, id] {
    if (auto impl = weak.lock()) impl->cancel(id);
  });
}

namespace {

// One transfer started by a task, and its cancellation, which may come first.
struct PendingTransfer {
  std::mutex mutex;
  std::shared_ptr<UrlSession::Impl> impl;
  std::uint64_t id = 0;
  bool cancelled = false;
};

}  // namespace

runtime::Task<Result<HttpResponse>> UrlSession::data(HttpRequest request) {
  auto pending = std::make_shared<PendingTransfer>();
  pending->impl = impl_;
  auto start = [pending, request = std::move(request)](runtime::Completion<Result<HttpResponse>> done) mutable {
    std::lock_guard lock(pending->mutex);
    if (pending->cancelled) return;
    pending->id = pending->impl->enqueue(std::move(request), [done](Result<HttpResponse> r) { done(std::move(r)); });
  };
  auto abort = [pending] {
    std::lock_guard lock(pending->mutex);
    pending->cancelled = true;
    if (pending->id) pending->impl->cancel(pending->id);
  };
  std::optional<Result<HttpResponse>> outcome =
      co_await runtime::awaitCompletion<Result<HttpResponse>>(std::move(start), std::move(abort));
  if (!outcome) co_return urlError(UrlErrorCode::cancelled, "cancelled");
  co_return std::move(*outcome);
}

}  // namespace zorb::http
