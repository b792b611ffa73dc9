// ViewHierarchy: the component tree a reply's markdown is rendered into, and
// the algebra the renderer builds it with. Every visited node yields a
// hierarchy; siblings are joined so that consecutive inline texts melt into
// one styled text while blocks stay separate components; the joined result is
// flattened into the list of components the content view stacks.
//
// Values; built on the render queue and handed to the main thread by copy.
// The attributed strings and images inside are never changed once built.
//
//   ViewHierarchy h = ViewHierarchy::merged({ViewHierarchy::text(a), ViewHierarchy::view({c}), ViewHierarchy::text(b)});
//   ComponentList components = h.flattenedComponents();   // [text a, c, text b]
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/task_message_card.h"
#include "platform/ui/core/image.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

struct ViewComponent;

// A list of components, read as a vector is. Its first part can be shared,
// unchanged, by several lists: the versions of a streamed reply share the
// components of its settled head instead of each holding a copy of them, so
// copying such a list costs what its own part costs. Components are added
// at the end only; editing them in place goes through `mutableItems`.
//
// A value; copies are independent (a shared part is never changed). Any
// thread, like the components it holds.
//
//   ComponentList head;
//   head.appendShared(std::move(settled));   // shared by copies of `head`
//   ComponentList version = head;            // copies no component
//   version.push_back(tail);
class ComponentList {
 public:
  using value_type = ViewComponent;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const ViewComponent&;
  using const_reference = const ViewComponent&;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ViewComponent;
    using difference_type = std::ptrdiff_t;
    using pointer = const ViewComponent*;
    using reference = const ViewComponent&;

    const_iterator() = default;
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    reference operator[](difference_type n) const { return (*list_)[index_ + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++index_; return *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++index_; return was; }
    const_iterator& operator--() { --index_; return *this; }
    const_iterator operator--(int) { const_iterator was = *this; --index_; return was; }
    const_iterator& operator+=(difference_type n) { index_ += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { index_ -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

   private:
    friend class ComponentList;
    const_iterator(const ComponentList* list, std::size_t index) : list_(list), index_(index) {}
    const ComponentList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;

  ComponentList() = default;
  ComponentList(std::initializer_list<ViewComponent> items);
  explicit ComponentList(std::vector<ViewComponent> items);

  std::size_t size() const { return sharedSize_ + own_.size(); }
  bool empty() const { return size() == 0; }
  const ViewComponent& operator[](std::size_t i) const;
  const ViewComponent& front() const { return (*this)[0]; }
  const ViewComponent& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void reserve(std::size_t n);
  void push_back(const ViewComponent& component);
  void push_back(ViewComponent&& component);
  template <class... Args>
  ViewComponent& emplace_back(Args&&... args);
  // Appends `more`; an empty list takes it over as it is, shared part and all.
  void append(ComponentList&& more);
  void append(const ComponentList& more);
  void pop_back();
  void clear();

  // Appends `more` (and what this list holds of its own) to the shared part:
  // copies of this list share it from now on. Neighbouring parts are joined
  // as the list grows, so that each part stays larger than all the parts
  // after it together (n components make at most log2(n + 1) parts).
  void appendShared(ComponentList more);
  // The components as this list's own vector, for editing in place (a
  // shared part is copied first).
  std::vector<ViewComponent>& mutableItems();
  // Puts each component of `changes` in place of the one at its index
  // (each below size()): a shared part holding one of them keeps its
  // components and is given the new ones beside them (copied whole into
  // one vector only once a good share of it is replaced); copies of this
  // list keep what they had.
  void replace(std::vector<std::pair<std::size_t, ViewComponent>> changes);
  // The number of parts shared with copies (for tests of the sharing).
  std::size_t sharedPartCount() const;

  // Component by component (ViewComponent's equality).
  friend bool operator==(const ComponentList& a, const ComponentList& b);

 private:
  // Components put in place of some of a part's, by their index in the
  // part, in order.
  using Replaced = std::vector<std::pair<std::size_t, ViewComponent>>;
  struct Part {
    std::shared_ptr<const std::vector<ViewComponent>> items;
    std::size_t end = 0;  // the index after the part's last component
    std::shared_ptr<const Replaced> replaced;  // none when none is
  };
  const ViewComponent& sharedAt(std::size_t i) const;
  // `part`'s components, as replaced, appended to `into`.
  static void appendPart(std::vector<ViewComponent>& into, const Part& part);

  std::shared_ptr<const std::vector<Part>> shared_;
  std::size_t sharedSize_ = 0;
  std::vector<ViewComponent> own_;
};

// The components inside a component (a table's rows, a quote's blocks):
// built once and never changed after, so copies of the component holding
// them share them. Reads as the list it holds.
class NestedComponents {
 public:
  NestedComponents();
  NestedComponents(ComponentList list);
  NestedComponents(std::initializer_list<ViewComponent> list);
  const ComponentList& list() const { return *list_; }
  operator const ComponentList&() const { return *list_; }
  std::size_t size() const;
  bool empty() const;
  const ViewComponent& operator[](std::size_t i) const;
  ComponentList::const_iterator begin() const;
  ComponentList::const_iterator end() const;

 private:
  std::shared_ptr<const ComponentList> list_;
};

namespace component {
struct Table { NestedComponents headers, rows; };
struct TableRow { NestedComponents cells; };
struct TableCell { NestedComponents content; };
// A typeset formula; its image is shared by copies of the component.
struct LaTeX {
  LaTeX() : image_(std::make_shared<const ui::Image>()) {}
  LaTeX(std::string latexString, ui::Image image)
      : latexString(std::move(latexString)), image_(std::make_shared<const ui::Image>(std::move(image))) {}
  const ui::Image& image() const { return *image_; }

  std::string latexString;

 private:
  std::shared_ptr<const ui::Image> image_;
};
struct CodeBlock { std::optional<std::string> language; std::string code; CodeHighlighterTheme theme; };
struct WebView { std::string style; std::string code; bool isFinished = false; };
struct Artifact { std::string id, title, kind, content; bool isGenerating = false; };
struct ImageGeneration { std::string id; };
struct BlockQuote { NestedComponents content; };
struct LinkPreview { std::string url; };
// One run of styled text. The string is built once and never changed after:
// copies of the component share it (a streamed reply's components are copied
// into every update's list).
struct Text {
  Text() : text_(std::make_shared<const ui::AttributedString>()) {}
  Text(ui::AttributedString text) : text_(std::make_shared<const ui::AttributedString>(std::move(text))) {}
  const ui::AttributedString& text() const { return *text_; }

 private:
  std::shared_ptr<const ui::AttributedString> text_;
};
struct Card { std::string id; };
struct Citation { std::string id; };
struct Task { ZorbTaskMessageCard card; };
struct Unsupported {};
}  // namespace component

// The content of one component; the alternatives in their fixed order.
using ViewComponentContent =
    std::variant<component::Table, component::TableRow, component::TableCell, component::LaTeX, component::CodeBlock,
                 component::WebView, component::Artifact, component::ImageGeneration, component::BlockQuote,
                 component::LinkPreview, component::Text, component::Card, component::Citation, component::Task,
                 component::Unsupported>;

// Equality the content view's diff rests on. Table cells, image generations,
// cards, citations and tasks are never equal, not even to themselves, so a
// diff always rebuilds them; such values must never serve as hash or map
// keys. A formula compares by its source only.
bool contentEquals(const ViewComponentContent& a, const ViewComponentContent& b);

struct ViewComponent {
  ViewComponentContent content;
  double indent = 0;

  // A text component: paragraph spacing 12 and line spacing 2, the label
  // colour and the body font filled in where runs have none; trailing line
  // feeds removed.
  static ViewComponent textComponent(ui::AttributedString text);
  // What textComponent fills in, over `range` of `text` only: a piece put
  // into a text component's text needs only its own filled in.
  static void fillTextDefaults(ui::AttributedString& text, ui::TextRange range);
  // textComponent of a text filled in already (see fillTextDefaults): its
  // trailing line feeds removed.
  static ViewComponent filledTextComponent(ui::AttributedString text);
  // The searchable text of a component (tables sort rows by it).
  std::optional<std::string> plainText() const;

  friend bool operator==(const ViewComponent& a, const ViewComponent& b) {
    return contentEquals(a.content, b.content) && a.indent == b.indent;
  }
};

inline const ViewComponent& ComponentList::operator[](std::size_t i) const {
  return i >= sharedSize_ ? own_[i - sharedSize_] : sharedAt(i);
}
inline void ComponentList::reserve(std::size_t n) { own_.reserve(n > sharedSize_ ? n - sharedSize_ : 0); }
inline void ComponentList::push_back(const ViewComponent& component) { own_.push_back(component); }
inline void ComponentList::push_back(ViewComponent&& component) { own_.push_back(std::move(component)); }
template <class... Args>
ViewComponent& ComponentList::emplace_back(Args&&... args) {
  return own_.emplace_back(std::forward<Args>(args)...);
}

inline NestedComponents::NestedComponents() : list_(std::make_shared<const ComponentList>()) {}
inline NestedComponents::NestedComponents(ComponentList list)
    : list_(std::make_shared<const ComponentList>(std::move(list))) {}
inline NestedComponents::NestedComponents(std::initializer_list<ViewComponent> list)
    : NestedComponents(ComponentList(list)) {}
inline std::size_t NestedComponents::size() const { return list_->size(); }
inline bool NestedComponents::empty() const { return list_->empty(); }
inline const ViewComponent& NestedComponents::operator[](std::size_t i) const { return (*list_)[i]; }
inline ComponentList::const_iterator NestedComponents::begin() const { return list_->begin(); }
inline ComponentList::const_iterator NestedComponents::end() const { return list_->end(); }

// none for none or an empty text.
std::optional<ui::AttributedString> nilIfEmpty(const std::optional<ui::AttributedString>& text);

class ViewHierarchy {
 public:
  struct Branch {
    std::optional<ui::AttributedString> leading;
    ComponentList components;
    std::optional<ui::AttributedString> trailing;
  };

  static ViewHierarchy text(ui::AttributedString text);
  static ViewHierarchy view(ComponentList components);
  // A view leaf of one component with indent 0.
  static ViewHierarchy single(ViewComponentContent content);
  static ViewHierarchy branch(std::optional<ui::AttributedString> leading, ComponentList components,
                              std::optional<ui::AttributedString> trailing);
  // The empty text leaf.
  static const ViewHierarchy& empty();

  bool isTextLeaf() const { return std::holds_alternative<ui::AttributedString>(value_); }
  bool isViewLeaf() const { return std::holds_alternative<ComponentList>(value_); }
  bool isBranch() const { return std::holds_alternative<Branch>(value_); }
  const ui::AttributedString* textLeaf() const { return std::get_if<ui::AttributedString>(&value_); }
  const ComponentList* viewLeaf() const { return std::get_if<ComponentList>(&value_); }
  const Branch* branchValue() const { return std::get_if<Branch>(&value_); }

  // A branch's first (third) element; a text leaf's text; none for a view leaf.
  std::optional<ui::AttributedString> leadingText() const;
  std::optional<ui::AttributedString> trailingText() const;
  // The same texts for editing in place; a text leaf answers its text to
  // both, a view leaf null.
  ui::AttributedString* mutableLeadingText();
  ui::AttributedString* mutableTrailingText();
  // That element replaced; a text leaf becomes the given text (empty when
  // none); a view leaf comes back unchanged.
  ViewHierarchy withLeadingText(std::optional<ui::AttributedString> text) const;
  ViewHierarchy withTrailingText(std::optional<ui::AttributedString> text) const;

  // Joins this hierarchy with its following sibling.
  ViewHierarchy appending(const ViewHierarchy& next) const { return joined(*this, next); }
  // The same, reusing the storage of both (folds stay linear).
  static ViewHierarchy joined(ViewHierarchy earlier, ViewHierarchy later);
  // Left fold with `appending`; an empty list gives an empty text leaf.
  static ViewHierarchy merged(std::vector<ViewHierarchy> list);

  // Sets the indent of every top-level component (not of nested ones).
  void setIndent(double indent);
  // Shares the content of the texts with the copies made from now on (see
  // AttributedString::share): a hierarchy that keeps growing, copied before
  // each join, then copies only what was joined since.
  void shareTexts();
  // Leading text, components, trailing text, texts as text components; a
  // text leaf always gives exactly one text component.
  ComponentList flattenedComponents() const&;
  ComponentList flattenedComponents() &&;

  // The components of a branch or a view leaf taken out, a branch's leading
  // text first (as its text component); the hierarchy keeps its kind and its
  // trailing text. Joining onto what is left gives what joining onto the
  // whole gives less those components (a join only appends after them, and
  // never changes a branch's leading text), so they can be kept apart and
  // put back by the next call.
  ComponentList takeComponents();
  // As flattenedComponents, with `before` ahead of the hierarchy's own
  // components (after its leading text); `before` must be empty for a text
  // leaf. Without a leading text the result shares what `before` shares.
  ComponentList flattenedComponents(const ComponentList& before) &&;

  friend bool operator==(const ViewHierarchy& a, const ViewHierarchy& b);

 private:
  std::variant<ui::AttributedString, ComponentList, Branch> value_;
};

}  // namespace zorb::markdown
