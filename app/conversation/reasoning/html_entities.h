// decodeHTMLEntities: the five basic HTML entities of a social-network post
// ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") replaced by their
// characters, each pair one pass over the whole text ("&amp;" last, so an
// escaped entity such as "&amp;lt;" comes out as "&lt;"). No other entity,
// named or numeric, is decoded.
//
// Pure; any thread.
//
//   decodeHTMLEntities("a &lt;b&gt; &amp; c");   // "a <b> & c"
#pragma once

#include <string>
#include <string_view>

namespace zorb::conversation {

std::string decodeHTMLEntities(std::string_view text);

}  // namespace zorb::conversation
