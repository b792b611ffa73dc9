// The favicon service of the development web server: "/faviconV2" answers
// the icon of the page named by its "url" query value (an http or https
// address) as a small PNG, a disc in a colour of the page's host, so each
// site gets an icon of its own and one site always the same.
//
// Threading: call before the server starts or from its thread.
//
//   serveFavicons(web);
//   fetch(web.baseURL() + "/faviconV2?client=SOCIAL&url=https%3A%2F%2Fexample.com&size=256");
#pragma once

#include <string>

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

// Routes "/faviconV2": 200 with an image/png for a page address, 400 naming
// the problem when "url" is missing or not an http(s) address with a host.
void serveFavicons(DevWebServer& web);

// The PNG drawn for `host` (lower-case), `size` pixels square.
std::string faviconPng(const std::string& host, int size);

}  // namespace zorb::devbackend
