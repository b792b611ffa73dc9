/*
 * Draws a list item's box and turns a tap into an edit of the markdown source. The tap closure
 * made by body calls toggleCheckbox, which hands the text rewritten by toggledSource to the
 * handler. The rewrite formats the item with its box flipped, finds the source lines it covers and
 * puts the result in their place, while the lines around it are copied as they are.
 */
#include "app/markdown/checkbox_view.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {
namespace {

// The pieces are views into the text, which must outlive them. "a\n" gives "a" and an empty last
// line, so joining with '\n' restores the final line break.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
}

std::string_view trimLineBreaks(std::string_view s) {
  auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  while (!s.empty() && isBreak(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBreak(s.back())) s.remove_suffix(1);
  return s;
}

// '>' counts as blank so that an empty line inside a quote is recognised, and '\r' because lines
// are cut at '\n' alone.
bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r>") == std::string_view::npos;
}

}  // namespace

CheckboxView::CheckboxView(markup::Markup listItem, std::string text, std::function<void(std::string)> handler)
    : listItem_(std::move(listItem)), text_(std::move(text)), handler_(std::move(handler)) {}

std::optional<CheckboxView::Appearance> CheckboxView::appearance() const {
  auto box = listItem_.checkbox();
  if (!box) return std::nullopt;
  if (*box == markup::Checkbox::Checked) return Appearance{"checkmark.circle.fill", Tint::accent};
  return Appearance{"circle", Tint::secondary};
}

ui::Node CheckboxView::body() const {
  auto look = appearance();
  if (!look) return ui::nodes::EmptyNode();
  const ui::Color tint = look->tint == Tint::accent ? ui::Color::system(ui::SystemColor::systemBlue)
                                                    : ui::Color::system(ui::SystemColor::secondaryLabel);
  // A tap can come after this object is gone, so the closure owns a copy.
  auto self = std::make_shared<const CheckboxView>(*this);
  return ui::nodes::ImageNode(ui::Image::systemNamed(look->symbolName))
      .foregroundColor(tint)
      .onTapGesture([self] { self->toggleCheckbox(); });
}

void CheckboxView::toggleCheckbox() const {
  auto edited = toggledSource(listItem_, text_);
  if (edited && handler_) handler_(std::move(*edited));
}

std::optional<std::string> CheckboxView::toggledSource(const markup::Markup& listItem, std::string_view text) {
  auto range = listItem.range();
  if (!range) return std::nullopt;
  auto box = listItem.checkbox();
  auto flipped = box == markup::Checkbox::Checked ? markup::Checkbox::Unchecked : markup::Checkbox::Checked;
  // Line breaks left at either end would become extra lines in the source.
  std::string rendered(trimLineBreaks(listItem.withCheckbox(flipped).format()));

  std::vector<std::string_view> lines = splitLines(text);
  const int first = range->lowerBound.line;
  // The item's whole source, not only its first line, gives way to the
  // rendered item: the rendering already holds its continuation lines.
  int last = std::max(first, range->upperBound.line);
  // Parser lines count from 1, so line n is lines[n - 1]. A range outside the text means that the
  // two do not match, and nothing is rewritten.
  if (first < 1 || last > static_cast<int>(lines.size())) return std::nullopt;
  // A blank line after an item counts to its range in the parser but is not
  // part of the rendered item: it stays.
  while (last > first && isBlank(lines[last - 1])) --last;

  // A nested or quoted item keeps what stands before it on its first line
  // (indentation, "> "), on every line it now spans.
  std::string_view firstLine = lines[first - 1];
  // Columns count from 1 too: for "> - [ ] a" with the item at column 3, the prefix is the first
  // two characters, "> ".
  size_t column = static_cast<size_t>(std::max(1, range->lowerBound.column)) - 1;
  std::string prefix(firstLine.substr(0, std::min(column, firstLine.size())));
  // Empty lines get the prefix without its trailing spaces, ">" rather than "> ".
  std::string blankPrefix = prefix;
  while (!blankPrefix.empty() && blankPrefix.back() == ' ') blankPrefix.pop_back();

  std::string replacement;
  bool firstPiece = true;
  for (std::string_view line : splitLines(rendered)) {
    if (!firstPiece) replacement += '\n';
    firstPiece = false;
    replacement += line.empty() ? blankPrefix : prefix;
    replacement += line;
  }

  std::string out;
  bool firstLineOut = true;
  for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
    if (number > first && number <= last) continue;
    if (!firstLineOut) out += '\n';
    firstLineOut = false;
    out += number == first ? std::string_view(replacement) : lines[number - 1];
  }
  return out;
}

}  // namespace zorb::markdown
