/*
 * Registers cmark-gfm's core extensions once, attaches those named to a parser, then feeds it the
 * text and finishes it under one process-wide lock.
 */
#include "platform/markdown/gfm_parser.h"

#include <cmark-gfm-core-extensions.h>

#include <mutex>

namespace zorb::markup {

namespace {

// Held while cmark-gfm fills and empties its tables of special characters.
std::mutex& parseMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

GfmParser::GfmParser(int options, std::initializer_list<const char*> extensions, cmark_mem* memory)
    : parser_(memory ? cmark_parser_new_with_mem(options, memory) : cmark_parser_new(options)) {
  for (const char* name : extensions) {
    if (cmark_syntax_extension* ext = extension(name)) cmark_parser_attach_syntax_extension(parser_, ext);
  }
}

GfmParser::~GfmParser() { cmark_parser_free(parser_); }

cmark_node* GfmParser::parse(std::string_view text) {
  // Covers both calls: table rows are read during the feed and the other inlines in finish, so
  // another parse must not run between them.
  std::lock_guard lock(parseMutex());
  cmark_parser_feed(parser_, text.data(), text.size());
  return cmark_parser_finish(parser_);
}

cmark_syntax_extension* GfmParser::extension(const char* name) {
  static std::once_flag once;
  // Comes before the lookup, which finds only registered extensions; concurrent first callers wait
  // here until registration is done.
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
  return cmark_find_syntax_extension(name);
}

cmark_llist* GfmParser::extensions() const { return cmark_parser_get_syntax_extensions(parser_); }

}  // namespace zorb::markup
