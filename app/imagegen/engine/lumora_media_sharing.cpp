// LumoraMediaSharing: the share entry, the awaitable loaders and the merge
// of a video with its sound tracks or the end card.
#include <system_error>

#include "app/imagegen/engine/lumora_media_sharing.h"
#include "app/ui/share_image_file.h"
#include "platform/foundation/date.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "platform/media/media_reader.h"
#include "platform/media/video_audio_mixer.h"
#include "platform/media/video_composition.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

namespace {

// A local file path from a file URL or a plain path; none for other URLs.
std::optional<fs::path> localPath(const std::string& text) {
  if (text.rfind("file:", 0) == 0) {
    auto url = foundation::Url::parse(text);
    if (!url) return std::nullopt;
    return fs::path(url->path());
  }
  if (!text.empty() && text.front() == '/') return fs::path(text);
  return std::nullopt;
}

}  // namespace

LumoraMediaSharing::LumoraMediaSharing(runtime::MainLoop& loop, const ImageGenerationDependencies& deps,
                                       fs::path mediaFolder, LumoraImageLoader& loader, LumoraMediaDownloads& downloads)
    : loop_(loop),
      deps_(deps),
      mediaFolder_(std::move(mediaFolder)),
      loader_(&loader),
      downloads_(&downloads),
      self_(std::make_shared<LumoraMediaSharing*>(this)) {}

LumoraMediaSharing::~LumoraMediaSharing() { self_.reset(); }

void LumoraMediaSharing::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (deps_.recordEvent) deps_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

runtime::Task<std::optional<std::string>> LumoraMediaSharing::loadVideoAsync(LumoraImage image) {
  loop_.assertCurrent();
  if (!image.videoURL) co_return std::nullopt;
  std::optional<std::string> postID;
  if (image.associatedPost) postID = image.associatedPost->id;
  LumoraMediaDownloads* downloads = downloads_;
  auto file = co_await runtime::awaitCompletion<std::optional<std::string>>(
      [&](runtime::Completion<std::optional<std::string>> done) {
        downloads->loadVideo(*image.videoURL, postID, [done](std::optional<std::string> file) { done(std::move(file)); });
      });
  co_return file ? std::move(*file) : std::nullopt;
}

runtime::Task<std::optional<ui::Image>> LumoraMediaSharing::loadImageAsync(LumoraImage image) {
  loop_.assertCurrent();
  LumoraImageLoader* loader = loader_;
  auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
      [&](runtime::Completion<std::optional<ui::Image>> done) {
        loader->loadImage(image, [done](std::optional<ui::Image> picture) { done(std::move(picture)); });
      });
  co_return picture ? std::move(*picture) : std::nullopt;
}

runtime::Task<std::vector<std::string>> LumoraMediaSharing::loadAudiosAsync(LumoraImage image) {
  loop_.assertCurrent();
  LumoraMediaDownloads* downloads = downloads_;
  auto files = co_await runtime::awaitCompletion<std::vector<std::string>>(
      [&](runtime::Completion<std::vector<std::string>> done) {
        downloads->loadAudio(image, [done](std::vector<std::string> files) { done(std::move(files)); });
      });
  co_return files ? std::move(*files) : std::vector<std::string>{};
}

runtime::Task<std::optional<std::string>> LumoraMediaSharing::mergedVideo(std::string videoURL,
                                                                              std::vector<std::string> audioURLs) {
  loop_.assertCurrent();
  std::string key = videoURL + "_";
  for (std::size_t i = 0; i < audioURLs.size(); ++i) key += (i ? "_" : "") + audioURLs[i];
  // Merged files share the bounded media folder: one trimmed away is made again.
  if (auto found = compositeVideoKeyToVideoURL_.find(key); found != compositeVideoKeyToVideoURL_.end()) {
    std::error_code missing;
    if (auto path = localPath(found->second); path && fs::exists(*path, missing)) co_return found->second;
  }
  const auto video = localPath(videoURL);
  std::vector<fs::path> audios;
  for (const auto& url : audioURLs) {
    if (auto path = localPath(url)) audios.push_back(*path);
  }
  if (!video || audios.size() != audioURLs.size()) {
    deps_.log.log("Error combining video and audios: not local files", telemetry::LogLevel::error);
    co_return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(mediaFolder_, ec);
  const fs::path output = mediaFolder_ / ("Zorb-Video-" + foundation::Uuid::random().uuidString() + ".mp4");
  std::weak_ptr<LumoraMediaSharing*> weak = self_;
  auto work = [video = *video, audios, output] { return media::VideoAudioMixer::run(video, audios, output); };
  // Awaited apart from the choice: g++ 12 destroys the result of a
  // conditional expression holding `co_await` before it is used.
  media::VideoAudioMixer::Outcome combined;
  if (deps_.workers) {
    combined = co_await runtime::runOn(*deps_.workers, work);
  } else {
    combined = work();
  }
  auto self = weak.lock();
  if (!self) co_return std::nullopt;
  LumoraMediaSharing& me = **self;
  if (!combined.ok()) {
    if (const std::string line = combined.logLine(); !line.empty()) me.deps_.log.log(line, telemetry::LogLevel::error);
    co_return std::nullopt;
  }
  LumoraMediaDownloads::trimFolder(me.mediaFolder_, LumoraMediaDownloads::kDefaultMediaFolderBytes, output);
  const std::string url = LumoraMediaDownloads::fileURLString(output);
  me.compositeVideoKeyToVideoURL_[key] = url;
  co_return url;
}

std::string LumoraMediaSharing::VideoMergeError::description() const {
  switch (kind) {
    case Kind::assetLoadFailed: return "Failed to load asset: " + detail;
    case Kind::assetTrackNotFound: return "Could not find a valid video or audio track in one of the assets.";
    case Kind::exportFailed: return "The video export failed. " + (detail.empty() ? std::string("Unknown error") : detail);
  }
  return detail;
}

runtime::Task<std::variant<std::string, LumoraMediaSharing::VideoMergeError>> LumoraMediaSharing::appendEndCard(
    std::string videoURL) {
  loop_.assertCurrent();
  using Kind = VideoMergeError::Kind;
  std::error_code ec;
  if (deps_.endCard.empty() || !fs::is_regular_file(deps_.endCard, ec)) {
    co_return VideoMergeError{Kind::assetLoadFailed, "Could not find 'ZorbEndCard.mp4' in the app bundle."};
  }
  const auto video = localPath(videoURL);
  if (!video) co_return VideoMergeError{Kind::exportFailed, "the video is not a local file"};
  for (const fs::path& input : {*video, deps_.endCard}) {
    auto reader = media::MediaReader::open(input);
    if (!reader) co_return VideoMergeError{Kind::exportFailed, reader.error().message()};
    if (!(*reader)->info().hasVideo) co_return VideoMergeError{Kind::assetTrackNotFound, {}};
  }
  fs::create_directories(mediaFolder_, ec);
  const fs::path output = mediaFolder_ / ("Zorb-" + foundation::Uuid::random().uuidString() + ".mp4");
  std::weak_ptr<LumoraMediaSharing*> weak = self_;
  auto work = [inputs = std::vector<fs::path>{*video, deps_.endCard}, output] {
    return media::VideoComposition::concatenate(inputs, output);
  };
  Result<void> made;
  if (deps_.workers) {
    made = co_await runtime::runOn(*deps_.workers, work);
  } else {
    made = work();
  }
  if (!made) co_return VideoMergeError{Kind::exportFailed, made.error().message()};
  if (auto self = weak.lock()) {
    LumoraMediaDownloads::trimFolder((*self)->mediaFolder_, LumoraMediaDownloads::kDefaultMediaFolderBytes, output);
  }
  co_return LumoraMediaDownloads::fileURLString(output);
}

runtime::Task<void> LumoraMediaSharing::shareMedia(LumoraImage image, bool isVideo, bool includeAudio,
                                                       std::optional<std::string> audioTrackURL,
                                                       std::optional<std::string> speechAudioURL,
                                                       std::optional<ui::Image> shownImage) {
  loop_.assertCurrent();
  std::weak_ptr<LumoraMediaSharing*> weak = self_;
  MediaShareRequest request{.isVideo = isVideo, .item = image};
  if (isVideo) {
    auto file = co_await loadVideoAsync(image);
    if (!file || weak.expired()) co_return;
    std::vector<std::string> audios;
    if (includeAudio) {
      if (audioTrackURL) audios.push_back(*audioTrackURL);
      if (speechAudioURL) audios.push_back(*speechAudioURL);
    }
    if (!audios.empty()) {
      auto merged = co_await mergedVideo(*file, audios);
      if (!merged || weak.expired()) co_return;
      file = merged;
    }
    request.fileURL = *file;
    request.postID = image.videoID();
    request.mediaURL = image.videoURL;
  } else {
    auto picture = co_await loadImageAsync(image);
    if (!picture || weak.expired()) co_return;
    const auto written = appui::writeImageToTemporaryFile(*picture, deps_.home.empty() ? fs::temp_directory_path()
                                                                                       : deps_.home / "tmp",
                                                          foundation::Date::now(loop_.clock()));
    if (!written) co_return;
    request.fileURL = LumoraMediaDownloads::fileURLString(*written);
    request.picture = std::move(*picture);
    if (image.associatedPost) request.postID = *image.associatedPostID();
    request.mediaURL = image.imageURL;
  }
  auto gate = [this](std::string_view name) { return deps_.isGateOn && deps_.isGateOn(name); };
  const bool social = deps_.canOpenURL && (deps_.canOpenURL("quillet://") || deps_.canOpenURL("instagram://"));
  const bool gateOn = gate(isVideo ? "ios_lumora_tab_new_video_share_enabled" : "ios_lumora_tab_new_image_share_enabled");
  const bool native = !(social && gateOn);
  record("image_feed_media_share_opened", {{"type", native ? "native" : "custom"}, {"media", isVideo ? "video" : "image"}});
  if (native) {
    if (deps_.presentSystemShareSheet) deps_.presentSystemShareSheet({request.fileURL});
    co_return;
  }
  request.prompt = image.prompt.prompt;
  request.shownImage = std::move(shownImage);
  request.moreOnSeparateLine = gate("ios_lumora_sharing_more_on_separate_line");
  if (deps_.presentMediaShareSheet) deps_.presentMediaShareSheet(request);
}

}  // namespace zorb::imagegen
