// Account procedures of ZorbBackend.
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "google/protobuf/empty.pb.h"

namespace zorb::backend {

using google::protobuf::Empty;

runtime::Task<CallOutcome<std::string>> ZorbBackend::updateProfileImage(std::string imageBytes) {
  auto client = authFrontend_;
  return tracked<std::string>("update_profile_image", [client, imageBytes](const rpc::Headers& h) {
    auth_mgmt::UpdateProfileImageRequest request;
    request.set_profile_image(imageBytes);
    return convertCall<std::string>(client->updateProfileImage(request, h),
                                    [](const auth_mgmt::UpdateProfileImageResponse& r) { return ok(r.asset_key()); });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::softDeleteUser() {
  auto client = authFrontend_;
  return tracked<Done>("delete_user_account", [client](const rpc::Headers& h) {
    return convertCall<Done>(client->softDeleteUser(Empty(), h), [](const Empty&) { return ok(Done{}); });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::restoreDeletedUser() {
  auto client = authFrontend_;
  return tracked<Done>("restore_deleted_user", [client](const rpc::Headers& h) {
    return convertCall<Done>(client->restoreDeletedUser(Empty(), h), [](const Empty&) { return ok(Done{}); });
  });
}

}  // namespace zorb::backend
