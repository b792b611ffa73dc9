// writeImageToTemporaryFile: writes a picture as a PNG into the temporary
// folder so it can be handed to the share sheet, named
// "Zorb Image 2025-01-31 at 4.05.09 PM.png" after the moment it was shared.
//
// Each call writes into a fresh folder of its own inside `temporaryFolder`,
// so two pictures shared within the same second keep their own files (a
// share still in progress is never overwritten by the next one).
//
// Any thread; touches only the new folder.
//
//   if (auto file = writeImageToTemporaryFile(image, home.temporary(), Date::now(clock))) share(*file);
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/date.h"
#include "platform/ui/core/image.h"

namespace zorb::appui {

// "yyyy-MM-dd' at 'h.mm.ss a" of `when` at `utcOffsetSeconds`.
std::string shareImageDateText(foundation::Date when, long utcOffsetSeconds);

// Empty when the picture has no pixels or cannot be encoded or written.
std::optional<std::filesystem::path> writeImageToTemporaryFile(const ui::Image& image,
                                                               const std::filesystem::path& temporaryFolder,
                                                               foundation::Date when, long utcOffsetSeconds = 0);

}  // namespace zorb::appui
