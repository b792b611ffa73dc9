/*
 * Breaks plain UTF-8 text into paragraphs and wrapped lines, and patches that result after an
 * edit. reset comes first: it stores the font, width and measurer that later edits reuse, and
 * replaced does nothing until then. replaced goes through relayParagraph when an edit stays in one
 * paragraph and otherwise rebuilds the touched ones through layParagraph; both end in layLines,
 * which calls the measurer. Lines hold offsets relative to their paragraph and paragraphs hold
 * only lengths, so the paragraphs after an edit need no update, and caret adds up lengths and
 * heights as it walks.
 */
#include "platform/ui/views/text_view_layout.h"

#include <algorithm>
#include <limits>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_measurer.h"

namespace zorb::ui {

namespace {

bool isTrailByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// A lead byte of the form 11110xxx starts a four-byte sequence, which UTF-16 stores as a surrogate
// pair. "é" (C3 A9) takes two bytes but counts one unit.
std::size_t leadUnits(char lead) { return (static_cast<unsigned char>(lead) & 0xF8) == 0xF0 ? 2 : 1; }

std::size_t unitCount(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if (!isTrailByte(c)) n += leadUnits(c);
  }
  return n;
}

// The text a paragraph is laid out from: a "\r" before its "\n" is part of
// the break, not of the paragraph.
std::string_view laidText(std::string_view paragraph, bool endsInBreak) {
  // A "\r" at the very end of the text has no "\n" after it, so it stays in the laid text.
  if (endsInBreak && !paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
  return paragraph;
}

// Moves one line's geometry so that it starts at y 0.
void normalise(TextLine& line) {
  const double dy = -line.rect.minY();
  line.rect.origin.y += dy;
  line.usedRect.origin.y += dy;
  line.baseline += dy;
  for (GlyphRun& run : line.runs) run.origin.y += dy;
  // Cluster ranges become relative to the line, the form caret compares against. A line shifted by
  // an edit then needs only a new byteStart and unitStart. line.range itself keeps the measurer's
  // offsets.
  const std::size_t start = line.range.location;
  for (TextCluster& cluster : line.clusters) cluster.range.location -= std::min(cluster.range.location, start);
}

}  // namespace

bool TextViewLayout::matches(const Font& font, double width, const TextMeasurer& measurer) const {
  // The measurer is compared by address and the width exactly. Before the first reset measurer_ is
  // null, so nothing matches.
  return measurer_ == &measurer && width_ == width && font_ == font;
}

void TextViewLayout::reset(std::string_view text, const Font& font, double width, const TextMeasurer& measurer) {
  font_ = font;
  width_ = width;
  measurer_ = &measurer;
  emptyLineHeight_ = measurer.lineHeight(font);
  paragraphs_.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const bool endsInBreak = end != std::string_view::npos;
    const std::string_view paragraph = text.substr(start, (endsInBreak ? end : text.size()) - start);
    // Only the laid text loses the "\r"; the stored lengths keep it because offsets into the text
    // count it. For "a\r\nb" the first paragraph is laid out as "a" but has bytes 2, and the next
    // one starts at byte 3.
    paragraphs_.push_back(layParagraph(laidText(paragraph, endsInBreak)));
    paragraphs_.back().bytes = paragraph.size();
    paragraphs_.back().units = unitCount(paragraph);
    // The exit comes after the push, so an empty text still gets one paragraph, and a text ending
    // in "\n" gets an empty last one.
    if (!endsInBreak) break;
    start = end + 1;
  }
  sumHeights();
}

std::vector<TextViewLayout::Line> TextViewLayout::layLines(std::string_view chunk, std::size_t fromByte,
                                                           std::size_t fromUnit, bool whole) const {
  std::vector<Line> lines;
  // An empty paragraph still needs a line to take up height. Its layout stays empty, and caret
  // then leaves x at 0.
  if (chunk.empty()) {
    lines.push_back({.byteStart = fromByte, .unitStart = fromUnit, .height = emptyLineHeight_});
    return lines;
  }
  TextAttributes attributes;
  attributes.font = font_;
  AttributedString text(chunk, attributes);
  TextContainer container;
  container.size = {width_, std::numeric_limits<double>::infinity()};
  container.defaultFont = font_;
  container.lineBreakMode = LineBreakMode::byWordWrapping;
  TextLayout laid = measurer_->layout(text, container);
  std::size_t count = laid.lines.size();
  // If that was the only line, nothing is returned and relayParagraph tries a larger window.
  if (!whole && count > 0) --count;  // the window may end inside the last one
  // Byte offsets of the lines' starts, found walking the chunk once.
  std::size_t byte = 0;
  std::size_t unit = 0;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TextLine& line = laid.lines[i];
    // The measurer's ranges are in UTF-16 units, but byte offsets are needed too. byte and unit
    // carry on from one line to the next, which relies on the ranges coming in ascending order.
    while (unit < line.range.location && byte < chunk.size()) {
      unit += leadUnits(chunk[byte]);
      ++byte;
      while (byte < chunk.size() && isTrailByte(chunk[byte])) ++byte;
    }
    Line out{.byteStart = fromByte + byte, .unitStart = fromUnit + line.range.location, .height = line.rect.height()};
    normalise(line);
    out.layout.lines.push_back(std::move(line));
    out.layout.size = {out.layout.lines.back().rect.width(), out.height};
    lines.push_back(std::move(out));
  }
  // Each line's length, up to the next one's start (the last: the chunk's end).
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t endByte = i + 1 < lines.size() ? lines[i + 1].byteStart : fromByte + chunk.size();
    const std::size_t endUnit = i + 1 < lines.size() ? lines[i + 1].unitStart : fromUnit + unitCount(chunk);
    lines[i].bytes = endByte - lines[i].byteStart;
    lines[i].units = endUnit - lines[i].unitStart;
  }
  if (!whole && !lines.empty()) {
    // Only the lines before the dropped one are whole; the last kept one's
    // length ends where the dropped one began.
    const TextLine& dropped = laid.lines[count];
    std::size_t endByte = 0;
    std::size_t endUnit = 0;
    while (endUnit < dropped.range.location && endByte < chunk.size()) {
      endUnit += leadUnits(chunk[endByte]);
      ++endByte;
      while (endByte < chunk.size() && isTrailByte(chunk[endByte])) ++endByte;
    }
    lines.back().bytes = fromByte + endByte - lines.back().byteStart;
    lines.back().units = fromUnit + endUnit - lines.back().unitStart;
  }
  return lines;
}

// Fills in the lines and the height only. The callers set bytes and units, since the text passed
// in may have lost its "\r".
TextViewLayout::Paragraph TextViewLayout::layParagraph(std::string_view paragraph) const {
  Paragraph out;
  out.lines = layLines(paragraph, 0, 0, true);
  for (const Line& line : out.lines) out.height += line.height;
  return out;
}

void TextViewLayout::relayParagraph(std::size_t index, std::string_view paragraph, const TextReplacement& edit,
                                    std::size_t paragraphByte, std::size_t paragraphUnit) {
  Paragraph& p = paragraphs_[index];
  std::vector<Line>& old = p.lines;
  // From here on offsets are relative to the paragraph, as byteStart is.
  const std::size_t editByte = edit.byteOffset - paragraphByte;
  const std::size_t editEndOld = editByte + edit.removedBytes;
  const std::size_t editEndNew = editByte + edit.insertedBytes;
  // Signed, because a deletion moves the following lines back.
  const std::ptrdiff_t deltaBytes =
      static_cast<std::ptrdiff_t>(edit.insertedBytes) - static_cast<std::ptrdiff_t>(edit.removedBytes);
  const std::ptrdiff_t deltaUnits =
      static_cast<std::ptrdiff_t>(edit.insertedUnits) - static_cast<std::ptrdiff_t>(edit.units.length);
  (void)paragraphUnit;
  // The edited line, and the one before it: a shorter first word may now
  // fit at the end of the line above.
  std::size_t first = 0;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i].byteStart <= editByte) first = i;
  }
  if (first > 0) --first;
  const std::size_t fromByte = old.empty() ? 0 : old[first].byteStart;
  const std::size_t fromUnit = old.empty() ? 0 : old[first].unitStart;

  // The window reaches past the inserted text so that lines after it can meet old ones. Each pass
  // without a match doubles it until it covers the paragraph, which ends the loop.
  std::size_t window = (editEndNew - fromByte) + 512;
  while (true) {
    // The end steps back to the start of a character, so that the chunk does not stop inside a
    // UTF-8 sequence.
    std::size_t end = std::min(paragraph.size(), fromByte + window);
    while (end < paragraph.size() && end > fromByte && isTrailByte(paragraph[end])) --end;
    const bool whole = end >= paragraph.size();
    std::vector<Line> fresh = layLines(paragraph.substr(fromByte, end - fromByte), fromByte, fromUnit, whole);
    // A new line after the edit that starts where an old one did (shifted
    // by the edit) begins the same lines as before.
    std::size_t oldIndex = first + 1;
    for (std::size_t i = 1; i < fresh.size(); ++i) {
      const std::size_t start = fresh[i].byteStart;
      if (start < editEndNew) continue;
      // Maps the new start back to the old text. After inserting 3 bytes at byte 12, a fresh line
      // at 23 maps to 20; if an old line starts there, it and the ones after it are kept and moved
      // by 3.
      const std::size_t oldStart = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(start) - deltaBytes);
      while (oldIndex < old.size() && old[oldIndex].byteStart < oldStart) ++oldIndex;
      if (oldIndex < old.size() && old[oldIndex].byteStart == oldStart && oldStart >= editEndOld) {
        std::vector<Line> lines;
        lines.reserve(first + i + (old.size() - oldIndex));
        std::move(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(first), std::back_inserter(lines));
        std::move(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(i), std::back_inserter(lines));
        for (std::size_t k = oldIndex; k < old.size(); ++k) {
          Line moved = std::move(old[k]);
          moved.byteStart = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.byteStart) + deltaBytes);
          moved.unitStart = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.unitStart) + deltaUnits);
          lines.push_back(std::move(moved));
        }
        old = std::move(lines);
        p.height = 0;
        for (const Line& line : old) p.height += line.height;
        return;
      }
    }
    // No line met an old one before the paragraph's end, so the fresh lines replace everything
    // from first on.
    if (whole) {
      old.erase(old.begin() + static_cast<std::ptrdiff_t>(first), old.end());
      std::move(fresh.begin(), fresh.end(), std::back_inserter(old));
      p.height = 0;
      for (const Line& line : old) p.height += line.height;
      return;
    }
    window *= 2;
  }
}

void TextViewLayout::replaced(std::string_view text, const TextReplacement& edit) {
  if (!measurer_ || paragraphs_.empty()) return;
  // The paragraphs holding the edit's start and end, in the old text.
  std::size_t first = 0, last = 0;
  std::size_t firstByte = 0, firstUnit = 0;
  {
    std::size_t byte = 0, unit = 0;
    const std::size_t endByte = edit.byteOffset + edit.removedBytes;
    bool foundFirst = false;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
      const Paragraph& p = paragraphs_[i];
      // An offset just before a paragraph's "\n" still belongs to that paragraph. Removing the
      // "\n" of "ab\ncd" starts at byte 2, in paragraph 0, and ends at byte 3, in paragraph 1, so
      // both are touched and get merged.
      if (!foundFirst && edit.byteOffset <= byte + p.bytes) {
        first = i;
        firstByte = byte;
        firstUnit = unit;
        foundFirst = true;
      }
      if (foundFirst && endByte <= byte + p.bytes) {
        last = i;
        break;
      }
      byte += p.bytes + 1;
      unit += p.units + 1;
      last = i;
    }
  }
  const std::string_view inserted = text.substr(edit.byteOffset, edit.insertedBytes);
  const Paragraph& target = paragraphs_[first];
  const bool endsInBreak = first + 1 < paragraphs_.size();
  // "\r" counts as well, because one inserted right before a "\n" becomes part of that break.
  const bool breaks = inserted.find_first_of("\r\n") != std::string_view::npos;
  if (first == last && !breaks) {
    // Inside one paragraph: its lines from the edited one on are broken anew.
    const std::size_t newBytes = target.bytes + edit.insertedBytes - edit.removedBytes;
    const std::string_view laid = laidText(text.substr(firstByte, newBytes), endsInBreak);
    // Fails when the edit ends past the laid text. Deleting the "b" of "a\rb\n" leaves "a\r", laid
    // out as "a": the edit is at byte 2 but only 1 byte is laid, so the paragraph is rebuilt
    // below.
    if (edit.byteOffset - firstByte + edit.insertedBytes <= laid.size()) {
      const std::size_t units = target.units + edit.insertedUnits - edit.units.length;
      relayParagraph(first, laid, edit, firstByte, firstUnit);
      // relayParagraph updates the lines and the height but not these lengths, which the next edit
      // needs to find its paragraph.
      paragraphs_[first].bytes = newBytes;
      paragraphs_[first].units = units;
      sumHeights();
      return;
    }
  }
  // Breaks added or removed: the touched paragraphs are laid out anew.
  std::size_t oldEnd = firstByte;
  // Counts the breaks between the touched paragraphs but not the one after the last.
  for (std::size_t i = first; i <= last; ++i) oldEnd += paragraphs_[i].bytes + (i < last ? 1 : 0);
  const std::size_t newEnd = oldEnd + edit.insertedBytes - edit.removedBytes;
  const bool regionEndsInBreak = last + 1 < paragraphs_.size();
  std::vector<Paragraph> fresh;
  std::size_t start = firstByte;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // A "\n" at newEnd itself is the untouched break after the region, so it must not start
    // another paragraph here.
    const bool inside = end != std::string_view::npos && end < newEnd;
    const std::string_view paragraph = text.substr(start, (inside ? end : newEnd) - start);
    fresh.push_back(layParagraph(laidText(paragraph, inside || regionEndsInBreak)));
    fresh.back().bytes = paragraph.size();
    fresh.back().units = unitCount(paragraph);
    if (!inside) break;
    start = end + 1;
  }
  paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first),
                    paragraphs_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
  sumHeights();
}

void TextViewLayout::sumHeights() {
  height_ = 0;
  for (const Paragraph& p : paragraphs_) height_ += p.height;
}

Rect TextViewLayout::caret(std::size_t units) const {
  double y = 0;
  std::size_t unit = 0;
  for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
    const Paragraph& p = paragraphs_[i];
    // The break takes one unit. In "ab\ncd" offset 2 stays at the end of the first paragraph and
    // offset 3 is the start of the second. In the last paragraph larger offsets are clamped to its
    // end.
    if (units > unit + p.units && i + 1 < paragraphs_.size()) {
      y += p.height;
      unit += p.units + 1;
      continue;
    }
    const std::size_t inParagraph = std::min(units - std::min(units, unit), p.units);
    std::size_t index = 0;
    // An offset where one line ends and the next begins goes to the lower line.
    for (std::size_t k = 0; k < p.lines.size(); ++k) {
      if (p.lines[k].unitStart <= inParagraph) index = k;
    }
    for (std::size_t k = 0; k < index; ++k) y += p.lines[k].height;
    if (p.lines.empty()) return {0, y, 2, emptyLineHeight_};
    const Line& line = p.lines[index];
    const std::size_t inLine = inParagraph - line.unitStart;
    double x = 0;
    if (!line.layout.lines.empty()) {
      const TextLine& laid = line.layout.lines.front();
      bool found = false;
      for (const TextCluster& cluster : laid.clusters) {
        if (cluster.range.location <= inLine && inLine < cluster.range.location + cluster.range.length) {
          x = cluster.x;
          found = true;
          break;
        }
      }
      // Past the last cluster, as at the end of a paragraph or next to a "\r" that was not laid
      // out, the caret stands at the right edge of the used text.
      if (!found) x = laid.usedRect.maxX();
    }
    return {x, y, 2, line.height};
  }
  // Reached only without paragraphs, that is before the first reset.
  return {0, y, 2, emptyLineHeight_};
}

}  // namespace zorb::ui
