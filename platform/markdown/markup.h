// An immutable markdown document tree parsed by cmark-gfm, with parent links,
// source ranges and the table head/body split.
//
// A `Markup` is a cheap handle (a shared tree plus a node index): copying it
// copies no nodes, and every handle keeps its whole tree alive, so a node's
// parent chain can always be walked. Trees are never changed in place;
// `ListItem` edits return a new tree.
//
// Thread safety: a tree is immutable once parsed and may be read from any
// thread; formatting back to markdown takes the tree's own lock.
//
// Example:
//   auto doc = markdown::parseDocument("# Title\n\n- [ ] task\n");
//   for (const Markup& child : doc.children()) { ... child.kind() ... }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::markup {

enum class NodeKind {
  Document,
  BlockQuote,
  OrderedList,
  UnorderedList,
  ListItem,
  CodeBlock,
  HTMLBlock,
  Paragraph,
  Heading,
  ThematicBreak,
  Table,
  TableHead,
  TableBody,
  TableRow,
  TableCell,
  BlockDirective,
  CustomBlock,
  Text,
  SoftBreak,
  LineBreak,
  InlineCode,
  InlineHTML,
  Emphasis,
  Strong,
  Strikethrough,
  Link,
  Image,
  CustomInline,
};

// Name of a node kind, for dumps and error messages ("Paragraph").
std::string_view nodeKindName(NodeKind kind);

// A position in the source: 1-based line, 1-based column counted in UTF-8 bytes.
struct SourceLocation {
  int line = 0;
  int column = 0;
  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// A half-open source range: `upperBound` is one column past the last byte.
struct SourceRange {
  SourceLocation lowerBound;
  SourceLocation upperBound;
  friend bool operator==(const SourceRange&, const SourceRange&) = default;
};

enum class Checkbox { Unchecked, Checked };
enum class ColumnAlignment { None, Left, Center, Right };

struct DirectiveArgument {
  std::string name;
  std::string value;
  friend bool operator==(const DirectiveArgument&, const DirectiveArgument&) = default;
};

class MarkupTree;

class Markup {
 public:
  NodeKind kind() const;
  bool isList() const { return kind() == NodeKind::OrderedList || kind() == NodeKind::UnorderedList; }

  std::optional<Markup> parent() const;
  std::size_t childCount() const;
  Markup child(std::size_t index) const;
  std::vector<Markup> children() const;
  // Position among the parent's children; 0 for the root.
  std::size_t indexInParent() const;
  std::optional<Markup> previousSibling() const;
  std::optional<Markup> nextSibling() const;
  // The root of this node's tree (always a Document).
  Markup root() const;

  std::optional<SourceRange> range() const;

  // Number of list containers among this node's ancestors (the node itself is
  // not counted): a top-level list has depth 0, its items depth 1.
  int listDepth() const;

  // Text, InlineCode, InlineHTML, HTMLBlock, CodeBlock: the literal content.
  const std::string& literal() const;
  // CodeBlock: the info string after the opening fence, trimmed; absent for
  // indented blocks and fences without one.
  std::optional<std::string> language() const;
  // Heading: 1 to 6.
  int headingLevel() const;
  // OrderedList: the number of the first item.
  int startIndex() const;
  // ListItem: the task-list box, if the item has one.
  std::optional<Checkbox> checkbox() const;
  // Link and Image: destination ("" when absent) and title.
  const std::string& destination() const;
  const std::string& title() const;
  // Table: one alignment per column.
  const std::vector<ColumnAlignment>& columnAlignments() const;
  // BlockDirective: name and arguments in source order.
  const std::string& directiveName() const;
  const std::vector<DirectiveArgument>& directiveArguments() const;

  // Concatenated text of all Text, InlineCode and break descendants.
  std::string plainText() const;

  // The node rendered back to CommonMark text (cmark-gfm's renderer).
  std::string format() const;

  // ListItem only: a copy of the whole tree in which this item's checkbox is
  // `value`, returned as the item of the new tree.
  Markup withCheckbox(Checkbox value) const;

  // A one-line-per-node outline of the subtree, for tests and debugging.
  std::string debugDescription() const;

  friend bool operator==(const Markup& a, const Markup& b) {
    return a.tree_ == b.tree_ && a.index_ == b.index_;
  }

 private:
  friend class MarkupTree;
  Markup(std::shared_ptr<const MarkupTree> tree, int index) : tree_(std::move(tree)), index_(index) {}

  std::shared_ptr<const MarkupTree> tree_;
  int index_ = 0;
};

struct ParseOptions {
  // Recognise `@Name(arg: value, ...) { ... }` block directives at the start
  // of a line. Off by default: the text stays ordinary markdown.
  bool parseBlockDirectives = false;
};

// Parses markdown with the GitHub extensions (tables, strikethrough,
// autolinks, task lists). Never fails: any text is some document.
Markup parseDocument(std::string_view text, const ParseOptions& options = {});

// `text` parsed as above and rendered to an HTML fragment by cmark-gfm's
// HTML renderer with the same extensions. Never fails.
std::string renderHTML(std::string_view text);

// The form in which the parser compares link labels (the text between a
// reference's or a link's brackets, as written): case folded, trimmed, each
// run of white space one space. Two labels match when their forms are equal
// and not empty.
std::string linkLabelKey(std::string_view label);

}  // namespace zorb::markup
