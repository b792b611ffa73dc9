// A listed share link, from the wire message to the app's value.
//
// Pure function; any thread.
//
//   models::ShareLink link = shareLinkFromWire(reply.share_links(0));
#pragma once

#include "app/models/share_link.h"

namespace zorb_api {
class ShareLink;
}  // namespace zorb_api

namespace zorb::backend {

models::ShareLink shareLinkFromWire(const zorb_api::ShareLink& link);

}  // namespace zorb::backend
