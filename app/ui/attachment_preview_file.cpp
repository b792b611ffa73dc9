/*
 * Turns an attachment's id and names into a path below the given folder and writes the bytes
 * there. The id and both candidate names go through the same filter first, and the extension is
 * taken from the type. Folder and file errors are passed back to the caller.
 */
#include "app/ui/attachment_preview_file.h"

#include "platform/foundation/file_utils.h"
#include "platform/foundation/uuid.h"

namespace zorb::appui {

std::optional<std::string> AttachmentPreviewFile::safeComponent(std::string_view name) {
  // Both separators count: names come from other platforms too.
  const auto slash = name.find_last_of("/\\");
  std::string last(slash == std::string_view::npos ? name : name.substr(slash + 1));
  // A trailing separator leaves an empty part, and system calls would end the path at a zero byte.
  // For example, ../../x/report yields report, while a/.. yields nothing.
  if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos) return std::nullopt;
  return last;
}

Result<std::filesystem::path> AttachmentPreviewFile::write(const std::filesystem::path& temporaryFolder,
                                                           std::string_view attachmentID,
                                                           const std::optional<std::string>& attachmentFilename,
                                                           const std::optional<std::string>& assetFilename,
                                                           const models::FileMimeType& mimeType,
                                                           std::string_view data) {
  auto folderName = safeComponent(attachmentID);
  // An unusable id ends the write before the disk is touched, whereas an unusable file name falls
  // through to the next candidate below.
  if (!folderName) return Error("io", "attachment id is not usable as a folder name");
  std::optional<std::string> name;
  if (attachmentFilename) name = safeComponent(*attachmentFilename);
  if (!name && assetFilename) name = safeComponent(*assetFilename);
  if (!name) name = foundation::Uuid::random().uuidString();
  const auto folder = temporaryFolder / *folderName;
  if (auto made = foundation::createFolder(folder); !made) return made.error();
  const auto path = folder / (*name + "." + mimeType.fileExtension());
  if (auto written = foundation::writeFileAtomically(path, data); !written) return written.error();
  return path;
}

}  // namespace zorb::appui
