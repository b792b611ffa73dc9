// PreviewItem: one file the attachment preview pages through: the preview
// file on disk and its type, whose display name is the preview's title.
//
// A plain value; main loop only.
//
//   PreviewItem item{FileMimeType(FileMimeType::Kind::pdf), "/tmp/previews/a1/report.pdf.pdf"};
//   item.previewItemTitle();  // "PDF"
#pragma once

#include <filesystem>
#include <string>

#include "app/conversation/cells/attachments/file_type_display_name.h"
#include "app/models/file_mime_type.h"

namespace zorb::conversation {

struct PreviewItem {
  models::FileMimeType mimetype;
  std::filesystem::path url;

  const std::filesystem::path& previewItemURL() const { return url; }
  std::string previewItemTitle() const { return fileTypeDisplayName(mimetype); }
};

}  // namespace zorb::conversation
