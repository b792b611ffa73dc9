// Stand-ins for the outside sites a reply's sources name, on the development
// web server:
//  - "/a/v1/<host>": the site-association file of a host. "big..." hosts
//    publish app links past a megabyte of padding; "broken..." hosts answer
//    bytes that are not UTF-8; other hosts holding "app" publish app links;
//    any other host gets a 404 page.
//  - "/site/<host>": the home page of a host, with icon links. "touch..."
//    hosts name a touch icon (href before rel) and two icons; "og..." hosts
//    only an Open Graph image; "plain..." hosts no icon; other hosts two
//    relative "icon" links, the second "../img/logo.png".
//
// Threading: call before the server starts or from its thread.
//
//   serveSites(web);
//   fetch(web.baseURL() + "/a/v1/apps.example");
#pragma once

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

void serveSites(DevWebServer& web);

}  // namespace zorb::devbackend
