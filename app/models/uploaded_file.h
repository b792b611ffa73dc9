// UploadedFile: a file the chat service stored for the user: the service's
// file id and the file's URI on the upload asset server (either empty when
// the service answered without it).
//
// Plain value; any thread. The backend builds it from the upload's answer.
//
//   UploadedFile file{.fileMetadataID = "f1", .fileURI = "files/f1"};
#pragma once

#include <string>

namespace zorb::models {

struct UploadedFile {
  std::string fileMetadataID;
  std::string fileURI;

  friend bool operator==(const UploadedFile&, const UploadedFile&) = default;
};

}  // namespace zorb::models
