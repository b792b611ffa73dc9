// MediaShareActions: what each destination of the media share sheet does:
// the post to the social network (its composer opened by deep link with the
// post text, the photo-library identifier and the post link), the hand-off
// to Instagram, the short-video app's share request, copying the post link,
// "More" (the system share sheet with the link) and the media file
// fallback; plus the media post, post link, tracking id, watermark and
// photo-library steps behind them, and the share events.
//
// Every outside text enters the deep link as a query value (see
// share_links.h). One sheet creates at most one media post (`savedPost`).
// Files saved to the photo library are remembered in the engine's
// identifier map so they are not saved twice.
//
// Lives on the main loop. Flows run as main-loop tasks that keep the
// actions alive until they end; `dismiss` closes the sheet.
//
//   auto actions = std::make_shared<MediaShareActions>(loop, services, media, prompt, item);
//   actions->shareOnVane(media.postID);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/imagegen/share/instagram_hand_off.h"
#include "app/imagegen/share/shareable_media.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/photos/photo_media_saver.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/shortvideo/short_video_share_sdk.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/timeline.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::imagegen {

inline constexpr std::string_view kAddTrackingIDGate = "ios_lumora_add_tid";
inline constexpr std::string_view kStitchingWatermarkGate = "ios_lumora_enable_stitching_watermark";

using ShareEventProperties = std::map<std::string, std::optional<std::string>>;

class MediaShareActions : public std::enable_shared_from_this<MediaShareActions> {
 public:
  struct Services {
    ui::SystemRecorder* system = nullptr;  // URLs, pasteboard and share sheets
    ui::Timeline* timeline = nullptr;      // the copy-link dismissal
    std::function<bool(std::string_view gate)> checkGate;
    std::function<featureflags::ParameterStore()> lumoraParameters;
    // None without a signed-in session model.
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
    photos::PhotoMediaSaver* photos = nullptr;
    // The engine's map from a local file to its photo-library identifier;
    // none counts as empty and records nothing.
    std::map<std::string, std::string>* identifiers = nullptr;
    // The engine's end-card stitching; none gives no watermark.
    std::function<runtime::Task<Result<std::string>>(std::string videoPath)> addEndCard;
    shortvideo::ShortVideoShareSdk* shortVideo = nullptr;
    InstagramHandOff* instagram = nullptr;
    std::function<void(const std::string& name, const ShareEventProperties& properties)> logEvent;
    std::function<void(const std::string& line)> console;
    std::function<void(const std::string& line)> log;  // the app log (information level)
    std::function<void()> dismiss;
  };

  MediaShareActions(runtime::MainLoop& loop, Services services, ShareableMedia media, std::string prompt,
                    LumoraImage item);

  const ShareableMedia& media() const { return media_; }
  bool isVaneLoading() const { return isVaneLoading_; }
  bool isTikTokLoading() const { return isTikTokLoading_; }
  // The media post this sheet created or fetched; null before there is one.
  const MediaPost* savedPost() const { return savedPost_ ? &*savedPost_ : nullptr; }

  // The destinations' tap handlers.
  void shareOnVane(std::optional<std::string> postID);
  void shareToInstagram();
  void shareToTikTok();
  void shareMore();
  // The copy row's action: puts the post link on the pasteboard and closes
  // the sheet 1 s later; fails when no link can be made.
  runtime::Task<Result<void>> copyPostLink();

  // Steps, public for the tools and the tests.
  void shareMediaFile();
  runtime::Task<Result<std::string>> mediaPostID();
  runtime::Task<Result<MediaPost>> fetchOrCreateMediaPost();
  runtime::Task<std::optional<std::string>> createPostLink(std::string postID);
  std::optional<std::string> addingTrackingID(const std::string& link) const;
  runtime::Task<std::optional<std::string>> watermarkedVideoURL(std::string videoPath);
  // The identifier of the saved asset, or none when refused or failed.
  std::optional<std::string> saveToPhotoLibrary(const std::string& fileURL);
  // The short-video kit's answer, into the app log.
  static void handleTikTokShareResponse(const shortvideo::ShortVideoResponse& response,
                                        const std::function<void(const std::string&)>& log);

 private:
  static runtime::Task<void> vaneFlow(std::shared_ptr<MediaShareActions> self, std::optional<std::string> postID);
  static runtime::Task<void> instagramFlow(std::shared_ptr<MediaShareActions> self);
  static runtime::Task<void> tikTokFlow(std::shared_ptr<MediaShareActions> self);
  static runtime::Task<void> moreFlow(std::shared_ptr<MediaShareActions> self);
  void openVaneComposer(const std::optional<std::string>& localIdentifier, const std::string& text,
                        const std::optional<std::string>& postLink, const ShareEventProperties& properties);
  void sendShortVideoRequest(const std::string& identifier);
  ShareEventProperties properties(std::string type, const std::optional<std::string>& postLink) const;
  void logShared(const ShareEventProperties& properties) const;
  std::optional<std::string> knownIdentifier(const std::string& fileURL) const;
  void print(const std::string& line) const;

  runtime::MainLoop& loop_;
  Services services_;
  ShareableMedia media_;
  std::string prompt_;
  LumoraImage item_;
  bool isVaneLoading_ = false;
  bool isTikTokLoading_ = false;
  std::optional<MediaPost> savedPost_;
};

}  // namespace zorb::imagegen
