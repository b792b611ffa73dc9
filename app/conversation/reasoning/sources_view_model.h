// SourcesViewModel: finds the sites among a reply's web sources that publish
// app links (a site-association file naming "applinks"). Of the first five
// sources it keeps at most two such ones, in list order, each given a short
// site name and the address of an icon found on the site's home page, and
// publishes them as `applinks`.
//
// Every request has a 60-second time-out and a body cap, and follows
// redirects (a home page often moves to its "www" host): an association
// file or home page past the cap counts as "no app links" or "no icon".
// With no association origin set no request goes out and nothing is kept.
//
// Lives on the main loop it is made with: call `fetchAppLinks` there; the
// answers arrive there. Requests still running when the model goes are
// ended and their answers dropped. Calls are not queued: the last call to
// finish stands.
//
//   auto model = SourcesViewModel::make(loop, {.associationOrigin = "https://app-site-association.example"});
//   model->fetchAppLinks(reply.webResults);
//   model->applinks.sink([](const auto& sites) { ... });
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/web_search_result.h"
#include "platform/foundation/url.h"
#include "platform/http/url_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::conversation {

class SourcesViewModel : public std::enable_shared_from_this<SourcesViewModel> {
 public:
  struct Settings {
    // The association service's origin ("https://host"); empty: no lookups.
    std::string associationOrigin;
    // The home page fetched for the icons of a host; "https://" + host when
    // not given.
    std::function<std::string(const std::string& host)> homePageAddress;
    std::size_t maxBodyBytes = 512 * 1024;
    std::chrono::milliseconds timeout{60000};
    http::UrlSession* session = nullptr;  // the shared session when null
  };

  static constexpr std::size_t kExamined = 5;
  static constexpr std::size_t kKept = 2;

  static std::shared_ptr<SourcesViewModel> make(runtime::MainLoop& loop, Settings settings);
  SourcesViewModel(runtime::MainLoop& loop, Settings settings);

  runtime::CurrentValueSubject<std::vector<models::WebSearchResult>> applinks{{}};

  // Checks the first five results and publishes the kept ones (also an
  // empty list) once every request of this call has answered.
  void fetchAppLinks(std::vector<models::WebSearchResult> results);

  // The site's name label of a host: none without a host; of one or two
  // labels the first; else the second from the end, or the third when the
  // last two are a two-label public suffix ("co.uk", "com.au", "org.uk").
  static std::optional<std::string> domainLabel(const foundation::Url& url);
  // `label` with the first letter of each word upper case, the rest lower.
  static std::string capitalized(std::string_view label);
  // Every match of a case-insensitive `pattern` over `text`, each as its
  // capture groups' texts (none for a group that took no part); a pattern
  // that does not compile is logged and gives no matches.
  static std::vector<std::vector<std::optional<std::string>>> captures(std::string_view pattern, std::string_view text);
  // The icon candidates of a home page's HTML: the first touch icon, the
  // second "icon" link (the first when there is one), the first Open Graph
  // image; those that are absent or do not parse are left out.
  static std::vector<foundation::Url> iconCandidates(std::string_view html);
  // The absolute icon address of `candidate` on the site of `page`; relative
  // paths resolve from the site's root. None when the page has no scheme or
  // host, or the result does not parse.
  static std::optional<foundation::Url> resolveIconURL(const foundation::Url& candidate, const foundation::Url& page);

 private:
  struct Call;
  void check(const std::shared_ptr<Call>& call, std::size_t index);
  void decorateNext(const std::shared_ptr<Call>& call);
  void publish(std::vector<models::WebSearchResult> kept);
  // Sends a GET; `done` runs on the main loop with the body when it is
  // valid UTF-8 and within the cap, none otherwise.
  void fetchText(const std::string& address, std::function<void(std::optional<std::string>)> done);

  runtime::MainLoop& loop_;
  Settings settings_;
  runtime::CancellableSet transfers_;
};

}  // namespace zorb::conversation
