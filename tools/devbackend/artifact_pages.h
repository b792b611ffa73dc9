// The development web server's pages for the artifacts and rich reply
// blocks: the PDFs the code runner compiles from LaTeX ("document.pdf",
// drawn with cairo's PDF surface from the source's first lines) and the
// runner's faults the source can ask for with markers, plus link pages with
// head metadata for link previews.
//
// Runner markers in the LaTeX source: "[runner:no-output]" gives no output
// file, "[runner:not-url]" a value that is no address, "[runner:status]" an
// address that answers 500, "[runner:not-pdf]" one that answers a web page.
//
// Link pages under "/links/": "article" (title, relative icon and image),
// "video" (also a video link), "forum" (a forum-style title
// "From the cooking community on Reddit: Pasta tips"), "no-image", "latin1"
// (a page in ISO-8859-1), "no-head", "huge" (3 MB) and "image.png".
//
// Threading: the runner's answer may be built on any thread; the routes run
// on the web server's thread.
//
//   serveArtifactPages(web);            // before or after start
//   answerLatexRun(code, response);     // in the RunCode route
#pragma once

#include <string>

namespace zorb_api {
class RunCodeResponse;
}

namespace zorb::devbackend {

class DevWebServer;

// A one-page PDF showing the first lines of `source`.
std::string latexPdf(const std::string& source);

// Routes "/artifacts/runs/" and "/links/" on `web`; the runner's answers
// name files on this server from now on (until it stops).
void serveArtifactPages(DevWebServer& web);

// The scripted reply's rich blocks for a prompt's keywords: "webpage" (an
// HTML artifact), "drawing" (SVG), "paper" (LaTeX), "program" (Python),
// "malformed" (an artifact tag with its attributes out of order), "links"
// (a link preview of this server's article page and a list of links) and
// "toolcards" (tool-use card tags). Empty when none is named.
std::string artifactKeywordText(const std::string& prompt);

// Fills a RunCode answer for a LaTeX source.
void answerLatexRun(const std::string& source, zorb_api::RunCodeResponse& response);

}  // namespace zorb::devbackend
