#include "platform/photos/photo_library.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::photos {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStatusFile = "authorization";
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

std::optional<FileFormat> formatOf(ui::ImageFormat format) {
  switch (format) {
    case ui::ImageFormat::png: return FileFormat{"png", "public.png"};
    case ui::ImageFormat::jpeg: return FileFormat{"jpg", "public.jpeg"};
    case ui::ImageFormat::webp: return FileFormat{"webp", "org.webmproject.webp"};
    case ui::ImageFormat::unknown: break;
  }
  return std::nullopt;
}

std::optional<FileFormat> formatOfExtension(std::string_view extension) {
  for (auto format : {ui::ImageFormat::png, ui::ImageFormat::jpeg, ui::ImageFormat::webp}) {
    if (formatOf(format)->extension == extension) return formatOf(format);
  }
  return std::nullopt;
}

std::optional<int> parseDimension(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// Files are named "<UUID>.<width>x<height>.<extension>", so listing needs no
// decoding; anything else in the folder is not an item.
std::optional<PhotoAsset> assetFromFile(const fs::path& file) {
  std::string name = file.filename().string();
  auto firstDot = name.find('.');
  auto lastDot = name.rfind('.');
  if (firstDot == std::string::npos || firstDot == lastDot) return std::nullopt;
  auto uuid = foundation::Uuid::parse(std::string_view(name).substr(0, firstDot));
  auto format = formatOfExtension(std::string_view(name).substr(lastDot + 1));
  std::string_view size = std::string_view(name).substr(firstDot + 1, lastDot - firstDot - 1);
  auto cross = size.find('x');
  if (!uuid || !format || cross == std::string_view::npos) return std::nullopt;
  auto width = parseDimension(size.substr(0, cross));
  auto height = parseDimension(size.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  std::error_code ec;
  auto written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  PhotoAsset asset;
  asset.localIdentifier = uuid->uuidString() + std::string(kIdentifierSuffix);
  asset.file = file;
  asset.uniformType = std::string(format->uniformType);
  asset.pixelWidth = *width;
  asset.pixelHeight = *height;
  asset.creationDate = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
  return asset;
}

}  // namespace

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

PhotoLibrary::PhotoLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The stored answers: "addOnly=<status>" and "readWrite=<status>" lines;
  // a line that does not read leaves its level undetermined.
  auto text = foundation::readRegularFile(folder_ / kStatusFile, 4096);
  if (!text) return;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto status = photoAuthorizationStatusFromString(line.substr(equals + 1));
    if (!status) continue;
    if (line.substr(0, equals) == "addOnly") statuses_.addOnly = *status;
    if (line.substr(0, equals) == "readWrite") statuses_.readWrite = *status;
  }
}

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
  promptAnswers_[static_cast<int>(level)] = answer;
}

PhotoAuthorizationStatus PhotoLibrary::requestAuthorization(PhotoAccessLevel level) {
  std::lock_guard lock(mutex_);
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

Result<PhotoAsset> PhotoLibrary::addImageData(std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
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
  auto format = formatOf(ui::sniffImageFormat(bytes));
  if (!format) return photosError(PhotoLibraryErrorCode::unsupportedData, "not a PNG, JPEG or WebP picture");
  if (bytes.size() > kMaxPictureBytes) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "picture larger than the library takes");
  }
  auto pixels = ui::decodePixels(bytes);
  if (!pixels) {
    return photosError(PhotoLibraryErrorCode::unsupportedData, "picture does not decode: " + pixels.error().message());
  }
  std::string name = foundation::Uuid::random().uuidString() + "." + std::to_string(pixels->width) + "x" +
                     std::to_string(pixels->height) + "." + std::string(format->extension);
  auto saved = foundation::writeFileAtomically(
      folder_ / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!saved) return photosError(PhotoLibraryErrorCode::io, "could not save the picture: " + saved.error().message());
  auto asset = assetFromFile(folder_ / name);
  if (!asset) return photosError(PhotoLibraryErrorCode::io, "the saved picture could not be read back");
  return *asset;
}

std::vector<PhotoAsset> PhotoLibrary::scanLocked() const {
  std::vector<PhotoAsset> assets;
  auto names = foundation::listFolder(folder_);
  if (!names) return assets;
  for (const auto& name : *names) {
    if (auto asset = assetFromFile(folder_ / name)) assets.push_back(std::move(*asset));
  }
  std::sort(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
    if (a.creationDate != b.creationDate) return a.creationDate < b.creationDate;
    return a.localIdentifier < b.localIdentifier;
  });
  return assets;
}

std::vector<PhotoAsset> PhotoLibrary::assets() const {
  std::lock_guard lock(mutex_);
  if (!canReadLocked()) return {};
  return scanLocked();
}

Result<PhotoAsset> PhotoLibrary::asset(std::string_view localIdentifier) const {
  std::lock_guard lock(mutex_);
  if (!canReadLocked()) {
    return photosError(PhotoLibraryErrorCode::accessDenied, "reading the photo library is not authorised");
  }
  for (auto& asset : scanLocked()) {
    if (asset.localIdentifier == localIdentifier) return std::move(asset);
  }
  return photosError(PhotoLibraryErrorCode::notFound, "no photo with that identifier");
}

Result<std::vector<std::uint8_t>> PhotoLibrary::imageData(std::string_view localIdentifier) const {
  auto found = asset(localIdentifier);
  if (!found) return found.error();
  auto bytes = foundation::readRegularFile(found->file, kMaxPictureBytes);
  if (!bytes) return photosError(PhotoLibraryErrorCode::io, "could not read the photo: " + bytes.error().message());
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace zorb::photos
