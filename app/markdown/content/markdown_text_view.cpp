/*
 * Turns each Text component into what the inner text view shows. An update keeps the raw text in
 * source_, runs it through the pill form, the lite form or neither, and then sets the result or
 * hands it to the animated update. Both forms find links with citationLinks and resolve them with
 * citationCard and shortTitle, so a link that fails any of these steps keeps its raw text. Pill
 * pictures depend on window and appearance, so they are rebuilt from source_ when the view enters
 * a window or the style changes. Taps and menus come back through the callbacks that wire
 * installs.
 */
#include "app/markdown/content/markdown_text_view.h"

#include <algorithm>
#include <cctype>

#include "app/markdown/content/citation_manager.h"
#include "app/markdown/content/citation_pill_view.h"
#include "app/markdown/content/content_colors.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/models/citation_card.h"
#include "platform/foundation/url_components.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

namespace {

constexpr std::string_view kCitationPrefix = "zorb://citation";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct CitationLink {
  ui::TextRange range;
  std::string url;
};

// Citation links, last first, so replacing one never moves one still to do.
std::vector<CitationLink> citationLinks(const ui::AttributedString& text) {
  std::vector<CitationLink> links;
  text.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange range) {
    if (!a.link || a.link->rfind(kCitationPrefix, 0) != 0) return;
    // Runs split wherever an attribute changes, so a partly bold link arrives in pieces. Runs at
    // 10 to 14 and 14 to 20 with the same URL become one range at 10 of length 10, and so one
    // pill; the same URL after a gap stays a separate citation.
    if (!links.empty() && links.back().url == *a.link && links.back().range.end() == range.location) {
      links.back().range.length += range.length;  // one link split over runs
    } else {
      links.push_back({range, *a.link});
    }
  });
  // With links at 5 and 40, the one at 40 is replaced first. Its replacement may change the text's
  // length, but the range at 5 still points at the right characters.
  std::sort(links.begin(), links.end(), [](const CitationLink& a, const CitationLink& b) {
    return a.range.location > b.range.location;
  });
  return links;
}

bool opensOutside(const std::string& link) {
  auto parsed = foundation::UrlComponents::parse(link);
  if (!parsed.ok() || !parsed->scheme()) return false;
  const std::string scheme = lower(*parsed->scheme());
  if (scheme == "mailto") return true;
  return (scheme == "http" || scheme == "https") && parsed->host() && !parsed->host()->empty();
}

}  // namespace

// Forwards the text view's menu request to the owner. It holds a plain reference, so it must not
// be used after the owner is gone; the owner keeps it alive through delegate_.
class MarkdownTextView::Delegate : public ui::AttributedTextViewDelegate {
 public:
  explicit Delegate(MarkdownTextView& owner) : owner_(owner) {}
  std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView&, ui::TextRange range,
                                     const std::vector<ui::MenuElement>& suggested) override {
    return owner_.editMenu(range, suggested);
  }

 private:
  MarkdownTextView& owner_;
};

std::shared_ptr<MarkdownTextView> MarkdownTextView::make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                         const ViewComponent& component, bool enableCitations,
                                                         bool enableLiteCitations) {
  auto view = std::make_shared<MarkdownTextView>(std::move(viewModel), enableCitations, enableLiteCitations);
  // Wiring needs sharedSelf(), which works only once a shared_ptr owns the view, so it cannot move
  // into the constructor.
  view->wire();
  view->update(component, false);
  return view;
}

MarkdownTextView::MarkdownTextView(std::shared_ptr<MarkdownContentViewModel> viewModel, bool enableCitations,
                                   bool enableLiteCitations)
    : markdownContentViewModel(std::move(viewModel)),
      enableCitations(enableCitations),
      enableLiteCitations(enableLiteCitations),
      textView_(std::make_shared<CustomUITextView>()) {
  CustomUITextView& t = *textView_;
  t.isEditable = false;
  t.isSelectable = true;
  // Scrolling is off and padding and insets are zero, so the text view's fitted size is that of
  // the text itself, which sizeThatFits relies on.
  t.isScrollEnabled = false;
  t.setBackgroundColor(ui::Color::clear());
  t.lineFragmentPadding = 0;
  t.textContainerInset = {};
  t.setTintColor(content_colors::secondaryText());
  t.animationDuration = 0.5;
  t.adjustsFontForContentSizeCategory = true;
  addSubview(textView_);
}

void MarkdownTextView::wire() {
  delegate_ = std::make_shared<Delegate>(*this);
  textView_->delegate = delegate_;
  // The callbacks below are stored in objects this view owns. A strong pointer in them would form
  // a cycle and the view would never be freed.
  std::weak_ptr<MarkdownTextView> weak = std::static_pointer_cast<MarkdownTextView>(sharedSelf());
  textView_->didCopy = [weak](const std::string& text) {
    auto self = weak.lock();
    if (!self) return;
    const MarkdownContentServices& services = self->markdownContentViewModel->services();
    // The copied text travels with the mixpanel event only; the second event, for the other two
    // trackers, carries no properties.
    services.event("selected_text_copied", {{"text", text}}, {telemetry::AllowedTracker::mixpanel});
    services.event("selected_text_copied", {},
                   {telemetry::AllowedTracker::statsig, telemetry::AllowedTracker::chronosphere});
  };
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // Lets this tap run beside the other recognizers, so that listening for link taps does not block
  // them.
  tap->shouldRecognizeSimultaneously = [](ui::GestureRecognizer&) { return true; };
  tap->addAction([weak](ui::GestureRecognizer& g) {
    auto self = weak.lock();
    if (!self || g.state() != ui::GestureState::ended) return;
    self->handleTap(g.location(self->textView_.get()));
  });
  textView_->addGestureRecognizer(tap);
}

void MarkdownTextView::handleTap(ui::Point p) {
  // The tap is in text view coordinates while the layout counts from the container's origin. With
  // the origin at (0, 4), a tap at (10, 20) looks up (10, 16).
  const ui::Point origin = textView_->textContainerOrigin();
  std::optional<size_t> index = textView_->textLayout().characterIndex({p.x - origin.x, p.y - origin.y});
  // A point may match no character, and attributes() is asked only for an index inside the text.
  if (!index || *index >= textView_->attributedText().length()) return;
  const ui::TextAttributes& a = textView_->attributedText().attributes(*index);
  if (a.link) interactWithLink(*a.link, true);
}

// A tap is recorded before the link is checked, so taps on links that are then refused count as
// well.
bool MarkdownTextView::interactWithLink(const std::string& link, bool isTap) {
  const MarkdownContentServices& services = markdownContentViewModel->services();
  if (isTap) {
    services.event("chat_citation_clicked", {},
                   {telemetry::AllowedTracker::mixpanel, telemetry::AllowedTracker::statsig,
                    telemetry::AllowedTracker::chronosphere});
  }
  if (!opensOutside(link)) {
    services.logLine("Markdown text: not opening a link outside the web and mail: " + link, telemetry::LogLevel::warning);
    return false;
  }
  if (window()) window()->system().openURL(link);
  return true;
}

std::shared_ptr<ui::Menu> MarkdownTextView::editMenu(ui::TextRange selection,
                                                     const std::vector<ui::MenuElement>& suggested) {
  std::vector<ui::MenuElement> actions;
  // Menu actions can outlive the view, so the copy action holds the text view weakly and does
  // nothing once it is gone.
  std::weak_ptr<CustomUITextView> weakText = textView_;
  for (const ui::MenuElement& element : suggested) {
    const auto* action = std::get_if<ui::MenuAction>(&element);
    // The suggested "Copy" entry is swapped in place for one that calls copySelection; the other
    // entries keep their order and behaviour.
    if (action && action->title == "Copy") {
      actions.push_back(ui::MenuAction::make("Copy", [weakText] {
        if (auto text = weakText.lock()) text->copySelection();
      }));
    } else {
      actions.push_back(element);
    }
  }
  return textView_->menuWithSelectionActions(std::move(actions), selection);
}

ui::AttributedString MarkdownTextView::prepared(const ui::AttributedString& text) const {
  // The lite flag has an effect only when citations are enabled; on its own it leaves the text
  // unprocessed.
  if (!enableCitations) return text;
  return enableLiteCitations ? processLiteCitations(text) : processCitations(text);
}

void MarkdownTextView::update(const ViewComponent& component, bool animated) {
  const auto* text = std::get_if<component::Text>(&component.content);
  if (!text) return;
  // The unprocessed text is kept because the shown text has lost the citation links: their URLs
  // are replaced by the cards' own, from which no card id can be read back.
  source_ = text->text();
  ui::AttributedString shown = prepared(text->text());
  if (animated) {
    textView_->updateAttributedText(shown);
  } else {
    textView_->setAttributedText(std::move(shown));
  }
}

void MarkdownTextView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  // Pills are pictures of one appearance: draw them again for the new one.
  if (previous.userInterfaceStyle != traitCollection().userInterfaceStyle) redrawPills();
}

// Reads the card_id query item and looks it up among the message's cards. The first card with that
// id decides: if it is not a citation card the search ends with none, even if a later card shares
// the id.
std::optional<models::CitationCard> MarkdownTextView::citationCard(const std::string& link) const {
  auto parsed = foundation::UrlComponents::parse(link);
  if (!parsed.ok()) return std::nullopt;
  auto items = parsed->queryItems();
  if (!items) return std::nullopt;
  auto item = std::find_if(items->begin(), items->end(), [](const auto& i) { return i.name == "card_id"; });
  if (item == items->end() || !item->value) return std::nullopt;
  for (const models::ZorbCard& card : markdownContentViewModel->cards) {
    if (card.id != *item->value) continue;
    if (const auto* citation = card.payloadAs<models::CitationCard>()) return *citation;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> MarkdownTextView::shortTitle(const models::CitationCard& card) const {
  auto parsed = foundation::UrlComponents::parse(card.url);
  if (!parsed.ok() || !parsed->percentEncodedHost() || parsed->percentEncodedHost()->empty()) return std::nullopt;
  std::string host = *parsed->percentEncodedHost();
  if (host.rfind("www.", 0) == 0) host = host.substr(4);
  std::string title = lower(host);
  auto socialHost = foundation::UrlComponents::parse(markdownContentViewModel->services().socialNetworkWebOrigin);
  if (socialHost.ok() && socialHost->host() && !socialHost->host()->empty() &&
      lower(host).find(lower(*socialHost->host())) != std::string::npos) {
    // The account of a post: the first path segment ("/name/status/1").
    const std::string path = parsed->path();
    const std::size_t start = path.find_first_not_of('/');
    // For "/Name/status/1", start is 1 and the next slash is at 5, so four characters are taken
    // and the title is "@name". With no second slash the count is huge and substr stops at the end
    // of the path. A path of slashes alone keeps the host as title.
    if (start != std::string::npos) title = "@" + lower(path.substr(start, path.find('/', start) - start));
  }
  return title;
}

// Works on a copy and replaces each resolved link with one attachment character. Sizes and
// pictures come from a throwaway window when this view is in one, and otherwise from a plain label
// measurement.
ui::AttributedString MarkdownTextView::processCitations(const ui::AttributedString& text) const {
  ui::AttributedString out = text;
  const ui::Font font = ui::Font::preferred(ui::TextStyle::caption2);
  const ui::TraitCollection traits = traitCollection();
  const ui::TextMeasurer& measurer = ui::measurerFor(this);
  const auto* fonts = dynamic_cast<const ui::FreeTypeTextMeasurer*>(&measurer);
  // A display scale of zero means none is set yet, so pictures are drawn at 2 rather than at no
  // size.
  const double scale = traits.displayScale > 0 ? traits.displayScale : 2;
  // The app's caches; without them every pill is measured and drawn anew.
  CitationManager* caches = markdownContentViewModel->services().citations.get();
  const std::string& messageId = markdownContentViewModel->messageId;
  // Pills are measured and drawn with the fonts of the window they show in;
  // outside a window they are placeholders, made again on entering one.
  std::shared_ptr<ui::Window> scratch;
  if (window()) {
    // The scratch window borrows this window's timeline, traits and text measurer, so a pill is
    // measured as it would be on screen without being added to the visible hierarchy.
    scratch = ui::Window::make({1, 1}, {}, window()->timeline(), traits);
    scratch->setTextMeasurer(window()->textMeasurer());
  }
  for (const CitationLink& link : citationLinks(text)) {
    std::optional<models::CitationCard> card = citationCard(link.url);
    if (!card) continue;
    std::optional<std::string> title = shortTitle(*card);
    if (!title) continue;
    auto pill = std::make_shared<CitationPillView>(*title, caches);
    pill->configure(font);
    std::optional<ui::Image> picture;
    ui::Size size;
    if (scratch) {
      scratch->addSubview(pill);
      size = pill->intrinsicContentSize();
      // The key joins address, font, position, message and traits, so a pill for another
      // appearance gets its own entry. The position is that in the source text, which stays the
      // same on every redraw of the same text.
      const std::string key = CitationManager::snapshotKey(card->url, font, link.range.location, messageId, traits);
      if (caches && caches->snapshotCache.contains(key)) {
        picture = caches->snapshotCache.at(key);
      } else if ((picture = pill->snapshot(traits, fonts, scale)) && caches) {
        caches->snapshotCache.emplace(key, *picture);
      }
      pill->removeFromSuperview();
    } else {
      // The constants stand for the space around the label: a label of 40 by 12 reserves 54 by 18.
      // This keeps the line layout close to the final one until the view enters a window.
      const ui::Size label = pill->label().sizeThatFits({0, 0});
      size = {label.width + 14, label.height + 6};
    }
    // Reading at the link's start is valid in the changed copy too, since only later links have
    // been replaced so far. The new character inherits the style of the link's first run.
    ui::TextAttributes attributes = out.attributes(link.range.location);
    attributes.attachment = ui::TextAttachment{picture, {0, measurer.lineMetrics(font).descender(), size.width, size.height}};
    // From here on the link is the source's address, so a tap opens the web page and not the
    // internal citation URL.
    attributes.link = card->url;
    attributes.underlineStyle = ui::UnderlineStyle::none;
    attributes.alternateDescription = *title;
    out.replaceCharacters(link.range, ui::AttributedString("\xEF\xBF\xBC", attributes));
  }
  return out;
}

void MarkdownTextView::didMoveToWindow() {
  View::didMoveToWindow();
  // Also called on leaving a window; the pictures already drawn are then kept.
  if (window()) redrawPills();
}

void MarkdownTextView::redrawPills() {
  // Lite citations are text without pictures, so only the pill form has anything to redraw.
  if (!enableCitations || enableLiteCitations || !source_ || citationLinks(*source_).empty()) return;
  const ui::AttributedString redrawn = processCitations(*source_);
  // The ranges of the new text are applied to the shown text, so they must line up. If a card has
  // become available since the last update, a link of 12 characters may now be a pill of 1; the
  // lengths differ and the shown text stays until the next update.
  if (redrawn.length() != textView_->attributedText().length()) return;
  textView_->editText([&](ui::AttributedString& storage) {
    // Keep the opacity of what is still fading: only the pills change.
    redrawn.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange range) {
      if (a.attachment) storage.modifyAttributes(range, [&](ui::TextAttributes& s) { s.attachment = a.attachment; });
    });
  });
}

// Same walk as processCitations, but the replacement is ordinary text that may be longer or
// shorter than the link's own. It needs no window, measurer or cache.
ui::AttributedString MarkdownTextView::processLiteCitations(const ui::AttributedString& text) const {
  ui::AttributedString out = text;
  for (const CitationLink& link : citationLinks(text)) {
    std::optional<models::CitationCard> card = citationCard(link.url);
    if (!card) continue;
    std::optional<std::string> title = shortTitle(*card);
    if (!title) continue;
    ui::TextAttributes attributes = out.attributes(link.range.location);
    attributes.link = card->url;
    attributes.underlineStyle = ui::UnderlineStyle::single;
    // Uses the text view's base font, so a citation inside a heading or bold run does not take
    // over that run's font.
    attributes.font = textView_->font;
    out.replaceCharacters(link.range, ui::AttributedString(*title, attributes));
  }
  return out;
}

ui::Size MarkdownTextView::sizeThatFits(ui::Size size) const {
  // As wide as the text needs, never wider than offered: a short text in a
  // table cell leaves its column narrow.
  ui::Size fitted = textView_->sizeThatFits(size);
  // With 300 offered, a text that needs 80 answers 80 and one that needs 500 answers 300. An
  // offered width of zero sets no limit, so the first measurement stands.
  if (size.width > 0) fitted.width = std::min(size.width, textView_->sizeThatFits({0, 0}).width);
  return fitted;
}

void MarkdownTextView::layoutSubviews() {
  View::layoutSubviews();
  textView_->setBounds({0, 0, bounds().width(), bounds().height()});
  textView_->setCenter({bounds().width() / 2, bounds().height() / 2});
  // Comes after the text view has its new bounds, since the rules are placed on that view for this
  // width.
  placeHorizontalRules(*textView_, bounds().width());
}

}  // namespace zorb::markdown
