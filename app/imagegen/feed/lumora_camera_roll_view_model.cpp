/*
 * Library calls that may take time go to the pool, and their answers come back as replies that
 * send on the subjects or run the caller's completion. The authorization status steers the rest:
 * the model starts observing the library once access is granted, and each change then reloads the
 * photos. Jobs carry the library's address and copies of their arguments, so the library must
 * outlive them.
 */
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"

#include <algorithm>

#include "app/imagegen/feed/camera_roll_layout.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {

namespace {

std::string statusName(photos::PhotoAuthorizationStatus status) {
  return std::string(authorizationStatusName(static_cast<int>(status)));
}

}  // namespace

// `self_` is a shared cell holding the model's address. Callbacks that outlast a call keep a weak
// pointer to it and lock it before they touch the model, so one that arrives after the model's end
// does nothing.
LumoraCameraRollViewModel::LumoraCameraRollViewModel(runtime::MainLoop& loop, runtime::ThreadPool& pool,
                                                     photos::PhotoLibrary& library, Services services)
    : loop_(loop),
      pool_(pool),
      library_(library),
      services_(std::move(services)),
      self_(std::make_shared<LumoraCameraRollViewModel*>(this)) {}

// Members are destroyed in reverse order of declaration: `self_` goes first, so late callbacks
// find nothing to lock, and then `observation_`, which ends the subscription.
LumoraCameraRollViewModel::~LumoraCameraRollViewModel() = default;

void LumoraCameraRollViewModel::record(std::string name, std::optional<std::string> status) {
  if (services_.record) services_.record(std::move(name), {{"status", std::move(status)}});
}

// `observation_` doubles as the flag: once it is set, further calls return at once, so this may be
// called on every status update.
void LumoraCameraRollViewModel::observeOnce() {
  if (observation_) return;
  auto changed = [loop = &loop_, weak = std::weak_ptr<LumoraCameraRollViewModel*>(self_)] {
    // Changes come from the library's own thread; the model lives on the
    // main loop.
    loop->async([weak] {
      // The weak pointer is locked here, on the main loop, and not on the notifying thread, which
      // never touches the model itself.
      if (auto self = weak.lock()) (*self)->photoLibraryDidChange();
    });
  };
  if (services_.observeLibrary) {
    observation_ = services_.observeLibrary(changed);
  } else {
    observation_ = library_.observe([changed](const photos::PhotoLibraryChange&) { changed(); });
  }
}

void LumoraCameraRollViewModel::refreshAuthorizationStatus() {
  loop_.assertCurrent();
  const auto status = library_.authorizationStatus(photos::PhotoAccessLevel::readWrite);
  authorizationStatus.send(status);
  if (photos::allowsAccess(status)) observeOnce();
}

// The order matters to subscribers: the gate's result goes out first, then observation starts if
// access was granted, and the new status comes last, so whoever reacts to that status finds the
// library already observed.
void LumoraCameraRollViewModel::handleAuthorizationResult(photos::PhotoAuthorizationStatus status) {
  gateContinueResult.send(statusName(status));
  if (photos::allowsAccess(status)) observeOnce();
  authorizationStatus.send(status);
}

void LumoraCameraRollViewModel::requestAuthorization() {
  loop_.assertCurrent();
  photos::PhotoLibrary* library = &library_;
  // The request returns the user's answer, so its thread waits for as long as the prompt is open;
  // on the main loop that would freeze the interface.
  pool_.postWithReply([library] { return library->requestAuthorization(photos::PhotoAccessLevel::readWrite); },
                      [weak = std::weak_ptr<LumoraCameraRollViewModel*>(self_)](photos::PhotoAuthorizationStatus status) {
                        if (auto self = weak.lock()) (*self)->handleAuthorizationResult(status);
                      });
}

// Reloads with the strip's limit of 21, whatever limit the previous load used.
void LumoraCameraRollViewModel::photoLibraryDidChange() {
  if (photos::allowsAccess(authorizationStatus.value())) loadPhotos(kStripFetchLimit, {});
}

// Access is judged by the last status sent on `authorizationStatus`, not by asking the library
// again. That starts as notDetermined, so a load before the first refresh or answer fails.
// `completion` is not run on that path, so callers can't count on it as an end signal.
void LumoraCameraRollViewModel::loadPhotos(int limit, std::function<void()> completion) {
  loop_.assertCurrent();
  const auto status = authorizationStatus.value();
  if (!photos::allowsAccess(status)) {
    record("lumora_camera_roll_photos_fetch_failed", statusName(status));
    return;
  }
  photos::PhotoLibrary* library = &library_;
  pool_.postWithReply(
      [library, limit] {
        std::vector<PhotoAsset> newest;
        // A negative limit becomes 0 here; cast directly to size_t, -1 would turn into the largest
        // possible count.
        for (auto& asset : library->fetchNewest(static_cast<std::size_t>(std::max(limit, 0)))) {
          newest.push_back(PhotoAsset{std::move(asset)});
        }
        return newest;
      },
      [weak = std::weak_ptr<LumoraCameraRollViewModel*>(self_), status,
       completion = std::move(completion)](std::vector<PhotoAsset> newest) {
        auto self = weak.lock();
        if (!self) return;
        // An empty fetch is recorded but still sent, so subscribers can tell "no photos" (an empty
        // list) from "not fetched yet" (nullopt).
        if (newest.empty()) (*self)->record("lumora_camera_roll_photos_fetch_empty", statusName(status));
        (*self)->photos.send(std::move(newest));
        if (completion) completion();
      });
}

// The completion is passed on as the reply itself, with no check of `self_`, so the model's end
// does not hold it back; callers must guard what it captures. A photo that can't be read and one
// that can't be decoded both give nullopt.
void LumoraCameraRollViewModel::requestFullSizeImage(const PhotoAsset& asset,
                                                     std::function<void(std::optional<ui::Image>)> completion) {
  loop_.assertCurrent();
  photos::PhotoLibrary* library = &library_;
  pool_.postWithReply(
      [library, id = asset.id()]() -> std::optional<ui::Image> {
        auto bytes = library->imageData(id);
        if (!bytes) return std::nullopt;
        auto picture = ui::decodeImage(*bytes);
        if (!picture) return std::nullopt;
        return std::move(*picture);
      },
      std::move(completion));
}

}  // namespace zorb::imagegen

namespace zorb::imagegen {

// The library already returns scaled pixels, so unlike the full-size request this one decodes
// nothing.
void LumoraCameraRollViewModel::requestThumbnail(const PhotoAsset& asset, int width, int height,
                                                 std::function<void(std::optional<ui::Image>)> completion) {
  loop_.assertCurrent();
  photos::PhotoLibrary* library = &library_;
  pool_.postWithReply(
      [library, id = asset.id(), width, height]() -> std::optional<ui::Image> {
        auto pixels = library->thumbnail(id, width, height);
        if (!pixels) return std::nullopt;
        return ui::Image::fromPixels(std::move(*pixels));
      },
      std::move(completion));
}

}  // namespace zorb::imagegen

namespace zorb::imagegen {

void LumoraCameraRollViewModel::setLimitedSelection(const std::vector<std::string>& identifiers) {
  loop_.assertCurrent();
  photos::PhotoLibrary* library = &library_;
  // The identifiers are copied into the job, since the caller's vector may be gone by the time it
  // runs.
  pool_.post([library, identifiers] { library->setLimitedSelection(identifiers); });
}

// Blocks the calling thread while it reads and uses nothing of the model but `library_`, which is
// why it has no main-loop check.
std::optional<ui::Image> LumoraCameraRollViewModel::fullSizeImageNow(const std::string& identifier) const {
  auto pixels = library_.fullSizePicture(identifier);
  if (!pixels) return std::nullopt;
  return ui::Image::fromPixels(std::move(*pixels));
}

}  // namespace zorb::imagegen
