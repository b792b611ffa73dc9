// ClipShareDestinations: where an exported companion clip can go, at the
// bottom of the export sheet: a post on the maker's social network
// ("Vane"), the short-video service ("TikTok"), Instagram Reels and the
// system share sheet ("More"). It decides which show and which are enabled
// (Vane and TikTok need the clip saved to the photo library), runs a
// destination's hand-off and then records "avatar_share_to_sheet" with the
// companion and the route, even when the hand-off did nothing.
//
// The share text goes into the post link as one encoded query value, so
// "&", "=", "#" or "+" in it stay text and cannot cut or change the link.
//
// Threading: lives on the main loop. Ownership: borrows everything in its
// environment, which must outlive it.
//
//   ClipShareDestinations row(environment, clip, identifier);
//   for (const auto& d : row.destinations()) ...;
//   row.tap(ClipShareRoute::vane);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/config/avatar_config.h"

namespace zorb::featureflags {
class FeatureFlagClient;
}
namespace zorb::telemetry {
class ZorbAnalytics;
}
namespace zorb::ui {
class SystemRecorder;
}

namespace zorb::companions {

enum class ClipShareRoute { vane, tiktok, instagram, sheet };

struct ClipShareDestination {
  ClipShareRoute route;
  std::string title;
  std::string imageAsset;
  double iconInset = 0;
  std::string routeName;  // the analytics route
  bool enabled = true;
  double opacity = 1;
  bool operator==(const ClipShareDestination&) const = default;
};

// The short-video service's share SDK: a request of photo-library local
// identifiers, a media type and a redirect URI, answered once.
class ShortVideoShareSdk {
 public:
  struct Request {
    std::vector<std::string> localIdentifiers;
    int mediaType = 1;  // video
    std::string redirectURI;
  };
  struct Response {
    int errorCode = 0;
    int shareState = 0;
  };
  virtual ~ShortVideoShareSdk() = default;
  virtual void send(Request request, std::function<void(Response)> completion) = 0;
};

// The SDK as this device has it: it records each request and keeps its
// completion for whoever plays the service's part.
class RecordingShortVideoShareSdk final : public ShortVideoShareSdk {
 public:
  struct Sent {
    Request request;
    std::function<void(Response)> completion;
  };
  void send(Request request, std::function<void(Response)> completion) override {
    sent.push_back({std::move(request), std::move(completion)});
  }
  std::vector<Sent> sent;
};

struct ClipShareEnvironment {
  ui::SystemRecorder* system = nullptr;  // URLs opened, share sheets, pasteboard
  featureflags::FeatureFlagClient* featureFlags = nullptr;
  telemetry::ZorbAnalytics* analytics = nullptr;
  ShortVideoShareSdk* shortVideo = nullptr;
  // The selected companion's id (none when no companion is selected).
  std::function<std::optional<std::string>()> selectedCompanionID;
  // The companion characters of the voice manager's companion model; none
  // without a model.
  std::function<std::optional<std::vector<AvatarCharacter>>()> characters;
  // Whether the "VoicePreview" picture is in the app's assets.
  bool hasPreviewImage = true;
  // Settings: the app's download page, its identifier with the Reels
  // service's parent platform and its client key with the short-video
  // service.
  std::string downloadLink = "https://zorb.app/download";
  std::string appIdentifier = "app.zorb.ios";
  std::string shortVideoClientKey = "qzkvtrmwplxbhdne";
  // One app log line; the app log when empty.
  std::function<void(const std::string& line, bool error)> log;
};

class ClipShareDestinations {
 public:
  static constexpr const char* kEventName = "avatar_share_to_sheet";
  static constexpr const char* kSheetTitle = "Share this Zorb conversation";

  ClipShareDestinations(ClipShareEnvironment environment, std::filesystem::path videoURL,
                        std::optional<std::string> localVideoIdentifier);

  // The row, in order, for the clip's state now.
  std::vector<ClipShareDestination> destinations() const;
  // A tap: the destination's hand-off, then the analytics event. A disabled
  // destination takes no tap.
  void tap(ClipShareRoute route);

  void setLocalVideoIdentifier(std::optional<std::string> identifier) { localVideoIdentifier_ = std::move(identifier); }

  // "quillet://post?text=<text>&asset_id=<identifier>", both encoded as
  // query values.
  static std::string vanePostLink(const std::string& text, const std::string& identifier);
  // The Reels share link, when Instagram and its Reels composer can open.
  std::optional<std::string> reelsLink() const;

 private:
  std::optional<AvatarCharacter> character() const;
  std::string selectedCompanion() const;
  void shareToVane();
  void shareToTikTok();
  void shareToReels();
  void shareToSystemSheet();
  void log(const std::string& line, bool error) const;

  ClipShareEnvironment env_;
  std::filesystem::path videoURL_;
  std::optional<std::string> localVideoIdentifier_;
};

}  // namespace zorb::companions
