// The share host's manifest: the JSON list of shared items that sharehost
// plays to the share extension, read into the attachments it hands over.
//
//   {"items": [{"attachments": [ATTACHMENT, ...]}, {"not_extension_item": true}, ...]}
//
// with each ATTACHMENT an object of one text member: "text", "url",
// "image" (a PNG or JPEG file, decoded), "file" (a file URL of the file),
// "bytes" (the file's bytes) or "fail" (a load that fails with the text).
// Files are named relative to the manifest's folder and read through
// `readFile`, which names what it reads in its errors.
//
// Every fault is an error naming it: text that is not JSON, no "items"
// list, an item that is not an object, attachments that are not a list, an
// attachment of another form or an unknown type, a file that cannot be read,
// a picture that does not decode.
//
// Plain functions; any thread.
//
//   Result<std::vector<ManifestItem>> items = readShareManifest(text, folder, readManifestFile);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/share/image_codec.h"
#include "extensions/share/share_extension_abi.h"
#include "platform/runtime/result.h"

namespace zorb::sharehost {

struct ManifestAttachment {
  std::string type;         // "public.plain-text", "public.url", ...
  std::string description;  // "<text attachment>"
  ZorbShareItemKind kind = ZORB_SHARE_ITEM_OTHER;
  std::string text;
  std::string bytes;
  share::RgbaImage image;
  // The error a "fail" attachment's load ends with.
  std::optional<std::string> failure;
};

struct ManifestItem {
  bool extensionItem = true;
  // Whether the item has an "attachments" list (which may be empty).
  bool hasAttachments = false;
  std::vector<ManifestAttachment> attachments;
};

// The bytes of the file at `path`; `what` names it in the error ("the image").
using ManifestFileReader = std::function<Result<std::string>(const std::filesystem::path& path, const std::string& what)>;

Result<std::vector<ManifestItem>> readShareManifest(std::string_view text, const std::filesystem::path& folder,
                                                    const ManifestFileReader& readFile);

// Reads a regular file from disk: an error when it does not exist, is not a
// regular file or cannot be read.
Result<std::string> readManifestFile(const std::filesystem::path& path, const std::string& what);

}  // namespace zorb::sharehost
