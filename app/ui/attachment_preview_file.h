// AttachmentPreviewFile: writes the temporary copy of a file attachment that
// the file chip's thumbnail and preview read. The file is named after the
// attachment (or its asset, or a new UUID) plus the type's extension, inside
// a folder of its own per attachment id, so two attachments with the same
// file name never overwrite each other; path parts in names are dropped so a
// name can never leave that folder.
//
// Any thread (plain file operations); the caller owns `temporaryFolder`.
//
//   auto url = AttachmentPreviewFile::write(home.temporary(), attachment.localID,
//                                           attachment.filename, asset.filename, asset.mimeType, *asset.data);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/file_mime_type.h"
#include "platform/runtime/result.h"

namespace zorb::appui {

class AttachmentPreviewFile {
 public:
  AttachmentPreviewFile() = delete;

  // The last path component of `name`, or nothing when that is empty, "." or "..".
  static std::optional<std::string> safeComponent(std::string_view name);

  // Writes `data` to <folder>/<attachment id>/<name>.<extension>, replacing
  // an earlier copy; answers the file's path.
  static Result<std::filesystem::path> write(const std::filesystem::path& temporaryFolder,
                                             std::string_view attachmentID,
                                             const std::optional<std::string>& attachmentFilename,
                                             const std::optional<std::string>& assetFilename,
                                             const models::FileMimeType& mimeType, std::string_view data);
};

}  // namespace zorb::appui
