#include "platform/markdown/markup.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/buffer.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/markdown/block_directive_scanner.h"
#include "platform/markdown/cmark_arena.h"
#include "platform/markdown/gfm_parser.h"
#include "platform/runtime/check.h"

namespace zorb::markup {

namespace {

// A node of the tree. Its children lie side by side in the tree's list of
// nodes, from `firstChild` on, so that a node holds no list of its own; what
// few nodes carry beyond a literal (links, code blocks, tables, directives)
// is kept apart, in the tree's list of extras.
struct NodeData {
  NodeKind kind = NodeKind::Document;
  int parent = -1;
  int firstChild = 0;
  int childCount = 0;
  int level = 0;
  int startIndex = 1;
  int extra = -1;  // the node's NodeExtra, if any
  std::optional<Checkbox> checkbox;
  std::optional<SourceRange> range;
  std::string literal;
  cmark_node* cmark = nullptr;  // owned by the tree's roots; null for synthetic nodes
};

struct NodeExtra {
  std::optional<std::string> language;
  std::string destination;
  std::string title;
  std::vector<ColumnAlignment> alignments;
  std::string directiveName;
  std::vector<DirectiveArgument> arguments;
};

const NodeExtra kNoExtra;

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
  MarkupTree(std::string source, ParseOptions options)
      : source_(std::move(source)), options_(options), arena_(source_.size()) {}
  // What the parse and the building of the tree took lies in the arena,
  // which gives it back in one go. Rendering a node back to text later
  // gives nodes memory of the heap (cmark-gfm's getters keep a copy of a
  // literal or a destination, made on first use, in the node): the trees
  // of a tree that was rendered so are freed node by node first.
  ~MarkupTree() {
    if (!formatted_) return;
    for (cmark_node* root : roots_) cmark_node_free(root);
  }
  MarkupTree(const MarkupTree&) = delete;
  MarkupTree& operator=(const MarkupTree&) = delete;

  static Markup handle(std::shared_ptr<const MarkupTree> tree, int index) { return Markup(std::move(tree), index); }

  void build();

  const NodeData& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
  std::size_t size() const { return nodes_.size(); }
  NodeData& mutableNode(int index) { return nodes_[static_cast<std::size_t>(index)]; }
  const NodeExtra& extra(int index) const {
    const int at = node(index).extra;
    return at < 0 ? kNoExtra : extras_[static_cast<std::size_t>(at)];
  }
  const std::string& source() const { return source_; }
  const ParseOptions& options() const { return options_; }
  std::mutex& renderMutex() const { return renderMutex_; }
  // Notes, under the render lock, that a node was rendered back to text.
  void noteFormatted() const { formatted_ = true; }

 private:
  // A cmark node still to be made into the node at `slot`, with the
  // offsets of its chunk in the source.
  struct Work {
    cmark_node* node;
    int slot, lineOffset, columnOffset;
  };
  // Places for `count` children of `parent`, side by side at the end of the
  // nodes; the index of the first.
  int allocateChildren(int parent, int count) {
    const int first = static_cast<int>(nodes_.size());
    nodes_.resize(nodes_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) nodes_[static_cast<std::size_t>(first + i)].parent = parent;
    NodeData& data = mutableNode(parent);
    data.firstChild = first;
    data.childCount = count;
    return first;
  }
  NodeExtra& extraOf(NodeData& data) {
    if (data.extra < 0) {
      data.extra = static_cast<int>(extras_.size());
      extras_.emplace_back();
    }
    return extras_[static_cast<std::size_t>(data.extra)];
  }
  cmark_node* parseChunk(std::string_view text);
  void appendSegments(const std::vector<Segment>& segments, int parent);
  // Makes the nodes of `stack`'s work and of everything under them.
  void convert(std::vector<Work>& stack);
  // Makes `table`'s node at `slot`, its head and body, and leaves its cells
  // and rows on `stack`.
  void addTable(const Work& table, std::vector<Work>& stack);
  // Fills in the node at `slot` from `node`.
  void describe(int slot, cmark_node* node, const char* typeString, int lineOffset, int columnOffset);

  std::string source_;
  ParseOptions options_;
  std::vector<NodeData> nodes_;
  std::vector<NodeExtra> extras_;
  // cmark-gfm's trees of the source (of each chunk between directives), in
  // the arena.
  std::vector<cmark_node*> roots_;
  CmarkArena arena_;
  mutable std::mutex renderMutex_;
  mutable bool formatted_ = false;  // under renderMutex_
};

namespace {

std::optional<SourceRange> rangeOf(cmark_node* node, int lineOffset, int columnOffset) {
  // Read from the node as cmark_node_get_start_line and the others do, for
  // every node of the tree.
  const int startLine = node->start_line;
  if (startLine <= 0) return std::nullopt;
  SourceRange range;
  range.lowerBound = {startLine + lineOffset, node->start_column + columnOffset};
  range.upperBound = {node->end_line + lineOffset, node->end_column + 1 + columnOffset};
  return range;
}

// The text of `chunk`, as the parser keeps it: cmark's getters (such as
// cmark_node_get_literal) would first copy it into a string of their own,
// kept in the node.
std::string_view textOf(const cmark_chunk& chunk) {
  if (chunk.len <= 0) return {};
  return std::string_view(reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.len));
}

// The literal of a text, code, code block or HTML node.
std::string literalOf(cmark_node* node) {
  const bool codeBlock = cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK;
  return std::string(textOf(codeBlock ? node->as.code.literal : node->as.literal));
}

}  // namespace

cmark_node* MarkupTree::parseChunk(std::string_view text) {
  GfmParser parser(CMARK_OPT_DEFAULT, {"table", "strikethrough", "autolink", "tasklist"}, CmarkArena::allocator());
  cmark_node* root = parser.parse(text);
  roots_.push_back(root);
  return root;
}

namespace {

// The nodes of the tree under `root`, and `root`.
std::size_t nodeCountOf(cmark_node* root) {
  std::size_t count = 0;
  for (cmark_node* node = root; node;) {
    ++count;
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    while (node != root && !node->next) node = node->parent;
    node = node == root ? nullptr : node->next;
  }
  return count;
}

int childCountOf(cmark_node* node) {
  int count = 0;
  for (cmark_node* child = node->first_child; child; child = child->next) ++count;
  return count;
}

}  // namespace

void MarkupTree::build() {
  // The parse, and whatever cmark-gfm keeps in a node while the tree is
  // built, take their memory from the tree's arena.
  CmarkArena::Scope scope(arena_);
  if (!options_.parseBlockDirectives) {
    cmark_node* root = parseChunk(source_);
    // Places for as many nodes as the parser made (and a few more for the
    // head and body of each table): the list never grows, which would move
    // every node made before.
    const std::size_t count = nodeCountOf(root);
    nodes_.reserve(count + count / 16 + 16);
    nodes_.emplace_back().kind = NodeKind::Document;
    nodes_[0].cmark = root;
    nodes_[0].range = rangeOf(root, 0, 0);
    std::vector<Work> stack;
    int slot = allocateChildren(0, childCountOf(root));
    for (cmark_node* child = cmark_node_first_child(root); child; child = cmark_node_next(child)) {
      stack.push_back({child, slot++, 0, 0});
    }
    std::reverse(stack.begin(), stack.end());
    convert(stack);
    return;
  }
  nodes_.emplace_back().kind = NodeKind::Document;
  appendSegments(scanBlockDirectives(source_), 0);
  const NodeData& root = node(0);
  if (root.childCount > 0) {
    auto first = node(root.firstChild).range;
    auto last = node(root.firstChild + root.childCount - 1).range;
    if (first && last) mutableNode(0).range = SourceRange{first->lowerBound, last->upperBound};
  }
}

void MarkupTree::appendSegments(const std::vector<Segment>& segments, int parent) {
  // The children of `parent` lie side by side: each chunk is parsed first,
  // to count its blocks, then the children are made in order.
  std::vector<cmark_node*> chunks;
  int count = 0;
  for (const Segment& segment : segments) {
    if (segment.directive) {
      chunks.push_back(nullptr);
      ++count;
      continue;
    }
    chunks.push_back(parseChunk(segment.text));
    count += childCountOf(chunks.back());
  }
  int slot = allocateChildren(parent, count);
  std::vector<Work> stack;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    if (!segment.directive) {
      for (cmark_node* child = cmark_node_first_child(chunks[i]); child; child = cmark_node_next(child)) {
        stack.push_back({child, slot++, segment.firstLine - 1, segment.columnOffset});
      }
      std::reverse(stack.begin(), stack.end());
      convert(stack);
      continue;
    }
    const int index = slot++;
    NodeData& data = mutableNode(index);
    data.kind = NodeKind::BlockDirective;
    data.range = segment.directive->range;
    NodeExtra& extra = extraOf(data);
    extra.directiveName = segment.directive->name;
    extra.arguments = segment.directive->arguments;
    appendSegments(segment.directive->body, index);
  }
}

void MarkupTree::convert(std::vector<Work>& stack) {
  // Iterative depth-first walk: model text can nest block quotes or lists
  // thousands deep, which must not exhaust the stack. The places of a
  // node's children are made when the node is, in document order.
  while (!stack.empty()) {
    const Work work = stack.back();
    stack.pop_back();
    const char* typeString = cmark_node_get_type_string(work.node);
    if (std::strcmp(typeString, "table") == 0) {
      addTable(work, stack);
      continue;
    }
    describe(work.slot, work.node, typeString, work.lineOffset, work.columnOffset);
    const int count = childCountOf(work.node);
    if (count == 0) continue;
    int slot = allocateChildren(work.slot, count) + count;
    // From the last child back, so that the first is made first.
    for (cmark_node* child = work.node->last_child; child; child = child->prev) {
      stack.push_back({child, --slot, work.lineOffset, work.columnOffset});
    }
  }
}

void MarkupTree::addTable(const Work& work, std::vector<Work>& stack) {
  cmark_node* table = work.node;
  const int lineOffset = work.lineOffset, columnOffset = work.columnOffset;
  {
    NodeData& data = mutableNode(work.slot);
    data.kind = NodeKind::Table;
    data.cmark = table;
    data.range = rangeOf(table, lineOffset, columnOffset);
    NodeExtra& extra = extraOf(data);
    uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
    uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
    for (uint16_t i = 0; i < columns; ++i) {
      switch (alignments ? alignments[i] : 0) {
        case 'l': extra.alignments.push_back(ColumnAlignment::Left); break;
        case 'c': extra.alignments.push_back(ColumnAlignment::Center); break;
        case 'r': extra.alignments.push_back(ColumnAlignment::Right); break;
        default: extra.alignments.push_back(ColumnAlignment::None); break;
      }
    }
  }
  // cmark-gfm keeps the header as the first row; the tree splits it into a
  // head (whose children are cells) and a body of rows.
  const int headIndex = allocateChildren(work.slot, 2);
  const int bodyIndex = headIndex + 1;
  cmark_node* first = cmark_node_first_child(table);
  const bool hasHeader = first && cmark_gfm_extensions_get_table_row_is_header(first);
  std::vector<Work> items;
  {
    NodeData& head = mutableNode(headIndex);
    head.kind = NodeKind::TableHead;
    if (hasHeader) {
      head.cmark = first;
      head.range = rangeOf(first, lineOffset, columnOffset);
      int slot = allocateChildren(headIndex, childCountOf(first));
      for (cmark_node* cell = cmark_node_first_child(first); cell; cell = cmark_node_next(cell)) {
        items.push_back({cell, slot++, lineOffset, columnOffset});
      }
    }
  }
  std::optional<SourceRange> firstRow, lastRow;
  int rows = 0;
  for (cmark_node* row = hasHeader ? cmark_node_next(first) : first; row; row = cmark_node_next(row)) {
    auto range = rangeOf(row, lineOffset, columnOffset);
    if (!firstRow) firstRow = range;
    lastRow = range;
    ++rows;
  }
  int slot = allocateChildren(bodyIndex, rows);
  for (cmark_node* row = hasHeader ? cmark_node_next(first) : first; row; row = cmark_node_next(row)) {
    items.push_back({row, slot++, lineOffset, columnOffset});
  }
  NodeData& body = mutableNode(bodyIndex);
  body.kind = NodeKind::TableBody;
  if (firstRow && lastRow) body.range = SourceRange{firstRow->lowerBound, lastRow->upperBound};
  stack.insert(stack.end(), items.rbegin(), items.rend());
}

void MarkupTree::describe(int slot, cmark_node* node, const char* typeString, int lineOffset, int columnOffset) {
  NodeData& data = mutableNode(slot);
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
      data.literal = literalOf(node);
      std::string info = trimmed(textOf(node->as.code.info));
      if (!info.empty()) extraOf(data).language = std::move(info);
      break;
    }
    case CMARK_NODE_HTML_BLOCK:
      data.kind = NodeKind::HTMLBlock;
      data.literal = literalOf(node);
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
      data.literal = literalOf(node);
      break;
    case CMARK_NODE_SOFTBREAK: data.kind = NodeKind::SoftBreak; break;
    case CMARK_NODE_LINEBREAK: data.kind = NodeKind::LineBreak; break;
    case CMARK_NODE_CODE:
      data.kind = NodeKind::InlineCode;
      data.literal = literalOf(node);
      break;
    case CMARK_NODE_HTML_INLINE:
      data.kind = NodeKind::InlineHTML;
      data.literal = literalOf(node);
      break;
    case CMARK_NODE_CUSTOM_INLINE: data.kind = NodeKind::CustomInline; break;
    case CMARK_NODE_EMPH: data.kind = NodeKind::Emphasis; break;
    case CMARK_NODE_STRONG: data.kind = NodeKind::Strong; break;
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE: {
      data.kind = cmark_node_get_type(node) == CMARK_NODE_LINK ? NodeKind::Link : NodeKind::Image;
      NodeExtra& extra = extraOf(data);
      extra.destination = textOf(node->as.link.url);
      extra.title = textOf(node->as.link.title);
      break;
    }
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

std::size_t Markup::childCount() const { return static_cast<std::size_t>(dataOf(tree_, index_).childCount); }

Markup Markup::child(std::size_t index) const {
  const NodeData& data = dataOf(tree_, index_);
  if (index >= static_cast<std::size_t>(data.childCount)) throw std::out_of_range("Markup::child");
  return Markup(tree_, data.firstChild + static_cast<int>(index));
}

std::vector<Markup> Markup::children() const {
  const NodeData& data = dataOf(tree_, index_);
  std::vector<Markup> result;
  result.reserve(static_cast<std::size_t>(data.childCount));
  for (int i = 0; i < data.childCount; ++i) result.push_back(Markup(tree_, data.firstChild + i));
  return result;
}

std::size_t Markup::indexInParent() const {
  int parent = dataOf(tree_, index_).parent;
  if (parent < 0) return 0;
  return static_cast<std::size_t>(index_ - dataOf(tree_, parent).firstChild);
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
std::optional<std::string> Markup::language() const { return tree_->extra(index_).language; }
int Markup::headingLevel() const { return dataOf(tree_, index_).level; }
int Markup::startIndex() const { return dataOf(tree_, index_).startIndex; }
std::optional<Checkbox> Markup::checkbox() const { return dataOf(tree_, index_).checkbox; }
const std::string& Markup::destination() const { return tree_->extra(index_).destination; }
const std::string& Markup::title() const { return tree_->extra(index_).title; }
const std::vector<ColumnAlignment>& Markup::columnAlignments() const { return tree_->extra(index_).alignments; }
const std::string& Markup::directiveName() const { return tree_->extra(index_).directiveName; }
const std::vector<DirectiveArgument>& Markup::directiveArguments() const {
  return tree_->extra(index_).arguments;
}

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
    const std::vector<DirectiveArgument>& arguments = directiveArguments();
    std::string text = "@" + directiveName();
    if (!arguments.empty()) {
      text += "(";
      for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) text += ", ";
        if (!arguments[i].name.empty()) text += arguments[i].name + ": ";
        text += arguments[i].value;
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
  tree_->noteFormatted();
  char* rendered = cmark_render_commonmark(data.cmark, CMARK_OPT_DEFAULT, 0);
  std::string text = rendered ? rendered : "";
  // The renderer takes its memory from the tree's allocator.
  cmark_node_mem(data.cmark)->free(rendered);
  return text;
}

std::string renderHTML(std::string_view text) {
  GfmParser parser(CMARK_OPT_DEFAULT, {"table", "strikethrough", "autolink", "tasklist"});
  cmark_node* root = parser.parse(text);
  char* rendered = cmark_render_html(root, CMARK_OPT_DEFAULT, parser.extensions());
  std::string html = rendered ? rendered : "";
  std::free(rendered);
  cmark_node_free(root);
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
  // Parsing is deterministic (GfmParser lets one parse run at a time), so
  // the same source gives the same node indices.
  auto tree = std::make_shared<MarkupTree>(tree_->source(), tree_->options());
  tree->build();
  ZORB_CHECK_MSG(static_cast<std::size_t>(index_) < tree->size() && tree->node(index_).kind == NodeKind::ListItem,
                 "the same source parsed into another tree");
  NodeData& item = tree->mutableNode(index_);
  cmark_syntax_extension* tasklist = GfmParser::extension("tasklist");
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
