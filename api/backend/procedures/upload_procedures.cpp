// File uploads of ZorbBackend.
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {

runtime::Task<CallOutcome<zorb_api::FileMetadata>> ZorbBackend::uploadFile(std::optional<std::string> fileName,
                                                                          std::optional<std::string> mimeType,
                                                                          std::string content, bool makePublic,
                                                                          bool isLumora) {
  auto chat = chat_;
  return tracked<zorb_api::FileMetadata>(
      "upload_file",
      [chat, fileName, mimeType, content = std::move(content), makePublic, isLumora](const rpc::Headers& h) {
        zorb_api::UploadFileRequest request;
        request.set_file_name(fileName.value_or(std::string()));
        request.set_file_mime_type(mimeType.value_or(std::string()));
        request.set_content(content);
        request.set_make_public(makePublic);
        request.set_file_source(isLumora ? zorb_api_v2::LUMORA_SELF_UPLOAD_FILE_SOURCE
                                         : zorb_api_v2::SELF_UPLOAD_FILE_SOURCE);
        return rpcCall(chat->uploadFile(request, h));
      },
      std::make_shared<const foundation::Json>(foundation::Json{{"is_lumora", isLumora}}));
}

}  // namespace zorb::backend
