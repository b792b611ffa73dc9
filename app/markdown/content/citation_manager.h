// CitationManager: the caches that citation pills share across all the
// messages of a conversation: pill sizes by title and font size, and pill
// pictures by source, font size, position in the text, message and
// appearance (a switch between light and dark draws new pictures instead
// of showing the old colours). The conversation screen empties them when it
// resets its loaded messages.
//
// Lives on the main loop; not locked. The app makes one with its markdown
// renderer services (MarkdownContentServices::citations), which every reply
// view and the conversation screen reach it through.
//
//   services->citations->storeSize({40, 20}, "example.com", font);
//   CitationManager::snapshotKey(url, font, 42, "m1", traits);
#pragma once

#include <map>
#include <string>

#include "platform/ui/core/font.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/size.h"
#include "platform/ui/core/trait_collection.h"

namespace zorb::markdown {

class CitationManager {
 public:
  std::map<std::string, ui::Size> sizeCache;
  std::map<std::string, ui::Image> snapshotCache;

  void storeSize(ui::Size size, const std::string& title, const ui::Font& font);
  void reset();

  // The shortest decimal text of a point size, always with a fraction: 11
  // is "11.0".
  static std::string pointSizeText(double pointSize);
  static std::string sizeKey(const std::string& title, const ui::Font& font);
  static std::string snapshotKey(const std::string& fullURL, const ui::Font& font, std::size_t location,
                                 const std::string& messageID, const ui::TraitCollection& traits);
};

}  // namespace zorb::markdown
