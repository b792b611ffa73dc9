// Markdown of replies: any text parses into a tree whose links agree (each
// child's parent is its parent, at its index) and prints, renders to HTML
// and to copied text; the reply preprocessor rewrites it, and rewriting it
// piece by piece, cut where a streamed reply settles, gives the text that
// rewriting it whole gives.
#include <array>
#include <string>

#include "app/markdown/markdown_options.h"
#include "app/markdown/markdown_preprocessor.h"
#include "fuzz/fuzz_check.h"
#include "platform/markdown/block_directive_scanner.h"
#include "platform/markdown/markdown_printer.h"
#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

// The trees of large inputs are walked only so far: the walk checks links,
// which a few thousand nodes show as well as more.
constexpr std::size_t kNodesWalked = 4096;
// Each cut rewrites the text once more; the first few show what any shows.
constexpr std::size_t kCutsTried = 4;

void walk(const markup::Markup& node, std::size_t& budget) {
  if (budget == 0) return;
  --budget;
  (void)node.range();
  (void)node.listDepth();
  const std::size_t count = node.childCount();
  for (std::size_t i = 0; i < count && budget > 0; ++i) {
    const markup::Markup child = node.child(i);
    ZORB_FUZZ_CHECK(child.parent() && *child.parent() == node);
    ZORB_FUZZ_CHECK(child.indexInParent() == i);
    ZORB_FUZZ_CHECK(child.root() == node.root());
    if (child.kind() == markup::NodeKind::ListItem && child.checkbox()) {
      const markup::Markup toggled = child.withCheckbox(*child.checkbox() == markup::Checkbox::Checked
                                                            ? markup::Checkbox::Unchecked
                                                            : markup::Checkbox::Checked);
      ZORB_FUZZ_CHECK(toggled.checkbox() && *toggled.checkbox() != *child.checkbox());
    }
    walk(child, budget);
  }
}

void parseTree(std::string_view text, bool directives) {
  const markup::Markup document = markup::parseDocument(text, {.parseBlockDirectives = directives});
  ZORB_FUZZ_CHECK(document.kind() == markup::NodeKind::Document);
  std::size_t budget = kNodesWalked;
  walk(document, budget);
  (void)document.plainText();
  (void)document.format();
}

// Where a streamed reply may be cut into settled pieces: after a blank line,
// before a line that starts with none of white space, "$", "<" and "`".
bool isCut(std::string_view text, std::size_t at) {
  if (at < 2 || at >= text.size() || text[at - 1] != '\n' || text[at - 2] != '\n') return false;
  const char c = text[at];
  return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != '$' && c != '<' && c != '`';
}

void preprocessInPieces(std::string_view text, const FeatureGate& gate) {
  const RegexOptions& regex = *RegexOptions::shared();
  const std::string whole = MarkdownPreprocessor::preprocess(text, regex, gate);
  std::size_t cuts = 0;
  for (std::size_t cut = 0; cut < text.size() && cuts < kCutsTried; ++cut) {
    if (!isCut(text, cut)) continue;
    ++cuts;
    const MarkdownPreprocessor::Piece head =
        MarkdownPreprocessor::preprocessPiece(text.substr(0, cut), regex, gate, {}, true);
    if (!head.settles || !head.consistent) continue;
    const MarkdownPreprocessor::Piece tail =
        MarkdownPreprocessor::preprocessPiece(text.substr(cut), regex, gate, head.carry, false);
    if (!tail.consistent) continue;
    ZORB_FUZZ_CHECK(head.text + tail.text == whole);
  }
}

void readMarkdown(std::string_view text) {
  parseTree(text, false);
  parseTree(text, true);
  (void)markup::renderHTML(text);
  (void)markup::printMarkdownForCopy(text);
  (void)markup::renderHTMLForCopy(text);
  (void)markup::parseDirectiveArguments(text);

  preprocessInPieces(text, {});
  preprocessInPieces(text, [](std::string_view) { return true; });
}

}  // namespace
}  // namespace zorb::markdown

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::markdown::readMarkdown(zorb::fuzz::textOf(data, size));
  return 0;
}
