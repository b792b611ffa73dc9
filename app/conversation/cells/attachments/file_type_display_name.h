// fileTypeDisplayName: the short name of a file type that a file card shows
// as its badge and the preview shows as its title: "Image", "PDF", "Doc",
// "Sheet", "CSV", "JSON", ...; text files by their subtype ("Text",
// "Markdown", otherwise the subtype without "x-", capitalised word by word).
//
// Pure; any thread.
//
//   fileTypeDisplayName(FileMimeType::text("x-python"));  // "Python"
#pragma once

#include <string>

#include "app/models/file_mime_type.h"

namespace zorb::conversation {

std::string fileTypeDisplayName(const models::FileMimeType& type);

}  // namespace zorb::conversation
