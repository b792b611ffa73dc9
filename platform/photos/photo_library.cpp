/*
 * Keeps pictures as files in one folder and finds them again by listing that folder on each call,
 * so there is no index to keep in step. Adding checks access, decodes the bytes, writes the file,
 * dates it, extends the limited selection if need be and then tells the observers. Reading starts
 * from a scan, which is narrowed to what the app may see before the public methods use it; the
 * picker methods skip that narrowing. One mutex guards the statuses and the selection file, while
 * the observers have their own lock, which is not held while callbacks run.
 */
#include "platform/photos/photo_library.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::photos {
namespace {

namespace fs = std::filesystem;

// This file and the selection file lie in the same folder as the pictures. Their names hold no
// dot, so assetFromFile sees one part where it needs three or four and does not list them as
// items.
constexpr std::string_view kStatusFile = "authorization";
constexpr std::string_view kSelectionFile = "limited-selection";
constexpr std::string_view kScreenshotMark = "screenshot";
// Part of each identifier handed out and of each line in the selection file. Changing it would
// stop stored selections from matching, as they are compared as whole strings.
constexpr std::string_view kIdentifierSuffix = "/L0/001";
// Pictures larger than this are refused rather than read whole.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

Error photosError(PhotoLibraryErrorCode code, std::string message) {
  return Error(std::string(kPhotoLibraryErrorDomain), std::move(message), static_cast<int>(code));
}

struct FileFormat {
  std::string_view extension;
  std::string_view uniformType;
};

// The extension given here becomes the end of the stored file's name and is the only thing that
// tells the format when the folder is listed later.
std::optional<FileFormat> formatOf(ui::ImageFormat format) {
  switch (format) {
    case ui::ImageFormat::png: return FileFormat{"png", "public.png"};
    case ui::ImageFormat::jpeg: return FileFormat{"jpg", "public.jpeg"};
    case ui::ImageFormat::webp: return FileFormat{"webp", "org.webmproject.webp"};
    case ui::ImageFormat::unknown: break;
  }
  return std::nullopt;
}

// The match is exact and case-sensitive: "jpg" is found, "jpeg" and "JPG" are not.
std::optional<FileFormat> formatOfExtension(std::string_view extension) {
  // Each format listed here must have an entry in formatOf, because its result is dereferenced
  // unchecked. A new format has to be added in both places, or its files would be written but not
  // listed.
  for (auto format : {ui::ImageFormat::png, ui::ImageFormat::jpeg, ui::ImageFormat::webp}) {
    if (formatOf(format)->extension == extension) return formatOf(format);
  }
  return std::nullopt;
}

// The whole text must be one positive number that fits an int. "640" gives 640; "640a" stops
// before the end, "0" and "-5" are not positive, and a number too large sets `ec`, so all of these
// give nothing.
std::optional<int> parseDimension(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// Files are named "<UUID>.<width>x<height>.<extension>", screenshots
// "<UUID>.<width>x<height>.screenshot.<extension>", so listing needs no
// decoding; anything else in the folder is not an item.
std::optional<PhotoAsset> assetFromFile(const fs::path& file) {
  const std::string name = file.filename().string();
  std::vector<std::string_view> parts;
  // Splits at every dot and keeps empty parts. The views point into `name`, which therefore has to
  // stay alive and unchanged until the asset is built.
  for (std::string_view rest = name;;) {
    const auto dot = rest.find('.');
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest = rest.substr(dot + 1);
  }
  // A name of four parts counts only if the third is the screenshot mark;
  // "<UUID>.640x480.copy.png" is not an item.
  const bool screenshot = parts.size() == 4 && parts[2] == kScreenshotMark;
  if (parts.size() != 3 && !screenshot) return std::nullopt;
  auto uuid = foundation::Uuid::parse(parts[0]);
  auto format = formatOfExtension(parts.back());
  std::string_view size = parts[1];
  auto cross = size.find('x');
  if (!uuid || !format || cross == std::string_view::npos) return std::nullopt;
  auto width = parseDimension(size.substr(0, cross));
  // For "640x480" the cross is at 3, giving "640" and "480". Only the first cross splits, so
  // "640x480x2" leaves "480x2" for the height and is refused.
  auto height = parseDimension(size.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  std::error_code ec;
  auto written = fs::last_write_time(file, ec);
  // A file removed since the folder was listed has no time to read and simply drops out of the
  // result.
  if (ec) return std::nullopt;
  PhotoAsset asset;
  // The identifier is built from the parsed UUID and not from the raw file name.
  asset.localIdentifier = uuid->uuidString() + std::string(kIdentifierSuffix);
  asset.file = file;
  asset.uniformType = std::string(format->uniformType);
  asset.pixelWidth = *width;
  asset.pixelHeight = *height;
  asset.creationDate = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
  asset.isScreenshot = screenshot;
  return asset;
}

// `pixels` scaled to cover `width` by `height` and cropped to them around
// the centre, each target pixel the average of the source pixels it covers.
ui::PixelBuffer aspectFill(const ui::PixelBuffer& pixels, int width, int height) {
  ui::PixelBuffer out(width, height);
  // The larger ratio makes both sides cover the target. For 400x200 into 100x100 the ratios are
  // 0.25 and 0.5, so the scale is 0.5 and each target pixel spans 2 source pixels. The origin is
  // then (400 - 200) / 2 = 100 across and 0 down, which cuts 100 columns from each side. The
  // source must be at least one pixel each way.
  const double scale = std::max(static_cast<double>(width) / pixels.width, static_cast<double>(height) / pixels.height);
  const double spanX = 1 / scale;
  const double spanY = 1 / scale;
  const double originX = (pixels.width - width * spanX) / 2;
  const double originY = (pixels.height - height * spanY) / 2;
  for (int y = 0; y < height; ++y) {
    // Rounding outwards takes in source rows that are only partly covered. With a span of 1.5 and
    // origin 0, target row 0 reads rows 0 and 1, and row 1 reads rows 1 and 2, so neighbours may
    // share a row.
    const int y0 = std::clamp(static_cast<int>(std::floor(originY + y * spanY)), 0, pixels.height - 1);
    // The lower bound of `y0 + 1` keeps at least one row when enlarging, where the span is below
    // 1. As `y0` is at most height - 1, the clamp's bounds stay in order. The columns work the
    // same way.
    const int y1 = std::clamp(static_cast<int>(std::ceil(originY + (y + 1) * spanY)), y0 + 1, pixels.height);
    for (int x = 0; x < width; ++x) {
      const int x0 = std::clamp(static_cast<int>(std::floor(originX + x * spanX)), 0, pixels.width - 1);
      const int x1 = std::clamp(static_cast<int>(std::ceil(originX + (x + 1) * spanX)), x0 + 1, pixels.width);
      std::array<std::uint64_t, 4> sum{};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const auto p = pixels.at(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      // At least 1, since both ranges hold at least one pixel, so the divisions below are defined.
      // They round down.
      const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
      out.set(x, y, {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                     static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n)});
    }
  }
  return out;
}

}  // namespace

// These names are also what the status file holds. Renaming one makes an answer saved under the
// old name unreadable, and its level goes back to undetermined.
std::string_view toString(PhotoAuthorizationStatus status) {
  switch (status) {
    case PhotoAuthorizationStatus::notDetermined: return "notDetermined";
    case PhotoAuthorizationStatus::restricted: return "restricted";
    case PhotoAuthorizationStatus::denied: return "denied";
    case PhotoAuthorizationStatus::authorized: return "authorized";
    case PhotoAuthorizationStatus::limited: return "limited";
  }
  return "notDetermined";
}

std::optional<PhotoAuthorizationStatus> photoAuthorizationStatusFromString(std::string_view text) {
  // Searching through toString keeps both directions in agreement, but a new status has to be
  // added to this list too or its saved name will not read back.
  for (auto status : {PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::restricted,
                      PhotoAuthorizationStatus::denied, PhotoAuthorizationStatus::authorized,
                      PhotoAuthorizationStatus::limited}) {
    if (toString(status) == text) return status;
  }
  return std::nullopt;
}

bool allowsAccess(PhotoAuthorizationStatus status) {
  return status == PhotoAuthorizationStatus::authorized || status == PhotoAuthorizationStatus::limited;
}

// The map is ordered by number, so observers are called in the order they registered. `next` only
// goes up, so cancelling an old handle does not remove a newer observer. Callbacks are shared so
// that notify can hold them after letting go of the lock.
struct PhotoLibrary::Observers {
  std::mutex mutex;
  std::map<int, std::shared_ptr<std::function<void(const PhotoLibraryChange&)>>> byNumber;
  int next = 0;
};

std::filesystem::path PhotoLibrary::defaultFolder(const std::filesystem::path& home) {
  // A variable that is set but empty counts as not set.
  if (const char* folder = std::getenv("ZORB_PHOTO_LIBRARY"); folder && *folder) return folder;
  return home / "PhotoLibrary";
}

PhotoLibrary::PhotoLibrary(std::filesystem::path folder)
    : folder_(std::move(folder)), observers_(std::make_shared<Observers>()) {
  // The error is dropped on purpose, so construction goes on without the folder. No lock is taken
  // here, as no other thread can have the object yet.
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The stored answers: "addOnly=<status>" and "readWrite=<status>" lines;
  // a line that does not read leaves its level undetermined.
  auto text = foundation::readRegularFile(folder_ / kStatusFile, 4096);
  if (!text) return;
  std::string_view rest = *text;
  while (!rest.empty()) {
    // The last line needs no line break: `find` then gives npos, the line takes all that remains
    // and `rest` becomes empty, which ends the loop.
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // "addOnly=denied" has its sign at 7, so the status is read from 8. The text must match a
    // status name exactly, without spaces. If a level appears twice, the later readable line wins.
    auto status = photoAuthorizationStatusFromString(line.substr(equals + 1));
    if (!status) continue;
    if (line.substr(0, equals) == "addOnly") statuses_.addOnly = *status;
    if (line.substr(0, equals) == "readWrite") statuses_.readWrite = *status;
  }
}

// Methods ending in "Locked" expect the caller to hold `mutex_` and do not take it themselves; it
// is not recursive, so locking again would deadlock. The reference returned here must not be used
// after the lock is released.
PhotoAuthorizationStatus& PhotoLibrary::statusLocked(PhotoAccessLevel level) {
  return level == PhotoAccessLevel::addOnly ? statuses_.addOnly : statuses_.readWrite;
}

PhotoAuthorizationStatus PhotoLibrary::statusLocked(PhotoAccessLevel level) const {
  return level == PhotoAccessLevel::addOnly ? statuses_.addOnly : statuses_.readWrite;
}

bool PhotoLibrary::canAddLocked() const {
  return allowsAccess(statuses_.addOnly) || allowsAccess(statuses_.readWrite);
}

bool PhotoLibrary::canReadLocked() const { return allowsAccess(statuses_.readWrite); }

// Writes both levels each time. Staying under the lock keeps a slower thread from putting an older
// pair over a newer one.
void PhotoLibrary::saveStatusesLocked() const {
  std::string text = "addOnly=" + std::string(toString(statuses_.addOnly)) + "\nreadWrite=" +
                     std::string(toString(statuses_.readWrite)) + "\n";
  // A failed write only loses the remembered answer: the prompt shows again.
  (void)foundation::writeFileAtomically(folder_ / kStatusFile, text);
}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus(PhotoAccessLevel level) const {
  std::lock_guard lock(mutex_);
  return statusLocked(level);
}

void PhotoLibrary::setAuthorizationStatus(PhotoAccessLevel level, PhotoAuthorizationStatus status) {
  std::lock_guard lock(mutex_);
  statusLocked(level) = status;
  saveStatusesLocked();
}

void PhotoLibrary::setPromptAnswer(PhotoAccessLevel level, PhotoAuthorizationStatus answer) {
  std::lock_guard lock(mutex_);
  // Indexed by the enum's value, addOnly 0 and readWrite 1, so another access level needs a larger
  // array. The answer is held in memory only and stays in force until it is replaced.
  promptAnswers_[static_cast<int>(level)] = answer;
}

PhotoAuthorizationStatus PhotoLibrary::requestAuthorization(PhotoAccessLevel level) {
  std::lock_guard lock(mutex_);
  // A reference into `statuses_`: the assignment below changes the stored status, which must
  // happen before saving. Once a status is determined, later requests return it without a prompt.
  auto& status = statusLocked(level);
  if (status == PhotoAuthorizationStatus::notDetermined) {
    ++promptCount_;
    status = promptAnswers_[static_cast<int>(level)];
    saveStatusesLocked();
  }
  return status;
}

int PhotoLibrary::promptCount() const {
  std::lock_guard lock(mutex_);
  return promptCount_;
}

Result<PhotoAsset> PhotoLibrary::addImageData(std::span<const std::uint8_t> bytes, PhotoAddOptions options) {
  {
    std::lock_guard lock(mutex_);
    // Prompts only if both levels are open. If read-write was denied while add-only is
    // undetermined, there is no prompt and the call is refused below. The lock ends with this
    // block, so decoding and writing do not hold up other threads.
    if (statuses_.addOnly == PhotoAuthorizationStatus::notDetermined &&
        statuses_.readWrite == PhotoAuthorizationStatus::notDetermined) {
      ++promptCount_;
      statuses_.addOnly = promptAnswers_[static_cast<int>(PhotoAccessLevel::addOnly)];
      saveStatusesLocked();
    }
    if (!canAddLocked()) {
      return photosError(PhotoLibraryErrorCode::accessDenied, "adding to the photo library is not authorised");
    }
  }
  // The format comes from the bytes, not from anything the caller says. The cheap checks on format
  // and size run before the costly decoding.
  auto format = formatOf(ui::sniffImageFormat(bytes));
  if (!format) return photosError(PhotoLibraryErrorCode::unsupportedData, "not a PNG, JPEG or WebP picture");
  if (bytes.size() > kMaxPictureBytes) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "picture larger than the library takes");
  }
  // Decoding proves that the picture can be read and supplies the size for its name. The pixels
  // are not stored; the file receives the caller's bytes unchanged.
  auto pixels = ui::decodePixels(bytes);
  if (!pixels) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "picture does not decode: " + pixels.error().message());
  }
  // Gives for example "<UUID>.640x480.screenshot.png". The order of the parts must stay in step
  // with assetFromFile, which has to parse the name back.
  std::string name = foundation::Uuid::random().uuidString() + "." + std::to_string(pixels->width) + "x" +
                     std::to_string(pixels->height) + "." +
                     (options.isScreenshot ? std::string(kScreenshotMark) + "." : std::string()) +
                     std::string(format->extension);
  auto saved = foundation::writeFileAtomically(
      folder_ / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!saved) return photosError(PhotoLibraryErrorCode::io, "could not save the picture: " + saved.error().message());
  {
    // Items are ordered by the time their file was written, which the file
    // system keeps only to its clock's tick: a picture added right after
    // another would often tie with it. The new one is dated after the
    // newest already there.
    std::lock_guard lock(mutex_);
    std::optional<std::chrono::system_clock::time_point> newest;
    for (const auto& other : scanLocked()) {
      // The new file is already in the folder and so in the scan; without the name check it would
      // be compared with itself and always be moved on.
      if (other.file.filename() != name && (!newest || other.creationDate > *newest)) newest = other.creationDate;
    }
    std::error_code ec;
    const auto written = fs::last_write_time(folder_ / name, ec);
    // If the newest item and this file both read 10.000000 s, this one is set to 10.000001 s. A
    // file whose time is already later keeps it. A failure to set the time does not undo the
    // addition.
    if (!ec && newest && std::chrono::file_clock::to_sys(written) <= *newest) {
      fs::last_write_time(folder_ / name,
                          std::chrono::file_clock::from_sys(*newest + std::chrono::microseconds(1)), ec);
    }
  }
  // Read only after the date is settled, so the returned creation date is the one that later scans
  // give.
  auto asset = assetFromFile(folder_ / name);
  if (!asset) return photosError(PhotoLibraryErrorCode::io, "the saved picture could not be read back");
  {
    // What the app adds under limited access stays readable to it.
    std::lock_guard lock(mutex_);
    // Reading, extending and writing the selection under one lock keeps two additions at once from
    // losing one of the identifiers.
    if (statuses_.readWrite == PhotoAuthorizationStatus::limited) {
      auto selection = selectionLocked();
      selection.push_back(asset->localIdentifier);
      std::string text;
      for (const auto& id : selection) text += id + "\n";
      (void)foundation::writeFileAtomically(folder_ / kSelectionFile, text);
    }
  }
  // Called with `mutex_` released, since an observer may well call back into the library and would
  // otherwise deadlock.
  notify(PhotoLibraryChange{.added = {asset->localIdentifier}, .rescanned = false});
  return *asset;
}

// Returns the lines as stored, which may include duplicates and identifiers of no item; the
// callers sort that out. An unreadable file counts as an empty selection, so limited access then
// shows nothing.
std::vector<std::string> PhotoLibrary::selectionLocked() const {
  std::vector<std::string> ids;
  auto text = foundation::readRegularFile(folder_ / kSelectionFile, 1 << 20);
  if (!text) return ids;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (auto line = rest.substr(0, end); !line.empty()) ids.emplace_back(line);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return ids;
}

// Replaces the whole selection, so an empty list clears it. Identifiers are not checked against
// the stored items here.
void PhotoLibrary::setLimitedSelection(const std::vector<std::string>& identifiers) {
  std::string text;
  for (const auto& id : identifiers) {
    // One identifier a line: a line break would make two.
    if (!id.empty() && id.find('\n') == std::string::npos) text += id + "\n";
  }
  {
    std::lock_guard lock(mutex_);
    (void)foundation::writeFileAtomically(folder_ / kSelectionFile, text);
  }
  // No picture was added, but what can be read under limited access may have changed, so observers
  // are told to look again.
  notify(PhotoLibraryChange{.added = {}, .rescanned = true});
}

std::vector<std::string> PhotoLibrary::limitedSelection() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> kept;
  const auto stored = scanLocked();
  // Keeps the stored order. The file itself is not cleaned up, so an identifier counts again if
  // its picture returns to the folder.
  for (auto& id : selectionLocked()) {
    const bool known = std::any_of(stored.begin(), stored.end(), [&](const PhotoAsset& a) { return a.localIdentifier == id; });
    if (known) kept.push_back(std::move(id));
  }
  return kept;
}

std::vector<PhotoAsset> PhotoLibrary::readableLocked() const {
  if (!canReadLocked()) return {};
  auto all = scanLocked();
  if (statuses_.readWrite != PhotoAuthorizationStatus::limited) return all;
  const auto ids = selectionLocked();
  // A set makes each lookup quick and duplicates harmless. The result keeps the order of the scan,
  // not that of the selection.
  const std::set<std::string> selected(ids.begin(), ids.end());
  std::erase_if(all, [&](const PhotoAsset& a) { return !selected.contains(a.localIdentifier); });
  return all;
}

std::vector<PhotoAsset> PhotoLibrary::fetchNewest(std::size_t limit, bool includeScreenshots) const {
  std::vector<PhotoAsset> assets;
  {
    std::lock_guard lock(mutex_);
    assets = readableLocked();
  }
  std::vector<PhotoAsset> newest;
  // Walks back from the end because the items come oldest first. The limit counts only items kept:
  // from A, screenshot B and C, a limit of 2 gives C and A. Moving out is fine, as `assets` is
  // this call's own copy.
  for (auto it = assets.rbegin(); it != assets.rend() && newest.size() < limit; ++it) {
    if (includeScreenshots || !it->isScreenshot) newest.push_back(std::move(*it));
  }
  return newest;
}

Result<ui::PixelBuffer> PhotoLibrary::fullSizePicture(std::string_view localIdentifier) const {
  // Going through imageData applies the access check and the limited selection here, and so for
  // thumbnails too.
  auto bytes = imageData(localIdentifier);
  if (!bytes) return bytes.error();
  auto pixels = ui::decodePixels(*bytes);
  if (!pixels) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "the photo does not decode: " + pixels.error().message());
  }
  return std::move(*pixels);
}

Result<ui::PixelBuffer> PhotoLibrary::thumbnail(std::string_view localIdentifier, int width, int height) const {
  // Checked before anything is read, so a bad size costs no file access and is reported even when
  // the identifier is unknown.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "a thumbnail is 1 to 4096 pixels a side");
  }
  auto pixels = fullSizePicture(localIdentifier);
  if (!pixels) return pixels.error();
  return aspectFill(*pixels, width, height);
}

runtime::Cancellable PhotoLibrary::observe(std::function<void(const PhotoLibraryChange&)> changed) {
  int number = 0;
  {
    std::lock_guard lock(observers_->mutex);
    number = observers_->next++;
    observers_->byNumber[number] =
        std::make_shared<std::function<void(const PhotoLibraryChange&)>>(std::move(changed));
  }
  // The handle holds the registry weakly and knows its observer by number only. Once the library
  // is gone, cancelling does nothing; otherwise `observers` keeps the registry alive until the
  // lock on it is released.
  return runtime::Cancellable([weak = std::weak_ptr<Observers>(observers_), number] {
    auto observers = weak.lock();
    if (!observers) return;
    std::lock_guard lock(observers->mutex);
    observers->byNumber.erase(number);
  });
}

void PhotoLibrary::rescan() { notify(PhotoLibraryChange{.added = {}, .rescanned = true}); }

void PhotoLibrary::notify(const PhotoLibraryChange& change) {
  // Copies the callbacks under the lock and calls them after it, so a callback may register or
  // cancel observers without deadlock. One that is cancelled after the copy can still be called
  // for this change.
  std::vector<std::shared_ptr<std::function<void(const PhotoLibraryChange&)>>> callbacks;
  {
    std::lock_guard lock(observers_->mutex);
    for (const auto& [number, callback] : observers_->byNumber) callbacks.push_back(callback);
  }
  for (const auto& callback : callbacks) (*callback)(change);
}

std::vector<PhotoAsset> PhotoLibrary::scanLocked() const {
  std::vector<PhotoAsset> assets;
  // Reads the folder afresh, so files changed from outside show up even without a rescan. A folder
  // that cannot be listed gives no items.
  auto names = foundation::listFolder(folder_);
  if (!names) return assets;
  for (const auto& name : *names) {
    if (auto asset = assetFromFile(folder_ / name)) assets.push_back(std::move(*asset));
  }
  std::sort(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
    if (a.creationDate != b.creationDate) return a.creationDate < b.creationDate;
    // Equal dates fall back to the identifier, which gives such items the same order in every
    // scan.
    return a.localIdentifier < b.localIdentifier;
  });
  return assets;
}

std::vector<PhotoAsset> PhotoLibrary::assets() const {
  std::lock_guard lock(mutex_);
  return readableLocked();
}

std::vector<PhotoAsset> PhotoLibrary::pickerAssets() const {
  std::lock_guard lock(mutex_);
  return scanLocked();
}

Result<PhotoAsset> PhotoLibrary::asset(std::string_view localIdentifier) const {
  std::lock_guard lock(mutex_);
  // Without this check a refusal would look like a missing photo, because readableLocked just
  // returns nothing. Under limited access, an item outside the selection does give notFound.
  if (!canReadLocked()) {
    return photosError(PhotoLibraryErrorCode::accessDenied, "reading the photo library is not authorised");
  }
  for (auto& asset : readableLocked()) {
    if (asset.localIdentifier == localIdentifier) return std::move(asset);
  }
  return photosError(PhotoLibraryErrorCode::notFound, "no photo with that identifier");
}

Result<std::vector<std::uint8_t>> PhotoLibrary::imageData(std::string_view localIdentifier) const {
  auto found = asset(localIdentifier);
  if (!found) return found.error();
  // The lock was released when asset returned, so the file may disappear before this read; that
  // comes back as an io error.
  auto bytes = foundation::readRegularFile(found->file, kMaxPictureBytes);
  if (!bytes) return photosError(PhotoLibraryErrorCode::io, "could not read the photo: " + bytes.error().message());
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

Result<std::vector<std::uint8_t>> PhotoLibrary::pickedImageData(std::string_view localIdentifier) const {
  std::optional<PhotoAsset> found;
  // Searches the unfiltered picker list and consults no status, unlike imageData.
  for (auto& a : pickerAssets()) {
    if (a.localIdentifier == localIdentifier) found = std::move(a);
  }
  if (!found) return photosError(PhotoLibraryErrorCode::notFound, "no photo with that identifier");
  auto bytes = foundation::readRegularFile(found->file, kMaxPictureBytes);
  if (!bytes) return photosError(PhotoLibraryErrorCode::io, "could not read the photo: " + bytes.error().message());
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace zorb::photos
