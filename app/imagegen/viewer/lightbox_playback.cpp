#include "app/imagegen/viewer/lightbox_playback.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/media/clock_player.h"
#include "platform/ui/animation/view_animator.h"

namespace zorb::imagegen {

namespace {

constexpr std::size_t kTrackSlots = 4;
constexpr double kFillTolerance = 0.05;

// `into` followed by `more`, each entry once, first occurrence kept.
std::vector<std::string> mergeUnique(std::vector<std::string> into, const std::vector<std::string>& more) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  into.insert(into.end(), more.begin(), more.end());
  for (auto& entry : into) {
    if (seen.insert(entry).second) out.push_back(std::move(entry));
  }
  return out;
}

bool sameAddress(const LumoraImage& a, const LumoraImage& b) {
  return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL;
}

bool isURLText(const std::string& text) {
  if (text.empty()) return false;
  if (text.front() == '/') return true;
  const auto colon = text.find("://");
  return colon != std::string::npos && colon > 0 && colon + 3 < text.size();
}

}  // namespace

LightboxPlayback::LightboxPlayback(LumoraLightboxViewController& lightbox)
    : lightbox_(lightbox), videoModel_(LumoraLightboxVideoViewModel::make(*lightbox.services_.loop)) {}

LightboxPlayback::~LightboxPlayback() {
  timeObserver_.reset();
  if (framePlayer_) framePlayer_->pause();
}

void LightboxPlayback::install(ui::View& mediaContainer) {
  progressView_ = std::make_shared<LumoraProgressView>(*lightbox_.services_.timeline, ui::Rect{});
  auto overlay = lightbox_.loadingOverlay();
  overlay->setFrame(mediaContainer.bounds());
  overlay->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  mediaContainer.addSubview(overlay);
  videoControls_ =
      std::make_shared<appui::PassthroughHostingViewController>(LumoraLightboxVideoControlsView(videoModel_));
  lightbox_.addChild(videoControls_);
  auto controlsView = videoControls_->viewShared();
  controlsView->setBackgroundColor(ui::Color::clear());
  controlsView->setFrame(mediaContainer.bounds());
  controlsView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  mediaContainer.addSubview(controlsView);
  videoControls_->didMoveToParent(&lightbox_);

  const LumoraImage& image = lightbox_.image_;
  videoModel_->hasVideo.send(image.localVideoURL || image.videoURL);
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  videoModel_->isShowingVideo
      .sink([weak](bool showing) {
        auto self = weak.lock();
        if (!self) return;
        const LightboxViews& views = self->views();
        views.imageViewContainer->setHidden(showing);
        views.videoContainer->setHidden(!showing);
        views.mediaContainer->bringSubviewToFront(showing ? views.videoContainer.get()
                                                          : views.imageViewContainer.get());
        if (const auto& controls = self->playback().videoControls_) {
          views.mediaContainer->bringSubviewToFront(controls->viewShared().get());
        }
      })
      .store(lightbox_.cancellables_);
  videoModel_->playbackStarted
      .sink([weak](std::monostate) {
        if (auto self = weak.lock()) self->playback().followPlayer();
      })
      .store(lightbox_.cancellables_);
  videoModel_->loadMoreAudio
      .sink([weak](std::monostate) {
        auto self = weak.lock();
        if (self && self->services_.media.generateAudio) self->services_.media.generateAudio(self->image_);
      })
      .store(lightbox_.cancellables_);
}

void LightboxPlayback::layout(const ui::Rect& videoBounds) {
  if (playerLayer_) playerLayer_->setFrame(videoBounds);
  if (progressView_) {
    progressView_->setFrame({0, videoBounds.size.height - LightboxMetrics::kProgressBarHeight, videoBounds.size.width,
                             LightboxMetrics::kProgressBarHeight});
  }
}

void LightboxPlayback::loadVideo() {
  const LumoraImage& image = lightbox_.image_;
  const LightboxServices& services = lightbox_.services_;
  if (!image.videoURL || !services.media.loadVideo) return;
  std::optional<std::string> postID;
  if (image.associatedPost) postID = *image.associatedPostID();
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  runtime::MainLoop* loop = services.loop;
  services.media.loadVideo(*image.videoURL, postID, [weak, loop](std::optional<std::string> file) {
    if (!file || file->empty()) return;
    auto self = weak.lock();
    if (!self) return;
    self->print("Load video: " + *file);
    loop->async([weak, file = *file] {
      if (auto self = weak.lock()) self->playback().videoReady(file);
    });
  });
}

void LightboxPlayback::videoReady(const std::string& fileURL) {
  const std::filesystem::path path = localVideoPath(fileURL);
  auto opened = media::ClockPlayer::open(path, *lightbox_.services_.loop, media::ClockPlayer::Kind::video);
  if (!opened) {
    // A file that cannot be played leaves the picture in place.
    lightbox_.log("Lightbox video could not be opened: " + fileURL, true);
    return;
  }
  lightbox_.image_.localVideoURL = fileURL;
  lightbox_.pushImageToBar();
  auto& bar = lightbox_.actionsView();
  auto& button = bar->customizeVideoButton();
  button->isReanimate = true;
  button->animateButton()->isReanimate = true;
  button->animateButton()->updateTitle();
  button->setNeedsLayout();
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  lightbox_.loadingOverlay()->hide();
  videoModel_->hasVideo.send(true);

  if (!playerLayer_) {
    videoModel_->isShowingVideo.send(true);
  } else {
    videoModel_->isPlayingControl.send(false);
    playerLayer_->removeFromSuperview();
    playerLayer_.reset();
    timeObserver_.reset();
    if (framePlayer_) framePlayer_->pause();
    framePlayer_.reset();
    videoModel_->stopAllPlayback();
  }
  std::shared_ptr<media::ClockPlayer> player = *opened;
  videoModel_->setPlayer(player);
  const bool ownSound = player->info().hasAudio;
  videoModel_->videoIncludesAudio.send(ownSound);
  if (ownSound) videoModel_->speakerOn.send(true);

  if (lightbox_.services_.media.framePlayer) {
    if (auto frames = lightbox_.services_.media.framePlayer(fileURL)) {
      framePlayer_ = *frames;
      framePlayer_->setVolume(0);
      playerLayer_ = framePlayer_->layerView();
    }
  }
  if (!playerLayer_) playerLayer_ = ui::View::make();
  const auto& videoContainer = lightbox_.views_.videoContainer;
  playerLayer_->setContentMode(ui::ContentMode::scaleAspectFill);
  playerLayer_->setClipsToBounds(true);
  videoContainer->addSubview(playerLayer_);
  playerLayer_->setFrame(videoContainer->bounds());
  videoContainer->addSubview(progressView_);
  videoContainer->bringSubviewToFront(progressView_.get());
  updateVideoLayerFrame(player->info().width, player->info().height);

  videoModel_->isPlayingControl.send(true);
  progressView_->setHidden(false);
  progressView_->setAlpha(lightbox_.picture_.isControlsShown() ? 1 : 0);

  followPlayer();

  playerLayer_->setAlpha(0);
  if (lightbox_.hasParent_) {
    playerLayer_->setAlpha(1);
  } else {
    auto layer = playerLayer_;
    lightbox_.animator().animate({.duration = 1.0, .timing = ui::Timing::cubicBezier(0.32, 0.08, 0.64, 1.0)},
                                 [layer] { layer->setAlpha(1); });
  }
}

void LightboxPlayback::followPlayer() {
  if (timeObserver_) return;
  // The progress bar and the frames follow the model's player ten times a
  // second while it plays; once it is paused they are brought to it a last
  // time and the timer stops, so that a paused or hidden video runs nothing
  // at rest. Whatever starts the player again calls this again.
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  timeObserver_ = lightbox_.services_.loop->scheduleTimer(std::chrono::milliseconds(100), true, [weak] {
    auto self = weak.lock();
    if (!self) return;
    LightboxPlayback& playback = self->playback();
    const auto& current = playback.videoModel_->player();
    if (current && current->duration() > 0) {
      playback.progressView_->setProgress(current->currentTime() / current->duration());
    }
    const bool playing = current && current->isPlaying();
    if (playback.framePlayer_ && playing != playback.framePlayer_->isPlaying()) {
      if (playing) {
        playback.framePlayer_->play();
      } else {
        playback.framePlayer_->pause();
      }
    }
    if (!playing) playback.timeObserver_.reset();
  });
}

void LightboxPlayback::updateVideoLayerFrame(double videoWidth, double videoHeight) {
  if (!playerLayer_ || videoHeight <= 0) return;
  const ui::Size container = lightbox_.views_.videoContainer->bounds().size;
  if (container.height <= 0 || container.width <= 0) return;
  const double videoAspect = videoWidth / videoHeight;
  const double containerAspect = container.width / container.height;
  const bool fill = std::abs(videoAspect - containerAspect) / containerAspect < kFillTolerance;
  playerLayer_->setContentMode(fill ? ui::ContentMode::scaleAspectFill : ui::ContentMode::scaleAspectFit);
}

void LightboxPlayback::loadAudioTracks() {
  LumoraImage& image = lightbox_.image_;
  const LightboxServices& services = lightbox_.services_;
  if (image.imageURL && services.generation.imageURLToGeneratedAudioURLs) {
    auto& cache = services.generation.imageURLToGeneratedAudioURLs();
    if (auto found = cache.find(*image.imageURL); found != cache.end()) {
      image.audioRemoteURLs = mergeUnique(image.audioRemoteURLs, found->second);
      lightbox_.pushImageToBar();
    }
  }
  if (!services.media.loadAudio) return;
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  runtime::MainLoop* loop = services.loop;
  services.media.loadAudio(image, [weak, loop](std::vector<std::string> urls) {
    std::erase_if(urls, [](const std::string& url) { return !isURLText(url); });
    auto self = weak.lock();
    if (!self) return;
    if (urls.empty()) {
      self->playback().videoModel_->updateAudioTracks({});
      return;
    }
    loop->async([weak, urls = std::move(urls)] {
      if (auto self = weak.lock()) self->playback().setAudioTable(urls);
    });
  });
}

void LightboxPlayback::setAudioTable(const std::vector<std::string>& urls) {
  std::vector<LocalAudio> table;
  for (std::size_t i = 0; i < kTrackSlots; ++i) table.push_back({std::to_string(i), std::nullopt});
  std::size_t slot = 0;
  for (const auto& url : urls) {
    if (slot >= kTrackSlots) break;  // a fifth track finds no free slot
    table[slot++].localAudioURL = url;
  }
  videoModel_->updateAudioTracks(table);
}

void LightboxPlayback::playAllVideos() {
  videoModel_->isAppActive.send(true);
  if (lightbox_.services_.favorites.refreshSavedPosts) lightbox_.services_.favorites.refreshSavedPosts();
  lightbox_.prompts_.forEachTile([](LumoraImageSectionView&, LumoraImageView& tile) {
    if (tile.player()) tile.player()->play();
  });
}

void LightboxPlayback::pauseAllVideos() {
  videoModel_->isAppActive.send(false);
  lightbox_.prompts_.forEachTile([](LumoraImageSectionView&, LumoraImageView& tile) {
    if (tile.player()) tile.player()->pause();
  });
}

void LightboxPlayback::applyToAllPlayers(bool play) {
  if (playerLayer_ && videoModel_->player()) {
    if (play) {
      videoModel_->player()->play();
      followPlayer();
    } else {
      videoModel_->player()->pause();
    }
  }
  if (framePlayer_ && !play) framePlayer_->pause();
  lightbox_.prompts_.forEachTile([play](LumoraImageSectionView&, LumoraImageView& tile) {
    if (!tile.player()) return;
    if (play) {
      tile.player()->play();
    } else {
      tile.player()->pause();
    }
  });
}

void LightboxPlayback::teardownPlayer() {
  timeObserver_.reset();
  if (playerLayer_) playerLayer_->removeFromSuperview();
  playerLayer_.reset();
  if (framePlayer_) framePlayer_->pause();
  framePlayer_.reset();
  videoModel_->stopAllPlayback();
}

void LightboxPlayback::loadVideoForImage(const LumoraImage& item,
                                         std::function<void(std::optional<std::string>)> done) {
  const LightboxServices& services = lightbox_.services_;
  if (!item.videoURL || !services.media.loadVideo) {
    if (done) done(std::nullopt);
    return;
  }
  std::optional<std::string> postID;
  if (item.associatedPost) postID = *item.associatedPostID();
  services.media.loadVideo(*item.videoURL, postID, std::move(done));
}

// ---- Streamed results ----

void LightboxPlayback::videoStreamed(const std::string& imageURL, const std::string& videoPath,
                                     const std::vector<std::string>& audioPaths, const std::string& mode,
                                     const std::string& modelName) {
  LumoraImage& image = lightbox_.image_;
  const std::string video = lightbox_.assetURL(videoPath);
  std::vector<std::string> urls;
  for (const auto& path : audioPaths) urls.push_back(lightbox_.assetURL(path));
  if (image.imageURL && *image.imageURL == imageURL) {
    image.videoURL = video;
    image.videoJobId = video;
    image.mode = mode;
    image.modelName = modelName;
    lightbox_.pushImageToBar();
    if (!urls.empty()) {
      image.audioRemoteURLs = urls;
      lightbox_.pushImageToBar();
      if (lightbox_.services_.generation.imageURLToGeneratedAudioURLs) {
        lightbox_.services_.generation.imageURLToGeneratedAudioURLs()[imageURL] = urls;
      }
      loadAudioTracks();
    }
    loadVideo();
    return;
  }
  // An item of the prompt sections: the first row that shows it takes the
  // video, its first tile too.
  auto apply = [&](LumoraImage& item) {
    item.videoURL = video;
    item.videoJobId = video;
    item.mode = mode;
    item.modelName = modelName;
    item.audioRemoteURLs = urls;
  };
  for (const auto& section : lightbox_.prompts_.sections()) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto item =
          std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return i.imageURL == imageURL; });
      if (item != items.end()) apply(*item);
      for (const auto& tile : row->imageCells()) {
        if (!tile->image() || tile->image()->imageURL != imageURL) continue;
        LumoraImage shown = *tile->image();
        apply(shown);
        tile->configure(shown, false);
        return;
      }
    }
  }
}

void LightboxPlayback::videoProgressUpdated(const std::string& key, double progress) {
  const LumoraImage& image = lightbox_.image_;
  const bool matches = (image.imageURL && *image.imageURL == key) || (image.assetId && *image.assetId == key);
  if (matches) {
    lightbox_.actionsView()->updateVideoGenerationProgress(false, progress);
    return;
  }
  for (const auto& section : lightbox_.prompts_.sections()) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto item = std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return i.imageURL == key; });
      if (item != items.end()) item->videoProgress = progress;
      for (const auto& tile : row->imageCells()) {
        if (!tile->image() || tile->image()->imageURL != key) continue;
        LumoraImage shown = *tile->image();
        shown.videoProgress = progress;
        tile->configure(shown, false);
      }
    }
  }
}

void LightboxPlayback::audioStreamed(const std::string& videoID, const std::vector<std::string>& audioPaths) {
  LumoraImage& image = lightbox_.image_;
  std::vector<std::string> urls;
  for (const auto& path : audioPaths) urls.push_back(lightbox_.assetURL(path));
  if (const auto own = image.videoID(); own && *own == videoID) {
    image.audioRemoteURLs = mergeUnique(image.audioRemoteURLs, urls);
    if (image.imageURL && lightbox_.services_.generation.imageURLToGeneratedAudioURLs) {
      lightbox_.services_.generation.imageURLToGeneratedAudioURLs()[*image.imageURL] = image.audioRemoteURLs;
    }
    lightbox_.pushImageToBar();
    loadAudioTracks();
    return;
  }
  for (const auto& section : lightbox_.prompts_.sections()) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto item =
          std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return i.videoID() == videoID; });
      if (item != items.end()) item->audioRemoteURLs = mergeUnique(item->audioRemoteURLs, urls);
      for (const auto& tile : row->imageCells()) {
        if (!tile->image() || tile->image()->videoID() != videoID) continue;
        LumoraImage shown = *tile->image();
        shown.audioRemoteURLs = mergeUnique(shown.audioRemoteURLs, urls);
        tile->configure(shown, false);
      }
    }
  }
}

void LightboxPlayback::imageUpdated(const LumoraImage& item) {
  if (sameAddress(item, lightbox_.image_)) {
    lightbox_.loadContent(item);
    lightbox_.viewDidLayoutSubviews();
  }
  auto take = [&item](LumoraImage& into) {
    into.videoURL = item.videoURL;
    into.localVideoURL = item.localVideoURL;
    into.progress = item.progress;
    into.videoProgress = item.videoProgress;
    into.originalPrompt = item.originalPrompt;
    into.videoGenerationMode = item.videoGenerationMode;
    into.mode = item.mode;
    into.modelName = item.modelName;
  };
  for (const auto& section : lightbox_.prompts_.sections()) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto found = std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return sameAddress(i, item); });
      if (found != items.end()) take(*found);
      for (const auto& tile : row->imageCells()) {
        if (!tile->image() || !sameAddress(*tile->image(), item)) continue;
        LumoraImage shown = *tile->image();
        take(shown);
        tile->configure(shown, false);
      }
    }
  }
}

}  // namespace zorb::imagegen
