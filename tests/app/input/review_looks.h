// The four looks the input tests draw their review pictures in: phone and
// tablet, light and dark, with the names used in the picture files.
#pragma once

#include <vector>

#include "platform/ui/core/size.h"
#include "platform/ui/core/trait_collection.h"

namespace zorb::input::testing {

struct ReviewLook {
  const char* name;
  ui::Size size;
  ui::TraitCollection traits;
};

inline std::vector<ReviewLook> reviewLooks() {
  auto dark = [](ui::TraitCollection t) {
    t.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    return t;
  };
  return {{"phone_light", {390, 844}, ui::TraitCollection::phone()},
          {"phone_dark", {390, 844}, dark(ui::TraitCollection::phone())},
          {"tablet_light", {1024, 1366}, ui::TraitCollection::pad()},
          {"tablet_dark", {1024, 1366}, dark(ui::TraitCollection::pad())}};
}

}  // namespace zorb::input::testing
