/*
 * Builds, joins and flattens values of three kinds: a text, a list of components, or a branch with
 * an optional text on either side of a list. `merged` folds siblings from left to right, appending
 * texts straight to an open text at the end of the result and leaving other pairs to `joined`,
 * which turns texts caught between components into text components. The flattening methods lay the
 * result out as one list; `takeComponents` and the overload taking `before` let finished
 * components be held apart between joins. Equality recurses from lists through ViewComponent's
 * operator into `contentEquals` and back into nested lists.
 */
#include "app/markdown/components/view_hierarchy.h"

#include "platform/ui/core/system_color.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

// Elements are compared with ViewComponent's equality, so a different indent alone makes two lists
// differ. Two empty lists are equal, while a list holding a table cell or another never-equal
// component differs even from itself.
bool listsEqual(const ComponentList& a, const ComponentList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// Empty parts are skipped before a separator is added, so they leave no stray space: {"a", "",
// "b"} gives "a b". When nothing is left the result is none, not an empty string.
std::optional<std::string> joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Components without a text are left out, so the result can be shorter than `list` and its indices
// need not match.
std::vector<std::string> plainTexts(const ComponentList& list) {
  std::vector<std::string> out;
  for (const ViewComponent& c : list) {
    if (auto t = c.plainText()) out.push_back(*t);
  }
  return out;
}

}  // namespace

// The kinds must match before the visit, as std::get throws when `b` holds another alternative
// than `a`. An alternative added to the variant without a branch of its own here lands in the last
// one and is never equal.
bool contentEquals(const ViewComponentContent& a, const ViewComponentContent& b) {
  if (a.index() != b.index()) return false;
  using namespace component;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, Table>) {
          return listsEqual(x.headers, y.headers) && listsEqual(x.rows, y.rows);
        } else if constexpr (std::is_same_v<T, TableRow>) {
          // Table cells never compare equal, so a row holding one differs from its own copy, and
          // so does a table holding such a row.
          return listsEqual(x.cells, y.cells);
        } else if constexpr (std::is_same_v<T, BlockQuote>) {
          return listsEqual(x.content, y.content);
        } else if constexpr (std::is_same_v<T, LaTeX>) {
          return x.latexString == y.latexString;
        } else if constexpr (std::is_same_v<T, CodeBlock>) {
          return x.language == y.language && x.code == y.code && x.theme == y.theme;
        } else if constexpr (std::is_same_v<T, WebView>) {
          return x.style == y.style && x.code == y.code && x.isFinished == y.isFinished;
        } else if constexpr (std::is_same_v<T, Artifact>) {
          return x.id == y.id && x.title == y.title && x.kind == y.kind && x.content == y.content &&
                 x.isGenerating == y.isGenerating;
        } else if constexpr (std::is_same_v<T, LinkPreview>) {
          return x.url == y.url;
        } else if constexpr (std::is_same_v<T, Text>) {
          // Copies of a Text share one string, so the address check settles them without reading
          // any characters.
          return &x.text() == &y.text() || x.text() == y.text();
        } else if constexpr (std::is_same_v<T, Unsupported>) {
          return true;
        } else {
          // Table cells, image generations, cards, citations and tasks.
          return false;
        }
      },
      a);
}

// Fills defaults over the whole text and then trims it. A caller whose text is already filled can
// go to `filledTextComponent` directly and spare that pass.
ViewComponent ViewComponent::textComponent(AttributedString s) {
  const std::size_t length = s.length();
  fillTextDefaults(s, {0, length});
  return filledTextComponent(std::move(s));
}

void ViewComponent::fillTextDefaults(AttributedString& s, ui::TextRange range) {
  // Built once: colours and fonts are immutable values.
  static const ui::TextAttributes defaults = [] {
    ui::TextAttributes a;
    ui::ParagraphStyle paragraph;
    paragraph.paragraphSpacing = 12;
    paragraph.lineSpacing = 2;
    a.paragraphStyle = paragraph;
    a.foregroundColor = ui::Color::system(ui::SystemColor::label);
    a.font = ui::Font::preferred(ui::TextStyle::body);
    return a;
  }();
  // Only attributes a run lacks are filled in: a run with its own font keeps it and gains just the
  // paragraph style and the colour.
  s.fillAttributes(defaults, range);
}

ViewComponent ViewComponent::filledTextComponent(AttributedString s) {
  // Counts line feeds back from the end: "a\n\n" gives 2 and is cut to "a", while "a\r\n" gives 0
  // and stays whole. The loop tests the count against the length first, so the index cannot wrap
  // below zero, and a text of line feeds alone becomes empty but still yields a component.
  std::size_t newlines = 0;
  const std::size_t length = s.length();
  // A line feed after a carriage return is one character with it, and not
  // a single newline. (Units are read one by one: a long text's shared
  // content stays shared.)
  auto single = [&](std::size_t i) { return s.unitAt(i) == u'\n' && !(i > 0 && s.unitAt(i - 1) == u'\r'); };
  while (newlines < length && single(length - 1 - newlines)) ++newlines;
  if (newlines > 0) s.deleteCharacters({length - newlines, newlines});
  return ViewComponent{component::Text{std::move(s)}, 0};
}

// Texts, formulas, code and links answer their string even when it is empty. Containers gather the
// texts inside them recursively and answer none when nothing in them has any.
std::optional<std::string> ViewComponent::plainText() const {
  using namespace component;
  return std::visit(
      [](const auto& x) -> std::optional<std::string> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Text>) {
          return x.text().string();
        } else if constexpr (std::is_same_v<T, LaTeX>) {
          return x.latexString;
        } else if constexpr (std::is_same_v<T, CodeBlock> || std::is_same_v<T, WebView>) {
          return x.code;
        } else if constexpr (std::is_same_v<T, LinkPreview>) {
          return x.url;
        } else if constexpr (std::is_same_v<T, TableCell> || std::is_same_v<T, BlockQuote>) {
          return joined(plainTexts(x.content));
        } else if constexpr (std::is_same_v<T, TableRow>) {
          return joined(plainTexts(x.cells));
        } else if constexpr (std::is_same_v<T, Table>) {
          // A half without text becomes "" here, which `joined` then drops, so a table with only
          // row text gets no leading space.
          return joined({joined(plainTexts(x.headers)).value_or(""), joined(plainTexts(x.rows)).value_or("")});
        } else if constexpr (std::is_same_v<T, Artifact>) {
          return joined({x.title, x.content});
        } else {
          return std::nullopt;
        }
      },
      content);
}

std::optional<AttributedString> nilIfEmpty(const std::optional<AttributedString>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

ViewHierarchy ViewHierarchy::text(AttributedString text) {
  ViewHierarchy h;
  h.value_ = std::move(text);
  return h;
}

ViewHierarchy ViewHierarchy::view(ComponentList components) {
  ViewHierarchy h;
  h.value_ = std::move(components);
  return h;
}

ViewHierarchy ViewHierarchy::single(ViewComponentContent content) {
  ComponentList components;
  components.push_back(ViewComponent{std::move(content), 0});
  return view(std::move(components));
}

ViewHierarchy ViewHierarchy::branch(std::optional<AttributedString> leading, ComponentList components,
                                    std::optional<AttributedString> trailing) {
  ViewHierarchy h;
  h.value_ = Branch{std::move(leading), std::move(components), std::move(trailing)};
  return h;
}

// Built on the first call and shared by all callers; take a copy to edit it.
const ViewHierarchy& ViewHierarchy::empty() {
  static const ViewHierarchy value = text(AttributedString());
  return value;
}

// The text comes back as a copy, so changing it leaves the hierarchy as it was. None can mean
// either a view leaf or a branch without this text.
std::optional<AttributedString> ViewHierarchy::leadingText() const {
  if (auto t = textLeaf()) return *t;
  if (auto b = branchValue()) return b->leading;
  return std::nullopt;
}

std::optional<AttributedString> ViewHierarchy::trailingText() const {
  if (auto t = textLeaf()) return *t;
  if (auto b = branchValue()) return b->trailing;
  return std::nullopt;
}

// The pointer leads into this hierarchy's own value. It must not be used after the value is
// replaced or the text is reset, as `takeComponents` does with a branch's leading text.
AttributedString* ViewHierarchy::mutableLeadingText() {
  if (auto t = std::get_if<AttributedString>(&value_)) return t;
  if (auto b = std::get_if<Branch>(&value_)) return b->leading ? &*b->leading : nullptr;
  return nullptr;
}

AttributedString* ViewHierarchy::mutableTrailingText() {
  if (auto t = std::get_if<AttributedString>(&value_)) return t;
  if (auto b = std::get_if<Branch>(&value_)) return b->trailing ? &*b->trailing : nullptr;
  return nullptr;
}

// Passing none removes a branch's leading text. A text leaf has no such state, so it becomes an
// empty text instead.
ViewHierarchy ViewHierarchy::withLeadingText(std::optional<AttributedString> text) const {
  if (isTextLeaf()) return ViewHierarchy::text(std::move(text).value_or(AttributedString()));
  if (auto b = branchValue()) return branch(std::move(text), b->components, b->trailing);
  return *this;
}

ViewHierarchy ViewHierarchy::withTrailingText(std::optional<AttributedString> text) const {
  if (isTextLeaf()) return ViewHierarchy::text(std::move(text).value_or(AttributedString()));
  if (auto b = branchValue()) return branch(b->leading, b->components, std::move(text));
  return *this;
}

// Both arguments are taken by value and used up: one of them is extended in place and moved out as
// the result, or their contents move into a new branch. Joining text a, view [c] and text b in
// turn gives first the branch (a, [c], none) and then (a, [c], b).
ViewHierarchy ViewHierarchy::joined(ViewHierarchy earlier, ViewHierarchy later) {
  auto append = [](ComponentList& into, ComponentList&& more) { into.append(std::move(more)); };
  auto concatInto = [](AttributedString& into, AttributedString& more) { into.append(std::move(more)); };

  if (auto* t1 = std::get_if<AttributedString>(&earlier.value_)) {
    if (auto* t2 = std::get_if<AttributedString>(&later.value_)) {
      concatInto(*t1, *t2);
      return earlier;
    }
    if (auto* v2 = std::get_if<ComponentList>(&later.value_)) {
      // An empty text is dropped here, as it would otherwise flatten into an empty text component
      // ahead of the list.
      return branch(nilIfEmpty(std::move(*t1)), std::move(*v2), std::nullopt);
    }
    Branch& b = std::get<Branch>(later.value_);
    if (b.leading) {
      concatInto(*t1, *b.leading);
    }
    // The earlier text already has the branch's old leading text at its end, so assigning it keeps
    // reading order and loses nothing.
    b.leading = std::move(*t1);
    return later;
  }
  if (auto* v1 = std::get_if<ComponentList>(&earlier.value_)) {
    if (auto* t2 = std::get_if<AttributedString>(&later.value_)) {
      return branch(std::nullopt, std::move(*v1), nilIfEmpty(std::move(*t2)));
    }
    if (auto* v2 = std::get_if<ComponentList>(&later.value_)) {
      append(*v1, std::move(*v2));
      return earlier;
    }
    Branch& b = std::get<Branch>(later.value_);
    // The branch's leading text now has components on both sides, so it must become a component
    // itself, added before the branch's own.
    if (b.leading) v1->push_back(ViewComponent::textComponent(std::move(*b.leading)));
    append(*v1, std::move(b.components));
    return branch(std::nullopt, std::move(*v1), std::move(b.trailing));
  }
  Branch& a = std::get<Branch>(earlier.value_);
  if (auto* t2 = std::get_if<AttributedString>(&later.value_)) {
    if (a.trailing) {
      concatInto(*a.trailing, *t2);
    } else {
      a.trailing = std::move(*t2);
    }
    return earlier;
  }
  if (auto* v2 = std::get_if<ComponentList>(&later.value_)) {
    if (a.trailing) a.components.push_back(ViewComponent::textComponent(std::move(*a.trailing)));
    // Moving from the text leaves the optional engaged. Without the reset the branch would still
    // have a trailing text, and later texts would be appended to it.
    a.trailing.reset();
    append(a.components, std::move(*v2));
    return earlier;
  }
  Branch& b = std::get<Branch>(later.value_);
  // The two texts that meet in the middle become one component, so inline text running across the
  // siblings is not split. When neither exists, no component is added.
  if (a.trailing || b.leading) {
    AttributedString middle = a.trailing ? std::move(*a.trailing) : AttributedString();
    if (b.leading) middle.append(std::move(*b.leading));
    a.components.push_back(ViewComponent::textComponent(std::move(middle)));
  }
  append(a.components, std::move(b.components));
  // Replaces the text moved from above, and leaves none when the later branch has no trailing
  // text.
  a.trailing = std::move(b.trailing);
  return earlier;
}

ViewHierarchy ViewHierarchy::merged(std::vector<ViewHierarchy> list) {
  if (list.empty()) return text(AttributedString());
  ViewHierarchy result = std::move(list.front());
  for (std::size_t i = 1; i < list.size();) {
    // Text leaves that follow an open text are appended to it one after
    // another, as the fold does; several are built in one go, so that a long
    // text's runs are not moved again each time its storage grows.
    AttributedString* open = result.isTextLeaf() ? std::get_if<AttributedString>(&result.value_)
                             : result.isBranch() && std::get<Branch>(result.value_).trailing
                                 ? &*std::get<Branch>(result.value_).trailing
                                 : nullptr;
    // `end` stops at the first item from `i` on that is not a text leaf, and equals `i` when the
    // next item is none. For [t1, t2, t3, v, t4] the first pass has i = 1 and end = 3, so t2 and
    // t3 are built onto t1 together; v and then t4 go through `joined`.
    std::size_t end = i;
    while (end < list.size() && list[end].isTextLeaf()) ++end;
    // (A text with shared content keeps it shared, taking the texts one
    // after another.)
    if (open && (end == i + 1 || (end > i && open->sharedPartCount() > 0))) {
      open->append(std::move(std::get<AttributedString>(list[i].value_)));
      ++i;
      continue;
    }
    if (open && end > i) {
      ui::AttributedStringBuilder builder;
      // The totals start from the open text, which goes into the builder first, so the reserved
      // room covers it and the texts after it.
      std::size_t length = open->length(), runs = open->runs().size();
      for (std::size_t k = i; k < end; ++k) {
        length += list[k].textLeaf()->length();
        runs += list[k].textLeaf()->runs().size();
      }
      builder.reserve(length, runs);
      builder.append(std::move(*open));
      for (std::size_t k = i; k < end; ++k) builder.append(std::move(std::get<AttributedString>(list[k].value_)));
      *open = std::move(builder).build();
      i = end;
      continue;
    }
    // Reached when the next item is not a text, or when the result has no text at its end to
    // extend. The join can change the result's kind, which is why the open text is looked up
    // afresh on each pass.
    result = joined(std::move(result), std::move(list[i]));
    ++i;
  }
  return result;
}

// A view leaf has no text of its own here, so nothing happens; text components inside lists share
// their strings already.
void ViewHierarchy::shareTexts() {
  if (auto* t = std::get_if<AttributedString>(&value_)) t->share();
  if (auto* b = std::get_if<Branch>(&value_)) {
    if (b->leading) b->leading->share();
    if (b->trailing) b->trailing->share();
  }
}

void ViewHierarchy::setIndent(double indent) {
  ComponentList* list = nullptr;
  if (auto v = std::get_if<ComponentList>(&value_)) list = v;
  if (auto b = std::get_if<Branch>(&value_)) list = &b->components;
  // Returns before `mutableItems` when there is nothing to indent. That call copies a shared part
  // into this list's own vector, so copies of the list keep their old indent. A branch's two texts
  // are not touched and flatten with indent 0.
  if (!list || list->empty()) return;
  for (ViewComponent& c : list->mutableItems()) c.indent = indent;
}

ComponentList ViewHierarchy::flattenedComponents() && {
  if (auto* t = std::get_if<AttributedString>(&value_)) {
    ComponentList out;
    out.push_back(ViewComponent::textComponent(std::move(*t)));
    return out;
  }
  if (auto* v = std::get_if<ComponentList>(&value_)) return std::move(*v);
  Branch& b = std::get<Branch>(value_);
  // Without a leading text the branch's list is reused as it stands, keeping its shared part
  // shared. A leading text needs a new list, since components can be added only at the end.
  if (!b.leading) {
    if (b.trailing) b.components.push_back(ViewComponent::textComponent(std::move(*b.trailing)));
    return std::move(b.components);
  }
  ComponentList out;
  out.reserve(b.components.size() + 2);
  out.push_back(ViewComponent::textComponent(std::move(*b.leading)));
  out.append(std::move(b.components));
  if (b.trailing) out.push_back(ViewComponent::textComponent(std::move(*b.trailing)));
  return out;
}

// The branch (a, [c, d], b) gives [a, c, d] and is left as (none, [], b). A text leaf gives an
// empty list and keeps its text.
ComponentList ViewHierarchy::takeComponents() {
  ComponentList taken;
  if (auto* v = std::get_if<ComponentList>(&value_)) std::swap(taken, *v);
  if (auto* b = std::get_if<Branch>(&value_)) {
    if (b->leading) taken.push_back(ViewComponent::textComponent(std::move(*b->leading)));
    b->leading.reset();
    taken.append(std::move(b->components));
    // The reset and the clear leave a definite empty state after the moves, so a later join or
    // take finds nothing twice.
    b->components.clear();
  }
  return taken;
}

ComponentList ViewHierarchy::flattenedComponents(const ComponentList& before) && {
  // Also the only path open to a text leaf: further down `own` would stay null for it and be
  // dereferenced.
  if (before.empty()) return std::move(*this).flattenedComponents();
  ComponentList* own = std::get_if<ComponentList>(&value_);
  Branch* b = std::get_if<Branch>(&value_);
  if (b) own = &b->components;
  ComponentList out;
  if (b && b->leading) {
    out.reserve(before.size() + own->size() + 2);
    out.push_back(ViewComponent::textComponent(std::move(*b->leading)));
  }
  // With no leading text `out` is still empty here and takes over the shared part of `before`;
  // after a leading text it no longer can.
  out.append(before);
  out.append(std::move(*own));
  if (b && b->trailing) out.push_back(ViewComponent::textComponent(std::move(*b->trailing)));
  return out;
}

// Copies instead of moving, so the hierarchy stays usable; the result has the same order as the
// overload that consumes it.
ComponentList ViewHierarchy::flattenedComponents() const& {
  if (auto t = textLeaf()) return {ViewComponent::textComponent(*t)};
  if (auto v = viewLeaf()) return *v;
  const Branch& b = *branchValue();
  ComponentList out;
  if (b.leading) out.push_back(ViewComponent::textComponent(*b.leading));
  out.append(b.components);
  if (b.trailing) out.push_back(ViewComponent::textComponent(*b.trailing));
  return out;
}

// Compares structure, not flattened output: the text leaf a and a view leaf holding a as a text
// component are unequal. A hierarchy with a never-equal component differs from itself.
bool operator==(const ViewHierarchy& a, const ViewHierarchy& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (auto t = a.textLeaf()) return *t == *b.textLeaf();
  if (auto v = a.viewLeaf()) return listsEqual(*v, *b.viewLeaf());
  const auto& x = *a.branchValue();
  const auto& y = *b.branchValue();
  return x.leading == y.leading && listsEqual(x.components, y.components) && x.trailing == y.trailing;
}

}  // namespace zorb::markdown
