/*
 * Forwards to the session at each call, so no backend is cached here.
 */
#include "app/chat/turn_services.h"

#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"

namespace zorb::chat {

std::shared_ptr<backend::ZorbBackendProtocol> TurnServices::backend() const { return session->backend(); }

}  // namespace zorb::chat
