/*
 * Looks pictures up by name in one process-wide cache, with the folder and the decoded entries
 * guarded by the same mutex. The first request for a name reads and decodes its PNG while holding
 * the lock and stores the outcome; later requests only copy the entry and size the copy.
 */
#include "app/companions/screens/companion_pictures.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/ui/core/image_codec.h"

namespace zorb::companions {

namespace {

struct Pictures {
  std::mutex mutex;
  std::filesystem::path folder;
  // Decoded pictures by name; none for a name without a readable file.
  std::map<std::string, std::optional<ui::Image>> decoded;
};

Pictures& pictures() {
  static Pictures shared;
  return shared;
}

// Keeps a lookup to files directly in the folder: "a/b" is refused, gets no cache entry and ends
// as a named asset.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

void setCompanionPictureFolder(std::filesystem::path folder) {
  Pictures& p = pictures();
  std::lock_guard lock(p.mutex);
  if (p.folder == folder) return;
  p.folder = std::move(folder);
  // Misses are cached too, so without this a name absent from the old folder would never be looked
  // for in the new one.
  p.decoded.clear();
}

ui::Image companionPicture(const std::string& name, ui::Size size) {
  Pictures& p = pictures();
  std::optional<ui::Image> found;
  {
    std::lock_guard lock(p.mutex);
    if (!p.folder.empty() && isPlainName(name)) {
      auto it = p.decoded.find(name);
      if (it == p.decoded.end()) {
        std::optional<ui::Image> picture;
        if (auto image = ui::readImageFile(p.folder / (name + ".png")); image && image->hasPixels()) {
          picture = ui::Image::fromPixels(*image->pixels(), 1, name);
        }
        it = p.decoded.emplace(name, std::move(picture)).first;
      }
      found = it->second;
    }
  }
  if (!found) return ui::Image::named(name, size);
  return found->withSize(size);
}

}  // namespace zorb::companions
