/*
 * The tap handlers spawn detached tasks that hold a shared pointer to the object, so it must be
 * owned by a shared_ptr and it stays alive until its flow ends. Copying and More resolve a post
 * identifier through mediaPostID() and pass it to createPostLink(); the flows that need a library
 * asset consult the identifier map before saving. Many missing services and failed steps degrade
 * instead of stopping the share: no link, no watermark, or the plain media file in the system
 * share sheet. The loading flags are set at the tap and cleared inside the flow.
 */
#include "app/imagegen/share/media_share_actions.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/imagegen/share/share_links.h"
#include "app/imagegen/share/share_text_template.h"
#include "platform/foundation/url.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

MediaShareActions::MediaShareActions(runtime::MainLoop& loop, Services services, ShareableMedia media,
                                     std::string prompt, LumoraImage item)
    : loop_(loop),
      services_(std::move(services)),
      media_(std::move(media)),
      prompt_(std::move(prompt)),
      item_(std::move(item)) {}

void MediaShareActions::print(const std::string& line) const {
  if (services_.console) {
    services_.console(line);
  } else {
    std::cerr << line << "\n";
  }
}

// The share's own keys go in first because emplace() leaves an existing key alone, which is what
// lets them win over the item's. Without a link, no post_link entry is added here, rather than an
// empty one.
ShareEventProperties MediaShareActions::properties(std::string type, const std::optional<std::string>& postLink) const {
  ShareEventProperties props{{"type", std::move(type)}, {"media", std::string(media_.kindName())}};
  if (postLink) props["post_link"] = *postLink;
  // The item's properties fill in; the share's own keys win.
  for (const auto& [key, value] : item_.analyticsProperties()) props.emplace(key, value);
  return props;
}

void MediaShareActions::logShared(const ShareEventProperties& props) const {
  if (services_.logEvent) services_.logEvent("image_feed_media_shared", props);
}

// The lookup is by the exact path string, so a stitched copy of a video at another path has its
// own entry, separate from the original's.
std::optional<std::string> MediaShareActions::knownIdentifier(const std::string& fileURL) const {
  if (!services_.identifiers) return std::nullopt;
  auto it = services_.identifiers->find(fileURL);
  if (it == services_.identifiers->end()) return std::nullopt;
  return it->second;
}

// --- Social network -----------------------------------------------------------

void MediaShareActions::shareOnVane(std::optional<std::string> postID) {
  loop_.assertCurrent();
  isVaneLoading_ = true;
  runtime::spawnDetached(loop_, vaneFlow(shared_from_this(), std::move(postID)));
}

// Only a post identifier handed in by the caller leads to a link; this flow does not create a
// post. A failed link or a refused library save does not stop it: the missing part is passed on as
// an empty optional and vaneDeepLink() decides what can be built from the rest.
runtime::Task<void> MediaShareActions::vaneFlow(std::shared_ptr<MediaShareActions> self,
                                                std::optional<std::string> postID) {
  const featureflags::ParameterStore parameters =
      self->services_.lumoraParameters ? self->services_.lumoraParameters() : featureflags::ParameterStore();
  const std::string text = shareText(self->prompt_, parameters);
  std::optional<std::string> link;
  if (postID) link = co_await self->createPostLink(*postID);
  const ShareEventProperties props = self->properties("vane", link);
  std::optional<std::string> identifier = self->knownIdentifier(self->media_.fileURL);
  // Saving is tried only for a file with no remembered identifier, so sharing the same file again
  // does not add a second asset to the library.
  if (!identifier) identifier = self->saveToPhotoLibrary(self->media_.fileURL);
  self->openVaneComposer(identifier, text, link, props);
}

void MediaShareActions::openVaneComposer(const std::optional<std::string>& localIdentifier, const std::string& text,
                                         const std::optional<std::string>& postLink,
                                         const ShareEventProperties& props) {
  // Cleared before any of the returns below, so each way out ends the loading state.
  isVaneLoading_ = false;
  const std::optional<std::string> deepLink = vaneDeepLink(text, localIdentifier, postLink);
  if (!deepLink) {
    // With no deep link to open, the media file goes to the system share sheet instead. This path
    // neither logs the share event nor calls dismiss.
    shareMediaFile();
    return;
  }
  if (!foundation::Url::parse(*deepLink).ok()) return;
  logShared(props);
  print((localIdentifier ? "Opening deeplink URL with local identifier: " : "Opening deeplink URL - encoded url only: ") +
        *deepLink);
  if (services_.system) services_.system->openURL(*deepLink);
  if (services_.dismiss) services_.dismiss();
}

// --- Instagram ------------------------------------------------------------------

void MediaShareActions::shareToInstagram() {
  loop_.assertCurrent();
  // The event is logged at the tap and without a link, so it records the chosen destination and
  // not a finished hand-off.
  logShared(properties("instagram", std::nullopt));
  runtime::spawnDetached(loop_, instagramFlow(shared_from_this()));
}

runtime::Task<void> MediaShareActions::instagramFlow(std::shared_ptr<MediaShareActions> self) {
  if (self->media_.isVideo()) {
    // Stitching is awaited before the hand-off. An empty result, from a closed gate or a failure,
    // means the original file is sent.
    auto marked = co_await self->watermarkedVideoURL(self->media_.fileURL);
    if (self->services_.instagram) self->services_.instagram->shareVideoToInstagramReels(marked.value_or(self->media_.fileURL));
  } else if (self->services_.instagram) {
    self->services_.instagram->shareImageToInstagramStories(self->media_.uiImage);
  }
  if (self->services_.dismiss) self->services_.dismiss();
}

// --- Short-video app --------------------------------------------------------------

void MediaShareActions::shareToTikTok() {
  loop_.assertCurrent();
  logShared(properties("tiktok", std::nullopt));
  isTikTokLoading_ = true;
  runtime::spawnDetached(loop_, tikTokFlow(shared_from_this()));
}

// The request refers to its video by photo-library identifier, so the order is fixed: stitch the
// end card, save the resulting file, then send.
runtime::Task<void> MediaShareActions::tikTokFlow(std::shared_ptr<MediaShareActions> self) {
  auto marked = co_await self->watermarkedVideoURL(self->media_.fileURL);
  const std::string url = marked.value_or(self->media_.fileURL);
  // Looked up by the path really being shared. Using the original path here could find the
  // identifier of the copy without the end card.
  std::optional<std::string> identifier = self->knownIdentifier(url);
  if (!identifier) identifier = self->saveToPhotoLibrary(url);
  self->isTikTokLoading_ = false;
  // Without an identifier there is nothing to send; the sheet stays open with its loading state
  // already cleared.
  if (!identifier) co_return;
  self->sendShortVideoRequest(*identifier);
  if (self->services_.dismiss) self->services_.dismiss();
}

void MediaShareActions::sendShortVideoRequest(const std::string& identifier) {
  if (!services_.shortVideo) return;
  services_.shortVideo->send({{identifier}, shortvideo::ShortVideoMediaType::video, std::string(kTikTokRedirectURI)},
                             [log = services_.log](const shortvideo::ShortVideoResponse& response) {
                               handleTikTokShareResponse(response, log);
                             });
}

void MediaShareActions::handleTikTokShareResponse(const shortvideo::ShortVideoResponse& response,
                                                  const std::function<void(const std::string&)>& log) {
  // Answers to anything other than a share request are ignored.
  if (!response.isShareResponse || !log) return;
  if (response.errorCode == 0) {
    log("Share succeeded!");
  } else {
    log("Share Failed! Error Code: " + std::to_string(response.errorCode) +
        " Share State: " + std::to_string(response.shareState));
  }
}

// --- Copy link and More -------------------------------------------------------------

runtime::Task<Result<void>> MediaShareActions::copyPostLink() {
  loop_.assertCurrent();
  // Keeps the object alive across the awaits below, since a member coroutine holds only a plain
  // this pointer.
  auto self = shared_from_this();
  auto postID = co_await mediaPostID();
  if (!postID.ok()) co_return postID.error();
  auto link = co_await createPostLink(*postID);
  // createPostLink() has already reported the cause of a backend failure, so only a general error
  // is returned. It is enough for CopyLinkRow, which looks only at whether the result is ok.
  if (!link) co_return Error("ZorbError", "noData");
  logShared(properties("copy_link", link));
  if (services_.system) services_.system->pasteboard.setItems({{{"public.url", *link}}});
  if (services_.timeline) {
    std::weak_ptr<MediaShareActions> weak = self;
    // The weak pointer keeps the pending timer from prolonging the object's life. One second is
    // shorter than the row's 2.5 s copied state, so the sheet is asked to close while the row
    // still shows success.
    services_.timeline->post(1.0, [weak] {
      if (auto s = weak.lock(); s && s->services_.dismiss) s->services_.dismiss();
    });
  }
  co_return Result<void>();
}

void MediaShareActions::shareMore() { runtime::spawnDetached(loop_, moreFlow(shared_from_this())); }

// Either failure, no post or no link, falls back to sharing the media file itself, so the user
// still gets a share sheet.
runtime::Task<void> MediaShareActions::moreFlow(std::shared_ptr<MediaShareActions> self) {
  auto postID = co_await self->mediaPostID();
  if (!postID.ok()) {
    self->shareMediaFile();
    co_return;
  }
  auto link = co_await self->createPostLink(*postID);
  if (!link) {
    self->shareMediaFile();
    co_return;
  }
  self->logShared(self->properties("more_link", link));
  if (!self->services_.system) co_return;
  ui::ShareRecord record;
  record.items = {*link};
  std::weak_ptr<MediaShareActions> weak = self;
  // The system sheet may finish long after this flow has ended, so the callback holds the object
  // weakly and carries its own copy of the link. The completion event is logged only when an
  // activity was named and completed; a cancelled sheet logs nothing more.
  record.activityCompletion = [weak, link = *link](std::optional<std::string> activity, bool completed) {
    auto s = weak.lock();
    if (!s || !completed || !activity || !s->services_.logEvent) return;
    ShareEventProperties props = s->properties("more_link", link);
    props["destination_identifier"] = *activity;
    s->services_.logEvent("image_feed_media_shared_completion", props);
  };
  self->services_.system->shares.push_back(std::move(record));
}

void MediaShareActions::shareMediaFile() {
  loop_.assertCurrent();
  if (!services_.system) return;
  ui::ShareRecord record;
  record.items = {media_.fileURL};
  services_.system->shares.push_back(std::move(record));
}

// --- Posts and links ------------------------------------------------------------------

runtime::Task<Result<std::string>> MediaShareActions::mediaPostID() {
  loop_.assertCurrent();
  // A post identifier that came with the media is used as it is, with no backend call.
  if (media_.postID) co_return *media_.postID;
  auto post = co_await fetchOrCreateMediaPost();
  if (!post.ok()) co_return post.error();
  co_return post->id;
}

// Returns the saved post when there is one; otherwise it needs both a media URL and a backend.
// Only a successful answer is stored, so after a failure the next call tries again.
runtime::Task<Result<MediaPost>> MediaShareActions::fetchOrCreateMediaPost() {
  loop_.assertCurrent();
  if (const MediaPost* saved = savedPost()) co_return *saved;
  if (!media_.mediaURL) {
    co_return Error("share", media_.isVideo() ? "Share - no videoURL" : "Share - no imageURL");
  }
  // The backend is asked for on each call and not kept, so a session that appears or ends while
  // the sheet is open is taken into account.
  auto backend = services_.backend ? services_.backend() : nullptr;
  if (!backend) co_return Error("share", "no session");
  const auto type = media_.isVideo() ? MediaPostType::video : MediaPostType::image;
  print("Creating post with " + std::string(media_.isVideo() ? "video" : "image") + " and " + *media_.mediaURL);
  auto self = shared_from_this();
  auto response = co_await backend->media().createMediaPost(type, *media_.mediaURL);
  if (!response.ok()) co_return backend::toError(response.error());
  savedPost_ = std::move(*response);
  co_return *savedPost();
}

// An empty result covers no backend, a failed request and a link that does not parse; only the
// failed request is printed and logged as an error event. Callers choose the fallback.
runtime::Task<std::optional<std::string>> MediaShareActions::createPostLink(std::string postID) {
  loop_.assertCurrent();
  auto backend = services_.backend ? services_.backend() : nullptr;
  if (!backend) co_return std::nullopt;
  auto self = shared_from_this();
  auto link = co_await backend->media().createPostLink(std::move(postID));
  if (!link.ok()) {
    const std::string description = backend::readableDescription(link.error());
    print("Could not create post: " + description);
    if (services_.logEvent) services_.logEvent("image_feed_media_share_create_post_error", {{"error", description}});
    co_return std::nullopt;
  }
  if (!foundation::Url::parse(*link).ok()) co_return std::nullopt;
  print("createPostLink: " + *link);
  // Tracking is optional: with its gate off, or when the identifier cannot be added, the plain
  // link is returned.
  co_return addingTrackingID(*link).value_or(*link);
}

std::optional<std::string> MediaShareActions::addingTrackingID(const std::string& link) const {
  if (!services_.checkGate || !services_.checkGate(kAddTrackingIDGate)) return std::nullopt;
  // The namespace qualifier is needed because this member hides the free function of the same
  // name. A new tracking identifier is made on each call, so two links to one post differ in it.
  auto tracked = imagegen::addingTrackingID(link, newTrackingID());
  if (tracked) print(" -> with tracking ID: " + *tracked);
  return tracked;
}

runtime::Task<std::optional<std::string>> MediaShareActions::watermarkedVideoURL(std::string videoPath) {
  loop_.assertCurrent();
  // Both the stitching service and the gate are required. Returning nothing is not an error here:
  // callers use value_or() to go on with the original path.
  if (!services_.addEndCard || !services_.checkGate || !services_.checkGate(kStitchingWatermarkGate)) {
    co_return std::nullopt;
  }
  // A steady clock is used so that a change of the system time during stitching cannot distort the
  // printed duration.
  const auto started = std::chrono::steady_clock::now();
  auto self = shared_from_this();
  auto stitched = co_await services_.addEndCard(std::move(videoPath));
  if (!stitched.ok()) {
    print("Could not add watermark: " + stitched.error().message());
    co_return std::nullopt;
  }
  std::ostringstream elapsed;
  elapsed << "[" << std::fixed << std::setprecision(2)
          << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << "s]";
  print("Got watermark in " + elapsed.str());
  co_return *stitched;
}

std::optional<std::string> MediaShareActions::saveToPhotoLibrary(const std::string& fileURL) {
  loop_.assertCurrent();
  if (!services_.photos) return std::nullopt;
  // Authorization to add is requested before the file is handed over, and a refusal ends the save
  // without a message.
  if (!photos::allowsAccess(services_.photos->requestAddAuthorization())) return std::nullopt;
  auto saved = services_.photos->addFile(fileURL, media_.isVideo() ? photos::PhotoMediaType::video
                                                                   : photos::PhotoMediaType::image);
  if (!saved.ok()) return std::nullopt;
  // Recorded only after a successful save and under the path that was saved, which is the key
  // knownIdentifier() looks for on the next share.
  if (services_.identifiers) (*services_.identifiers)[fileURL] = *saved;
  print("Success! identifier: " + *saved);
  return *saved;
}

}  // namespace zorb::imagegen
