/*
 * Encodes the picture before touching the disk, so one that cannot be encoded leaves no folder
 * behind, then creates a randomly named folder and writes the dated file into it.
 */
#include "app/ui/share_image_file.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::appui {

std::string shareImageDateText(foundation::Date when, long utcOffsetSeconds) {
  // The offset is added first and gmtime_r then splits the sum as UTC, so the process's own time
  // zone has no effect. Flooring keeps moments before 1970 in the right second: -0.5 becomes -1,
  // where the cast alone would give 0.
  const double local = std::floor(when.timeIntervalSince1970()) + static_cast<double>(utcOffsetSeconds);
  const std::time_t t = static_cast<std::time_t>(local);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Hour 0 reads as 12 AM, 12 as 12 PM and 13 as 1 PM.
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d at %d.%02d.%02d %s", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::optional<std::filesystem::path> writeImageToTemporaryFile(const ui::Image& image,
                                                               const std::filesystem::path& temporaryFolder,
                                                               foundation::Date when, long utcOffsetSeconds) {
  if (!image.pixels()) return std::nullopt;
  auto png = ui::encodePng(*image.pixels());
  if (!png) return std::nullopt;
  const auto folder = temporaryFolder / ("share-" + foundation::Uuid::random().uuidString());
  // This overload reports failure through the error code instead of throwing.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  const auto file = folder / ("Zorb Image " + shareImageDateText(when, utcOffsetSeconds) + ".png");
  const std::string bytes(png->begin(), png->end());
  if (!foundation::writeFileAtomically(file, bytes)) return std::nullopt;
  return file;
}

}  // namespace zorb::appui
