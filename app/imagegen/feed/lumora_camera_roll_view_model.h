// LumoraCameraRollViewModel: the state and photo-library access behind the
// camera-roll strip at the top of the feed: the read-write authorization,
// the newest photos, library changes, and every signal between the strip,
// the feed screen and the engine as subjects.
//
// The model registers with the library's change notifications once, the
// first time it finds access granted; a change arrives on any thread and
// is moved to the main loop before it reads or sends anything. Fetches and
// full-size loads run on the pool and publish on the main loop.
//
// Threading: main loop (change notifications may come from anywhere).
// Ownership: the engine owns the one model; the strip and the feed screen
// share it.
//
//   LumoraCameraRollViewModel model(loop, pool, library, services);
//   model.refreshAuthorizationStatus();
//   model.loadPhotos(21, {});
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/photos/photo_library.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

// One photo of the strip; two are the same when their identifiers are.
struct PhotoAsset {
  photos::PhotoAsset asset;
  const std::string& id() const { return asset.localIdentifier; }
  friend bool operator==(const PhotoAsset& a, const PhotoAsset& b) { return a.id() == b.id(); }
};

struct PhotoAssetState {
  // Progress of a video being made (0 to 1), or a finished video.
  struct ShowProgress {
    double fraction = 0;
    friend bool operator==(const ShowProgress&, const ShowProgress&) = default;
  };
  struct ShowPlay {
    friend bool operator==(const ShowPlay&, const ShowPlay&) = default;
  };
  std::variant<ShowProgress, ShowPlay> videoState;
  friend bool operator==(const PhotoAssetState&, const PhotoAssetState&) = default;
};

class LumoraCameraRollViewModel {
 public:
  static constexpr int kStripFetchLimit = 21;

  struct Services {
    // Subscribes to the library's changes (the callback may run on any
    // thread); the returned subscription ends them. None: the library's
    // own observers.
    std::function<runtime::Cancellable(std::function<void()> changed)> observeLibrary;
    std::function<void(std::string name, std::map<std::string, std::optional<std::string>> properties)> record;
  };

  LumoraCameraRollViewModel(runtime::MainLoop& loop, runtime::ThreadPool& pool, photos::PhotoLibrary& library,
                            Services services);
  ~LumoraCameraRollViewModel();

  // Fetches up to `limit` newest photos (screenshots left out) and sends
  // them on `photos`, then runs `completion`; without access it records
  // "lumora_camera_roll_photos_fetch_failed" and changes nothing.
  void loadPhotos(int limit, std::function<void()> completion);
  // The library changed: reload the strip's photos while access holds.
  void photoLibraryDidChange();
  void refreshAuthorizationStatus();
  // The answer of an authorization request (on the main loop).
  void handleAuthorizationResult(photos::PhotoAuthorizationStatus status);
  // Asks the user for read-write access (the system prompt, off the main
  // loop) and hands the answer to `handleAuthorizationResult`.
  void requestAuthorization();
  // The whole picture of one photo, or none.
  void requestFullSizeImage(const PhotoAsset& asset, std::function<void(std::optional<ui::Image>)> completion);
  // The photo scaled to fill `width` by `height` pixels (cropped around the
  // centre), or none; answered on the main loop.
  void requestThumbnail(const PhotoAsset& asset, int width, int height,
                        std::function<void(std::optional<ui::Image>)> completion);
  bool isObservingLibrary() const { return observation_.has_value(); }
  // The photo's whole picture read at once (any thread: call it off the
  // main loop), or none; and the pool the model reads on.
  std::optional<ui::Image> fullSizeImageNow(const std::string& identifier) const;
  runtime::ThreadPool& pool() { return pool_; }
  // The user's answer in the limited-library picker: the photos the app
  // may read from now on (the strip reloads through the library's change).
  void setLimitedSelection(const std::vector<std::string>& identifiers);

  runtime::CurrentValueSubject<std::optional<double>> contentHeight{std::nullopt};
  runtime::CurrentValueSubject<photos::PhotoAuthorizationStatus> authorizationStatus{
      photos::PhotoAuthorizationStatus::notDetermined};
  runtime::CurrentValueSubject<std::optional<std::vector<PhotoAsset>>> photos{std::nullopt};
  runtime::CurrentValueSubject<std::optional<int>> photosShownLimit{6};
  runtime::CurrentValueSubject<int> photosStartIndex{0};
  runtime::PassthroughSubject<bool> shouldAnimateVideo;
  runtime::PassthroughSubject<std::monostate> manageLimitedAccess;
  runtime::PassthroughSubject<std::monostate> pressedSeeAllPhotos;
  runtime::PassthroughSubject<PhotoAsset> pressedPhotoAsset;
  runtime::PassthroughSubject<PhotoAsset> pressedPhotoAssetVideoButton;
  runtime::PassthroughSubject<std::string> gateContinueResult;
  runtime::PassthroughSubject<std::monostate> photoGridGateWasShown;
  runtime::PassthroughSubject<std::monostate> photoGridGateContinuePressed;
  runtime::PassthroughSubject<std::monostate> minimalGateWasShown;
  runtime::PassthroughSubject<std::monostate> minimalGateContinuePressed;
  runtime::PassthroughSubject<std::monostate> collapsedPGGateShown;
  runtime::PassthroughSubject<std::monostate> collapsedPGGatePressed;
  runtime::PassthroughSubject<std::monostate> autoCollapsePGGateShown;
  runtime::PassthroughSubject<std::monostate> autoCollapsePGGatePressed;
  runtime::CurrentValueSubject<std::map<std::string, PhotoAssetState>> photoAssetState{{}};
  runtime::CurrentValueSubject<std::optional<bool>> shouldShowVideoButton{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> videoButtonText{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> videoButtonIcon{std::nullopt};

 private:
  void observeOnce();
  void record(std::string name, std::optional<std::string> status);

  runtime::MainLoop& loop_;
  runtime::ThreadPool& pool_;
  photos::PhotoLibrary& library_;
  Services services_;
  std::optional<runtime::Cancellable> observation_;
  std::shared_ptr<LumoraCameraRollViewModel*> self_;
};

}  // namespace zorb::imagegen
