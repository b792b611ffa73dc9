// OldViewHierarchy: what the middle-generation renderer yields for every
// markdown node: inline text kept open at both ends, so text from
// neighbouring nodes joins into one text view, and everything else as
// finished views. `View` is the view type of the declarative layer;
// `TextViews` makes the view of one finished text (defaults filled in,
// trailing line feeds removed) and wraps views in leading padding.
//
// Plain values; the joining rules run on any thread (the loader's render
// queues). Views are made only where a text is closed in by views.
//
//   using H = OldViewHierarchy<MyView, MyTextViews>;
//   H joined = H::merged({H::text(a), H::views({v}), H::text(b)});   // branch(a, [v], b)
#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

// TextViews must offer:
//   static View makeTextView(const ui::AttributedString& text);
//   static View padded(View view, double leading);
template <class View, class TextViews>
class OldViewHierarchy {
 public:
  using Text = ui::AttributedString;
  struct Branch {
    std::optional<Text> leading;
    std::vector<View> views;
    std::optional<Text> trailing;
  };

  static OldViewHierarchy text(Text t) { return OldViewHierarchy(std::move(t)); }
  static OldViewHierarchy views(std::vector<View> v) { return OldViewHierarchy(std::move(v)); }
  static OldViewHierarchy branch(std::optional<Text> l, std::vector<View> v, std::optional<Text> r) {
    return OldViewHierarchy(Branch{std::move(l), std::move(v), std::move(r)});
  }
  static OldViewHierarchy empty() { return text(Text()); }

  const Text* textLeaf() const { return std::get_if<Text>(&value_); }
  const std::vector<View>* viewLeaf() const { return std::get_if<std::vector<View>>(&value_); }
  const Branch* branchValue() const { return std::get_if<Branch>(&value_); }

  std::optional<Text> leadingText() const {
    if (auto t = textLeaf()) return *t;
    if (auto b = branchValue()) return b->leading;
    return std::nullopt;
  }
  std::optional<Text> trailingText() const {
    if (auto t = textLeaf()) return *t;
    if (auto b = branchValue()) return b->trailing;
    return std::nullopt;
  }
  // The open texts for editing in place: a text leaf answers its text to
  // both, a view leaf and an absent text null.
  Text* mutableLeadingText() {
    if (auto* t = std::get_if<Text>(&value_)) return t;
    if (auto* b = std::get_if<Branch>(&value_)) return b->leading ? &*b->leading : nullptr;
    return nullptr;
  }
  Text* mutableTrailingText() {
    if (auto* t = std::get_if<Text>(&value_)) return t;
    if (auto* b = std::get_if<Branch>(&value_)) return b->trailing ? &*b->trailing : nullptr;
    return nullptr;
  }
  OldViewHierarchy withLeadingText(std::optional<Text> t) const {
    if (textLeaf()) return text(t.value_or(Text()));
    if (auto b = branchValue()) return branch(std::move(t), b->views, b->trailing);
    return *this;
  }
  OldViewHierarchy withTrailingText(std::optional<Text> t) const {
    if (textLeaf()) return text(t.value_or(Text()));
    if (auto b = branchValue()) return branch(b->leading, b->views, std::move(t));
    return *this;
  }

  // Joins this (earlier) hierarchy with the later one.
  OldViewHierarchy merging(OldViewHierarchy later) const& { return OldViewHierarchy(*this).merging(std::move(later)); }
  OldViewHierarchy merging(OldViewHierarchy later) && {
    auto cat = [](Text a, const std::optional<Text>& b) {
      if (b) a.append(*b);
      return a;
    };
    auto add = [](std::vector<View>& into, std::vector<View>&& more) {
      for (View& v : more) into.push_back(std::move(v));
    };
    if (auto* a = std::get_if<Text>(&value_)) {
      if (auto* b = std::get_if<Text>(&later.value_)) return text(cat(std::move(*a), *b));
      if (auto* w = std::get_if<std::vector<View>>(&later.value_)) return branch(std::move(*a), std::move(*w), std::nullopt);
      Branch& b = std::get<Branch>(later.value_);
      return branch(cat(std::move(*a), b.leading), std::move(b.views), std::move(b.trailing));
    }
    if (auto* v = std::get_if<std::vector<View>>(&value_)) {
      if (auto* b = std::get_if<Text>(&later.value_)) return branch(std::nullopt, std::move(*v), std::move(*b));
      if (auto* w = std::get_if<std::vector<View>>(&later.value_)) {
        add(*v, std::move(*w));
        return views(std::move(*v));
      }
      Branch& b = std::get<Branch>(later.value_);
      if (b.leading) v->push_back(TextViews::makeTextView(*b.leading));
      add(*v, std::move(b.views));
      return branch(std::nullopt, std::move(*v), std::move(b.trailing));
    }
    Branch& a = std::get<Branch>(value_);
    if (auto* b = std::get_if<Text>(&later.value_)) {
      a.trailing = a.trailing ? cat(std::move(*a.trailing), *b) : std::move(*b);
      return std::move(*this);
    }
    if (auto* w = std::get_if<std::vector<View>>(&later.value_)) {
      if (a.trailing) a.views.push_back(TextViews::makeTextView(*a.trailing));
      a.trailing.reset();
      add(a.views, std::move(*w));
      return std::move(*this);
    }
    Branch& b = std::get<Branch>(later.value_);
    if (a.trailing || b.leading) {
      a.views.push_back(TextViews::makeTextView(cat(a.trailing.value_or(Text()), b.leading)));
    }
    add(a.views, std::move(b.views));
    a.trailing = std::move(b.trailing);
    return std::move(*this);
  }

  static OldViewHierarchy merged(std::vector<OldViewHierarchy> list) {
    if (list.empty()) return empty();
    OldViewHierarchy result = std::move(list.front());
    for (std::size_t i = 1; i < list.size(); ++i) result = std::move(result).merging(std::move(list[i]));
    return result;
  }

  // The finished views in order, open texts made into text views; a text
  // leaf gives its one text view (the caller stacks a list, not a lone text).
  std::vector<View> finishedViews() const {
    if (auto t = textLeaf()) return {TextViews::makeTextView(*t)};
    if (auto v = viewLeaf()) return *v;
    const Branch& b = *branchValue();
    std::vector<View> out;
    if (b.leading) out.push_back(TextViews::makeTextView(*b.leading));
    out.insert(out.end(), b.views.begin(), b.views.end());
    if (b.trailing) out.push_back(TextViews::makeTextView(*b.trailing));
    return out;
  }
  bool isTextLeaf() const { return textLeaf() != nullptr; }

  // Moves the finished views right by `amount`; open texts stay unindented.
  void indent(double amount) {
    std::vector<View>* list = std::get_if<std::vector<View>>(&value_);
    if (auto* b = std::get_if<Branch>(&value_)) list = &b->views;
    if (!list) return;
    for (View& v : *list) v = TextViews::padded(std::move(v), amount);
  }

 private:
  explicit OldViewHierarchy(Text t) : value_(std::move(t)) {}
  explicit OldViewHierarchy(std::vector<View> v) : value_(std::move(v)) {}
  explicit OldViewHierarchy(Branch b) : value_(std::move(b)) {}

  std::variant<Text, std::vector<View>, Branch> value_;
};

}  // namespace zorb::markdown
