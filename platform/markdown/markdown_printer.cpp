#include "platform/markdown/markdown_printer.h"

#include <cmark-gfm.h>

#include <cstdlib>
#include <memory>

#include "platform/markdown/gfm_parser.h"

namespace zorb::markup {

namespace {

constexpr int kParseOptions = CMARK_OPT_DEFAULT | CMARK_OPT_SMART;

struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

struct Parsed {
  explicit Parsed(std::string_view text)
      : parser(kParseOptions, {"table", "strikethrough", "tasklist"}), root(parser.parse(text)) {}
  GfmParser parser;
  std::unique_ptr<cmark_node, NodeDeleter> root;
};

std::string taken(char* rendered) {
  std::string s = rendered ? rendered : "";
  std::free(rendered);
  return s;
}

// An info string found nowhere in `text`: the renderer fences a code block
// only when it has an info string or an awkward literal, so every code
// block without a language gets this marker, which is taken out again
// after printing.
std::string fenceMarker(std::string_view text) {
  std::string marker = "zorbfence";
  while (text.find(marker) != std::string_view::npos) marker += "x";
  return marker;
}

}  // namespace

std::string printMarkdownForCopy(std::string_view text) {
  Parsed doc(text);
  const std::string marker = fenceMarker(text);
  bool marked = false;
  cmark_iter* iter = cmark_iter_new(doc.root.get());
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_LIST:
        if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) cmark_node_set_list_start(node, 1);
        break;
      case CMARK_NODE_CODE_BLOCK: {
        const char* info = cmark_node_get_fence_info(node);
        if (!info || !*info) {
          cmark_node_set_fence_info(node, marker.c_str());
          marked = true;
        }
        break;
      }
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  // An empty document prints as nothing, not as a lone line break.
  if (!cmark_node_first_child(doc.root.get())) return {};
  std::string printed = taken(cmark_render_commonmark(doc.root.get(), CMARK_OPT_DEFAULT, 0));
  if (marked) {
    // The marker stands after an opening fence of backticks and one space;
    // copied around in one pass, so many code blocks stay linear.
    const std::string info = " " + marker;
    std::string out;
    out.reserve(printed.size());
    std::size_t from = 0;
    for (std::size_t at = printed.find(info); at != std::string::npos; at = printed.find(info, at + info.size())) {
      if (at > 0 && printed[at - 1] == '`') {
        out.append(printed, from, at - from);
        from = at + info.size();
      }
    }
    out.append(printed, from, std::string::npos);
    printed = std::move(out);
  }
  return printed;
}

std::string renderHTMLForCopy(std::string_view text) {
  Parsed doc(text);
  return taken(cmark_render_html(doc.root.get(), CMARK_OPT_DEFAULT, doc.parser.extensions()));
}

}  // namespace zorb::markup
