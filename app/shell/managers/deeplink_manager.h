// DeeplinkManager: every way into the app by link ends in `handleURL`: web
// links to the product's host, the custom schemes "orda-zorb" and
// "com.zorbapp", the widget links, the share extension's hand-off
// ("com.zorbapp.share://content"), the social sign-in's OAuth callback and
// the accounts site's sign-in links. It decides what a link means, records
// the kind of link (never its text: links carry prompts, shared text, paths
// and images) and sends the request on one of the app view model's
// `authenticateAnd...` subjects; the root view controller opens it once a
// session exists. It opens no screen itself.
//
// Files handed in by the share extension are taken only from inside its
// transfer folder (the path resolved, links followed) and are copied at
// once into the app's own folder, since the extension empties the transfer
// folder at its next hand-off. A copy that fails (a full disk, say) leaves
// nothing behind and is logged with its cause; the rest of the share (its
// text, other files) still arrives. The car-account sign-in link is followed
// only for the redirect values the app knows.
//
// Lives on the main loop; keeps no state between links.
//
//   DeeplinkManager links(config, viewModel);
//   links.handleURL("https://zorb.example/chat/abc", /*coldStart=*/false);
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/share_content_representation.h"
#include "app/shell/view_model.h"
#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/url.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell {

struct DeeplinkConfig {
  // Hosts of the product's web app and of the account pages (settings).
  std::string webHost;
  std::string accountsHost;
  // The car maker's OAuth redirects: production and development; a link
  // naming a redirect whose URL is not configured is refused.
  std::optional<std::string> voltaraRedirectURL;
  std::optional<std::string> voltaraDevelopmentRedirectURL;
  // The share extension's transfer folder, and the app's own folder its
  // files are copied into.
  std::optional<std::filesystem::path> transferFolder;
  std::optional<std::filesystem::path> receivedFilesFolder;
  // The largest image (decoded bytes) a link may carry.
  std::size_t maxImageBytes = 20 * 1024 * 1024;
};

// What the router needs of the rest of the app; each may be empty.
struct DeeplinkHooks {
  runtime::MainLoop* loop = nullptr;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // One analytics event for all destinations.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // A dynamic config's value (an empty object when unknown).
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  // The Google sign-in client's URL handler: true when it took the link.
  std::function<bool(const std::string& url)> googleHandlesURL;
  // The user manager's available model ids, and choosing one; none while
  // there is no user manager.
  std::function<std::optional<std::vector<std::string>>()> availableModelIDs;
  std::function<void(const std::string& modelID)> selectModel;
  // The stored last conversation companion's id.
  std::function<std::optional<std::string>()> lastConversationCompanionID;
  // Closes sidebars and returns the image screens to the feed (main screen).
  std::function<void()> returnToMainScreen;
  // Finishes the native social sign-in with the callback's code and state.
  std::function<void(std::string code, std::string state)> finishSocialSignIn;
  // The car-account link was recorded on the view model: check the session
  // (signed in: open the pending link; otherwise: sign-in).
  std::function<void()> continueAccountLink;
  // Makes an image of bytes; null when they are no image.
  std::function<std::shared_ptr<const models::PlatformImage>(const foundation::Data&)> imageFromBytes;
};

class DeeplinkManager {
 public:
  DeeplinkManager(DeeplinkConfig config, ViewModel& viewModel, DeeplinkHooks hooks);

  // Routes one link (see the header). `coldStart`: it came with the scene's
  // connection at launch.
  void handleURL(const std::string& link, bool coldStart);

  // ---- What a link means (pure) ---------------------------------------------
  // The kind of link as analytics records it: "widget", "share", "oauth",
  // "accounts", "web", "app_scheme", "other" or "malformed".
  std::string linkKind(const std::string& link) const;
  std::optional<std::vector<models::ShareContentRepresentation>> shareExtensionContent(const foundation::Url& url);
  std::optional<std::string> modelShortID(const foundation::Url& url) const;
  std::optional<std::string> promptQuery(const foundation::Url& url) const;
  std::optional<std::string> mediaPostID(const foundation::Url& url) const;
  std::optional<std::string> companionID(const foundation::Url& url) const;
  std::optional<std::string> pathID(const foundation::Url& url, std::string_view longPrefix,
                                    std::string_view shortPrefix) const;
  std::optional<std::string> shareLinkID(const foundation::Url& url) const { return pathID(url, "/share/", "/s/"); }
  bool isVoiceModeLink(const foundation::Url& url) const;
  bool isImageLink(const foundation::Url& url) const;
  bool isCompanionsLink(const foundation::Url& url) const;
  std::optional<std::string> lumoraPostID(const foundation::Url& url) const;
  std::optional<foundation::Data> lumoraImageData(const foundation::Url& url) const;
  std::optional<std::pair<std::string, std::string>> accountsSignInRequest(const foundation::Url& url) const;

  bool handleWidgetLink(const std::string& link);
  bool handleAccountLink(const foundation::Url& url);
  void openImageLink(const foundation::Url& url);

 private:
  void log(std::string_view line, telemetry::LogLevel level = telemetry::LogLevel::info) const;
  // An event without properties (an empty object).
  void event(const std::string& name) const;
  void event(const std::string& name, const foundation::Json& properties) const;
  bool onWebHost(const foundation::Url& url) const;
  bool isAppScheme(const foundation::Url& url) const;
  // A handed-in file inside the transfer folder, copied into the app's
  // folder; none (logged) for anything else.
  std::optional<std::string> receiveSharedFile(const std::string& value);

  DeeplinkConfig config_;
  ViewModel& viewModel_;
  DeeplinkHooks hooks_;
};

}  // namespace zorb::shell
