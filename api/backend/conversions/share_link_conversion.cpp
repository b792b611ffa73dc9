/*
 * Copies a share link record into the app's value; the time is read without a presence check, so
 * an unset one becomes 1970-01-01.
 */
#include "api/backend/conversions/share_link_conversion.h"

#include "zorb_api/chat.pb.h"

namespace zorb::backend {

models::ShareLink shareLinkFromWire(const zorb_api::ShareLink& link) {
  models::ShareLink out;
  out.shareLinkID = link.share_link_id();
  out.conversationID = link.conversation_id();
  out.isPublic = link.is_public();
  out.modifyTime = models::dateFromTimestamp(link.modify_time().seconds(), link.modify_time().nanos());
  out.viewCount = link.view_count();
  return out;
}

}  // namespace zorb::backend
