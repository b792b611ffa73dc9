#include "app/imagegen/feed/lumora_feed_view_controller.h"

#include <cmath>
#include <sstream>

#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

using namespace std::chrono_literals;

namespace {

constexpr double kTapProgressFloor = 60;
constexpr double kPanVelocity = 300;
constexpr double kPanTranslation = 150;
constexpr auto kBottomBarCheck = 2s;

std::string secondsText(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

LumoraFeedViewController::Services::Services() = default;
LumoraFeedViewController::Services::Services(const Services&) = default;
LumoraFeedViewController::Services::Services(Services&&) noexcept = default;
LumoraFeedViewController::Services& LumoraFeedViewController::Services::operator=(const Services&) = default;
LumoraFeedViewController::Services& LumoraFeedViewController::Services::operator=(Services&&) noexcept = default;
LumoraFeedViewController::Services::~Services() = default;

LumoraFeedViewController::LumoraFeedViewController(runtime::MainLoop& loop, FeedEngine& engine,
                                                   LumoraInitialFeed::Services initial, Services services)
    : loop_(loop),
      engine_(engine),
      services_(std::move(services)),
      self_(std::make_shared<LumoraFeedViewController*>(this)) {
  sections_ = std::make_unique<LumoraFeedSections>(
      loop_, engine_,
      LumoraFeedSections::Host{.presentedStack = services_.presentedStack,
                               .initialLoadRunning = [this] { return initial_->isLoadingFirstPage(); },
                               .loadInitialFeed = [this] { initial_->loadInitialFeed(); },
                               .gate = services_.gate,
                               .stripHeight = services_.stripHeight,
                               .print = services_.print,
                               .views = services_.sectionViews,
                               .didTapImage = [this](const LumoraImage& item) { didTapImage(item); },
                               .scrollToSection = services_.scrollToSection});
  initial_ = std::make_unique<LumoraInitialFeed>(loop_, *sections_, std::move(initial));
}

LumoraFeedViewController::~LumoraFeedViewController() = default;

void LumoraFeedViewController::viewDidLoad() {
  initial_->loadInitialFeed();  // does nothing unless signed in
}

void LumoraFeedViewController::handlePageChange(SidebarLayout layout) {
  if (layout == SidebarLayout::lumora) {
    disconnectWebsocketID_.reset();
    if (services_.closeAudioMode) services_.closeAudioMode();
    if (services_.resignComposer) services_.resignComposer();
    if (services_.refreshPermissionStatuses) services_.refreshPermissionStatuses();
    if (services_.setPresentingModal) services_.setPresentingModal(services_.isPresenting && services_.isPresenting());
    if (services_.connectWebsocket) services_.connectWebsocket();
    feedActiveMsStartTime_ = loop_.clock().now();
    playAllVideos();
    if (services_.refreshSavedPosts) services_.refreshSavedPosts(2);
    initial_->retryInitialFeedIfNeeded();
    return;
  }
  pauseAllVideos();
  const double delay = services_.configDouble ? services_.configDouble(kCloseDelayKey).value_or(0) : 0;
  print("Closing websocket in " + secondsText(delay) + "s");
  if (delay > 0) {
    const std::string id = foundation::Uuid::random().uuidString();
    disconnectWebsocketID_ = id;
    loop_.asyncAfter(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay)),
                     [weak = std::weak_ptr<LumoraFeedViewController*>(self_), id] {
                       if (auto self = weak.lock()) (*self)->closeWebsocketAfterDelay(id);
                     });
  } else {
    print("closing websocket immediately");
    if (services_.finishWebsocket) services_.finishWebsocket();
  }
  if (services_.stopAudioEngine) services_.stopAudioEngine();
  if (services_.forceStopSpeaking) services_.forceStopSpeaking();
  endFeedActiveTime();
}

void LumoraFeedViewController::closeWebsocketAfterDelay(const std::string& id) {
  if (!disconnectWebsocketID_ || *disconnectWebsocketID_ != id) return;
  disconnectWebsocketID_.reset();
  if (shown()) return;
  print("closing websocket after delay.");
  if (services_.finishWebsocket) services_.finishWebsocket();
}

void LumoraFeedViewController::activateFeed() {
  if (shown()) {
    if (services_.refreshPermissionStatuses) services_.refreshPermissionStatuses();
    if (services_.startConnectionIfNotConnected) services_.startConnectionIfNotConnected();
    feedActiveMsStartTime_ = loop_.clock().now();
    initial_->retryInitialFeedIfNeeded();
    if (services_.refreshSavedPosts) services_.refreshSavedPosts(2);
  }
  playAllVideos();
}

void LumoraFeedViewController::deactivateFeed() {
  endFeedActiveTime();
  if (services_.forceStopSpeaking) services_.forceStopSpeaking();
  pauseAllVideos();
}

void LumoraFeedViewController::endFeedActiveTime() {
  if (!feedActiveMsStartTime_) return;
  const double elapsed = std::chrono::duration<double>(loop_.clock().now() - *feedActiveMsStartTime_).count();
  const auto milliseconds = static_cast<long long>(elapsed * 1000);
  if (services_.log) services_.log("        FEED MS STOP: " + secondsText(elapsed));
  record("feed_active_ms", static_cast<double>(milliseconds));
  feedActiveMsStartTime_.reset();
  if (services_.flushFeatureFlagEvents) services_.flushFeatureFlagEvents();
}

void LumoraFeedViewController::reloadFeed() {
  initial_->reset();
  sections_->removeAll();
  initial_->loadInitialFeed();
  if (services_.reloadSavedPosts) services_.reloadSavedPosts();
}

void LumoraFeedViewController::didTapImage(const LumoraImage& item) {
  if (!shown()) return;
  if (item.isModerated) {
    if (services_.showErrorMessage) {
      services_.showErrorMessage(LumoraToastMessage{.kind = std::nullopt,
                                                    .message = "Image is moderated",
                                                    .moderatedPrompt = item.prompt.prompt,
                                                    .videoGenerationErrorDetails = std::nullopt,
                                                    .overrideShowDuration = std::nullopt,
                                                    .retryHandler = {}});
    }
    return;
  }
  if (item.progress <= kTapProgressFloor) return;
  if (services_.isEditingPrompt && services_.isEditingPrompt()) {
    if (services_.endEditing) services_.endEditing();
    return;
  }
  if (services_.isPresenting && services_.isPresenting()) return;
  if (services_.removeUtterance) services_.removeUtterance();
  if (services_.hideEducation) services_.hideEducation();
  if (services_.startConnectionIfNotConnected) services_.startConnectionIfNotConnected();
  if (services_.openLightbox) services_.openLightbox(item);
  if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(item);
}

void LumoraFeedViewController::handlePan(bool ended, double velocityY, double translationY) {
  if (!ended) return;
  if (std::abs(velocityY) <= kPanVelocity && std::abs(translationY) <= kPanTranslation) return;
  if (services_.setInputFocused) services_.setInputFocused(false);
  if (services_.hideEducation) services_.hideEducation();
}

void LumoraFeedViewController::scrollViewDidScroll(const ScrollState& state) {
  sections_->setContentOffsetY(state.offsetY);
  const bool inView = state.offsetY < state.stripMaxY;
  if (services_.cameraRollInView && services_.setCameraRollInView && services_.cameraRollInView() != inView) {
    services_.setCameraRollInView(inView);
  }
  const bool loading = services_.isLoading && services_.isLoading();
  if (!loading) {
    const double overflow = std::max(state.contentHeight - state.boundsHeight + state.bottomInset, 0.0);
    const bool nearEnd = state.offsetY >= overflow - 3 * state.boundsHeight && state.contentHeight > state.boundsHeight;
    const auto& sections = sections_->promptSections();
    if (nearEnd && !sections.empty()) {
      const auto& last = *sections.back();
      const int count = last.tileCount();
      if (count > 0 && last.isInitialFeed) {
        initial_->loadNextPageIfIdle();
        return;  // the sticky headers wait for the next scroll event
      }
      if (count > 0 && !last.prompt.prompt.empty() && services_.loadMoreImages) services_.loadMoreImages(last.prompt);
    }
  }
  sections_->updateLayoutForScroll();
}

void LumoraFeedViewController::restoreFeedAfterLightbox() {
  const auto& sections = sections_->promptSections();
  engine_.setLastPrompt(sections.empty() ? std::nullopt : std::optional<LumoraPrompt>(sections.back()->prompt));
  engine_.sendSettingsUpdate();
  if (services_.setBars) services_.setBars(true, false, true);
  playAllVideos();
  if (services_.removeUtterance) services_.removeUtterance();
  if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(std::nullopt);
  if (!(services_.gate && services_.gate(kBottomBarFixGate))) return;
  loop_.asyncAfter(kBottomBarCheck, [weak = std::weak_ptr<LumoraFeedViewController*>(self_)] {
    auto self = weak.lock();
    if (!self) return;
    const auto& s = (*self)->services_;
    const bool presenting = s.isPresenting && s.isPresenting();
    if (presenting && s.presentedIsInteractive && s.presentedIsInteractive()) return;
    if (presenting && !(s.presentedIsBeingDismissed && s.presentedIsBeingDismissed())) return;
    if (s.setBars) s.setBars(true, false, true);
    if (s.setLightboxDisplayedImage) s.setLightboxDisplayedImage(std::nullopt);
    if (s.showInputView) s.showInputView(true);
  });
}

void LumoraFeedViewController::playAllVideos() {
  for (auto& section : sections_->promptSections()) {
    for (auto& row : section->imageSections) {
      for (auto& tile : row.imageCells) {
        if (tile->hasPlayer) tile->playing = true;
      }
    }
  }
}

void LumoraFeedViewController::pauseAllVideos() {
  for (auto& section : sections_->promptSections()) {
    for (auto& row : section->imageSections) {
      for (auto& tile : row.imageCells) {
        if (tile->hasPlayer) tile->playing = false;
      }
    }
  }
}

}  // namespace zorb::imagegen
