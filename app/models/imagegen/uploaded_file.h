// UploadedFile: a picture the image tab uploaded to the chat service: the
// service's file id and the file's URI on the upload asset server (empty
// when the service answered without one).
//
// Plain value.
//
//   UploadedFile file{.fileMetadataID = "f1", .fileURI = "u/1/pic.jpg"};
#pragma once

#include <string>

namespace zorb::imagegen {

struct UploadedFile {
  std::string fileMetadataID;
  std::string fileURI;
  friend bool operator==(const UploadedFile&, const UploadedFile&) = default;
};

}  // namespace zorb::imagegen
