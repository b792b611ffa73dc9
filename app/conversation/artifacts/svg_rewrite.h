// The size rewrite of an SVG artifact's root element, so that the drawing
// fills its web view: a root with a width or height and no view box gets a
// view box from its numeric position and size; the position attributes go;
// width and height become "100%". The root's start tag is found by reading
// quoted values whole (a ">" inside a value does not end it) and is read
// with the XML reader, self-closing or not; a start tag the reader cannot
// read is left unchanged, as is a text without "<svg". Attribute values are
// written back escaped; the rest of the text is kept as it was.
//
// Pure; any thread.
//
//   rewriteSVGSize(R"(<svg width="200" height="100">...)")
//     // <svg viewBox="0 0 200 100" width="100%" height="100%">...
#pragma once

#include <string>

namespace zorb::conversation::artifacts {

std::string rewriteSVGSize(const std::string& svg);

// The page the SVG preview loads: the rewritten drawing in a full-size block.
std::string svgPreviewPage(const std::string& svg);

}  // namespace zorb::conversation::artifacts
