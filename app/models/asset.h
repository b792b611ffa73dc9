// Asset: one file the asset store holds while it is loaded, uploaded or
// downloaded: its type, server identifiers, name, content, last failure and,
// for images, pixel size.
//
// Plain value; identity `localID`; no equality. Owned by the asset store.
//
//   Asset asset{.localID = id, .mimeType = *FileMimeType::fromURL(path)};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/file_mime_type.h"
#include "platform/runtime/result.h"

namespace zorb::models {

struct Asset {
  struct Size {
    double width = 0;
    double height = 0;
  };

  std::string localID;
  FileMimeType mimeType{FileMimeType::Kind::image_png};
  std::optional<std::string> remoteID;
  std::optional<std::string> remoteKey;
  std::optional<std::string> filename;
  std::optional<std::vector<std::uint8_t>> data;
  std::optional<Error> error;
  std::optional<Size> dimensions;

  const std::string& id() const { return localID; }
};

}  // namespace zorb::models
