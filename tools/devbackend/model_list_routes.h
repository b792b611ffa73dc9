// The development backend's model list (zorb_api.Models/GetModels): one
// model for each answering mode, a second Brontal model tagged "beta", two
// models the user cannot pick, and "zorb-4-auto" as the default for everyone.
//
// Threading: handlers run on gRPC's threads; no shared state.
//
//   addModelListRoutes(router, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "zorb_api/models.pb.h"

namespace zorb::devbackend {

// The list the route answers with.
zorb_api::GetModelsResponse developmentModelList();

void addModelListRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
