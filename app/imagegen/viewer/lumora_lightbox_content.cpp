// The lightbox's content: the picture, the video with its frames and
// progress bar, the generated sound tracks, and playback across the app's
// active and background states.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/media/clock_player.h"
#include "platform/ui/views/gradient_view.h"

namespace zorb::imagegen {

namespace {

// setAudioTable builds a table of exactly this many entries, so it caps how many generated tracks
// the video model can be given.
constexpr std::size_t kTrackSlots = 4;
// The largest relative difference between the video's and the container's aspect ratio at which
// cropping the edges is still accepted; updateVideoLayerFrame compares against it.
constexpr double kFillTolerance = 0.05;

// An item without an image URL matches nothing, not even another item without one, so two
// unfinished items are not mistaken for the same picture.
bool sameImageURL(const LumoraImage& a, const LumoraImage& b) { return a.imageURL && b.imageURL && *a.imageURL == *b.imageURL; }

// `into` followed by `more`, each entry once, first occurrence kept.
std::vector<std::string> mergeUnique(std::vector<std::string> into, const std::vector<std::string>& more) {
  // The set decides whether an entry is new while the vector keeps the order: {a, b} followed by
  // {b, c} gives a, b, c. Repeats inside `into` itself are dropped too.
  std::set<std::string> seen;
  std::vector<std::string> out;
  into.insert(into.end(), more.begin(), more.end());
  for (auto& entry : into) {
    // The set stores its own copy before the string is moved out, so the move does not disturb
    // later lookups.
    if (seen.insert(entry).second) out.push_back(std::move(entry));
  }
  return out;
}

bool isURLText(const std::string& text) {
  if (text.empty()) return false;
  if (text.front() == '/') return true;
  const auto colon = text.find("://");
  return colon != std::string::npos && colon > 0 && colon + 3 < text.size();
}

}  // namespace

// Sets the item first, because the conversation, video and audio steps below all read image_. The
// picture, the video and the tracks are then requested independently, and each may arrive in any
// order or not at all.
void LumoraLightboxViewController::loadContent(const LumoraImage& item) {
  setImage(item);
  if (image_.assetId) {
    std::optional<LumoraImageEditConversation> conversation;
    // Without the service the conversation stays empty and is still passed on, so an item with an
    // asset id gets a call to showImageEditConversation either way.
    if (services_.imageEdit.imageEditConversation)
      conversation = services_.imageEdit.imageEditConversation(*image_.assetId);
    showImageEditConversation(std::move(conversation));
  }
  // The loader's callback may outlive the lightbox, so it holds a weak reference and does nothing
  // once the controller is gone.
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  if (services_.media.loadImage) {
    const LumoraImage requested = item;
    services_.media.loadImage(item, [weak, requested](std::optional<ui::Image> picture) {
      auto self = weak.lock();
      // A failed load leaves the current picture and originalUIImage_ as they were.
      if (!self || !picture) return;
      // The item keeps its picture while audio is merged into it or its
      // video arrives: only another picture (image URL) is a different item.
      const bool same = requested.imageURL ? sameImageURL(self->image_, requested) : self->image_ == requested;
      if (!same) return;
      self->originalUIImage_ = *picture;
      self->imageScroll_->setImage(*picture);
      // The picture's size is only known now, so the layout is run again once it has been set.
      self->viewDidLayoutSubviews();
    });
  }
  loadVideo();
  loadAudioTracks();
  // An item without an image URL, such as one whose upload has not finished, gets a dimmed bar
  // that takes no touches.
  fadeBar(item.imageURL.has_value());
}

// Touches are switched at once, whatever the fade does. Dimming is immediate, while the return to
// full opacity is animated only when the view is loaded.
void LumoraLightboxViewController::fadeBar(bool enabled) {
  auto& bar = actionsView();
  bar->setUserInteractionEnabled(enabled);
  if (!enabled) {
    bar->setAlpha(0.3);
    return;
  }
  if (isViewLoaded()) {
    animator().animate({.duration = 0.5}, [bar] { bar->setAlpha(1); });
  } else {
    bar->setAlpha(1);
  }
}

// Does nothing without a video URL or a loader. Otherwise the path is asynchronous: the loader
// yields a local file, the main loop takes it up on a later turn, and videoReady builds the
// playback.
void LumoraLightboxViewController::loadVideo() {
  if (!image_.videoURL || !services_.media.loadVideo) return;
  std::optional<std::string> postID;
  if (image_.associatedPost) postID = *image_.associatedPostID();
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  runtime::MainLoop* loop = services_.loop;
  services_.media.loadVideo(*image_.videoURL, postID, [weak, loop](std::optional<std::string> file) {
    // A missing or empty file name counts as a failed load; the picture stays and no error is
    // shown.
    if (!file || file->empty()) return;
    auto self = weak.lock();
    if (!self) return;
    self->print("Load video: " + *file);
    // The views are changed on a turn of the main loop, not inside the loader's callback. The weak
    // reference is locked again there, since the controller may have gone in between.
    loop->async([weak, file = *file] {
      if (auto self = weak.lock()) self->videoReady(file);
    });
  });
}

// The file is opened before anything else is touched, so a failure leaves an earlier video
// running. After that the old playback is cleared, the new player and layer are put in, and the
// timer that ties them together is started.
void LumoraLightboxViewController::videoReady(const std::string& fileURL) {
  const std::filesystem::path path = localVideoPath(fileURL);
  auto opened = media::ClockPlayer::open(path, *services_.loop, media::ClockPlayer::Kind::video);
  if (!opened) {
    // A file that cannot be played leaves the picture in place.
    log("Lightbox video could not be opened: " + fileURL, true);
    return;
  }
  // The bar needs the item with its local file before its buttons are refreshed, so the item is
  // updated and pushed first.
  image_.localVideoURL = fileURL;
  pushImageToBar();
  auto& button = actionsView()->customizeVideoButton();
  button->isReanimate = true;
  button->animateButton()->isReanimate = true;
  button->animateButton()->updateTitle();
  button->setNeedsLayout();
  actionsView()->setNeedsLayout();
  actionsView()->layoutIfNeeded();
  loadingOverlay()->hide();
  videoModel_->hasVideo.send(true);

  // playerLayer_ tells whether a video was already up. The first video switches the lightbox from
  // picture to video; a later one stays in video mode and only needs the old layer, timer and
  // frame player cleared away.
  if (!playerLayer_) {
    videoModel_->isShowingVideo.send(true);
  } else {
    videoModel_->isPlayingControl.send(false);
    playerLayer_->removeFromSuperview();
    playerLayer_.reset();
    timeObserver_.reset();
    if (framePlayer_) framePlayer_->pause();
    framePlayer_.reset();
    // This runs before setPlayer below, so that the stop is aimed at the old playback and not at
    // the player about to be handed over.
    videoModel_->stopAllPlayback();
  }
  std::shared_ptr<media::ClockPlayer> player = *opened;
  videoModel_->setPlayer(player);
  // A video with its own sound turns the speaker on; one without sound leaves the speaker setting
  // as it was.
  const bool ownSound = player->info().hasAudio;
  videoModel_->videoIncludesAudio.send(ownSound);
  if (ownSound) videoModel_->speakerOn.send(true);

  // Two players share one file: the clock player in the model gives the time and play state, and
  // the optional frame player supplies the visible layer.
  if (services_.media.framePlayer) {
    if (auto frames = services_.media.framePlayer(fileURL)) {
      framePlayer_ = *frames;
      // The frame player is kept silent so that the sound is not heard a second time beside the
      // model's player.
      framePlayer_->setVolume(0);
      playerLayer_ = framePlayer_->layerView();
    }
  }
  // Without a frame player an empty view takes the layer's place. The layer must exist, because
  // videoReady and applyToAllPlayers read its presence as a sign that a video is loaded.
  if (!playerLayer_) playerLayer_ = ui::View::make();
  playerLayer_->setContentMode(ui::ContentMode::scaleAspectFill);
  playerLayer_->setClipsToBounds(true);
  videoContainer_->addSubview(playerLayer_);
  playerLayer_->setFrame(videoContainer_->bounds());
  // Added after the layer and brought to the front, since the layer just added would otherwise
  // cover the progress bar.
  videoContainer_->addSubview(progressView_);
  videoContainer_->bringSubviewToFront(progressView_.get());
  updateVideoLayerFrame(player->info().width, player->info().height);

  videoModel_->isPlayingControl.send(true);
  progressView_->setHidden(false);
  // The bar takes on the current state of the controls, so a video that arrives while they are
  // hidden does not bring it back alone.
  progressView_->setAlpha(isControlsShown_ ? 1 : 0);

  // The progress bar and the frames follow the model's player ten times a second.
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  // The handle is kept in timeObserver_ so that teardownPlayer or the next video can drop it. The
  // callback holds the controller weakly, as the controller owns the timer and a strong reference
  // would form a cycle.
  timeObserver_ = services_.loop->scheduleTimer(std::chrono::milliseconds(100), true, [weak] {
    auto self = weak.lock();
    if (!self) return;
    const auto& current = self->videoModel_->player();
    if (!current) return;
    // A player with no known duration leaves the bar alone, which avoids a division by zero. At 3
    // seconds of 12 the bar stands at 0.25.
    if (current->duration() > 0) self->progressView_->setProgress(current->currentTime() / current->duration());
    // The frame player is only told to play or pause when its state differs from the model's
    // player, so it receives no repeated calls on each tick.
    if (self->framePlayer_ && current->isPlaying() != self->framePlayer_->isPlaying()) {
      if (current->isPlaying()) {
        self->framePlayer_->play();
      } else {
        self->framePlayer_->pause();
      }
    }
  });

  // A lightbox inside a parent shows the video at once; one without a parent fades it in over a
  // second.
  playerLayer_->setAlpha(0);
  if (hasParent_) {
    playerLayer_->setAlpha(1);
  } else {
    auto layer = playerLayer_;
    animator().animate({.duration = 1.0, .timing = ui::Timing::cubicBezier(0.32, 0.08, 0.64, 1.0)},
                                      [layer] { layer->setAlpha(1); });
  }
}

// Picks between cropping and letterboxing, and does not move the layer. A 1080 by 1920 video
// (0.5625) in a 400 by 700 container (0.571) differs by about 1.6 percent and fills; in a 390 by
// 844 container (0.462) it differs by about 22 percent and is fitted whole.
void LumoraLightboxViewController::updateVideoLayerFrame(double videoWidth, double videoHeight) {
  if (!playerLayer_ || videoHeight <= 0) return;
  const ui::Size container = videoContainer_->bounds().size;
  // Before the container has a size there is no ratio to compare, so the layer keeps the mode it
  // has.
  if (container.height <= 0 || container.width <= 0) return;
  const double videoAspect = videoWidth / videoHeight;
  const double containerAspect = container.width / container.height;
  const bool fill = std::abs(videoAspect - containerAspect) / containerAspect < kFillTolerance;
  playerLayer_->setContentMode(fill ? ui::ContentMode::scaleAspectFill : ui::ContentMode::scaleAspectFit);
}

// Works in two steps: tracks remembered for this image are merged into the item, then the loader
// turns the item's list into playable addresses for setAudioTable. The merge comes first because
// the loader is given image_ as it stands at the call.
void LumoraLightboxViewController::loadAudioTracks() {
  if (image_.imageURL && services_.generation.imageURLToGeneratedAudioURLs) {
    auto& cache = services_.generation.imageURLToGeneratedAudioURLs();
    if (auto found = cache.find(*image_.imageURL); found != cache.end()) {
      image_.audioRemoteURLs = mergeUnique(image_.audioRemoteURLs, found->second);
      pushImageToBar();
    }
  }
  if (!services_.media.loadAudio) return;
  std::weak_ptr<LumoraLightboxViewController> weak = weakSelf();
  runtime::MainLoop* loop = services_.loop;
  services_.media.loadAudio(image_, [weak, loop](std::vector<std::string> urls) {
    // Unusable entries are removed before the emptiness check, so a list holding nothing but bad
    // text clears the tracks just as an empty one does.
    std::erase_if(urls, [](const std::string& url) { return !isURLText(url); });
    auto self = weak.lock();
    if (!self) return;
    if (urls.empty()) {
      self->videoModel_->updateAudioTracks({});
      return;
    }
    loop->async([weak, urls = std::move(urls)] {
      if (auto self = weak.lock()) self->setAudioTable(urls);
    });
  });
}

// The table has the same length whatever arrives, with slot ids "0" to "3". Two addresses fill "0"
// and "1" and leave the others without a file.
void LumoraLightboxViewController::setAudioTable(const std::vector<std::string>& urls) {
  std::vector<LocalAudio> table;
  for (std::size_t i = 0; i < kTrackSlots; ++i) table.push_back({std::to_string(i), std::nullopt});
  std::size_t slot = 0;
  for (const auto& url : urls) {
    if (slot >= kTrackSlots) break;  // a fifth track finds no free slot
    table[slot++].localAudioURL = url;
  }
  videoModel_->updateAudioTracks(table);
}

// Visits tiles in display order, section by section and row by row. The callbacks must not add or
// remove sections, rows or tiles, as the lists are being iterated.
void LumoraLightboxViewController::forEachTile(
    const std::function<void(LumoraImageSectionView& row, LumoraImageView& tile)>& visit) const {
  for (const auto& section : promptSections_) {
    for (const auto& row : section->imageSections()) {
      for (const auto& tile : row->imageCells()) visit(*row, *tile);
    }
  }
}

// The model learns through isAppActive that the app is back, while the tiles of the prompt
// sections, which have their own players, are started here one by one. Tiles without a video have
// no player and are skipped.
void LumoraLightboxViewController::playAllVideos() {
  videoModel_->isAppActive.send(true);
  if (services_.favorites.refreshSavedPosts) services_.favorites.refreshSavedPosts();
  forEachTile([](LumoraImageSectionView&, LumoraImageView& tile) {
    if (tile.player()) tile.player()->play();
  });
}

void LumoraLightboxViewController::pauseAllVideos() {
  videoModel_->isAppActive.send(false);
  forEachTile([](LumoraImageSectionView&, LumoraImageView& tile) {
    if (tile.player()) tile.player()->pause();
  });
}

// Unlike playAllVideos, this also drives the lightbox's own player, and leaves isAppActive
// unchanged.
void LumoraLightboxViewController::applyToAllPlayers(bool play) {
  if (playerLayer_ && videoModel_->player()) {
    if (play) {
      videoModel_->player()->play();
    } else {
      videoModel_->player()->pause();
    }
  }
  // Only the pause is passed on directly. When playing, the timer set in videoReady sees the
  // model's player running and starts the frames within about a tenth of a second.
  if (framePlayer_ && !play) framePlayer_->pause();
  forEachTile([play](LumoraImageSectionView&, LumoraImageView& tile) {
    if (!tile.player()) return;
    if (play) {
      tile.player()->play();
    } else {
      tile.player()->pause();
    }
  });
}

// The timer goes first, so no tick runs against players being taken down. With playerLayer_ empty
// afterwards, the next videoReady treats its file as a first video.
void LumoraLightboxViewController::teardownPlayer() {
  timeObserver_.reset();
  if (playerLayer_) playerLayer_->removeFromSuperview();
  playerLayer_.reset();
  if (framePlayer_) framePlayer_->pause();
  framePlayer_.reset();
  videoModel_->stopAllPlayback();
}

// For an item other than the one on display: it touches no lightbox state. When there is nothing
// to load, `done` is called with no file before this method returns.
void LumoraLightboxViewController::loadVideoForImage(const LumoraImage& item,
                                                     std::function<void(std::optional<std::string>)> done) {
  if (!item.videoURL || !services_.media.loadVideo) {
    if (done) done(std::nullopt);
    return;
  }
  std::optional<std::string> postID;
  if (item.associatedPost) postID = *item.associatedPostID();
  services_.media.loadVideo(*item.videoURL, postID, std::move(done));
}

// ---- Streamed results ----

std::string LumoraLightboxViewController::assetURL(const std::string& path) const {
  if (path.find("://") != std::string::npos) return path;  // already an address
  std::string base = services_.generation.assetsServer ? services_.generation.assetsServer() : std::string();
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::size_t start = 0;
  while (start < path.size() && path[start] == '/') ++start;
  return base + "/" + path.substr(start);
}

// The lightbox's own item is tried first and, when it matches, the prompt sections are not
// searched. Paths are turned into full addresses once, before either branch uses them.
void LumoraLightboxViewController::videoStreamed(const std::string& imageURL, const std::string& videoPath,
                                                 const std::vector<std::string>& audioPaths, const std::string& mode,
                                                 const std::string& modelName) {
  const std::string video = assetURL(videoPath);
  std::vector<std::string> urls;
  for (const auto& path : audioPaths) urls.push_back(assetURL(path));
  if (image_.imageURL && *image_.imageURL == imageURL) {
    image_.videoURL = video;
    image_.videoJobId = video;
    image_.mode = mode;
    image_.modelName = modelName;
    pushImageToBar();
    if (!urls.empty()) {
      // The streamed list replaces the item's tracks instead of extending them. The cache is
      // overwritten before loadAudioTracks runs, because that method merges from the cache and
      // would otherwise bring the old tracks back.
      image_.audioRemoteURLs = urls;
      pushImageToBar();
      if (services_.generation.imageURLToGeneratedAudioURLs)
        services_.generation.imageURLToGeneratedAudioURLs()[imageURL] = urls;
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
  for (const auto& section : promptSections_) {
    for (const auto& row : section->imageSections()) {
      // A row's item list and its tiles hold separate copies of an item, so both have to be
      // changed for the video to be shown now and kept later.
      auto& items = row->mutableImageSection().images;
      auto item = std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return i.imageURL == imageURL; });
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

// The lightbox's own item may be named by image URL or by asset id, while items in the sections
// are matched by URL alone. There is no early exit in the loops, so every tile showing the image
// gets the progress.
void LumoraLightboxViewController::videoProgressUpdated(const std::string& key, double progress) {
  const bool matches = (image_.imageURL && *image_.imageURL == key) || (image_.assetId && *image_.assetId == key);
  if (matches) {
    actionsView()->updateVideoGenerationProgress(false, progress);
    return;
  }
  for (const auto& section : promptSections_) {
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

// Tracks are merged here, not replaced, so batches that arrive one after another add up and a
// repeated batch changes nothing.
void LumoraLightboxViewController::audioStreamed(const std::string& videoID, const std::vector<std::string>& audioPaths) {
  std::vector<std::string> urls;
  for (const auto& path : audioPaths) urls.push_back(assetURL(path));
  if (const auto own = image_.videoID(); own && *own == videoID) {
    image_.audioRemoteURLs = mergeUnique(image_.audioRemoteURLs, urls);
    if (image_.imageURL && services_.generation.imageURLToGeneratedAudioURLs) {
      // The merged list is stored, so that a later load of the same image finds the earlier tracks
      // as well as the new ones.
      services_.generation.imageURLToGeneratedAudioURLs()[*image_.imageURL] = image_.audioRemoteURLs;
    }
    pushImageToBar();
    loadAudioTracks();
    return;
  }
  for (const auto& section : promptSections_) {
    for (const auto& row : section->imageSections()) {
      auto& items = row->mutableImageSection().images;
      auto item = std::find_if(items.begin(), items.end(), [&](const LumoraImage& i) { return i.videoID() == videoID; });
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

}  // namespace zorb::imagegen
