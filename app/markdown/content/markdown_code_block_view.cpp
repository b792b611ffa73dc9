#include "app/markdown/content/markdown_code_block_view.h"

#include <algorithm>
#include <cctype>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/content/content_colors.h"
#include "app/markdown/content/copy_button_view.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/custom_ui_text_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

ui::Font codeFont() {
  const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
  return ui::Font::monospacedSystemFont(caption.pointSize());
}

}  // namespace

class MarkdownCodeBlockView::Delegate : public ui::AttributedTextViewDelegate {
 public:
  explicit Delegate(MarkdownCodeBlockView& owner) : owner_(owner) {}
  std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView&, ui::TextRange range,
                                     const std::vector<ui::MenuElement>& suggested) override {
    return owner_.editMenu(range, suggested);
  }

 private:
  MarkdownCodeBlockView& owner_;
};

ui::TextAttributes MarkdownCodeBlockView::codeAttributes() {
  ui::TextAttributes a;
  a.foregroundColor = content_colors::label();
  a.font = codeFont();
  ui::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  a.paragraphStyle = paragraph;
  return a;
}

std::shared_ptr<MarkdownCodeBlockView> MarkdownCodeBlockView::make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                                   const ViewComponent& component) {
  auto view = std::make_shared<MarkdownCodeBlockView>(std::move(viewModel));
  view->wire();
  if (const auto* block = std::get_if<component::CodeBlock>(&component.content)) {
    view->component_ = component;
    if (block->language) view->languageLabel_->setText(upper(*block->language));
    view->languageLabel_->sizeToFit();
    view->codeTextView_->setAttributedText(ui::AttributedString(block->code, codeAttributes()));
  }
  return view;
}

MarkdownCodeBlockView::MarkdownCodeBlockView(std::shared_ptr<MarkdownContentViewModel> viewModel)
    : markdownContentViewModel(std::move(viewModel)),
      backgroundView_(ui::View::make()),
      headerBackgroundView_(ui::View::make()),
      languageLabel_(std::make_shared<ui::Label>()),
      codeTextView_(std::make_shared<CustomUITextView>()),
      copyButton_(std::make_shared<CopyButtonView>()) {
  languageLabel_->setFont(codeFont());
  languageLabel_->textColor = content_colors::secondaryText();
  CustomUITextView& t = *codeTextView_;
  t.isSelectable = true;
  t.isEditable = false;
  t.setBackgroundColor(ui::Color::clear());
  t.lineFragmentPadding = 0;
  t.textContainerInset = {};
  t.isScrollEnabled = false;
  t.animationDuration = 0.5;
  t.adjustsFontForContentSizeCategory = true;
  backgroundView_->setBackgroundColor(content_colors::contrastFill().withAlphaComponent(0.03));
  backgroundView_->layer().cornerRadius = 8;
  backgroundView_->setClipsToBounds(true);
  headerBackgroundView_->setBackgroundColor(content_colors::label().withAlphaComponent(0.05));
  backgroundView_->addSubview(headerBackgroundView_);
  addSubview(backgroundView_);
  addSubview(languageLabel_);
  addSubview(copyButton_);
  addSubview(codeTextView_);
}

MarkdownCodeBlockView::~MarkdownCodeBlockView() = default;

void MarkdownCodeBlockView::wire() {
  delegate_ = std::make_shared<Delegate>(*this);
  codeTextView_->delegate = delegate_;
  std::weak_ptr<MarkdownCodeBlockView> weak = std::static_pointer_cast<MarkdownCodeBlockView>(sharedSelf());
  copyButton_->didPress = [weak] {
    if (auto self = weak.lock()) self->copyCode();
  };
}

const component::CodeBlock* MarkdownCodeBlockView::codeBlock() const {
  return std::get_if<component::CodeBlock>(&component_.content);
}

void MarkdownCodeBlockView::update(const ViewComponent& component, bool animated) {
  const auto* now = std::get_if<component::CodeBlock>(&component.content);
  const component::CodeBlock* held = codeBlock();
  if (!now || !held) return;
  if (now->language == held->language && now->code == held->code &&
      now->theme.lightModeThemeName == held->theme.lightModeThemeName &&
      now->theme.darkModeThemeName == held->theme.darkModeThemeName) {
    return;
  }
  component_ = component;
  languageLabel_->setText(now->language ? upper(*now->language) : std::string());
  ui::AttributedString code(now->code, codeAttributes());
  if (animated) {
    codeTextView_->updateAttributedText(code);
  } else {
    codeTextView_->setAttributedText(std::move(code));
  }
  if (!now->code.empty()) requestHighlight();
}

void MarkdownCodeBlockView::requestHighlight() {
  if (!window() || pendingScheduled_) return;
  ui::Timeline& timeline = window()->timeline();
  const double now = timeline.now();
  const double due = lastDelivery_ ? std::max(now, *lastDelivery_ + kHighlightInterval) : now;
  std::weak_ptr<MarkdownCodeBlockView> weak = std::static_pointer_cast<MarkdownCodeBlockView>(sharedSelf());
  pendingScheduled_ = true;
  pending_ = timeline.schedule(due - now, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->pendingScheduled_ = false;
    self->pending_.release();
    if (self->window()) self->lastDelivery_ = self->window()->timeline().now();
    self->scheduleHighlight();
  });
}

void MarkdownCodeBlockView::scheduleHighlight() {
  if (highlighting_) {
    requestHighlight();
    return;
  }
  const component::CodeBlock* block = codeBlock();
  CodeHighlighter* highlighter = markdownContentViewModel->services().highlighter;
  if (!block || !highlighter) return;
  highlighting_ = true;
  ++highlightRuns_;
  highlighter->setTheme(traitCollection().isDark() ? block->theme.darkModeThemeName : block->theme.lightModeThemeName);
  std::optional<std::string> language = block->language ? highlighter->language(*block->language) : std::nullopt;
  std::weak_ptr<MarkdownCodeBlockView> weak = std::static_pointer_cast<MarkdownCodeBlockView>(sharedSelf());
  highlighter->highlight(block->code, language, true, [weak](std::optional<ui::AttributedString> result) {
    auto self = weak.lock();
    if (!self) return;
    if (result) self->applyHighlight(*result);
    self->highlighting_ = false;
  });
}

void MarkdownCodeBlockView::applyHighlight(const ui::AttributedString& highlighted) {
  // Applied to the text being faded in too, or the fade would draw it in
  // the label colour again.
  codeTextView_->restyleText([&](ui::AttributedString& storage) {
    highlighted.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange range) {
      if (!a.foregroundColor || range.end() > storage.length()) return;
      const ui::Color colour = *a.foregroundColor;
      storage.modifyAttributes(range, [&](ui::TextAttributes& s) { s.foregroundColor = colour; });
    });
  });
}

void MarkdownCodeBlockView::copyCode() {
  const component::CodeBlock* block = codeBlock();
  if (block && window()) window()->system().pasteboard.setString(block->code);
}

std::shared_ptr<ui::Menu> MarkdownCodeBlockView::editMenu(ui::TextRange selection,
                                                          const std::vector<ui::MenuElement>& suggested) {
  return codeTextView_->menuWithSelectionActions(suggested, selection);
}

ui::Size MarkdownCodeBlockView::sizeThatFits(ui::Size size) const {
  const double label = languageLabel_->sizeThatFits({size.width, 0}).height;
  const double copy = copyButton_->label().sizeThatFits({0, 0}).height;
  const double header = std::max(label, copy) + headingPadding.top + headingPadding.bottom;
  const double code = codeTextView_->sizeThatFits({size.width - codePadding.left - codePadding.right, 0}).height;
  return {size.width, header + code + codePadding.top + codePadding.bottom};
}

void MarkdownCodeBlockView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  backgroundView_->setFrame({0, 0, w, bounds().height()});
  // Fonts may have changed since the control last measured its label.
  copyButton_->sizeToFitLabel();
  const ui::Size label = languageLabel_->sizeThatFits({w, 0});
  languageLabel_->setBounds({0, 0, label.width, label.height});
  const double h = std::max(label.height, copyButton_->bounds().height()) + headingPadding.top + headingPadding.bottom;
  headerBackgroundView_->setFrame({0, 0, w, h});
  languageLabel_->setCenter({headingPadding.left + label.width / 2, h / 2});
  copyButton_->setCenter({w - headingPadding.right - copyButton_->bounds().width() / 2, h / 2});
  const ui::Size code = codeTextView_->sizeThatFits({w - codePadding.left - codePadding.right, 0});
  codeTextView_->setFrame({codePadding.left, h + codePadding.top, code.width, code.height});
}

void MarkdownCodeBlockView::didMoveToWindow() {
  View::didMoveToWindow();
  const component::CodeBlock* block = codeBlock();
  if (block && !block->code.empty()) requestHighlight();
}

void MarkdownCodeBlockView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  if (previous.userInterfaceStyle == traitCollection().userInterfaceStyle) return;
  const component::CodeBlock* block = codeBlock();
  if (block && !block->code.empty()) requestHighlight();
  setNeedsLayout();
}

}  // namespace zorb::markdown
