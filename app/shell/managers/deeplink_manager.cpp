/*
 * Decides what a link opened by the system does and hands the work to the view model's publishers
 * or to hooks. A link runs through a fixed series of tests and the first match ends the routing,
 * except that a model id only changes the selection and lets the link go on. The small matchers
 * return an empty optional for a link that is not theirs, so their order in the router settles
 * overlaps. Shared files are copied into the app's own folder before their address is passed on,
 * and embedded images are measured before they are decoded. Routing runs on the UI thread.
 */
#include "app/shell/managers/deeplink_manager.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/foundation/base64.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

constexpr std::string_view kShareScheme = "com.zorbapp.share";
constexpr auto kColdStartImageDelay = std::chrono::milliseconds(1000);

struct CompanionLink {
  std::string_view name;
  std::string_view id;
};
// Web links are matched by prefix in this order. No name here begins with another, so the order is
// free now; a new name that extends an existing one has to stand before it.
constexpr CompanionLink kCompanions[] = {
    {"domric", "domric"}, {"mirel", "mirel"}, {"pelko", "tolbek"}, {"badpelko", "bad_tolbek"}};

// A text shorter than the prefix is simply unequal: substr cuts at the end of the text and
// position 0 is always valid.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The path with its percent encoding removed, a trailing "/" kept.
std::string fullPath(const foundation::Url& url) { return url.components().path(); }

// The first query item's value of that name.
std::optional<std::string> firstValue(const foundation::Url& url, std::string_view name) {
  return url.queryValue(name);
}

}  // namespace

DeeplinkManager::DeeplinkManager(DeeplinkConfig config, ViewModel& viewModel, DeeplinkHooks hooks)
    : config_(std::move(config)), viewModel_(viewModel), hooks_(std::move(hooks)) {}

void DeeplinkManager::log(std::string_view line, LogLevel level) const {
  if (hooks_.log) hooks_.log(line, level);
}

void DeeplinkManager::event(const std::string& name) const { event(name, foundation::Json::object()); }

void DeeplinkManager::event(const std::string& name, const foundation::Json& properties) const {
  if (hooks_.event) hooks_.event(name, properties);
}

// An empty configured host turns web links off instead of matching a link that has an empty host.
// The scheme is not looked at, so callers that need http test it themselves.
bool DeeplinkManager::onWebHost(const foundation::Url& url) const {
  return !config_.webHost.empty() && url.host() == config_.webHost;
}

bool DeeplinkManager::isAppScheme(const foundation::Url& url) const {
  return url.scheme() == "orda-zorb" || url.scheme() == "com.zorbapp";
}

std::string DeeplinkManager::linkKind(const std::string& link) const {
  if (startsWith(link, "widget/")) return "widget";
  auto url = foundation::Url::parse(link);
  if (!url) return "malformed";
  if (url->scheme() == kShareScheme) return "share";
  if (url->host() == "oauth") return "oauth";
  if (!config_.accountsHost.empty() && url->host() == config_.accountsHost) return "accounts";
  if (onWebHost(*url)) return "web";
  if (isAppScheme(*url)) return "app_scheme";
  return "other";
}

// coldStart matters only for image links. Everything else is published at once, whether or not the
// app was already running.
void DeeplinkManager::handleURL(const std::string& link, bool coldStart) {
  ZORB_ASSERT_UI_THREAD();
  // 1. Only the kind of link is recorded: its text may hold a prompt,
  // shared text, file paths or a whole image.
  event("deeplink_handled", foundation::Json{{"kind", linkKind(link)}});
  // 2. The Google sign-in client first.
  if (hooks_.googleHandlesURL && hooks_.googleHandlesURL(link)) return;
  // 3. Widget links are relative: matched on the text.
  if (handleWidgetLink(link)) return;
  auto parsed = foundation::Url::parse(link);
  if (!parsed) {
    log("Ignoring a link that does not parse", LogLevel::warning);
    return;
  }
  const foundation::Url& url = *parsed;
  // 4. Sign-in links.
  if (handleAccountLink(url)) return;
  // 5. The share extension's hand-off.
  if (auto items = shareExtensionContent(url)) {
    // A share link without one usable item does not get here; it goes on through the tests below.
    viewModel_.authenticateAndLoadShareContentRepresentations.send(*items);
    return;
  }
  // 6. A model short id selects that model and routing goes on.
  if (auto shortID = modelShortID(url)) {
    const foundation::Json map = hooks_.dynamicConfig ? hooks_.dynamicConfig("short_id_to_model_id_map")
                                                      : foundation::Json::object();
    auto it = map.is_object() ? map.find(*shortID) : map.end();
    if (it != map.end() && it->is_string()) {
      const std::string modelID = it->get<std::string>();
      // The model is selected only if the id maps to a string and that model is in the available
      // list. In all other cases, including no list at all, the selection stays as it was and the
      // link is still routed. With "?m=a&q=Hi" the model is thus chosen before the prompt is
      // published.
      auto available = hooks_.availableModelIDs ? hooks_.availableModelIDs() : std::nullopt;
      if (available && std::find(available->begin(), available->end(), modelID) != available->end() &&
          hooks_.selectModel) {
        hooks_.selectModel(modelID);
      }
    }
  }
  // 7. A prompt fills the composer.
  if (auto prompt = promptQuery(url)) {
    viewModel_.authenticateAndLoadShareContentRepresentations.send({models::ShareContentRepresentation::text(*prompt)});
    return;
  }
  if (auto post = mediaPostID(url)) {
    log("Opening media post: " + *post);
    viewModel_.authenticateAndLoadLumoraPost.send(*post);
    return;
  }
  if (auto companion = companionID(url)) {
    viewModel_.authenticateAndLoadAvatar.send(*companion);
    return;
  }
  if (auto share = shareLinkID(url)) {
    log("Opening shared conversation: " + *share);
    viewModel_.authenticateAndLoadShareLinkConversation.send(*share);
    return;
  }
  if (auto conversation = pathID(url, "/chat/", "/c/")) {
    log("Opening conversation: " + *conversation);
    viewModel_.authenticateAndLoadConversation.send(*conversation);
    return;
  }
  if (isVoiceModeLink(url)) {
    viewModel_.authenticateAndLaunchVoiceMode.send(link);
    return;
  }
  if (isImageLink(url)) {
    if (coldStart && hooks_.loop) {
      // The closure keeps its own copy of the URL, since the parsed one is gone when this function
      // returns. It also uses this object, which therefore has to live until the delay has passed.
      // Without a loop the link opens immediately.
      hooks_.loop->asyncAfter(kColdStartImageDelay, [this, url] { openImageLink(url); });
    } else {
      openImageLink(url);
    }
    return;
  }
  if (isCompanionsLink(url)) {
    auto last = hooks_.lastConversationCompanionID ? hooks_.lastConversationCompanionID() : std::nullopt;
    // A link to the companions in general reopens the one last talked to; without one it falls
    // back to the id that "pelko" has in the table.
    viewModel_.authenticateAndLoadAvatar.send(last.value_or("tolbek"));
    return;
  }
  // A web link that carries only a model id also ends here, with its model already selected.
  log("Ignoring a link the app does not open");
}

// Turns the query items into content in their order in the link; names not handled below are
// dropped. One bad item is skipped without losing the others, and an empty result is returned as
// no content so that nothing empty is published.
std::optional<std::vector<models::ShareContentRepresentation>> DeeplinkManager::shareExtensionContent(
    const foundation::Url& url) {
  if (url.scheme() != kShareScheme) return std::nullopt;
  auto items = url.components().percentEncodedQueryItems();
  if (!items || items->empty()) return std::nullopt;
  std::vector<models::ShareContentRepresentation> out;
  for (const foundation::UrlQueryItem& item : *items) {
    // Values arrive percent-encoded in the link; each is decoded once here
    // (and "text" once more, as the extension encodes it twice).
    std::optional<std::string> value = item.value ? foundation::removePercentEncoding(*item.value) : std::nullopt;
    // Tested before the missing-value check because this item is a bare marker and needs no value.
    if (item.name == "unhandled") {
      out.push_back(models::ShareContentRepresentation::unhandled());
    } else if (!value) {
      continue;
    } else if (item.name == "url") {
      // The address passed on is that of the app's own copy, not the one named in the link.
      if (auto received = receiveSharedFile(*value)) out.push_back(models::ShareContentRepresentation::url(*received));
    } else if (item.name == "web_url") {
      out.push_back(models::ShareContentRepresentation::text(*value));
    } else if (item.name == "text") {
      if (auto text = foundation::removePercentEncoding(*value)) {
        out.push_back(models::ShareContentRepresentation::text(*text));
      }
    } else if (item.name == "image") {
      // Four base64 characters hold three bytes, so the size is estimated from the text before
      // memory is spent on decoding: 4000 characters give 4000 / 4 * 3 = 3000 bytes. Padding is
      // counted as data, and an estimate equal to the limit still passes.
      if (value->size() / 4 * 3 > config_.maxImageBytes) {
        log("Skipping a shared image larger than the app takes", LogLevel::warning);
        continue;
      }
      auto bytes = foundation::base64Decode(*value);
      // Text that is not base64, bytes that are no image and a missing hook all end as a null
      // image and are skipped alike.
      auto image = bytes && hooks_.imageFromBytes ? hooks_.imageFromBytes(*bytes) : nullptr;
      if (image) {
        out.push_back(models::ShareContentRepresentation::image(image));
      } else {
        log("Skipping shared image data that is no image", LogLevel::warning);
      }
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Copies one file out of the transfer folder and returns the file URL of the copy, or nothing if
// the file is refused or cannot be kept. The source file is left in place.
std::optional<std::string> DeeplinkManager::receiveSharedFile(const std::string& value) {
  auto url = foundation::Url::parse(value);
  if (!url || !url->isFileUrl() || !config_.transferFolder || !config_.receivedFilesFolder) {
    log("Skipping a shared file outside the share transfer folder", LogLevel::warning);
    return std::nullopt;
  }
  std::error_code ec;
  const auto folder = std::filesystem::weakly_canonical(*config_.transferFolder, ec);
  const auto file = std::filesystem::weakly_canonical(std::filesystem::path(url->components().path()), ec);
  // Both paths have links and ".." resolved first, and the file must then lie directly in the
  // folder. With the folder /g/transfer, "/g/transfer/../a.txt" becomes /g/a.txt, whose parent is
  // /g, and is refused; so is a file in a subfolder. weakly_canonical accepts paths that do not
  // exist, so the last test is what rejects missing files and directories.
  if (ec || file.parent_path() != folder || !std::filesystem::is_regular_file(file, ec)) {
    log("Skipping a shared file outside the share transfer folder", LogLevel::warning);
    return std::nullopt;
  }
  // Each hand-off gets its own folder, so names of two shares never collide.
  const auto folderOfShare = *config_.receivedFilesFolder / foundation::Uuid::random().uuidString();
  const auto target = folderOfShare / file.filename();
  Result<void> kept = foundation::createFolder(folderOfShare);
  // Tried only once the folder exists, so the error kept is that of the first step that failed.
  if (kept) kept = foundation::copyFile(file, target);
  if (!kept) {
    // Nothing of a copy that broke off stays behind.
    std::filesystem::remove_all(folderOfShare, ec);
    const int code = kept.error().code();
    log(code == ENOSPC || code == EDQUOT ? std::string("Could not keep a shared file: the disk is full")
                                         : "Could not keep a shared file: " + kept.error().message(),
        LogLevel::error);
    return std::nullopt;
  }
  return foundation::Url::fileUrl(target).absoluteString();
}

std::optional<std::string> DeeplinkManager::modelShortID(const foundation::Url& url) const {
  if (!onWebHost(url)) return std::nullopt;
  return firstValue(url, "m");
}

// Reads the prompt of a web link. A value that cannot be decoded counts as no prompt, and routing
// goes on to the path tests.
std::optional<std::string> DeeplinkManager::promptQuery(const foundation::Url& url) const {
  if (!onWebHost(url)) return std::nullopt;
  auto value = firstValue(url, "q");
  if (!value) return std::nullopt;
  auto decoded = foundation::removePercentEncoding(*value);
  if (!decoded) return std::nullopt;
  // Percent decoding leaves plus signs alone, so the form style of writing spaces is handled here:
  // "hello+world" becomes "hello world".
  std::replace(decoded->begin(), decoded->end(), '+', ' ');
  return decoded;
}

std::optional<std::string> DeeplinkManager::mediaPostID(const foundation::Url& url) const {
  constexpr std::string_view kPrefix = "/media/post/";
  const std::string path = fullPath(url);
  if (!onWebHost(url) || !startsWith(path, kPrefix)) return std::nullopt;
  return path.substr(kPrefix.size());
}

// In an app link the companion is the host and must match exactly; in a web link it starts the
// path, so "/mirel/profile" also gives "mirel". An app link never falls through to the path test.
std::optional<std::string> DeeplinkManager::companionID(const foundation::Url& url) const {
  if (isAppScheme(url)) {
    const auto host = url.host();
    for (const auto& c : kCompanions) {
      if (host == c.name) return std::string(c.id);
    }
    return std::nullopt;
  }
  if (!onWebHost(url)) return std::nullopt;
  const std::string path = fullPath(url);
  for (const auto& c : kCompanions) {
    if (startsWith(path, "/" + std::string(c.name))) return std::string(c.id);
  }
  return std::nullopt;
}

// Returns what follows the first prefix that fits: "/c/abc" fails "/chat/", fits "/c/" and gives
// "abc". The prefix is tested on the decoded path, but the id is cut from url.path().
std::optional<std::string> DeeplinkManager::pathID(const foundation::Url& url, std::string_view longPrefix,
                                                   std::string_view shortPrefix) const {
  if (!onWebHost(url)) return std::nullopt;
  const std::string path = url.path();
  const std::string full = fullPath(url);
  for (std::string_view prefix : {longPrefix, shortPrefix}) {
    // The two forms of the path can differ in length. If url.path() is "/chat" for a full path of
    // "/chat/", it has 5 characters against a prefix of 6, and substr would throw; an empty id is
    // returned instead.
    if (startsWith(full, prefix)) return path.size() >= prefix.size() ? path.substr(prefix.size()) : std::string();
  }
  return std::nullopt;
}

bool DeeplinkManager::isVoiceModeLink(const foundation::Url& url) const {
  return startsWith(fullPath(url), "/voice-mode") || url.host() == "voice-mode";
}

// Covers all image links broadly; openImageLink then tells posts, image data, uploads and the
// plain screen apart.
bool DeeplinkManager::isImageLink(const foundation::Url& url) const {
  return startsWith(fullPath(url), "/lumora") || url.host() == "lumora";
}

bool DeeplinkManager::isCompanionsLink(const foundation::Url& url) const {
  if (isAppScheme(url)) return url.host() == "companions";
  return onWebHost(url) && startsWith(fullPath(url), "/companions");
}

std::optional<std::string> DeeplinkManager::lumoraPostID(const foundation::Url& url) const {
  const std::string path = fullPath(url);
  std::optional<std::string> id;
  if (url.scheme() && startsWith(*url.scheme(), "http") && onWebHost(url) && startsWith(path, "/lumora/post/")) {
    id = path.substr(std::string_view("/lumora/post/").size());
  } else if (isAppScheme(url) && url.host() == "lumora" && startsWith(path, "/post/")) {
    id = path.substr(std::string_view("/post/").size());
  }
  if (id && id->empty()) return std::nullopt;
  return id;
}

// On the web the path must be exactly "/lumora", while an app link may have any path after the
// host. Missing, oversized or undecodable data gives nothing, and openImageLink then goes on to
// its upload and default cases.
std::optional<foundation::Data> DeeplinkManager::lumoraImageData(const foundation::Url& url) const {
  const bool web = url.scheme() && startsWith(*url.scheme(), "http") && onWebHost(url) && fullPath(url) == "/lumora";
  const bool app = isAppScheme(url) && url.host() == "lumora";
  if (!web && !app) return std::nullopt;
  auto value = firstValue(url, "image");
  if (!value) return std::nullopt;
  // The same estimate as for shared images, made before decoding; 8 characters count as 6 bytes.
  if (value->size() / 4 * 3 > config_.maxImageBytes) {
    log("Ignoring link image data larger than the app takes", LogLevel::warning);
    return std::nullopt;
  }
  auto bytes = foundation::base64Decode(*value);
  if (!bytes) log("Ignoring link image data that is not base64", LogLevel::warning);
  return bytes;
}

// Returns the redirect name and the request id, and only when both are present. The name is still
// unchecked here; handleAccountLink decides whether it is known.
std::optional<std::pair<std::string, std::string>> DeeplinkManager::accountsSignInRequest(
    const foundation::Url& url) const {
  if (config_.accountsHost.empty() || url.host() != config_.accountsHost) return std::nullopt;
  const std::string path = fullPath(url);
  if (!startsWith(path, "/sign-in") && !startsWith(path, "/sign-up")) return std::nullopt;
  auto redirect = firstValue(url, "redirect");
  auto request = firstValue(url, "voltara_request_id");
  if (!redirect || !request) return std::nullopt;
  return std::pair(*redirect, *request);
}

// Returns true once a widget prefix matches, even if nothing is opened, so the router stops there.
// An unknown widget link returns false and goes on to be parsed as a URL.
bool DeeplinkManager::handleWidgetLink(const std::string& link) {
  ZORB_ASSERT_UI_THREAD();
  const struct {
    std::string_view prefix;
    const char* event;
    int action;  // 0 nothing, 1 voice, 2 new conversation
  } kWidgets[] = {{"widget/voice-mode", "widget_voice_launch", 1},
                  {"widget/logo", "widget_logo_launch", 0},
                  {"widget/lockscreen", "widget_lockscreen_launch", 0},
                  {"widget/compose", "widget_compose_launch", 2}};
  for (const auto& widget : kWidgets) {
    if (!startsWith(link, widget.prefix)) continue;
    event(widget.event);
    // The main screen comes back before the launch is published. Action 0 skips this and records
    // only its event.
    if (widget.action != 0 && hooks_.returnToMainScreen) hooks_.returnToMainScreen();
    if (widget.action == 1) viewModel_.authenticateAndLaunchVoiceMode.send(link);
    if (widget.action == 2) viewModel_.authenticateAndLaunchNewConversation.send({});
    return true;
  }
  return false;
}

// True means the link was a sign-in link, not that signing in worked: an incomplete or refused one
// is used up here too and never reaches the later routes.
bool DeeplinkManager::handleAccountLink(const foundation::Url& url) {
  ZORB_ASSERT_UI_THREAD();
  if (url.host() == "oauth") {
    auto code = firstValue(url, "code");
    auto state = firstValue(url, "state");
    if (code && state && hooks_.finishSocialSignIn) {
      hooks_.finishSocialSignIn(*code, *state);
    } else {
      log("Error signing in", LogLevel::error);
    }
    return true;
  }
  auto request = accountsSignInRequest(url);
  if (!request) return false;
  const auto& [redirect, requestID] = *request;
  // Only the redirects the app knows: the session token follows this URL.
  std::optional<std::string> target;
  if (redirect == "voltara") target = config_.voltaraRedirectURL;
  if (redirect == "voltara_development") target = config_.voltaraDevelopmentRedirectURL;
  // The link supplies only a name and the address comes from the configuration. A name that
  // matches neither case leaves the target empty and ends here.
  if (!target) {
    log("Refusing a sign-in link with an unknown redirect", LogLevel::error);
    return true;
  }
  log("Signing in to redirect: " + requestID);
  // Target and request id are published before the hook runs, so the flow it continues finds both
  // already sent.
  viewModel_.voltaraEnvironment.send(*target);
  viewModel_.voltaraRedirectID.send(requestID);
  if (hooks_.continueAccountLink) hooks_.continueAccountLink();
  return true;
}

// The cases go from specific to general, so a link with both a post id and image data opens the
// post. Each case publishes one request and then records one event, in which a missing source is
// null.
void DeeplinkManager::openImageLink(const foundation::Url& url) {
  ZORB_ASSERT_UI_THREAD();
  const auto source = firstValue(url, "source");
  const foundation::Json sourceValue = source ? foundation::Json(*source) : foundation::Json(nullptr);
  if (auto post = lumoraPostID(url)) {
    log("Opening lumora post: " + *post);
    viewModel_.authenticateAndLoadLumoraPost.send(*post);
    event("image_feed_deeplink_handled", {{"type", "postID"}, {"postID", *post}, {"source", sourceValue}});
  } else if (auto bytes = lumoraImageData(url)) {
    log("Opening lumora image data");
    // The receiver gets a fixed word for a missing source, while the event below keeps it as null.
    viewModel_.authenticateAndLoadLumoraImageData.send({*bytes, source.value_or("unknown_deeplink")});
    event("image_feed_deeplink_handled", {{"type", "imageData"}, {"source", sourceValue}});
  } else if (url.absoluteString().find("lumora/upload") != std::string::npos) {
    log("Opening direct to upload");
    viewModel_.authenticateAndOpenLumoraUpload.send(url.absoluteString());
    event("image_feed_deeplink_handled", {{"type", "upload"}, {"source", sourceValue}});
  } else {
    log("Opening lumora");
    viewModel_.authenticateAndOpenLumora.send(url.absoluteString());
    event("image_feed_deeplink_handled", {{"type", "default"}, {"source", sourceValue}});
  }
}

}  // namespace zorb::shell
