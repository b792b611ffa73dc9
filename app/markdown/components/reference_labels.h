// ReferenceLabels: the link labels that a piece of markdown may use or
// define, as the incremental renderer needs them to know which settled
// pieces of a reply a link reference definition ("[label]: destination")
// can change. A definition applies to links anywhere in the text, before it
// or after it, so a piece rendered without it is stale once it comes.
//
// Labels are compared by a key coarser than CommonMark's matching: ASCII
// letters case-folded, runs of white space as one space, ends trimmed; a
// label holding any other byte that the markdown or the preprocessor may
// read differently (non-ASCII, "$", "\", "<", "`", "&") matches every label.
// Two labels that cmark-gfm matches therefore always match here; the
// reverse may not hold, which only costs a render.
//
// A value; any thread.
//
//   const ReferenceLabels used = ReferenceLabels::used("See [the docs].");
//   used.intersects(ReferenceLabels::defined("[The  Docs]: /docs\n"));  // true
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zorb::markdown {

class ReferenceLabels {
 public:
  // The text inside every innermost pair of brackets of `markdown` (a
  // backslash escapes the character after it): a superset of the labels
  // its links can look up, since a label holds no unescaped bracket.
  static ReferenceLabels used(std::string_view markdown);
  // The labels of what may be a link reference definition in `markdown` as
  // the parser sees it: "[label]:" whose "[" begins a line after
  // indentation and quote or list markers, with a destination or the end of
  // the text after the colon. "]:" elsewhere (in "if a[0]:", in inline code
  // "`[prop]: val`", after other text) defines nothing.
  static ReferenceLabels defined(std::string_view markdown);
  // The labels before every "]:" of `text` from `from` on, before the text
  // is preprocessed, whose "[" begins a line or may begin one once the
  // preprocessor has rewritten the text (after a tag or a formula; a
  // "<br>-" between "]" and ":" goes too), each with the position of its
  // colon: a superset of what the preprocessed text may define.
  static std::vector<std::pair<std::size_t, ReferenceLabels>> definedAnywhere(std::string_view text,
                                                                              std::size_t from = 0);

  bool empty() const { return keys_.empty() && !any_; }
  // Whether a label of one may be a label of the other.
  bool intersects(const ReferenceLabels& other) const;
  void add(const ReferenceLabels& other);

 private:
  void addLabel(std::string_view label);

  std::unordered_set<std::string> keys_;
  bool any_ = false;  // a label that matches every label
};

}  // namespace zorb::markdown
