// The companions' pictures by asset name: the grid portraits
// ("<imageName>_bg", 9:16) and the round pictures ("<imageName>") that the
// app bundles as PNG files in one folder. A name the folder has no file for
// stays a named asset (drawn as its placeholder), as does every name while
// no folder is set.
//
// Decoded files are kept for the life of the process.
//
// Threading: any thread.
//   setCompanionPictureFolder(bundle);
//   ImageNode(companionPicture("mirel_bg", {171, 304}));
#pragma once

#include <filesystem>
#include <string>

#include "platform/ui/core/image.h"

namespace zorb::companions {

void setCompanionPictureFolder(std::filesystem::path folder);

// The bundled picture of `name` shown at `size` points, or the named asset.
ui::Image companionPicture(const std::string& name, ui::Size size);

}  // namespace zorb::companions
