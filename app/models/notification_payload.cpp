/*
 * Reads a push notification's user info step by step into a typed payload, copying the strings out
 * so that the result does not depend on the source JSON.
 */
#include "app/models/notification_payload.h"

#include "platform/foundation/json_document.h"

namespace zorb::models {

namespace {
std::optional<std::string> stringAt(const foundation::Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
const foundation::Json* objectAt(const foundation::Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return nullptr;
  // Points into the parent object, so it is usable just as long as that JSON lives unchanged.
  return &*it;
}
}  // namespace

std::optional<NotificationPayload> NotificationPayload::fromUserInfo(const foundation::Json& userInfo) {
  if (!userInfo.is_object()) return std::nullopt;
  const foundation::Json* aps = objectAt(userInfo, "aps");
  if (!aps) return std::nullopt;
  NotificationPayload payload;
  const foundation::Json* alert = objectAt(*aps, "alert");
  // An alert that is absent or is plain text instead of an object still gives a payload, with no
  // alert in it.
  if (!alert) return payload;
  Aps::Alert built;
  built.title = stringAt(*alert, "title");
  built.subtitle = stringAt(*alert, "subtitle");
  if (const foundation::Json* body = objectAt(*alert, "body")) {
    // A body object without a text "url" still sets the body, so presence of the body does not
    // imply a link.
    built.body = Aps::Alert::Body{stringAt(*body, "url")};
  }
  payload.aps.alert = std::move(built);
  return payload;
}

}  // namespace zorb::models
