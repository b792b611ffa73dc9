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
//   std::vector<ViewComponent> components = h.flattenedComponents();   // [text a, c, text b]
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/markdown/code_highlighter_theme.h"
#include "app/markdown/task_message_card.h"
#include "platform/ui/core/image.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::markdown {

struct ViewComponent;
using ComponentList = std::vector<ViewComponent>;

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
  // The searchable text of a component (tables sort rows by it).
  std::optional<std::string> plainText() const;

  friend bool operator==(const ViewComponent& a, const ViewComponent& b) {
    return contentEquals(a.content, b.content) && a.indent == b.indent;
  }
};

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
  // Leading text, components, trailing text, texts as text components; a
  // text leaf always gives exactly one text component.
  ComponentList flattenedComponents() const&;
  ComponentList flattenedComponents() &&;

  // The components of a branch or a view leaf, taken out; the hierarchy
  // keeps its kind and its texts. Joining onto what is left gives what
  // joining onto the whole gives less those components (a join only appends
  // after them), so they can be kept apart and put back by the next call.
  ComponentList takeComponents();
  // As flattenedComponents, with `before` ahead of the hierarchy's own
  // components (after its leading text); `before` must be empty for a text
  // leaf.
  ComponentList flattenedComponents(const ComponentList& before) &&;

  friend bool operator==(const ViewHierarchy& a, const ViewHierarchy& b);

 private:
  std::variant<ui::AttributedString, ComponentList, Branch> value_;
};

}  // namespace zorb::markdown
