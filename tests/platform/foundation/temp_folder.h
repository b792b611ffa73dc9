// A fresh folder under the system's temporary folder, removed with its
// content when the test ends.
#pragma once

#include "platform/foundation/scratch_folder.h"

namespace zorb::foundation::testing {

class TempFolder : public ScratchFolder {
 public:
  TempFolder() : ScratchFolder("zorb-test") {}
};

}  // namespace zorb::foundation::testing
