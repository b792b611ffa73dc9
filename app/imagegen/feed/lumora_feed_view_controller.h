// LumoraFeedViewController: the spine of the image page's feed screen: when
// the image-feed websocket opens and closes as the page comes and goes (at
// once or after the configured delay), scene activation, the page's active
// time, the reload, the scroll, pan and tile-tap answers, and the return to
// the feed after a lightbox. The sections and the initial feed it drives
// are LumoraFeedSections and LumoraInitialFeed.
//
// What it needs of the engine, the shell and the feature-flag client comes
// in as `Services`, so the same logic runs in the app and in tests.
//
// Threading: main loop only; delayed closes are posted to the loop and
// guarded by the id of the pending close. Ownership: the chat screen owns
// the feed screen; the engine is borrowed.
//
//   LumoraFeedViewController feed(loop, engine, services);
//   feed.viewDidLoad();
//   feed.handlePageChange(SidebarLayout::lumora);
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/imagegen/feed/lumora_feed_sections.h"
#include "app/imagegen/feed/lumora_initial_feed.h"
#include "app/models/imagegen/lumora_toast_message.h"

namespace zorb::imagegen {

// The page of the main pager in front (`SidebarsManager.isSidebarShown`).
enum class SidebarLayout { none, left, lumora, companions };

class LumoraFeedViewController {
 public:
  static constexpr std::string_view kCloseDelayKey = "ios_close_websocket_after_delay_seconds";
  static constexpr std::string_view kBottomBarFixGate = "ios_lumora_feed_missing_bottom_bar_fix";

  struct Services {
    // Out of line: its handlers are copied and destroyed by code compiled once.
    Services();
    Services(const Services&);
    Services(Services&&) noexcept;
    Services& operator=(const Services&);
    Services& operator=(Services&&) noexcept;
    ~Services();

    // The shown page, read at the moment of use.
    std::function<SidebarLayout()> shownPage;
    // The engine's websocket: connect (keeps an open socket), the speech
    // recogniser's reconnect-if-needed, and the `finish` that closes it.
    std::function<void()> connectWebsocket;
    std::function<void()> startConnectionIfNotConnected;
    std::function<void()> finishWebsocket;
    std::function<void()> stopAudioEngine;
    std::function<void()> forceStopSpeaking;
    std::function<void()> refreshPermissionStatuses;
    std::function<void()> closeAudioMode;
    // The chat composer gives up the keyboard.
    std::function<void()> resignComposer;
    std::function<void(double minimumInterval)> refreshSavedPosts;
    std::function<void()> reloadSavedPosts;
    std::function<bool()> isPresenting;
    std::function<void(bool)> setPresentingModal;
    // Dynamic config "lumora" value, when set.
    std::function<std::optional<double>(std::string_view key)> configDouble;
    std::function<bool(std::string_view gate)> gate;
    std::function<void()> flushFeatureFlagEvents;
    std::function<void(std::string name, std::optional<double> value,
                       std::map<std::string, std::optional<std::string>> properties)>
        record;
    // The app log (level 0) and standard error.
    std::function<void(std::string_view)> log;
    std::function<void(std::string_view)> print;

    // Engine state and subjects used by taps, pans and scrolling.
    std::function<bool()> isEditingPrompt;
    std::function<void()> endEditing;  // forceStopEditing, then isEditingPrompt false
    std::function<void(bool)> setInputFocused;
    std::function<void(const LumoraToastMessage&)> showErrorMessage;
    std::function<void()> removeUtterance;
    std::function<void()> hideEducation;
    std::function<void(const LumoraImage&)> openLightbox;
    std::function<void(const std::optional<LumoraImage>&)> setLightboxDisplayedImage;
    std::function<bool()> isLoading;
    std::function<void(bool)> setCameraRollInView;
    std::function<bool()> cameraRollInView;
    std::function<void(const LumoraPrompt&)> loadMoreImages;
    // The app's bars: upload button, horizontal paging, navigation bar,
    // input view.
    std::function<void(bool showUpload, bool disablePaging, bool showNavigationBar)> setBars;
    std::function<void(bool)> showInputView;
    // Whether the presented screen is being dragged away or dismissed.
    std::function<bool()> presentedIsInteractive;
    std::function<bool()> presentedIsBeingDismissed;
    // The stacked screen presented above the feed, or null.
    std::function<LumoraStackViewController*()> presentedStack;
    // The camera-roll strip's measured height.
    std::function<std::optional<double>()> stripHeight;
    // The prompt sections' views (none: drawn from the feed's records).
    FeedSectionViews sectionViews;
    // Scrolls the shown feed to a prompt's section (LumoraFeedSections::Host).
    std::function<void(const std::string& localID, bool toBottom)> scrollToSection;
  };

  LumoraFeedViewController(runtime::MainLoop& loop, FeedEngine& engine, LumoraInitialFeed::Services initial,
                           Services services);
  ~LumoraFeedViewController();

  // The view loaded: the initial load for signed-in users.
  void viewDidLoad();

  // Websocket lifetime as the page changes.
  void handlePageChange(SidebarLayout layout);
  void closeWebsocketAfterDelay(const std::string& id);
  const std::optional<std::string>& disconnectWebsocketID() const { return disconnectWebsocketID_; }

  // Scene activation (`sceneIsActive`).
  void activateFeed();
  void deactivateFeed();
  void endFeedActiveTime();
  bool isActivePeriodRunning() const { return feedActiveMsStartTime_.has_value(); }

  // `reloadData`: everything from scratch.
  void reloadFeed();

  // Touches and scrolling.
  void didTapImage(const LumoraImage& item);
  void handlePan(bool ended, double velocityY, double translationY);
  struct ScrollState {
    double offsetY = 0;
    double contentHeight = 0;
    double boundsHeight = 0;
    double bottomInset = 0;
    // Bottom edge of the camera-roll strip's container.
    double stripMaxY = 0;
  };
  void scrollViewDidScroll(const ScrollState& state);
  void restoreFeedAfterLightbox();
  void playAllVideos();
  void pauseAllVideos();

  LumoraFeedSections& sections() { return *sections_; }
  LumoraInitialFeed& initialFeed() { return *initial_; }

 private:
  void record(std::string name, std::optional<double> value = std::nullopt,
              std::map<std::string, std::optional<std::string>> properties = {}) const {
    if (services_.record) services_.record(std::move(name), value, std::move(properties));
  }
  void print(std::string_view line) const {
    if (services_.print) services_.print(line);
  }
  bool shown() const { return services_.shownPage && services_.shownPage() == SidebarLayout::lumora; }

  runtime::MainLoop& loop_;
  FeedEngine& engine_;
  Services services_;
  std::unique_ptr<LumoraFeedSections> sections_;
  std::unique_ptr<LumoraInitialFeed> initial_;
  std::optional<runtime::Clock::TimePoint> feedActiveMsStartTime_;
  std::optional<std::string> disconnectWebsocketID_;
  std::shared_ptr<LumoraFeedViewController*> self_;
};

}  // namespace zorb::imagegen
