// ReferenceLabels: the link labels that a piece of markdown may use or
// define, as the incremental renderer needs them to know which settled
// pieces of a reply a link reference definition ("[label]: destination")
// can change. A definition applies to links anywhere in the text, before it
// or after it, so a piece rendered without it is stale once it comes.
//
// Labels are compared as the parser compares them (markup::linkLabelKey).
// A label read from text before it is preprocessed (definedAnywhere) that
// holds a byte the preprocessor may rewrite ("$", "\", "<", "`", "&", or an
// ill-formed UTF-8 sequence) matches every label. Two labels that cmark-gfm
// matches therefore always match here; the reverse may not hold, which only
// costs a render.
//
// A value; any thread.
//
//   const ReferenceLabels used = ReferenceLabels::used("See [the docs].");
//   used.intersects(ReferenceLabels::defined("[The  Docs]: /docs\n"));  // true
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorb::markdown {

class ReferenceLabels {
 public:
  // The text inside every innermost pair of brackets of `markdown` (a
  // backslash escapes the character after it), but for an inline link's
  // text before a plain destination ("[text](https://a.example/b)"): a
  // superset of the labels its links can look up, since a label holds no
  // unescaped bracket.
  static ReferenceLabels used(std::string_view markdown);
  // The labels of what may be a link reference definition in `markdown` as
  // the parser sees it: "[label]:" whose "[" begins a line after
  // indentation and quote or list markers, with a destination or the end of
  // the text after the colon. "]:" elsewhere (in "if a[0]:", in inline code
  // "`[prop]: val`", after other text) defines nothing.
  static ReferenceLabels defined(std::string_view markdown);
  // The labels of `defined`, as written between the brackets.
  static std::vector<std::string_view> definitionLabels(std::string_view markdown);
  // The labels given, as written between brackets.
  static ReferenceLabels of(const std::vector<std::string_view>& labels);
  // Adds a label by its key (markup::linkLabelKey).
  void addKey(std::string key) { ++keys_[std::move(key)]; }
  // The labels before every "]:" of `text` from `from` on, before the text
  // is preprocessed, whose "[" begins a line or may begin one once the
  // preprocessor has rewritten the text (after a tag or a formula; a
  // "<br>-" between "]" and ":" goes too), each with the position of its
  // colon: a superset of what the preprocessed text may define.
  static std::vector<std::pair<std::size_t, ReferenceLabels>> definedAnywhere(std::string_view text,
                                                                              std::size_t from = 0);

  bool empty() const { return keys_.empty() && any_ == 0; }
  // Whether a label of these matches every label (see definedAnywhere).
  bool matchesEvery() const { return any_ > 0; }
  // The labels' keys (markup::linkLabelKey), in no order.
  std::vector<std::string> keys() const;
  // Whether a label of one may be a label of the other.
  bool intersects(const ReferenceLabels& other) const;
  // Labels are counted: a label added n times stays until subtracted n
  // times (a union of pieces' labels drops a piece's labels again).
  void add(const ReferenceLabels& other);
  void subtract(const ReferenceLabels& other);
  // These labels less those of `other` (a label matching every label
  // stays).
  ReferenceLabels without(const ReferenceLabels& other) const;

 private:
  // `raw`: read from text before it is preprocessed.
  void addLabel(std::string_view label, bool raw);

  std::unordered_map<std::string, std::size_t> keys_;  // each with how many times it was added
  std::size_t any_ = 0;  // labels that match every label
};

}  // namespace zorb::markdown
