/*
 * Finds the search results whose sites have app links and dresses them with a site name and an
 * icon. fetchAppLinks starts one check per examined result; when the last answer is in, the first
 * matches are kept and decorateNext works through them one at a time, reading each home page for
 * an icon, until publish sends the list to applinks. A Call object carries the state of one such
 * run, and callbacks hold the model weakly, so a run ends silently once the model is gone.
 */
#include "app/conversation/reasoning/sources_view_model.h"

#include <algorithm>
#include <cctype>

#include "app/telemetry/app_log.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::conversation {

namespace {

// The two alternatives cover rel before href and href before rel. Each has its own capture group,
// so one match fills only one of them; valueOf picks that one.
constexpr std::string_view kTouchIconPattern =
    R"re(<link\s+(?:[^>]*rel="apple-touch-icon"[^>]*href="([^"]*)"|[^>]*href="([^"]*)"[^>]*rel="apple-touch-icon")[^>]*>)re";
constexpr std::string_view kIconPattern =
    R"re(<link\s+(?:[^>]*rel="icon"[^>]*href="([^"]*)"|[^>]*href="([^"]*)"[^>]*rel="icon")[^>]*>)re";
constexpr std::string_view kOpenGraphPattern = R"re(<meta\s+[^>]*property="og:image"[^>]*content="([^"]*)"[^>]*>)re";

constexpr std::string_view kTwoLabelSuffixes[] = {"co.uk", "com.au", "org.uk"};

// The text of whichever group took part in a match.
std::optional<std::string> valueOf(const std::vector<std::optional<std::string>>& groups) {
  for (const auto& group : groups) {
    if (group) return group;
  }
  return std::nullopt;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// State of one fetchAppLinks run, shared by its callbacks, so overlapping runs don't mix. flags
// runs parallel to results, pending counts the checks still open, and decorated is the index in
// kept of the result being worked on.
struct SourcesViewModel::Call {
  std::vector<models::WebSearchResult> results;
  std::vector<bool> flags;
  std::size_t pending = 0;
  std::vector<models::WebSearchResult> kept;
  std::size_t decorated = 0;
};

std::shared_ptr<SourcesViewModel> SourcesViewModel::make(runtime::MainLoop& loop, Settings settings) {
  return std::make_shared<SourcesViewModel>(loop, std::move(settings));
}

SourcesViewModel::SourcesViewModel(runtime::MainLoop& loop, Settings settings)
    : loop_(loop), settings_(std::move(settings)) {
  if (!settings_.homePageAddress) {
    // Filling in a default here lets decorateNext call the function without testing it.
    settings_.homePageAddress = [](const std::string& host) { return "https://" + host; };
  }
}

void SourcesViewModel::fetchAppLinks(std::vector<models::WebSearchResult> results) {
  loop_.assertCurrent();
  auto call = std::make_shared<Call>();
  const std::size_t examined = std::min(results.size(), kExamined);
  call->results = std::move(results);
  call->results.resize(examined);
  call->flags.assign(examined, false);
  // Set to the full count before the first check starts, so an early answer cannot bring it to
  // zero too soon.
  call->pending = examined;
  if (examined == 0) {
    std::weak_ptr<SourcesViewModel> weak = weak_from_this();
    // Posted to the loop like the other answers, so subscribers get the empty list after this call
    // rather than during it.
    loop_.async([weak] {
      if (auto self = weak.lock()) self->publish({});
    });
    return;
  }
  for (std::size_t i = 0; i < examined; ++i) check(call, i);
}

// Each check must answer exactly once while the model lives: a missing answer would leave pending
// above zero and nothing would be published.
void SourcesViewModel::check(const std::shared_ptr<Call>& call, std::size_t index) {
  std::weak_ptr<SourcesViewModel> weak = weak_from_this();
  auto answer = [weak, call, index](bool hasAppLinks) {
    auto self = weak.lock();
    if (!self) return;
    call->flags[index] = hasAppLinks;
    if (--call->pending > 0) return;
    // Answers may arrive in any order, but walking the flags by index keeps the order of the
    // search results.
    for (std::size_t i = 0; i < call->results.size() && call->kept.size() < kKept; ++i) {
      if (call->flags[i]) call->kept.push_back(call->results[i]);
    }
    self->decorateNext(call);
  };
  auto url = foundation::Url::parse(call->results[index].url);
  const std::optional<std::string> host = url.ok() ? url->components().percentEncodedHost() : std::nullopt;
  if (!host || host->empty() || settings_.associationOrigin.empty()) {
    // No usable host or no association origin counts as "no app links". Posting the answer keeps
    // it from running inside the loop that is still starting checks.
    loop_.async([answer] { answer(false); });
    return;
  }
  const std::string address = settings_.associationOrigin + "/a/v1/" + *host;
  if (!foundation::Url::parse(address).ok()) {
    loop_.async([answer] { answer(false); });
    return;
  }
  fetchText(address, [answer](std::optional<std::string> text) {
    // The text is searched for the word, not parsed as JSON; a failed fetch counts as no.
    answer(text && text->find("applinks") != std::string::npos);
  });
}

void SourcesViewModel::decorateNext(const std::shared_ptr<Call>& call) {
  // End of the chain: with nothing kept, this is reached at once and an empty list is published.
  if (call->decorated == call->kept.size()) {
    publish(std::move(call->kept));
    return;
  }
  models::WebSearchResult& result = call->kept[call->decorated];
  auto page = foundation::Url::parse(result.url);
  // The values from the search are dropped first, so a page that can't be read leaves an empty
  // image rather than the old one.
  result.siteName.clear();
  result.image.clear();
  std::optional<std::string> host;
  if (page.ok()) {
    result.siteName = capitalized(domainLabel(*page).value_or(""));
    host = page->components().percentEncodedHost();
  }
  std::string home = host ? settings_.homePageAddress(*host) : std::string();
  if (!host || !foundation::Url::parse(home).ok()) {
    // Both paths must advance the index before calling on, or the same result would be handled
    // again without end.
    ++call->decorated;
    decorateNext(call);
    return;
  }
  std::weak_ptr<SourcesViewModel> weak = weak_from_this();
  fetchText(home, [weak, call](std::optional<std::string> html) {
    auto self = weak.lock();
    if (!self) return;
    models::WebSearchResult& result = call->kept[call->decorated];
    auto page = foundation::Url::parse(result.url);
    const auto candidates = iconCandidates(html.value_or(""));
    // Only the first candidate is tried; if it cannot be resolved, the image stays empty.
    if (!candidates.empty() && page.ok()) {
      if (auto icon = resolveIconURL(candidates.front(), *page)) result.image = icon->absoluteString();
    }
    ++call->decorated;
    self->decorateNext(call);
  });
}

void SourcesViewModel::publish(std::vector<models::WebSearchResult> kept) { applinks.send(std::move(kept)); }

void SourcesViewModel::fetchText(const std::string& address, std::function<void(std::optional<std::string>)> done) {
  http::UrlSession& session = settings_.session ? *settings_.session : http::UrlSession::shared();
  std::weak_ptr<SourcesViewModel> weak = weak_from_this();
  runtime::MainLoop& loop = loop_;
  session
      .start({.url = address, .timeout = settings_.timeout, .followRedirects = true, .maxBodyBytes = settings_.maxBodyBytes},
             [&loop, weak, done = std::move(done)](Result<http::HttpResponse> response) mutable {
               std::optional<std::string> text;
               if (response.ok() && foundation::isValidUtf8(response->body)) text = std::move(response->body);
               // The response is handed over to the loop, where done runs only if the model is
               // still alive. A failed request or a body that is not valid UTF-8 arrives as no
               // text. The loop is held by reference and must outlive the transfer.
               loop.async([weak, done = std::move(done), text = std::move(text)]() mutable {
                 if (weak.lock()) done(std::move(text));
               });
             })
      .store(transfers_);
}

std::optional<std::string> SourcesViewModel::domainLabel(const foundation::Url& url) {
  const auto& host = url.components().percentEncodedHost();
  if (!host || host->empty()) return std::nullopt;
  std::vector<std::string> labels;
  std::string lower = foundation::lowercased(*host);
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t dot = lower.find('.', start);
    if (dot == std::string::npos) dot = lower.size();
    // Empty labels are skipped, so a trailing dot, as in "example.com.", changes nothing.
    if (dot > start) labels.push_back(lower.substr(start, dot - start));
    start = dot + 1;
  }
  const std::size_t n = labels.size();
  if (n == 0) return std::string();
  if (n <= 2) return labels[0];
  const std::string suffix = labels[n - 2] + "." + labels[n - 1];
  const bool twoLabel = std::find(std::begin(kTwoLabelSuffixes), std::end(kTwoLabelSuffixes), suffix) !=
                        std::end(kTwoLabelSuffixes);
  // At least three labels are left at this point, so the index cannot go below zero.
  return labels[n - (twoLabel ? 3 : 2)];
}

// Letters after the first in a word are lowered, and ASCII punctuation starts a new word:
// "my-SITE" becomes "My-Site".
std::string SourcesViewModel::capitalized(std::string_view label) {
  std::string out(label);
  bool wordStart = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
      wordStart = false;
    } else {
      wordStart = u < 0x80;  // inside a multi-byte letter the word goes on
    }
  }
  return out;
}

// Returns one list per match, holding groups 1 and up without the whole match. A group that took
// no part stays as no value, so positions still equal group number minus one. A pattern that fails
// to compile is logged and looks like no match.
std::vector<std::vector<std::optional<std::string>>> SourcesViewModel::captures(std::string_view pattern,
                                                                                std::string_view text) {
  auto regex = foundation::RegularExpression::compile(pattern, {.caseInsensitive = true});
  if (!regex.ok()) {
    telemetry::logMessage("Regex error: " + regex.error().message(), telemetry::LogLevel::info);
    return {};
  }
  std::vector<std::vector<std::optional<std::string>>> out;
  const std::size_t groups = regex->numberOfCaptureGroups();
  for (const auto& match : regex->matches(text)) {
    std::vector<std::optional<std::string>> values;
    for (std::size_t g = 1; g <= groups; ++g) {
      const auto range = match.range(g);
      values.push_back(range.found() ? std::optional(foundation::substring(text, range)) : std::nullopt);
    }
    out.push_back(std::move(values));
  }
  return out;
}

// The order is the preference: touch icon, then page icon, then Open Graph image. Missing or
// unparsable entries are left out, so the front is the best one available.
std::vector<foundation::Url> SourcesViewModel::iconCandidates(std::string_view html) {
  const auto touch = captures(kTouchIconPattern, html);
  const auto icon = captures(kIconPattern, html);
  const auto openGraph = captures(kOpenGraphPattern, html);
  std::vector<std::optional<std::string>> texts;
  texts.push_back(touch.empty() ? std::nullopt : valueOf(touch[0]));
  // With two or more icon links the second is taken, otherwise the only one.
  texts.push_back(icon.size() >= 2 ? valueOf(icon[1]) : icon.empty() ? std::nullopt : valueOf(icon[0]));
  texts.push_back(openGraph.empty() ? std::nullopt : valueOf(openGraph[0]));
  std::vector<foundation::Url> out;
  for (const auto& text : texts) {
    if (!text) continue;
    if (auto url = foundation::Url::parse(*text); url.ok()) out.push_back(*url);
  }
  return out;
}

std::optional<foundation::Url> SourcesViewModel::resolveIconURL(const foundation::Url& candidate,
                                                                const foundation::Url& page) {
  const auto& scheme = page.scheme();
  const auto host = page.host();
  if (!scheme || !host) return std::nullopt;
  const std::string origin = *scheme + "://" + *host;
  const std::string& s = candidate.absoluteString();
  auto parsed = [](const std::string& text) -> std::optional<foundation::Url> {
    auto url = foundation::Url::parse(text);
    if (!url.ok()) return std::nullopt;
    return *url;
  };
  if (s.empty()) return parsed(origin + "/");
  if (startsWith(s, "http://") || startsWith(s, "https://")) {
    if (auto url = parsed(s)) return url;
  }
  if (startsWith(s, "//")) return parsed(*scheme + ":" + s);
  if (startsWith(s, "/")) return parsed(origin + s);
  std::vector<std::string> pieces;
  std::size_t up = 0;
  std::size_t start = 0;
  // Splits a relative path into its pieces, leaving out empty ones and ".": "./img//icon.png"
  // becomes "/img/icon.png" under the page's origin.
  while (start <= s.size()) {
    std::size_t slash = s.find('/', start);
    if (slash == std::string::npos) slash = s.size();
    const std::string piece = s.substr(start, slash - start);
    if (piece == "..") {
      ++up;
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    start = slash + 1;
  }
  pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(std::min(up, pieces.size())));
  std::string path;
  for (const auto& piece : pieces) path += "/" + piece;
  return parsed(origin + path);
}

}  // namespace zorb::conversation
