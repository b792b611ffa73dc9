#include "app/markdown/components/incremental_renderer.h"

#include "app/markdown/components/content_loader.h"
#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

// The gates any stage of the pipeline reads: a head rendered under other
// answers is not what the whole render would give now.
constexpr std::array<std::string_view, 5> kGateNames = {"ios_extract_yt_reddit_cards", "ios_parse_list_of_links",
                                                        "ios_display_chartjs_charts", "ios_show_inline_cards",
                                                        "ios_enable_zorb_tasks"};

bool isSpaceOrNewline(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void trimStart(std::string& s) {
  std::size_t n = 0;
  while (n < s.size() && isSpaceOrNewline(s[n])) ++n;
  s.erase(0, n);
}

void trimEnd(std::string& s) {
  while (!s.empty() && isSpaceOrNewline(s.back())) s.pop_back();
}

// A line after a cut may begin a settled tail: the preprocessor's steps see
// the cut as they see it in the whole text (see preprocessPiece).
bool mayFollowCut(char c) { return !isSpaceOrNewline(c) && c != '$' && c != '<' && c != '`'; }

// A character with which a line can begin a list item (and so continue a
// list before it).
bool mayStartListItem(char c) { return c == '-' || c == '+' || c == '*' || (c >= '0' && c <= '9'); }

}  // namespace

IncrementalRenderer::IncrementalRenderer(RendererConfiguration configuration, RendererServices services)
    : configuration_(std::move(configuration)), services_(std::move(services)) {}

std::array<bool, IncrementalRenderer::kGates> IncrementalRenderer::readGates() const {
  std::array<bool, kGates> gates{};
  for (std::size_t i = 0; i < kGates; ++i) gates[i] = isGateOn(services_.gate, kGateNames[i]);
  return gates;
}

ComponentList IncrementalRenderer::renderWhole(std::string_view text) const {
  return ContentLoader::render(text, false, configuration_, false, services_);
}

ComponentList IncrementalRenderer::render(std::string_view text, std::size_t unchangedPrefix) {
  const auto& regex = MarkdownOptions::shared().regexOptions;
  if (!regex) return renderWhole(text);
  const std::array<bool, kGates> gates = readGates();
  // The head is a prefix of the last text rendered.
  const bool extendsHead =
      (unchangedPrefix >= head_.text.size() && text.size() >= head_.text.size()) || text.starts_with(head_.text);
  if (gates_ != gates || !extendsHead) {
    head_ = Head{};
    gates_ = gates;
  }
  if (text.find("]:", head_.text.size()) != std::string_view::npos) return renderWhole(text);
  advance(text);

  const std::string_view tail = text.substr(head_.text.size());
  MarkdownPreprocessor::Piece piece =
      MarkdownPreprocessor::preprocessPiece(tail, *regex, services_.gate, head_.carry, false);
  if (!piece.consistent) {
    head_ = Head{};
    return renderWhole(text);
  }
  std::string prepared = std::move(piece.text);
  if (!head_.hasText) trimStart(prepared);
  trimEnd(prepared);
  // A final "\n-" loses its hyphen, also when the line feed ends the head.
  const bool hyphenAlone = head_.hasText && prepared == "-";
  if (prepared.ends_with("\n-") || hyphenAlone) prepared.pop_back();
  if (head_.hasText && !hyphenAlone) {
    // The tail's first line must close the head's last block as it does in
    // the whole text.
    const std::size_t start = prepared.find_first_not_of('\n');
    if (start == std::string::npos || prepared[start] == ' ' || prepared[start] == '\t' ||
        (head_.endsWithList && mayStartListItem(prepared[start]))) {
      head_ = Head{};
      return renderWhole(text);
    }
  }

  const markup::Markup document = markup::parseDocument(prepared);
  Renderer renderer(std::move(prepared), configuration_, services_, [](std::string) {});
  std::vector<ViewHierarchy> blocks = renderer.visitChildren(document);
  if (!head_.blocks) return ViewHierarchy::merged(std::move(blocks)).flattenedComponents();
  ViewHierarchy all = *head_.blocks;
  for (ViewHierarchy& block : blocks) all = ViewHierarchy::joined(std::move(all), std::move(block));
  return std::move(all).flattenedComponents(head_.components);
}

void IncrementalRenderer::advance(std::string_view text) {
  // Cuts inside a fence, as the raw text shows it, are not worth trying.
  bool fenceOpen = false;
  std::size_t fenceIndent = 0;
  for (std::size_t lineStart = head_.text.size(); lineStart < text.size();) {
    if (!fenceOpen && lineStart > head_.text.size() && lineStart > head_.triedUpTo && lineStart >= 2 &&
        text[lineStart - 1] == '\n' && text[lineStart - 2] == '\n' && mayFollowCut(text[lineStart])) {
      if (!settle(text, lineStart)) head_.triedUpTo = lineStart;
    }
    const std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) break;
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
    if (line.substr(indent).starts_with("```")) {
      fenceOpen = !fenceOpen;
      fenceIndent = indent;
    } else if (fenceOpen && indent < fenceIndent) {
      fenceOpen = false;
    }
    lineStart = lineEnd + 1;
  }
}

bool IncrementalRenderer::settle(std::string_view text, std::size_t cut) {
  const std::size_t from = head_.text.size();
  const std::string_view chunk = text.substr(from, cut - from);
  if (chunk.find("]:") != std::string_view::npos) return false;
  MarkdownPreprocessor::Piece piece = MarkdownPreprocessor::preprocessPiece(
      chunk, *MarkdownOptions::shared().regexOptions, services_.gate, head_.carry, true);
  if (!piece.settles || !piece.consistent) return false;
  std::string prepared = std::move(piece.text);
  if (!head_.hasText) trimStart(prepared);
  if (!prepared.empty() && !prepared.ends_with("\n\n")) return false;

  const markup::Markup document = markup::parseDocument(prepared);
  const std::size_t count = document.childCount();
  bool endsWithList = head_.endsWithList;
  if (count > 0) {
    const markup::Markup last = document.child(count - 1);
    if (last.kind() == markup::NodeKind::Heading) return false;
    if (last.kind() == markup::NodeKind::CodeBlock || last.kind() == markup::NodeKind::HTMLBlock) {
      // A fence or raw HTML block still open would take in the next line.
      const markup::Markup probe = markup::parseDocument(prepared + "x\n");
      if (probe.childCount() != count + 1 || probe.child(count).kind() != markup::NodeKind::Paragraph) return false;
    }
    endsWithList = last.isList();
  }
  if (endsWithList && mayStartListItem(text[cut])) return false;

  head_.hasText = head_.hasText || !prepared.empty();
  Renderer renderer(std::move(prepared), configuration_, services_, [](std::string) {});
  for (ViewHierarchy& block : renderer.visitChildren(document)) {
    head_.blocks = head_.blocks ? ViewHierarchy::joined(std::move(*head_.blocks), std::move(block)) : std::move(block);
  }
  if (head_.blocks) head_.components.appendShared(head_.blocks->takeComponents());
  head_.text.append(chunk);
  head_.carry = piece.carry;
  head_.endsWithList = endsWithList;
  head_.triedUpTo = cut;
  return true;
}

}  // namespace zorb::markdown
