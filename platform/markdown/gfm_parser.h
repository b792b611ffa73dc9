#pragma once

#include <cmark-gfm.h>

#include <initializer_list>
#include <string_view>

namespace zorb::markup {

// One parse of GitHub-flavoured markdown by cmark-gfm, with the extensions
// named attached.
//
// cmark-gfm keeps the characters its inline extensions start at ("~" of
// strikethrough, ":" and "w" of autolinks) in tables of the whole process,
// which a parse fills while it reads inlines (and while it reads each table
// row) and empties after: two parses at once take each other's characters
// away, and either may then read "~~a~~" or "www.a.test" as plain text.
// Every parse of markdown in this library goes through a GfmParser, which
// lets one parse run at a time.
//
// Thread: any; one object is used on one thread at a time.
//
//   GfmParser parser(CMARK_OPT_DEFAULT, {"table", "strikethrough"});
//   cmark_node* root = parser.parse("| a |\n|---|\n| ~~b~~ |\n");
//   ... cmark_node_free(root);
class GfmParser {
 public:
  // Extensions that are not registered are left out. The parser and the
  // nodes it makes take their memory from `memory` (cmark-gfm's default
  // allocator when null).
  GfmParser(int options, std::initializer_list<const char*> extensions, cmark_mem* memory = nullptr);
  ~GfmParser();
  GfmParser(const GfmParser&) = delete;
  GfmParser& operator=(const GfmParser&) = delete;

  // The document of `text`, which the caller frees (cmark_node_free). A
  // parser parses once.
  cmark_node* parse(std::string_view text);

  // The extensions attached, as cmark's renderers take them; they live as
  // long as the parser.
  cmark_llist* extensions() const;

  // The core extension of that name (registered on first use), or null.
  static cmark_syntax_extension* extension(const char* name);

 private:
  cmark_parser* parser_;
};

}  // namespace zorb::markup
