// The reply's reasoning header and its body: the thinking view (or the
// enhanced one in its hosting controller) and its measured height, the
// karaoke text of a voice reply or the markdown content (in a companion's
// frame for a companion), the artifact sheet the content opens, and the
// sources under a finished body.
#include "app/conversation/cells/zorb_message_cell.h"

#include "app/chat/chat_view_model.h"
#include "app/conversation/cells/companion_message_content_view.h"
#include "app/conversation/cells/remove_cell_view.h"
#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "app/conversation/cells/zorb_thinking_host.h"
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"
#include "app/conversation/artifacts/artifact_sheet_model.h"
#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/artifacts/tool_usage.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/main_screen_reading.h"
#include "app/markdown/content/markdown_content_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/drawing/asset_placeholders.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

// Fills the reply's reasoning slot, its body and the sources under the body. Each step keeps the
// view already in its slot when it still fits the message and otherwise builds a new one. New
// reasoning state goes through wrapper_, which the enhanced view shares and thinkingSize reads
// back for the measured height. sourcesStep looks at the type of contentView_, so the body has to
// be in place before it runs. The steps read message_ without checking it, so a message must be
// set first.
void ZorbMessageCell::thinkingStep(bool sameMessage) {
  // Stands ahead of the early return below, so the loading view gives up the body slot whether or
  // not the message has any thinking.
  if (dynamic_cast<ZorbMessageLoadingView*>(contentView_.get())) removeCellView(contentView_);
  const std::string text = thinkingText(*message_);
  // A companion's reply counts as having thinking when one of three things is there: text,
  // plumbexItems or the isBrontal flag. With empty text and no items, isBrontal alone still keeps
  // the slot.
  const bool none = companion_ ? text.empty() && message_->plumbexItems.empty() && !message_->isBrontal
                               : !hasThinking(*message_, text);
  if (none) {
    // Dropping the wrapper makes the next message with thinking take the creation branch below,
    // which sets up the size subscription and the host again.
    wrapper_.reset();
    removeCellView(thinkingViewContainer_);
    removeThinkingHost();
    return;
  }
  ZorbThinkingViewModel vm = makeThinkingViewModel(*message_, isFinished(), ThinkingParameters::from(store("zoooorb")));
  if (companion_ && vm.reasoningMode == ReasoningMode::functionCall) {
    // The flag is cleared on a copy, so the mode is worked out anew while message_ keeps its own
    // value.
    models::Message plain = *message_;
    plain.isFunctionCallModel = false;
    vm.reasoningMode = reasoningMode(plain);
  }
  const bool enhanced = usesEnhancedThinkingView();
  if (wrapper_) {
    // The enhanced view was built around this wrapper object, so new state is sent into it.
    // Replacing the wrapper here would leave the hosted view listening to the old one.
    wrapper_->thinkingViewModel.send(vm);
  } else {
    wrapper_ = std::make_shared<ZorbThinkingViewModelWrapper>(vm);
    std::weak_ptr<ZorbMessageCell> weak = weakSelf();
    if (!companion_) {
      // Equal sizes in a row are dropped, so a layout that reports the same size again announces
      // nothing. The announcement is posted to the timeline instead of being made inside the size
      // report, and the cell is locked a second time because it may be gone by then.
      wrapper_->size.removeDuplicates()
        .sink([weak](ui::Size) {
          if (auto cell = weak.lock()) {
            cell->timeline_.post(0, [weak] {
              if (auto c = weak.lock()) c->announceResize();
            });
          }
        })
        .store(cancellables_);
    }
    if (enhanced) {
      removeCellView(thinkingViewContainer_);
      thinkingViewContainer_ = ui::View::make();
      addSubview(thinkingViewContainer_);
      auto controller = std::make_shared<ui::HostingController>(ZorbEnhancedThinkingView(wrapper_, [weak] {
        if (auto cell = weak.lock()) cell->presentReasoningView();
      }));
      controller->view()->setBackgroundColor(ui::Color::clear());
      thinkingHostingController_ = controller;
      // The controller joins the screen first, its view then enters the container, and
      // didMoveToParent closes the sequence. Without a screen the container stays in the slot with
      // nothing hosted in it.
      if (auto screen = delegate_.lock()) {
        screen->addChild(controller);
        ui::View& hosted = *controller->view();
        thinkingViewContainer_->addSubview(hosted.sharedSelf());
        hosted.setFrame(thinkingViewContainer_->bounds());
        // The container was made just above and has no frame of its own yet. The flexible mask
        // lets the hosted view follow once layout gives the container its size.
        hosted.setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
        controller->didMoveToParent(&screen->asViewController());
      }
    }
  }
  // The enhanced container is a plain view, so the cast below would fail and the slot would be
  // replaced by the ordinary header.
  if (enhanced) return;
  auto* header = dynamic_cast<ZorbThinkingView*>(thinkingViewContainer_.get());
  if (sameMessage && header) {
    header->configure(vm, true);
  } else {
    removeCellView(thinkingViewContainer_);
    auto made = std::make_shared<ZorbThinkingView>(vm, timeline_);
    made->configure(vm, false);
    std::weak_ptr<ZorbMessageCell> weak = weakSelf();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([weak](ui::GestureRecognizer&) {
      if (auto cell = weak.lock()) cell->presentReasoningView();
    });
    made->addGestureRecognizer(tap);
    thinkingViewContainer_ = made;
  }
  addSubview(thinkingViewContainer_);
}

// Chooses between karaoke text for a voice reply and markdown for the others, reusing the view in
// contentView_ when its type matches. Empty text returns at once and leaves the slot as it is.
void ZorbMessageCell::contentStep(bool sameMessage) {
  if (message_->message.empty()) return;
  if (message_->isVoice) {
    auto karaoke = std::dynamic_pointer_cast<KaraokeUITextView>(contentView_);
    if (!karaoke) {
      karaoke = std::make_shared<KaraokeUITextView>();
      karaoke->delegate = std::static_pointer_cast<ZorbMessageCell>(sharedSelf());
      removeCellView(contentView_);
      contentView_ = karaoke;
    }
    // The length of the text so far, in UTF-16 units, marks how far into the full transcript the
    // karaoke view has come. "Hé" counts 2 here, though it takes 3 bytes in UTF-8, so a byte count
    // would run ahead of the text.
    const std::size_t n = ui::toUtf16(message_->message).size();
    if (isDone()) {
      karaoke->setText(n, message_->fullTranscript);
    } else {
      karaoke->appendText(n, message_->fullTranscript);
    }
    addSubview(contentView_);
    return;
  }
  auto companionBody = std::dynamic_pointer_cast<CompanionMessageContentView>(contentView_);
  // In a companion's reply the markdown view sits inside the body as textView; otherwise it is the
  // body itself. A karaoke or loading view in the slot gives null here, which leads to a rebuild
  // even for the same message.
  auto markdownView = companion_ ? (companionBody ? companionBody->textView : nullptr)
                                 : std::dynamic_pointer_cast<markdown::MarkdownContentView>(contentView_);
  if (!sameMessage || !markdownView) {
    removeCellView(contentView_);
    auto model = std::make_shared<markdown::MarkdownContentViewModel>(services_.markdown);
    model->messageId = message_->localID;
    model->cards = message_->zorbCards;
    // Kept beside the view because the cards are refreshed through it on later configurations and
    // openArtifact hands it to the sheet.
    markdownModel_ = model;
    std::weak_ptr<ZorbMessageCell> weak = weakSelf();
    model->activateRawArtifactID
        .sink([weak](const std::string& id) {
          if (auto cell = weak.lock()) cell->openArtifact(id);
        })
        .store(cancellables_);
    markdownView = std::make_shared<markdown::MarkdownContentView>(model);
    markdownView->delegate = weak;
    if (companion_) companionBody = std::make_shared<CompanionMessageContentView>(markdownView);
  }
  // Needed for a reused view, whose model still holds the cards of the previous configuration.
  if (markdownModel_) markdownModel_->cards = message_->zorbCards;
  const markdown::ComponentList* components = nullptr;
  // The lookup goes by message id and current text, so the components must already have been
  // rendered for exactly this text. On a miss the view keeps what it showed before and a line is
  // printed.
  if (auto chat = chatViewModel()) components = chat->newContentLoader()->cached(message_->localID, message_->message);
  if (components) {
    if (companionBody) {
      // The companion's picture is the app's asset of its name; a name the
      // app holds no asset for shows no picture, not the missing-artwork mark.
      const std::optional<std::string> name = messageViewModel_ ? messageViewModel_->companionName : std::nullopt;
      const bool catalogued = name && ui::AssetPlaceholders::find(*name);
      companionBody->imageView->setImage(catalogued ? std::optional<ui::Image>(ui::Image::named(*name, {32, 32}))
                                                    : std::nullopt);
    }
    // Asked before a new body is stored in contentView_, so a freshly built one is judged from the
    // end of the cell and not from a view that has no frame yet.
    markdownView->update(*components, isStreaming() && endOfBodyInSight());
  } else {
    print("Failed to find cached view. " + message_->localID);
  }
  if (companionBody) {
    contentView_ = companionBody;
  } else {
    contentView_ = markdownView;
  }
  addSubview(contentView_);
}

// Takes a strip at the bottom of the body, converts it to window coordinates and tests it against
// the part of the window that the clipping views leave open.
bool ZorbMessageCell::endOfBodyInSight() const {
  const ui::Window* shown = window();
  if (!shown) return true;
  // The body as it stands before the update: the new text goes after its
  // last line. A body not placed yet counts from the cell's own end.
  const ui::View& body =
      contentView_ && contentView_->superview() == this ? *contentView_ : static_cast<const ui::View&>(*this);
  const ui::Rect bounds = body.bounds();
  // The last line with room to spare: two body-text sizes.
  const double line = 2 * ui::Font::preferred(ui::TextStyle::body).pointSize();
  // With body text at 17 points the strip is 34 high, so a body of 500 is tested from 466 to 500.
  // A body of 20 gives a strip from -14 to 20, which reaches a little above it.
  const ui::Rect end = body.convert(ui::Rect{0, bounds.height() - line, bounds.width(), line}, nullptr);
  ui::Rect visible = shown->bounds();
  // The walk starts at the body itself, so its own clipping counts too, and each clipping ancestor
  // can only narrow the visible area.
  for (const ui::View* v = &body; v; v = v->superview()) {
    if (v->clipsToBounds()) visible = visible.intersection(v->convert(v->bounds(), nullptr));
  }
  return end.intersects(visible);
}

void ZorbMessageCell::openArtifact(const std::string& id) {
  // The sheet's model is made at the first opening and used again while it stands; its flag is
  // true when a message is present and not streaming at that moment.
  if (!artifactModel_) {
    artifactModel_ = std::make_shared<artifacts::ArtifactSheetViewModel>(message_ && !isStreaming());
  }
  auto sheet = std::make_shared<ui::HostingController>(artifacts::ArtifactSheetViewNew(markdownModel_, artifactModel_, id));
  if (auto screen = delegate_.lock()) screen->presentSheet(sheet);
}

// Shows the sources row under a finished body that has posts or web results, and removes it as
// soon as one of the conditions fails.
void ZorbMessageCell::sourcesStep() {
  // The markdown body of a function-call reply does not count as a body here, while a karaoke body
  // is accepted separately below.
  const bool body = companion_ ? dynamic_cast<CompanionMessageContentView*>(contentView_.get()) != nullptr
                               : dynamic_cast<markdown::MarkdownContentView*>(contentView_.get()) != nullptr &&
                                     !message_->isFunctionCallModel;
  const bool wanted = (!message_->vanePosts.empty() || !message_->webResults.empty()) && isDone() &&
                      !isCompanionConversation_ && (body || dynamic_cast<KaraokeUITextView*>(contentView_.get()));
  if (!wanted) {
    if (sourcesView_) sourcesView_->removeFromSuperview();
    sourcesView_.reset();
    return;
  }
  if (sourcesView_) {
    // The cell is configured often, so a row whose lists have not changed is left alone.
    if (sourcesView_->vanePosts() != message_->vanePosts || sourcesView_->webResults() != message_->webResults) {
      sourcesView_->configure(message_->vanePosts, message_->webResults);
    }
    return;
  }
  auto chat = chatViewModel();
  // sourcesView_ stays empty in this case, so a later configuration tries again.
  if (!chat) return;
  sourcesView_ = std::make_shared<ZorbSourcesView>(chat, services_.sources);
  sourcesView_->configure(message_->vanePosts, message_->webResults);
  addSubview(sourcesView_);
}

// The ordinary header measures itself; the enhanced view's size is worked out from the state in
// wrapper_. The cases are tried in order and the first match wins, so isBrontal goes before
// function calls, and those before the finished label.
std::optional<ui::Size> ZorbMessageCell::thinkingSize() const {
  if (!thinkingViewContainer_ || !message_) return std::nullopt;
  if (!usesEnhancedThinkingView()) return thinkingViewContainer_->sizeThatFits(bounds().size);
  const ui::FontMetrics metrics(ui::TextStyle::body);
  const auto category = traitCollection().preferredContentSizeCategory;
  const double w = bounds().width();
  const double d = metrics.scaledValue(78, category);
  if (!wrapper_) return ui::Size{w, d};
  const ZorbThinkingViewModel vm = wrapper_->thinkingViewModel.value();
  if (message_->isBrontal) return ui::Size{w, metrics.scaledValue(vm.isFinished ? 120 : 340, category)};
  const ui::Size reported = wrapper_->size.value();
  if (!companion_ && vm.reasoningMode == ReasoningMode::functionCall) {
    // A reported height of 0 or above 1000 is not used. A report of 640 is taken as it is, while 0
    // or 1200 falls through to the estimate made from the tool results and card entries.
    if (reported.height != 0 && reported.height <= 1000) return ui::Size{w, reported.height};
    const auto entries = toolUseCardEntries(*message_);
    const double p = artifacts::estimatedToolUsageCardsHeight(message_->toolUsageResults, entries);
    std::string list = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) list += (i ? ", \"" : "\"") + entries[i] + "\"";
    list += "]";
    print("Tool use cards: returning placeholder height: " + std::to_string(p) + " from " +
          std::to_string(entries.size()) + " -> " + list);
    return ui::Size{w, p};
  }
  if (vm.isFinished) {
    ui::Label label;
    label.setText("Thoughts");
    label.setNumberOfLines(0);
    label.setFont(ui::Font::preferred(ui::TextStyle::body));
    const ui::Size s = label.sizeThatFits({w, 1e9});
    // The finished state is as wide as its label plus 50 points, not the full width: a label
    // measuring 70 by 20 gives 120 by 20.
    return ui::Size{s.width + 50, s.height};
  }
  // Under this gate the reported height is taken without the limits that apply to function calls;
  // with the gate off the scaled default of 78 is used.
  if (!companion_ && gate("ios_chat_thinking_recalculate_height_enabled")) return ui::Size{w, reported.height};
  return ui::Size{w, d};
}

}  // namespace zorb::conversation
