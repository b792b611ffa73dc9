#include "platform/markdown/markup.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/buffer.h>
#include <cmark-gfm/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/markdown/block_directive_scanner.h"
#include "platform/runtime/check.h"

namespace zorb::markup {

namespace {

struct NodeData {
  NodeKind kind = NodeKind::Document;
  int parent = -1;
  std::vector<int> children;
  std::optional<SourceRange> range;
  std::string literal;
  std::optional<std::string> language;
  std::string destination;
  std::string title;
  int level = 0;
  int startIndex = 1;
  std::optional<Checkbox> checkbox;
  std::vector<ColumnAlignment> alignments;
  std::string directiveName;
  std::vector<DirectiveArgument> arguments;
  cmark_node* cmark = nullptr;  // owned by the tree's roots; null for synthetic nodes
};

const std::string kEmpty;
const std::vector<ColumnAlignment> kNoAlignments;
const std::vector<DirectiveArgument> kNoArguments;

cmark_syntax_extension* extension(const char* name) {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
  return cmark_find_syntax_extension(name);
}

std::string trimmed(std::string_view s) {
  const char* ws = " \t\r\n";
  auto begin = s.find_first_not_of(ws);
  if (begin == std::string_view::npos) return {};
  auto end = s.find_last_not_of(ws);
  return std::string(s.substr(begin, end - begin + 1));
}

}  // namespace

class MarkupTree {
 public:
  MarkupTree(std::string source, ParseOptions options) : source_(std::move(source)), options_(options) {}
  ~MarkupTree() {
    for (cmark_node* root : roots_) cmark_node_free(root);
  }
  MarkupTree(const MarkupTree&) = delete;
  MarkupTree& operator=(const MarkupTree&) = delete;

  static Markup handle(std::shared_ptr<const MarkupTree> tree, int index) { return Markup(std::move(tree), index); }

  void build();

  const NodeData& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
  NodeData& mutableNode(int index) { return nodes_[static_cast<std::size_t>(index)]; }
  const std::string& source() const { return source_; }
  const ParseOptions& options() const { return options_; }
  std::mutex& renderMutex() const { return renderMutex_; }

 private:
  int add(NodeData data) {
    int index = static_cast<int>(nodes_.size());
    if (data.parent >= 0) nodes_[static_cast<std::size_t>(data.parent)].children.push_back(index);
    nodes_.push_back(std::move(data));
    return index;
  }
  cmark_node* parseChunk(std::string_view text);
  void appendChunk(std::string_view text, int parent, int lineOffset, int columnOffset);
  void appendSegments(const std::vector<Segment>& segments, int parent);
  void convert(cmark_node* node, int parent, int lineOffset, int columnOffset);
  int addTable(cmark_node* table, int parent, int lineOffset, int columnOffset);
  // Fills in `data` (a new node's, in place) from `node`.
  void describe(NodeData& data, cmark_node* node, const char* typeString, int lineOffset, int columnOffset);
  const std::vector<int>& node_children(int index) const { return node(index).children; }

  std::string source_;
  ParseOptions options_;
  std::vector<NodeData> nodes_;
  std::vector<cmark_node*> roots_;
  mutable std::mutex renderMutex_;
};

namespace {

std::optional<SourceRange> rangeOf(cmark_node* node, int lineOffset, int columnOffset) {
  int startLine = cmark_node_get_start_line(node);
  if (startLine <= 0) return std::nullopt;
  SourceRange range;
  range.lowerBound = {startLine + lineOffset, cmark_node_get_start_column(node) + columnOffset};
  range.upperBound = {cmark_node_get_end_line(node) + lineOffset, cmark_node_get_end_column(node) + 1 + columnOffset};
  return range;
}

const char* cString(const char* s) { return s ? s : ""; }

}  // namespace

cmark_node* MarkupTree::parseChunk(std::string_view text) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    if (cmark_syntax_extension* ext = extension(name)) cmark_parser_attach_syntax_extension(parser, ext);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* root = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  roots_.push_back(root);
  return root;
}

void MarkupTree::build() {
  if (!options_.parseBlockDirectives) {
    cmark_node* root = parseChunk(source_);
    // Every node is one of the tree's (a table adds two): counted first,
    // the nodes are made where they stay.
    std::size_t count = 0;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      if (event == CMARK_EVENT_ENTER) ++count;
    }
    cmark_iter_free(iter);
    nodes_.reserve(count + 8);
    NodeData document;
    document.kind = NodeKind::Document;
    document.cmark = root;
    document.range = rangeOf(root, 0, 0);
    int index = add(std::move(document));
    for (cmark_node* child = cmark_node_first_child(root); child; child = cmark_node_next(child)) {
      convert(child, index, 0, 0);
    }
    return;
  }
  NodeData document;
  document.kind = NodeKind::Document;
  int index = add(std::move(document));
  appendSegments(scanBlockDirectives(source_), index);
  const NodeData& root = node(index);
  if (!root.children.empty()) {
    auto first = node(root.children.front()).range;
    auto last = node(root.children.back()).range;
    if (first && last) mutableNode(index).range = SourceRange{first->lowerBound, last->upperBound};
  }
}

void MarkupTree::appendSegments(const std::vector<Segment>& segments, int parent) {
  for (const Segment& segment : segments) {
    if (!segment.directive) {
      appendChunk(segment.text, parent, segment.firstLine - 1, segment.columnOffset);
      continue;
    }
    NodeData data;
    data.kind = NodeKind::BlockDirective;
    data.parent = parent;
    data.directiveName = segment.directive->name;
    data.arguments = segment.directive->arguments;
    data.range = segment.directive->range;
    int index = add(std::move(data));
    appendSegments(segment.directive->body, index);
  }
}

void MarkupTree::appendChunk(std::string_view text, int parent, int lineOffset, int columnOffset) {
  cmark_node* root = parseChunk(text);
  for (cmark_node* child = cmark_node_first_child(root); child; child = cmark_node_next(child)) {
    convert(child, parent, lineOffset, columnOffset);
  }
}

void MarkupTree::convert(cmark_node* top, int topParent, int lineOffset, int columnOffset) {
  // Iterative depth-first walk: model text can nest block quotes or lists
  // thousands deep, which must not exhaust the stack. Children are pushed in
  // reverse so that each parent receives its children in document order.
  struct Work {
    cmark_node* node;
    int parent;
  };
  std::vector<Work> stack{{top, topParent}};
  // From the last child back, without a list of them for every node.
  auto pushChildren = [&stack](cmark_node* node, int parent) {
    for (cmark_node* child = cmark_node_last_child(node); child; child = cmark_node_previous(child)) {
      stack.push_back({child, parent});
    }
  };

  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    const char* typeString = cmark_node_get_type_string(node);

    if (std::strcmp(typeString, "table") == 0) {
      int tableIndex = addTable(node, parent, lineOffset, columnOffset);
      // cmark-gfm keeps the header as the first row; the tree splits it into
      // a head (whose children are cells) and a body of rows.
      int headIndex = node_children(tableIndex)[0];
      int bodyIndex = node_children(tableIndex)[1];
      cmark_node* row = cmark_node_first_child(node);
      std::vector<Work> rows;
      if (row && cmark_gfm_extensions_get_table_row_is_header(row)) {
        std::vector<Work> cells;
        for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
          cells.push_back({cell, headIndex});
        }
        rows.insert(rows.end(), cells.begin(), cells.end());
        row = cmark_node_next(row);
      }
      for (; row; row = cmark_node_next(row)) rows.push_back({row, bodyIndex});
      for (auto it = rows.rbegin(); it != rows.rend(); ++it) stack.push_back(*it);
      continue;
    }

    // Made in place, after its parent (which then lists it), its children
    // counted into the parent's list before they come.
    const int index = static_cast<int>(nodes_.size());
    if (parent >= 0) nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
    NodeData& data = nodes_.emplace_back();
    data.parent = parent;
    describe(data, node, typeString, lineOffset, columnOffset);
    const std::size_t pending = stack.size();
    pushChildren(node, index);
    nodes_[static_cast<std::size_t>(index)].children.reserve(stack.size() - pending);
  }
}

int MarkupTree::addTable(cmark_node* table, int parent, int lineOffset, int columnOffset) {
  NodeData data;
  data.kind = NodeKind::Table;
  data.parent = parent;
  data.cmark = table;
  data.range = rangeOf(table, lineOffset, columnOffset);
  uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
  uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
  for (uint16_t i = 0; i < columns; ++i) {
    switch (alignments ? alignments[i] : 0) {
      case 'l': data.alignments.push_back(ColumnAlignment::Left); break;
      case 'c': data.alignments.push_back(ColumnAlignment::Center); break;
      case 'r': data.alignments.push_back(ColumnAlignment::Right); break;
      default: data.alignments.push_back(ColumnAlignment::None); break;
    }
  }
  int tableIndex = add(std::move(data));

  cmark_node* first = cmark_node_first_child(table);
  bool hasHeader = first && cmark_gfm_extensions_get_table_row_is_header(first);
  NodeData head;
  head.kind = NodeKind::TableHead;
  head.parent = tableIndex;
  if (hasHeader) {
    head.cmark = first;
    head.range = rangeOf(first, lineOffset, columnOffset);
  }
  add(std::move(head));

  NodeData body;
  body.kind = NodeKind::TableBody;
  body.parent = tableIndex;
  std::optional<SourceRange> firstRow, lastRow;
  for (cmark_node* row = hasHeader ? cmark_node_next(first) : first; row; row = cmark_node_next(row)) {
    auto range = rangeOf(row, lineOffset, columnOffset);
    if (!firstRow) firstRow = range;
    lastRow = range;
  }
  if (firstRow && lastRow) body.range = SourceRange{firstRow->lowerBound, lastRow->upperBound};
  add(std::move(body));
  return tableIndex;
}

void MarkupTree::describe(NodeData& data, cmark_node* node, const char* typeString, int lineOffset, int columnOffset) {
  data.cmark = node;
  data.range = rangeOf(node, lineOffset, columnOffset);
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_BLOCK_QUOTE: data.kind = NodeKind::BlockQuote; break;
    case CMARK_NODE_LIST:
      if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) {
        data.kind = NodeKind::OrderedList;
        data.startIndex = cmark_node_get_list_start(node);
      } else {
        data.kind = NodeKind::UnorderedList;
      }
      break;
    case CMARK_NODE_ITEM:
      data.kind = NodeKind::ListItem;
      if (std::strcmp(typeString, "tasklist") == 0) {
        data.checkbox = cmark_gfm_extensions_get_tasklist_item_checked(node) ? Checkbox::Checked : Checkbox::Unchecked;
      }
      break;
    case CMARK_NODE_CODE_BLOCK: {
      data.kind = NodeKind::CodeBlock;
      data.literal = cString(cmark_node_get_literal(node));
      std::string info = trimmed(cString(cmark_node_get_fence_info(node)));
      if (!info.empty()) data.language = info;
      break;
    }
    case CMARK_NODE_HTML_BLOCK:
      data.kind = NodeKind::HTMLBlock;
      data.literal = cString(cmark_node_get_literal(node));
      break;
    case CMARK_NODE_CUSTOM_BLOCK: data.kind = NodeKind::CustomBlock; break;
    case CMARK_NODE_PARAGRAPH: data.kind = NodeKind::Paragraph; break;
    case CMARK_NODE_HEADING:
      data.kind = NodeKind::Heading;
      data.level = cmark_node_get_heading_level(node);
      break;
    case CMARK_NODE_THEMATIC_BREAK: data.kind = NodeKind::ThematicBreak; break;
    case CMARK_NODE_TEXT:
      data.kind = NodeKind::Text;
      data.literal = cString(cmark_node_get_literal(node));
      break;
    case CMARK_NODE_SOFTBREAK: data.kind = NodeKind::SoftBreak; break;
    case CMARK_NODE_LINEBREAK: data.kind = NodeKind::LineBreak; break;
    case CMARK_NODE_CODE:
      data.kind = NodeKind::InlineCode;
      data.literal = cString(cmark_node_get_literal(node));
      break;
    case CMARK_NODE_HTML_INLINE:
      data.kind = NodeKind::InlineHTML;
      data.literal = cString(cmark_node_get_literal(node));
      break;
    case CMARK_NODE_CUSTOM_INLINE: data.kind = NodeKind::CustomInline; break;
    case CMARK_NODE_EMPH: data.kind = NodeKind::Emphasis; break;
    case CMARK_NODE_STRONG: data.kind = NodeKind::Strong; break;
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE:
      data.kind = cmark_node_get_type(node) == CMARK_NODE_LINK ? NodeKind::Link : NodeKind::Image;
      data.destination = cString(cmark_node_get_url(node));
      data.title = cString(cmark_node_get_title(node));
      break;
    default:
      if (std::strcmp(typeString, "strikethrough") == 0) {
        data.kind = NodeKind::Strikethrough;
      } else if (std::strcmp(typeString, "table_row") == 0 || std::strcmp(typeString, "table_header") == 0) {
        data.kind = NodeKind::TableRow;
      } else if (std::strcmp(typeString, "table_cell") == 0) {
        data.kind = NodeKind::TableCell;
      } else {
        // An extension node this tree does not model: keep its content.
        data.kind = (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK
                        ? NodeKind::CustomBlock
                        : NodeKind::CustomInline;
      }
      break;
  }
}

// --- Markup ------------------------------------------------------------------

namespace {
const NodeData& dataOf(const std::shared_ptr<const MarkupTree>& tree, int index) { return tree->node(index); }
}  // namespace

NodeKind Markup::kind() const { return dataOf(tree_, index_).kind; }

std::optional<Markup> Markup::parent() const {
  int parent = dataOf(tree_, index_).parent;
  if (parent < 0) return std::nullopt;
  return Markup(tree_, parent);
}

std::size_t Markup::childCount() const { return dataOf(tree_, index_).children.size(); }

Markup Markup::child(std::size_t index) const { return Markup(tree_, dataOf(tree_, index_).children.at(index)); }

std::vector<Markup> Markup::children() const {
  std::vector<Markup> result;
  for (int child : dataOf(tree_, index_).children) result.push_back(Markup(tree_, child));
  return result;
}

std::size_t Markup::indexInParent() const {
  int parent = dataOf(tree_, index_).parent;
  if (parent < 0) return 0;
  const auto& siblings = dataOf(tree_, parent).children;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] == index_) return i;
  }
  return 0;
}

std::optional<Markup> Markup::previousSibling() const {
  auto parentNode = parent();
  std::size_t position = indexInParent();
  if (!parentNode || position == 0) return std::nullopt;
  return parentNode->child(position - 1);
}

std::optional<Markup> Markup::nextSibling() const {
  auto parentNode = parent();
  if (!parentNode) return std::nullopt;
  std::size_t position = indexInParent() + 1;
  if (position >= parentNode->childCount()) return std::nullopt;
  return parentNode->child(position);
}

Markup Markup::root() const { return Markup(tree_, 0); }

std::optional<SourceRange> Markup::range() const { return dataOf(tree_, index_).range; }

int Markup::listDepth() const {
  int depth = 0;
  for (auto node = parent(); node; node = node->parent()) {
    if (node->isList()) ++depth;
  }
  return depth;
}

const std::string& Markup::literal() const { return dataOf(tree_, index_).literal; }
std::optional<std::string> Markup::language() const { return dataOf(tree_, index_).language; }
int Markup::headingLevel() const { return dataOf(tree_, index_).level; }
int Markup::startIndex() const { return dataOf(tree_, index_).startIndex; }
std::optional<Checkbox> Markup::checkbox() const { return dataOf(tree_, index_).checkbox; }
const std::string& Markup::destination() const { return dataOf(tree_, index_).destination; }
const std::string& Markup::title() const { return dataOf(tree_, index_).title; }
const std::vector<ColumnAlignment>& Markup::columnAlignments() const { return dataOf(tree_, index_).alignments; }
const std::string& Markup::directiveName() const { return dataOf(tree_, index_).directiveName; }
const std::vector<DirectiveArgument>& Markup::directiveArguments() const { return dataOf(tree_, index_).arguments; }

std::string Markup::plainText() const {
  std::string text;
  std::vector<Markup> stack{*this};
  while (!stack.empty()) {
    Markup node = stack.back();
    stack.pop_back();
    switch (node.kind()) {
      case NodeKind::Text:
      case NodeKind::InlineCode: text += node.literal(); continue;
      case NodeKind::SoftBreak: text += ' '; continue;
      case NodeKind::LineBreak: text += '\n'; continue;
      default: break;
    }
    for (std::size_t i = node.childCount(); i > 0; --i) stack.push_back(node.child(i - 1));
  }
  return text;
}

std::string Markup::format() const {
  const NodeData& data = dataOf(tree_, index_);
  if (data.kind == NodeKind::BlockDirective) {
    std::string text = "@" + data.directiveName;
    if (!data.arguments.empty()) {
      text += "(";
      for (std::size_t i = 0; i < data.arguments.size(); ++i) {
        if (i > 0) text += ", ";
        if (!data.arguments[i].name.empty()) text += data.arguments[i].name + ": ";
        text += data.arguments[i].value;
      }
      text += ")";
    }
    text += " {\n";
    for (const Markup& child : children()) text += child.format();
    return text + "}\n";
  }
  if (!data.cmark) {
    std::string text;
    for (const Markup& child : children()) {
      if (!text.empty() && kind() == NodeKind::Document) text += "\n";
      text += child.format();
    }
    return text;
  }
  std::lock_guard lock(tree_->renderMutex());
  char* rendered = cmark_render_commonmark(data.cmark, CMARK_OPT_DEFAULT, 0);
  std::string text = rendered ? rendered : "";
  std::free(rendered);
  return text;
}

std::string renderHTML(std::string_view text) {
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    if (cmark_syntax_extension* ext = extension(name)) cmark_parser_attach_syntax_extension(parser, ext);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* root = cmark_parser_finish(parser);
  char* rendered = cmark_render_html(root, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::string html = rendered ? rendered : "";
  std::free(rendered);
  cmark_node_free(root);
  cmark_parser_free(parser);
  return html;
}

std::string linkLabelKey(std::string_view label) {
  // The parser's own steps, in its order (its reference map normalises
  // labels so): case folding, trimming the white space it trims (space,
  // tab, line feed and carriage return) and making each run of it one
  // space. Folding maps an ASCII character to itself but for the capital
  // letters, so ASCII labels take these steps here without the folding
  // tables.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (std::all_of(label.begin(), label.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; })) {
    std::string key;
    key.reserve(label.size());
    bool inSpace = false;
    for (const char c : label) {
      if (space(c)) {
        inSpace = true;
        continue;
      }
      if (inSpace && !key.empty()) key.push_back(' ');
      inSpace = false;
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
  }
  cmark_strbuf folded;
  cmark_strbuf_init(cmark_get_default_mem_allocator(), &folded, 0);
  cmark_utf8proc_case_fold(&folded, reinterpret_cast<const uint8_t*>(label.data()),
                           static_cast<bufsize_t>(label.size()));
  cmark_strbuf_trim(&folded);
  cmark_strbuf_normalize_whitespace(&folded);
  std::string key(reinterpret_cast<const char*>(folded.ptr), static_cast<std::size_t>(folded.size));
  cmark_strbuf_free(&folded);
  return key;
}

Markup Markup::withCheckbox(Checkbox value) const {
  ZORB_DCHECK(kind() == NodeKind::ListItem);
  // Parsing is deterministic, so the same source gives the same node indices.
  auto tree = std::make_shared<MarkupTree>(tree_->source(), tree_->options());
  tree->build();
  NodeData& item = tree->mutableNode(index_);
  cmark_syntax_extension* tasklist = extension("tasklist");
  if (item.cmark && tasklist) {
    if (cmark_node_get_syntax_extension(item.cmark) != tasklist) {
      cmark_node_set_syntax_extension(item.cmark, tasklist);
    }
    cmark_gfm_extensions_set_tasklist_item_checked(item.cmark, value == Checkbox::Checked);
  }
  item.checkbox = value;
  return Markup(std::move(tree), index_);
}

std::string_view nodeKindName(NodeKind kind) {
  switch (kind) {
    case NodeKind::Document: return "Document";
    case NodeKind::BlockQuote: return "BlockQuote";
    case NodeKind::OrderedList: return "OrderedList";
    case NodeKind::UnorderedList: return "UnorderedList";
    case NodeKind::ListItem: return "ListItem";
    case NodeKind::CodeBlock: return "CodeBlock";
    case NodeKind::HTMLBlock: return "HTMLBlock";
    case NodeKind::Paragraph: return "Paragraph";
    case NodeKind::Heading: return "Heading";
    case NodeKind::ThematicBreak: return "ThematicBreak";
    case NodeKind::Table: return "Table";
    case NodeKind::TableHead: return "TableHead";
    case NodeKind::TableBody: return "TableBody";
    case NodeKind::TableRow: return "TableRow";
    case NodeKind::TableCell: return "TableCell";
    case NodeKind::BlockDirective: return "BlockDirective";
    case NodeKind::CustomBlock: return "CustomBlock";
    case NodeKind::Text: return "Text";
    case NodeKind::SoftBreak: return "SoftBreak";
    case NodeKind::LineBreak: return "LineBreak";
    case NodeKind::InlineCode: return "InlineCode";
    case NodeKind::InlineHTML: return "InlineHTML";
    case NodeKind::Emphasis: return "Emphasis";
    case NodeKind::Strong: return "Strong";
    case NodeKind::Strikethrough: return "Strikethrough";
    case NodeKind::Link: return "Link";
    case NodeKind::Image: return "Image";
    case NodeKind::CustomInline: return "CustomInline";
  }
  return "Unknown";
}

std::string Markup::debugDescription() const {
  std::ostringstream out;
  auto describe = [&out](const Markup& node, int depth, auto& self) -> void {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << nodeKindName(node.kind());
    if (auto r = node.range()) {
      out << " @" << r->lowerBound.line << ':' << r->lowerBound.column << '-' << r->upperBound.line << ':'
          << r->upperBound.column;
    }
    if (!node.literal().empty()) out << " \"" << node.literal() << '"';
    if (node.kind() == NodeKind::Heading) out << " level=" << node.headingLevel();
    if (auto box = node.checkbox()) out << (*box == Checkbox::Checked ? " [x]" : " [ ]");
    if (!node.destination().empty()) out << " -> " << node.destination();
    if (!node.directiveName().empty()) out << " @" << node.directiveName();
    out << '\n';
    for (const Markup& child : node.children()) self(child, depth + 1, self);
  };
  describe(*this, 0, describe);
  return out.str();
}

Markup parseDocument(std::string_view text, const ParseOptions& options) {
  auto tree = std::make_shared<MarkupTree>(std::string(text), options);
  tree->build();
  return MarkupTree::handle(std::move(tree), 0);
}

}  // namespace zorb::markup
