// The share extension's flow, one share at a time: read the shared items'
// attachments in order, copy shared files into the app group's transfer
// folder (emptied at the start of every share), encode everything into one
// hand-off link, open the app with it and complete the request half a
// second after the open call reported back.
//
// One object per share; it frees itself when the request ends. All calls
// and callbacks run on the host's one thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "extensions/handoff/share_content_representation.h"
#include "extensions/share/image_codec.h"
#include "extensions/share/share_extension_abi.h"

namespace zorb::share {

// One loaded attachment, the picture as pixels.
using ShareContentRepresentation = handoff::ShareContentRepresentation<RgbaImage>;

enum class ShareError { noAppGroup };

// The transfer folder inside the app group, created when missing and emptied
// otherwise; ShareError::noAppGroup without a container, the file system's
// error when it cannot be created, listed or emptied (logged).
std::variant<std::filesystem::path, ShareError, std::error_code> setUpTransferFolder(
    const char* appGroupContainer, const ZorbShareExtensionContext& context);

// Copies a shared file (its bytes, links followed) into the folder under its
// own name, or under "name 2.ext", "name 3.ext", ... when a file of this
// share already took the name. Written under a hidden temporary name and
// renamed, so the folder never holds half a copy. The error is logged.
std::variant<std::filesystem::path, std::error_code> copyFileToTransferFolder(
    const std::filesystem::path& source, const std::filesystem::path& folder, const ZorbShareExtensionContext& context);

// The hand-off link's query items for the representations.
struct EncodedShare {
  std::string url;
};
EncodedShare encodeRepresentations(const std::vector<ShareContentRepresentation>& representations,
                                   const std::optional<std::filesystem::path>& folder,
                                   const ZorbShareExtensionContext& context);

}  // namespace zorb::share
