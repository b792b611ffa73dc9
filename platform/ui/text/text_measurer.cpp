/*
 * Lays out attributed text in two stages. The engine's constructor cuts the text into clusters
 * with widths, kinds, break flags and bidirectional levels; a layout pass then goes paragraph by
 * paragraph, breaking, placing, truncating, reordering and emitting lines. Horizontal alignment
 * waits until the pass ends, because with an unlimited width the box is only as wide as the widest
 * line. A pass leaves the clusters unchanged and resets its own state at the start, so a height
 * limit can be met by running a second pass with fewer lines.
 */
#include "platform/ui/text/text_measurer.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

namespace {

// Slack for rounding in sums of widths, so that text laid out in exactly the width it measured
// still fits.
constexpr double kEpsilon = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The kind steers layout: breaks end lines and are not placed, tabs get their width from their
// position, and spaces may hang past the right edge.
enum class Kind { normal, space, tab, lineBreak, paragraphBreak, attachment };

// One grapheme cluster: UTF-16 units [start, end), the index of its attribute run, and its width
// before tabs and justification are worked out.
struct Cluster {
  size_t start = 0;
  size_t end = 0;
  double advance = 0;
  Kind kind = Kind::normal;
  bool breakBefore = false;
  size_t run = 0;
  uint8_t level = 0;        // bidirectional embedding level (odd: right to left)
  bool rtlParagraph = false;  // the paragraph it belongs to runs right to left
};

// A cluster's place on one line. `cluster` indexes the engine's cluster list; the advance is held
// here as well because tabs and justification change it per line.
struct Placed {
  size_t cluster;
  double x;
  double advance;
};

bool isBreak(Kind k) { return k == Kind::lineBreak || k == Kind::paragraphBreak; }

// Turns zero, negative, infinite and NaN sizes into infinity, the one form of "unlimited" that the
// later comparisons test for.
double limit(double v) { return (v <= 0 || !std::isfinite(v)) ? kInf : v; }

// Flags the UTF-16 offsets at which a line may begin. There is one entry more than there are
// units, because the iterator also reports the end of the text.
std::vector<bool> lineBreakOpportunities(std::u16string_view text) {
  std::vector<bool> out(text.size() + 1, false);
  UErrorCode status = U_ZERO_ERROR;
  // Creating a line iterator costs far more than running it on a label's
  // text: keep one per thread.
  thread_local std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (!it || text.empty()) return out;
  UText ut = UTEXT_INITIALIZER;
  // The UText reads the caller's buffer in place. The iterator outlives this call but that buffer
  // may not, so new text must be set before each iteration.
  utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.data()),
                   static_cast<int64_t>(text.size()), &status);
  it->setText(&ut, status);
  for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
    out[static_cast<size_t>(p)] = true;
  }
  utext_close(&ut);
  return out;
}

// Holds references to the measurer, string and container and a view of the string's text, so all
// of them must outlive it; `layout` builds and runs it within one call.
class Engine {
 public:
  Engine(const TextMeasurer& m, const AttributedString& s, const TextContainer& c)
      : m_(m), s_(s), c_(c), text_(s.utf16()) {
    prepare();
  }

  TextLayout run(int maxLines) {
    TextLayout out;
    // Empty text gives a layout with no lines, not one empty line.
    if (text_.empty()) return out;
    layoutAll(out, maxLines);
    double height = limit(c_.size.height);
    if (height < kInf) {
      size_t fit = 0;
      for (const TextLine& l : out.lines) {
        if (l.rect.maxY() > height + kEpsilon) break;
        ++fit;
      }
      // One line is kept even when it is taller than the limit; a line count of 0 would also mean
      // unlimited to the second pass.
      fit = std::max<size_t>(fit, 1);
      if (fit < out.lines.size()) {
        TextLayout limited;
        layoutAll(limited, static_cast<int>(fit));
        return limited;
      }
    }
    return out;
  }

 private:
  // What aligning a line needs once the box width is known: its edges, its content width, and the
  // share of the free space that goes to its left (0 left, 0.5 centre, 1 right).
  struct PendingAlign {
    size_t line;
    double x0, right, content, factor;
  };

  const TextAttributes& attrs(size_t run) const { return s_.runs()[run].attributes; }

  // Fills one font and one metrics entry per attribute run, then one record per grapheme cluster.
  // Runs and clusters are walked side by side with a single forward index, which relies on the
  // runs being in text order; a cluster belongs to the run that holds its first unit.
  void prepare() {
    const auto& runs = s_.runs();
    std::vector<double> adv(text_.size(), 0);
    for (const auto& run : runs) {
      Font f = run.attributes.font.value_or(c_.defaultFont);
      fonts_.push_back(f);
      FontLineMetrics fm = m_.lineMetrics(f);
      double bo = run.attributes.baselineOffset.value_or(0);
      // Raised text reaches higher and hangs less low: ascent 10 and descent 3 with an offset of 4
      // become 14 and 0. A negative offset does the reverse.
      fm.ascent += bo;
      fm.descent = std::max(0.0, fm.descent - bo);
      metrics_.push_back(fm);
      // Each run writes its per-unit advances into its own slice of one array that covers the
      // whole text.
      m_.advances(f, std::u16string_view(text_).substr(run.range.location, run.range.length),
                  std::span<double>(adv.data() + run.range.location, run.range.length));
    }
    std::vector<size_t> g = graphemeBoundaries(text_);
    std::vector<bool> breaks = lineBreakOpportunities(text_);
    size_t r = 0;
    clusters_.reserve(g.size());
    for (size_t i = 0; i + 1 < g.size(); ++i) {
      Cluster cl;
      cl.start = g[i];
      cl.end = g[i + 1];
      while (r + 1 < runs.size() && runs[r].range.end() <= cl.start) ++r;
      cl.run = r;
      // A cluster can have several units, such as a surrogate pair or a letter with combining
      // marks; its width is their sum.
      for (size_t u = cl.start; u < cl.end; ++u) cl.advance += adv[u];
      const TextAttributes& a = attrs(r);
      char16_t ch = text_[cl.start];
      // Only the first unit decides the kind, so a CR LF pair held in one cluster makes a single
      // paragraph break.
      if (ch == u'\n' || ch == u'\r' || ch == u'\u2029' || ch == u'\u0085') {
        cl.kind = Kind::paragraphBreak;
        cl.advance = 0;
      } else if (ch == u'\u2028') {
        cl.kind = Kind::lineBreak;
        cl.advance = 0;
      } else if (ch == u'\t') {
        cl.kind = Kind::tab;
      } else if (ch == kObjectReplacementCharacter && a.attachment) {
        cl.kind = Kind::attachment;
        // The object's width replaces the font's advance for U+FFFC. Without an attachment that
        // character stays ordinary text.
        cl.advance = a.attachment->effectiveBounds().width();
      } else if (u_isWhitespace(ch)) {
        // ICU's test excludes the no-break spaces, so those count as visible content: they do not
        // hang past the edge and are not stretched by justification.
        cl.kind = Kind::space;
      }
      // For a tab this only matters when its advance serves as the fallback, with no tab stop or
      // interval to go to.
      if (a.kern && !isBreak(cl.kind)) cl.advance += *a.kern;
      cl.breakBefore = breaks[cl.start];
      clusters_.push_back(cl);
    }
    resolveBidi();
  }

  // Embedding levels (ICU's bidirectional algorithm) and paragraph
  // directions; a paragraph without strong characters takes the
  // container's direction. Left-to-right text skips the work.
  void resolveBidi() {
    bool anyRtl = false;
    for (char16_t ch : text_) {
      UCharDirection d = u_charDirection(ch);
      if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_RIGHT_TO_LEFT_EMBEDDING ||
          d == U_RIGHT_TO_LEFT_OVERRIDE || d == U_RIGHT_TO_LEFT_ISOLATE) {
        anyRtl = true;
        break;
      }
    }
    // A right-to-left container needs the levels even when no right-to-left character occurs,
    // since its neutral paragraphs take that direction.
    const bool rtlContainer = c_.layoutDirection == LayoutDirection::rightToLeft;
    if (!anyRtl && !rtlContainer) return;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(text_.size()), 0, &status);
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text_.data()), static_cast<int32_t>(text_.size()),
                  rtlContainer ? UBIDI_DEFAULT_RTL : UBIDI_DEFAULT_LTR, nullptr, &status);
    // On failure the clusters keep level 0 and the text is laid out left to right.
    if (U_FAILURE(status)) {
      ubidi_close(bidi);
      return;
    }
    for (Cluster& cl : clusters_) {
      cl.level = ubidi_getLevelAt(bidi, static_cast<int32_t>(cl.start));
      int32_t start = 0, limit = 0;
      UBiDiLevel paraLevel = 0;
      ubidi_getParagraph(bidi, static_cast<int32_t>(cl.start), &start, &limit, &paraLevel, &status);
      cl.rtlParagraph = (paraLevel & 1) != 0;
    }
    ubidi_close(bidi);
  }

  // Moves the placed clusters of one line into visual order, left to
  // right from the first one's x: runs of higher levels are reversed as the
  // bidirectional algorithm says (rule L2), after white space at the line's
  // end has taken the paragraph's level (rule L1).
  void reorder(std::vector<Placed>& placed) const {
    if (placed.empty()) return;
    bool mixed = false;
    for (const Placed& p : placed) mixed = mixed || clusters_[p.cluster].level != 0;
    // When all levels are 0, logical order already is visual order.
    if (!mixed) return;
    std::vector<UBiDiLevel> levels(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) levels[i] = clusters_[placed[i].cluster].level;
    const UBiDiLevel paraLevel = clusters_[placed.front().cluster].rtlParagraph ? 1 : 0;
    // Trailing white space has to end up at the paragraph's end side. If a right-to-left line ends
    // in a Latin word and a space, the space gets level 1 and lands to the left of the word.
    for (size_t i = placed.size(); i-- > 0;) {
      Kind k = clusters_[placed[i].cluster].kind;
      if (k != Kind::space && k != Kind::tab) break;
      levels[i] = paraLevel;
    }
    std::vector<int32_t> visual(placed.size());
    // Fills `visual` so that entry i is the logical index of the cluster shown at position i.
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), visual.data());
    double x = placed.front().x;
    std::vector<Placed> out;
    out.reserve(placed.size());
    for (int32_t logical : visual) {
      Placed p = placed[static_cast<size_t>(logical)];
      p.x = x;
      x += p.advance;
      out.push_back(p);
    }
    placed = std::move(out);
  }

  // Widens the spaces of a justified line so that its content reaches `right`.
  void justify(std::vector<Placed>& placed, double x0, double right) const {
    // With an unlimited width there is no edge to reach.
    if (!std::isfinite(right)) return;
    // Trailing spaces are neither counted nor widened; they only move along with the text before
    // them.
    size_t last = placed.size();
    while (last > 0 && clusters_[placed[last - 1].cluster].kind == Kind::space) --last;
    size_t spaces = 0;
    for (size_t i = 0; i < last; ++i) spaces += clusters_[placed[i].cluster].kind == Kind::space;
    if (spaces == 0 || last == 0) return;
    double extra = right - x0 - (placed[last - 1].x + placed[last - 1].advance - x0);
    if (extra <= kEpsilon) return;
    // Content of 270 points in a line of 300 with three inner spaces gives each space 10 more.
    const double each = extra / static_cast<double>(spaces);
    double shift = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
      // Shifting comes before widening: a space moves by what earlier spaces gained, and its own
      // gain moves only what follows.
      placed[i].x += shift;
      if (i < last && clusters_[placed[i].cluster].kind == Kind::space) {
        placed[i].advance += each;
        shift += each;
      }
    }
  }

  // Width of a tab at x: up to the nearest stop beyond x, else to the next multiple of the default
  // interval, else the fallback. The stops need not be sorted. At x 30, stops at 28 and 56 give
  // 26. Positions count from the container's left edge, padding included.
  static double tabAdvance(double x, const ParagraphStyle& st, double fallback) {
    double best = kInf;
    for (const TextTab& t : st.tabStops) {
      if (t.location > x + kEpsilon) best = std::min(best, t.location);
    }
    if (best < kInf) return best - x;
    if (st.defaultTabInterval > 0) {
      // A tab standing on a multiple goes to the next one: x 28 with interval 28 leads to 56. The
      // epsilon does the same for an x that rounding left just below it.
      double next = (std::floor(x / st.defaultTabInterval + kEpsilon) + 1) * st.defaultTabInterval;
      return next - x;
    }
    return fallback;
  }

  // Natural positions of clusters [a, b) starting at x0.
  std::vector<Placed> place(size_t a, size_t b, double x0, const ParagraphStyle& st) const {
    // The result is in logical order and leaves separators out, so it can be shorter than b - a;
    // go back to a cluster through `Placed::cluster`, not by position.
    std::vector<Placed> out;
    out.reserve(b - a);
    double x = x0;
    for (size_t i = a; i < b; ++i) {
      const Cluster& cl = clusters_[i];
      if (isBreak(cl.kind)) continue;
      double adv = cl.kind == Kind::tab ? tabAdvance(x, st, cl.advance) : cl.advance;
      out.push_back({i, x, adv});
      x += adv;
    }
    return out;
  }

  // Whether the placed clusters' last one that is not white space ends
  // past `right`.
  bool inkOverflows(const std::vector<Placed>& placed, double right) const {
    // Trailing spaces are skipped because they may hang; a tab counts as ink. A line of nothing
    // but spaces does not overflow.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
      if (clusters_[it->cluster].kind == Kind::space) continue;
      return it->x + it->advance > right + kEpsilon;
    }
    return false;
  }

  // End (exclusive) of the word that starts at cluster `a`, with the white
  // space after it: the next line break opportunity or separator.
  size_t wordEnd(size_t a, size_t pEnd) const {
    // Starting one past `a` ignores the break flag that `a` itself usually has, and makes the word
    // at least one cluster long.
    size_t i = a + 1;
    while (i < pEnd && !clusters_[i].breakBefore && !isBreak(clusters_[i].kind)) ++i;
    return i;
  }

  // A number with its inner punctuation ("4.5", "1,024", "12:30", "50%"):
  // digits, and between or after them only the marks numbers are written with.
  bool isNumber(size_t a, size_t b) const {
    // At least one digit is required, so "..." is no number. "-5" is none either, as the minus
    // sign is not among the accepted marks. Spaces are skipped because `wordEnd` includes those
    // after the word.
    bool digit = false;
    for (size_t i = a; i < b; ++i) {
      if (clusters_[i].kind == Kind::space) continue;
      const char16_t ch = text_[clusters_[i].start];
      if (u_isdigit(ch)) {
        digit = true;
      } else if (!(ch == u'.' || ch == u',' || ch == u':' || ch == u'\'' || ch == u'/' || ch == u'%' ||
                   ch == u'\u00B7' || ch == u'\u2009' || ch == u'\u202F')) {
        return false;
      }
    }
    return digit;
  }

  // End (exclusive) of the line that starts at cluster `a`. A word wider
  // than the whole line breaks between its letters, except a number, which
  // stays whole and runs past the line's end.
  size_t breakLine(size_t a, size_t pEnd, double x0, double right, const ParagraphStyle& st,
                   bool charWrap) {
    // Adds up widths until a cluster crosses the right edge, then goes back to the last break
    // opportunity. With 100 points and words 40, 40 and 45 wide, spaces included, the overflow
    // comes inside the third word and the line ends before it.
    double x = x0;
    size_t lastBreak = a;
    for (size_t i = a; i < pEnd; ++i) {
      const Cluster& cl = clusters_[i];
      // A separator belongs to the line it ends.
      if (isBreak(cl.kind)) return i + 1;
      if (i > a && (charWrap || cl.breakBefore)) lastBreak = i;
      // Tabs are measured just as `place` measures them; otherwise a line chosen here could turn
      // out wider once placed.
      double adv = cl.kind == Kind::tab ? tabAdvance(x, st, cl.advance) : cl.advance;
      // Spaces never force a break, so they hang past the edge. The test i > a puts at least one
      // cluster on every line, which keeps the caller's loop moving however narrow the width is.
      if (cl.kind != Kind::space && i > a && x + adv > right + kEpsilon) {
        // `lastBreak` still equal to `a` means that the line's first word alone is too wide.
        if (lastBreak > a) return lastBreak;
        if (!charWrap) {
          const size_t end = wordEnd(a, pEnd);
          if (isNumber(a, end)) return end;
          // Reported as the layout's `wordsSplit`; a number kept whole does not set it.
          wordsSplit_ = true;
        }
        return i;
      }
      x += adv;
    }
    return pEnd;
  }

  // Takes the largest ascent, descent and leading over clusters [a, b), each on its own: runs with
  // 10 and 3, and 8 and 4, give ascent 10 and descent 4.
  FontLineMetrics lineMetrics(size_t a, size_t b) const {
    FontLineMetrics out;
    bool any = false;
    size_t lastRun = static_cast<size_t>(-1);
    auto add = [&](const FontLineMetrics& fm) {
      out.ascent = any ? std::max(out.ascent, fm.ascent) : fm.ascent;
      out.descent = any ? std::max(out.descent, fm.descent) : fm.descent;
      out.leading = any ? std::max(out.leading, fm.leading) : fm.leading;
      any = true;
    };
    for (size_t i = a; i < b; ++i) {
      const Cluster& cl = clusters_[i];
      if (cl.kind == Kind::attachment) {
        // Bounds grow upward from the baseline: an object 8 high at y -1 adds ascent 7 and descent
        // 1. Its run's font is still counted below, so a small object does not make the line
        // lower.
        Rect bounds = attrs(cl.run).attachment->effectiveBounds();
        add({std::max(0.0, bounds.maxY()), std::max(0.0, -bounds.minY()), 0});
      }
      if (cl.run != lastRun) {
        lastRun = cl.run;
        add(metrics_[cl.run]);
      }
    }
    // An empty range, as for the line after a final separator, takes the metrics of the text's
    // last run.
    if (!any) add(metrics_[clusters_.empty() ? 0 : clusters_.back().run]);
    return out;
  }

  // Zero leaves a setting out. The multiple applies first, then the minimum, then the maximum, so
  // the maximum wins a conflict: 14 times 1.5 is 21, a minimum of 24 raises it to 24, and a
  // maximum of 22 brings it to 22.
  static double lineHeightFor(const FontLineMetrics& fm, const ParagraphStyle& st) {
    double h = fm.lineHeight();
    if (st.lineHeightMultiple > 0) h *= st.lineHeightMultiple;
    if (st.minimumLineHeight > 0) h = std::max(h, st.minimumLineHeight);
    if (st.maximumLineHeight > 0) h = std::min(h, st.maximumLineHeight);
    return h;
  }

  double ellipsisWidth(size_t run) const {
    double w = 0;
    m_.advances(fonts_[run], std::u16string_view(&kEllipsis, 1), std::span<double>(&w, 1));
    return w;
  }

  // Cuts the placed clusters down so that they fit in [x0, right] together
  // with an ellipsis; returns the ellipsis x and run.
  std::pair<double, size_t> truncate(std::vector<Placed>& placed, double x0, double right,
                                     LineBreakMode mode, size_t fallbackRun) const {
    // Drops the spaces next to the cut, so that the ellipsis touches a word.
    auto trimSpaces = [&](std::vector<Placed>& v, bool atEnd) {
      while (!v.empty() && clusters_[atEnd ? v.back().cluster : v.front().cluster].kind ==
                               Kind::space) {
        if (atEnd) {
          v.pop_back();
        } else {
          v.erase(v.begin());
        }
      }
    };
    size_t runForMark = placed.empty() ? fallbackRun : clusters_[placed.front().cluster].run;
    double ell = ellipsisWidth(runForMark);
    // When the ellipsis alone is too wide this is negative; the loops below then keep nothing and
    // the mark stands by itself at `x0`.
    double avail = right - x0 - ell;
    if (mode == LineBreakMode::byTruncatingHead) {
      std::vector<Placed> tail;
      double w = 0;
      // Head truncation keeps clusters from the end backwards, then sets them anew to the right of
      // the ellipsis.
      for (size_t i = placed.size(); i-- > 0;) {
        if (w + placed[i].advance > avail + kEpsilon) break;
        w += placed[i].advance;
        tail.insert(tail.begin(), placed[i]);
      }
      trimSpaces(tail, false);
      double x = x0 + ell;
      for (Placed& p : tail) {
        p.x = x;
        x += p.advance;
      }
      placed = std::move(tail);
      return {x0, runForMark};
    }
    // Middle truncation gives the head at most half, and the tail whatever the head left over.
    // With 100 points and an ellipsis of 10, 90 remain: a head that stops at 40 of its 45 leaves
    // 50 for the tail.
    double headBudget = mode == LineBreakMode::byTruncatingMiddle ? avail / 2 : avail;
    std::vector<Placed> head;
    double w = 0;
    size_t next = 0;
    for (; next < placed.size(); ++next) {
      if (w + placed[next].advance > headBudget + kEpsilon) break;
      w += placed[next].advance;
      head.push_back(placed[next]);
    }
    trimSpaces(head, true);
    double markX = head.empty() ? x0 : head.back().x + head.back().advance;
    // Tail and middle marks take the attributes of the last cluster kept before them.
    if (!head.empty()) runForMark = clusters_[head.back().cluster].run;
    if (mode == LineBreakMode::byTruncatingMiddle) {
      double tailBudget = avail - (markX - x0);
      std::vector<Placed> tail;
      double tw = 0;
      // Stopping at `next` keeps the tail from taking a cluster the head already went through.
      for (size_t i = placed.size(); i-- > next;) {
        if (tw + placed[i].advance > tailBudget + kEpsilon) break;
        tw += placed[i].advance;
        tail.insert(tail.begin(), placed[i]);
      }
      trimSpaces(tail, false);
      double x = markX + ell;
      for (Placed& p : tail) {
        p.x = x;
        x += p.advance;
        head.push_back(p);
      }
    }
    placed = std::move(head);
    return {markX, runForMark};
  }

  // Builds the line for clusters [a, b) and notes its alignment for later; until then x positions
  // start from `x0`. After a cut, `placed` holds fewer clusters than the range.
  void emitLine(TextLayout& out, size_t a, size_t b, std::vector<Placed> placed, double y,
                double height, const FontLineMetrics& fm, double x0, double right,
                const ParagraphStyle& st, bool truncated, std::optional<std::pair<double, size_t>> mark) {
    reorder(placed);
    TextLine line;
    // For the empty last line both indexes are past the final cluster, which gives an empty range
    // at the end of the text.
    size_t endUnit = b > a ? clusters_[b - 1].end : (a < clusters_.size() ? clusters_[a].start
                                                                          : text_.size());
    size_t startUnit = a < clusters_.size() ? clusters_[a].start : text_.size();
    line.range = {startUnit, endUnit - startUnit};
    line.metrics = fm;
    line.truncated = truncated;
    // Leading lies below the descent, and extra height from the paragraph style goes above the
    // ascent: height 20, descent 3 and leading 1 put the baseline 16 below the top.
    line.baseline = y + height - fm.descent - fm.leading;
    // Content extent: up to the last cluster that is not white space, so
    // that the spaces where the wrapping ended a line hang past the edge. A
    // line that ends its paragraph or the text keeps its trailing spaces
    // where they fit, so a text that ends in a space (one piece of a
    // sentence set in a row) is as wide as it reads.
    const bool wrapped = b < clusters_.size() && b > a && clusters_[b - 1].kind != Kind::paragraphBreak &&
                         clusters_[b - 1].kind != Kind::lineBreak;
    double contentEnd = x0;
    double withSpaces = x0;
    for (const Placed& p : placed) {
      if (clusters_[p.cluster].kind != Kind::space) contentEnd = p.x + p.advance;
      withSpaces = std::max(withSpaces, p.x + p.advance);
    }
    if (!wrapped && !truncated && withSpaces <= right + kEpsilon) contentEnd = std::max(contentEnd, withSpaces);
    double markWidth = 0;
    if (mark) {
      markWidth = ellipsisWidth(mark->second);
      // The ellipsis counts as content, so alignment and the bounding width make room for it.
      contentEnd = std::max(contentEnd, mark->first + markWidth);
    }
    for (const Placed& p : placed) {
      const Cluster& cl = clusters_[p.cluster];
      line.clusters.push_back({{cl.start, cl.end - cl.start}, p.x, p.advance});
    }
    // Glyph runs, in visual order: neighbouring clusters of one attribute
    // run and one direction, split at tabs, attachments and truncation gaps.
    // A right-to-left run's clusters are visually in reverse logical order;
    // its text stays in logical order for shaping.
    for (size_t i = 0; i < placed.size(); ++i) {
      const Cluster& cl = clusters_[placed[i].cluster];
      if (cl.kind == Kind::tab) continue;
      const bool rtl = (cl.level & 1) != 0;
      bool extend = false;
      if (!line.runs.empty() && i > 0 && !line.runs.back().isTruncationMark) {
        const Cluster& prev = clusters_[placed[i - 1].cluster];
        const GlyphRun& g = line.runs.back();
        // Neighbours on the line must also be neighbours in the text. The two sides of a middle
        // cut fail this and stay separate runs, so no run's range covers hidden characters.
        extend = prev.run == cl.run && prev.level == cl.level && prev.kind != Kind::tab &&
                 prev.kind != Kind::attachment && cl.kind != Kind::attachment &&
                 (rtl ? placed[i - 1].cluster == placed[i].cluster + 1 && g.range.location == cl.end
                      : placed[i - 1].cluster + 1 == placed[i].cluster && g.range.end() == cl.start);
      }
      if (extend) {
        GlyphRun& g = line.runs.back();
        if (rtl) {
          // Going right on the line means going back in the text here, so the range grows at its
          // start: a run over unit 5 joined by unit 4 becomes location 4, length 2.
          g.range = {cl.start, g.range.end() - cl.start};
          if (!c_.geometryOnly) g.text.insert(0, text_.substr(cl.start, cl.end - cl.start));
        } else {
          g.range.length = cl.end - g.range.location;
          if (!c_.geometryOnly) g.text.append(text_.substr(cl.start, cl.end - cl.start));
        }
        g.width += placed[i].advance;
      } else {
        GlyphRun g;
        g.range = {cl.start, cl.end - cl.start};
        if (!c_.geometryOnly) {
          g.text = std::u16string(text_.substr(cl.start, cl.end - cl.start));
          g.attributes = attrs(cl.run);
        }
        g.font = fonts_[cl.run];
        // Layout y grows downward, so a positive baseline offset is subtracted.
        g.origin = {placed[i].x, line.baseline - attrs(cl.run).baselineOffset.value_or(0)};
        g.width = placed[i].advance;
        g.rightToLeft = rtl;
        line.runs.push_back(std::move(g));
      }
    }
    if (mark) {
      GlyphRun g;
      // The mark stands where the hidden characters were.
      size_t at = startUnit;
      // The last cluster listed to the left of the mark gives its index. In left-to-right text, a
      // tail cut after units 0 to 9 puts the mark at 10, while a head cut leaves it at the line's
      // start.
      for (const Placed& p : placed) {
        if (p.x < mark->first) at = clusters_[p.cluster].end;
      }
      g.range = {at, 0};
      if (!c_.geometryOnly) {
        g.text = std::u16string(1, kEllipsis);
        g.attributes = attrs(mark->second);
      }
      g.font = fonts_[mark->second];
      g.origin = {mark->first, line.baseline - attrs(mark->second).baselineOffset.value_or(0)};
      g.width = markWidth;
      g.isTruncationMark = true;
      // Keep runs in visual order.
      auto pos = std::find_if(line.runs.begin(), line.runs.end(),
                              [&](const GlyphRun& r) { return r.origin.x > mark->first; });
      line.runs.insert(pos, std::move(g));
    }
    double firstX = placed.empty() ? (mark ? mark->first : x0) : placed.front().x;
    if (mark) firstX = std::min(firstX, mark->first);
    // The width is filled in at the end of the pass, when the box width is known.
    line.rect = {0, y, 0, height};
    line.usedRect = {firstX, y, contentEnd - firstX, height};
    double content = contentEnd - x0;
    double factor = 0;
    TextAlignment al = st.alignment;
    // Justified lines that were stretched already fill their width; the ones left alone, such as a
    // paragraph's last, are set at the paragraph's starting side.
    if (al == TextAlignment::natural || al == TextAlignment::justified) {
      // Natural alignment follows the paragraph's direction.
      const bool rtl = a < clusters_.size() ? clusters_[a].rtlParagraph
                                            : c_.layoutDirection == LayoutDirection::rightToLeft;
      al = rtl ? TextAlignment::right : TextAlignment::left;
    }
    if (al == TextAlignment::center) factor = 0.5;
    if (al == TextAlignment::right) factor = 1;
    // `contentEnd` already includes the left padding and the indent; the right padding is added
    // once, after the last line.
    widest_ = std::max(widest_, contentEnd);
    // The line is noted by index, as the vector may move its lines when it grows.
    pending_.push_back({out.lines.size(), x0, right, content, factor});
    out.lines.push_back(std::move(line));
  }

  // Runs one pass, with y as the top of the next line. Clusters [p, pEnd) are a paragraph with its
  // separator, and `contentEnd` stops before the separator. A `maxLines` of 0 or less sets no
  // limit. The state kept in members is reset first, because `run` may call this twice.
  void layoutAll(TextLayout& out, int maxLines) {
    widest_ = 0;
    wordsSplit_ = false;
    pending_.clear();
    const double width = limit(c_.size.width);
    const double pad = std::max(0.0, c_.lineFragmentPadding);
    const size_t n = clusters_.size();
    const ParagraphStyle plainStyle;
    const ParagraphStyle& defaultStyle = c_.defaultParagraphStyle ? *c_.defaultParagraphStyle : plainStyle;
    double y = 0;
    bool firstParagraph = true;
    double previousParagraphSpacing = 0;
    size_t p = 0;
    bool stop = false;
    while (p < n && !stop) {
      size_t pEnd = p;
      while (pEnd < n && clusters_[pEnd].kind != Kind::paragraphBreak) ++pEnd;
      size_t contentEnd = pEnd;
      if (pEnd < n) ++pEnd;  // include the separator
      // The style of a paragraph's first cluster holds for the whole paragraph, whatever later
      // runs carry.
      const ParagraphStyle& st = attrs(clusters_[p].run).paragraphStyle
                                     ? *attrs(clusters_[p].run).paragraphStyle
                                     : defaultStyle;
      // The space after one paragraph and the space before the next add up; nothing is added above
      // the first.
      if (!firstParagraph) y += previousParagraphSpacing + st.paragraphSpacingBefore;
      // Paragraphs with a truncating or clipping style stay on one line; even a line separator
      // inside does not break them.
      bool singleLine = isTruncating(st.lineBreakMode) || st.lineBreakMode == LineBreakMode::byClipping;
      bool charWrap = st.lineBreakMode == LineBreakMode::byCharWrapping;
      size_t a = p;
      bool firstLine = true;
      while (a < pEnd) {
        double x0 = pad + (firstLine ? st.firstLineHeadIndent : st.headIndent);
        // A positive tail indent counts from the left padding, a zero or negative one from the
        // right. With width 300 and padding 5, an indent of 100 puts the edge at 105 and -20 puts
        // it at 275.
        double right = (st.tailIndent > 0 ? pad + st.tailIndent : width - pad + st.tailIndent);
        size_t b = singleLine ? pEnd : breakLine(a, pEnd, x0, right, st, charWrap);
        bool lastAllowed = maxLines > 0 && static_cast<int>(out.lines.size()) + 1 >= maxLines;
        bool moreAfter = b < n;
        std::vector<Placed> placed;
        bool truncated = false;
        std::optional<std::pair<double, size_t>> mark;
        if (lastAllowed && moreAfter && isTruncating(c_.lineBreakMode)) {
          // The last line shows the rest of the paragraph, truncated.
          placed = place(a, contentEnd, x0, st);
          // The rest of this paragraph may fit while later paragraphs are hidden. The ellipsis
          // then goes at the end whatever the container's mode, since nothing within the line is
          // left out.
          bool fits = placed.empty() || placed.back().x + placed.back().advance <= right + kEpsilon;
          LineBreakMode mode = fits ? LineBreakMode::byTruncatingTail : c_.lineBreakMode;
          mark = truncate(placed, x0, right, mode, clusters_[a].run);
          // The line's range and height take in the paragraph's hidden rest, so `lineIndex` still
          // finds those characters.
          b = pEnd;
          truncated = true;
        } else {
          placed = place(a, b, x0, st);
          // Justified lines reach both edges, except a paragraph's last line
          // and lines ended by a line separator.
          if (st.alignment == TextAlignment::justified && !singleLine && b < pEnd &&
              clusters_[b - 1].kind != Kind::lineBreak) {
            justify(placed, x0, right);
          }
          bool overflow = !placed.empty() &&
                          placed.back().x + placed.back().advance > right + kEpsilon;
          // A number kept whole may run past the last line allowed: that
          // line then ends as the container's line-break mode says.
          if (!singleLine && lastAllowed && isTruncating(c_.lineBreakMode) && inkOverflows(placed, right)) {
            truncated = true;
            mark = truncate(placed, x0, right, c_.lineBreakMode, clusters_[a].run);
          } else if (singleLine && overflow) {
            truncated = true;
            if (isTruncating(st.lineBreakMode)) {
              mark = truncate(placed, x0, right, st.lineBreakMode, clusters_[a].run);
            } else {
              // Clipping removes whole clusters from the end, trailing spaces too, and can leave
              // the line empty.
              while (!placed.empty() && placed.back().x + placed.back().advance > right + kEpsilon) {
                placed.pop_back();
              }
            }
          }
          // A container that does not truncate just stops here without a mark, yet the line is
          // still reported as truncated.
          if (lastAllowed && moreAfter) truncated = true;
        }
        FontLineMetrics fm = lineMetrics(a, b);
        double h = lineHeightFor(fm, st);
        emitLine(out, a, b, std::move(placed), y, h, fm, x0, right, st, truncated, mark);
        out.truncated = out.truncated || truncated;
        y += h;
        a = b;
        firstLine = false;
        if (lastAllowed) {
          stop = true;
          break;
        }
        // Line spacing goes between the lines of a paragraph, not after its last.
        if (a < pEnd) y += st.lineSpacing;
      }
      previousParagraphSpacing = st.paragraphSpacing;
      firstParagraph = false;
      // A text that ends with a paragraph separator has an empty last line.
      if (!stop && pEnd == n && contentEnd < n) {
        if (maxLines > 0 && static_cast<int>(out.lines.size()) >= maxLines) break;
        const ParagraphStyle& last = st;
        // The empty last line is a paragraph of its own in the style of the one before it, so
        // paragraph spacing applies.
        y += previousParagraphSpacing + last.paragraphSpacingBefore;
        FontLineMetrics fm = lineMetrics(n, n);
        double h = lineHeightFor(fm, last);
        double x0 = pad + last.firstLineHeadIndent;
        double right = last.tailIndent > 0 ? pad + last.tailIndent : width - pad + last.tailIndent;
        emitLine(out, n, n, {}, y, h, fm, x0, right, last, false, std::nullopt);
        y += h;
      }
      p = pEnd;
    }
    // Alignment and line boxes, once the width is known.
    if (!out.lines.empty()) widest_ += pad;
    // With an unlimited width the widest line sets the box. Centred lines of 80 and 50 without
    // padding get a box of 80, and the second moves right by 15.
    double boxWidth = width < kInf ? width : widest_;
    for (const PendingAlign& pa : pending_) {
      TextLine& line = out.lines[pa.line];
      double right = pa.right < kInf ? pa.right : boxWidth - pad;
      // A line wider than its space gets no shift, so it runs over on the right only.
      double shift = pa.factor > 0 ? std::max(0.0, right - pa.x0 - pa.content) * pa.factor : 0;
      if (shift != 0) {
        // Clusters, runs and the used rectangle must move together, or hit testing and drawing
        // would disagree.
        for (TextCluster& c : line.clusters) c.x += shift;
        for (GlyphRun& g : line.runs) g.origin.x += shift;
        line.usedRect.origin.x += shift;
      }
      line.rect.size.width = boxWidth;
    }
    // The width is that of the widest content, not of the box: text 80 wide centred in 300 without
    // padding reports 80, though its line boxes are 300 wide.
    out.size = {widest_, out.lines.empty() ? 0 : out.lines.back().rect.maxY()};
    out.wordsSplit = wordsSplit_;
  }

  const TextMeasurer& m_;
  const AttributedString& s_;
  const TextContainer& c_;
  std::u16string_view text_;
  std::vector<Cluster> clusters_;
  std::vector<Font> fonts_;
  std::vector<FontLineMetrics> metrics_;
  double widest_ = 0;
  bool wordsSplit_ = false;
  std::vector<PendingAlign> pending_;
};

}  // namespace

TextLayout TextMeasurer::layout(const AttributedString& text, const TextContainer& container) const {
  Engine engine(*this, text, container);
  return engine.run(container.maximumNumberOfLines);
}

// Height stays unlimited and padding zero, as the container's defaults have it. A width of zero or
// less also means unlimited, so the text then wraps only at its own separators.
Size TextMeasurer::boundingSize(const AttributedString& text, double width,
                                int maximumNumberOfLines) const {
  TextContainer c;
  c.size.width = width;
  c.maximumNumberOfLines = maximumNumberOfLines;
  return layout(text, c).size;
}

// Measures without a width limit, so only separators in the string start new lines.
Size TextMeasurer::size(std::string_view utf8, const Font& font) const {
  TextAttributes a;
  a.font = font;
  TextContainer c;
  c.defaultFont = font;
  return layout(AttributedString(utf8, a), c).size;
}

}  // namespace zorb::ui
