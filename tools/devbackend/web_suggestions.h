// The development web server's typeahead suggestions ("/suggestions"): three
// completions of the typed text ("q"), in the web-search suggestion format.
// Markers in the text choose a failure: "[suggest:empty]" answers no
// suggestions, "[suggest:fail]" a server error, "[suggest:garbled]" a body
// that is not JSON.
//
// Threading: none of its own; runs on the server's thread.
//
//   web.route("/suggestions", webSuggestions);
#pragma once

#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

DevWebServer::Response webSuggestions(const DevWebServer::Request& request);

}  // namespace zorb::devbackend
