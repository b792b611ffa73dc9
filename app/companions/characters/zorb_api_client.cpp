/*
 * Posts chat requests over HTTP and turns each outcome into events for the listeners. sendRequest
 * encodes the request, resolves the endpoint, reads the credentials, builds the POST with
 * servicePost and hands it to the HTTP session; a step that fails before the transfer starts is
 * reported as a Failure event, since the method returns nothing. The completion then checks
 * transport, body, status and JSON in that order and sends what the first choice holds. It works
 * on its own copies and the shared event channel, never on the client itself, so the two may end
 * in either order.
 */
#include "app/companions/characters/zorb_api_client.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "platform/http/url_error.h"

namespace zorb::companions {
namespace {

// Decides whether an error reply's body can be quoted in a failure's text. The lead byte gives the
// length of each character: 0xE2 shifted right by 4 is 0xE, so three bytes are expected. A stray
// continuation byte such as 0x80 matches no pattern, gets length 0 and fails the check. Empty text
// passes.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Testing the length first keeps the loop below inside the text when a character is cut off at
    // the end.
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n;
  }
  return true;
}

// A URL with an http(s) scheme, a host and no blank or control character.
bool isHttpURL(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
  // refused as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  return true;
}

}  // namespace

ZorbAPIClient::ZorbAPIClient(Settings settings)
    : settings_(std::move(settings)),
      events_(std::make_shared<EventBroadcast<ZorbEvents>>()),
      session_(std::make_unique<http::UrlSession>()),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

// The flag falls first, so a completion that runs during the teardown returns at its check and
// sends nothing. One already past the check may finish, because it holds its own reference to the
// event channel.
ZorbAPIClient::~ZorbAPIClient() {
  *alive_ = false;
  {
    std::lock_guard lock(transfersMutex_);
    transfers_.clear();
  }
  session_.reset();  // ends transfers in flight; their completions see the client gone
}

http::HttpRequest ZorbAPIClient::servicePost(std::string url, std::string body, std::size_t maxReplyBytes,
                                             const std::optional<session::Credentials>& credentials) {
  http::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.timeout = std::chrono::seconds(60);
  request.maxBodyBytes = maxReplyBytes;
  request.headers.emplace_back("Content-Type", "application/json");
  // The pointer is null for anonymous credentials and for none at all, and then no Cookie header
  // is added. A cookie value of abc is sent under both names, as "sso=abc; sso-rw=abc".
  if (const session::AuthedCredentials* authed = credentials ? credentials->authedCredentials() : nullptr) {
    request.headers.emplace_back("Cookie", "sso=" + authed->sessionCookie + "; sso-rw=" + authed->sessionCookie);
  }
  request.body = std::move(body);
  return request;
}

std::optional<std::string> ZorbAPIClient::resolveEndpoint(std::string_view endpoint, std::string_view baseURL) {
  std::string url;
  // Only a leading slash makes an endpoint relative. Anything else must be a complete URL, so
  // "chat" yields none whatever the base is.
  if (endpoint.starts_with('/')) {
    std::string_view base = baseURL;
    while (base.ends_with('/')) base.remove_suffix(1);
    url = std::string(base) + std::string(endpoint);
  } else {
    url = std::string(endpoint);
  }
  if (!isHttpURL(url)) return std::nullopt;
  return url;
}

void ZorbAPIClient::sendRequest(const ZorbRequest& request, const std::string& endpoint, bool expectsJSON) {
  auto events = events_;
  // Captures the client and is therefore used only before this method returns; the completion gets
  // a copy of the callback instead.
  auto print = [this](std::string_view line) {
    if (settings_.print) {
      settings_.print(line);
    } else {
      std::cerr << line << '\n';
    }
  };
  Result<std::string> body = encodeRequest(request);
  if (!body) {
    events->send(zorb_events::Failure{{ZorbError::Kind::encodingError, body.error().describe()}});
    return;
  }
  std::optional<std::string> url = resolveEndpoint(endpoint, settings_.baseURL);
  if (!url) {
    print("ZorbAPIClient: endpoint is not a URL, not sent: " + endpoint);
    events->send(zorb_events::Failure{
        {ZorbError::Kind::networkError, http::urlError(http::UrlErrorCode::badURL, "not a URL").describe()}});
    return;
  }

  // A callback that is not set counts as having no credentials. It is called only once the body
  // and URL are known to be good.
  std::optional<session::Credentials> credentials =
      settings_.credentials ? settings_.credentials() : std::optional<session::Credentials>();
  if (!credentials) {
    if (settings_.logError) {
      settings_.logError("No credentials");
    } else {
      std::cerr << "No credentials\n";
    }
  }
  http::HttpRequest http = servicePost(*url, std::move(*body), settings_.maxReplyBytes, credentials);

  const bool hasResponseFormat = request.response_format.has_value();
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  auto printer = settings_.print;
  runtime::Cancellable transfer = session_->start(std::move(http), [alive, events, hasResponseFormat, expectsJSON, endpoint,
                                    printer](Result<http::HttpResponse> reply) {
    // Locking keeps the flag alive during the call, not the client, so nothing below may use a
    // member.
    auto guard = alive.lock();
    if (!guard || !*guard) return;
    auto printLine = [&](const std::string& line) {
      if (printer) {
        printer(line);
      } else {
        std::cerr << line << '\n';
      }
    };
    if (!reply) {
      events->send(zorb_events::Failure{{ZorbError::Kind::networkError, reply.error().describe()}});
      return;
    }
    const http::HttpResponse& response = *reply;
    // Only an empty 200 counts as missing data. An empty 500 goes on to the next check and is
    // reported as "HTTP 500: " with nothing after it.
    if (response.body.empty() && response.statusCode == 200) {
      events->send(zorb_events::Failure{{ZorbError::Kind::noData, {}}});
      return;
    }
    if (response.statusCode != 200) {
      std::string text = isValidUtf8(response.body) ? response.body : "Unknown error";
      events->send(zorb_events::Failure{
          {ZorbError::Kind::invalidResponse, "HTTP " + std::to_string(response.statusCode) + ": " + text}});
      return;
    }
    Result<ZorbResponse> decoded = decodeResponse(response.body);
    if (!decoded) {
      printLine("❌ " + endpoint);
      printLine("❌ error " + decoded.error().message());
      events->send(zorb_events::Failure{{ZorbError::Kind::decodingError, decoded.error().message()}});
      return;
    }
    // No event follows a reply without choices, so listeners cannot count on one event per
    // request.
    if (decoded->choices.empty()) return;
    const ZorbResponseMessage& message = decoded->choices.front().message;
    if (message.tool_calls && !message.tool_calls->empty()) {
      const ZorbToolCall& call = message.tool_calls->front();
      if (auto arguments = parseToolArguments(call.function.arguments)) {
        events->send(zorb_events::FunctionCall{call.function.name, std::move(*arguments)});
      } else {
        events->send(zorb_events::Failure{{ZorbError::Kind::argumentParsingError, call.function.arguments}});
      }
    }
    // Independent of the tool call above: one reply can yield a FunctionCall, or its parsing
    // failure, and then the text.
    if ((hasResponseFormat || expectsJSON) && message.content) {
      events->send(zorb_events::StructuredResponse{expectsJSON ? cleanStructuredContent(*message.content)
                                                               : *message.content});
    }
  });
  std::lock_guard lock(transfersMutex_);
  transfers_.push_back(std::move(transfer));
}

}  // namespace zorb::companions
