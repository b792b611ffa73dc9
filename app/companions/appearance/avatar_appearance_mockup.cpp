#include "app/companions/appearance/avatar_appearance_mockup.h"

namespace zorb::companions {

std::vector<std::string> AvatarAppearanceMockupCollection::allIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : outfits) ids.push_back(entry.item.id);
  for (const auto& entry : outfits) {
    if (entry.item.background) ids.push_back(entry.item.background->id());
  }
  for (const auto& entry : hairStyles) ids.push_back(entry.item.id);
  for (const auto& color : hairColors) ids.push_back(color.id);
  for (const auto& entry : backgrounds) ids.push_back(entry.item.id());
  return ids;
}

}  // namespace zorb::companions
