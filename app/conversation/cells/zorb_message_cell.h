// ZorbMessageCell: one reply of the assistant in the transcript. It keeps
// one optional view per slot and stacks them by hand, top to bottom:
//
//   1 thinking header or enhanced thinking view   (16 below)
//   2 answer cards column                        (16 below)
//   3 body: markdown, voice-reply text, loading dots, "No response.",
//     the generated-images grid or the voice-mode image notice
//   4 "Sources" and "Posts" capsules              (16 above)
//   5 error or rate-limit box                     (12 above)
//   6 action bar, 6 points wider on the left      (16 above)
//   7 inline survey                               (16 above)
//   8 follow-up chips                             (16 above)
//   and 4 points at the bottom.
//
// The screen configures the cell again on every change of its message while
// it streams: views of the same message are updated in place (the markdown
// view takes the newly rendered components as a diff), another message
// rebuilds every slot. The error box and the action bar are rebuilt on every
// configuration. A failed reply without content, a rate limit or a file too
// large puts the body in the failure state. Height changes without a
// configuration (chips, the enhanced thinking view, the images grid's
// explore-more tile) are announced on the scroll model's
// `messageCellResized`.
//
// Main loop only. The cell holds the screen weakly and every closure it
// hands out holds it weakly; with the screen gone the steps that need it do
// nothing.
//
//   auto cell = ZorbMessageCell::make(timeline, services);
//   cell->setDelegate(screen);
//   cell->configure(ZorbMessageCellViewModel(reply, 1, std::nullopt, 0, /*isLastMessage=*/true));
//   cell->setFrame({0, y, width, cell->sizeThatFits({width, 0}).height});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/cells/message_cell.h"
#include "app/conversation/cells/reply/zorb_message_actions_view.h"
#include "app/conversation/cells/reply/zorb_sources_view.h"
#include "app/conversation/cells/zorb_message_cell_view_model.h"
#include "app/conversation/cells/zorb_message_subview_delegate.h"
#include "app/conversation/reasoning/karaoke_ui_text_view.h"
#include "app/conversation/reasoning/survey_inline_view.h"
#include "app/conversation/reasoning/thinking_trace_lines.h"
#include "app/conversation/reasoning/zorb_thinking_view.h"
#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/content/markdown_content_view_delegate.h"
#include "app/session/credentials.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class HostingController;
}
namespace zorb::markdown {
class MarkdownContentViewModel;
}

namespace zorb::conversation {

class FollowUpChipView;
namespace artifacts {
class ArtifactSheetViewModel;
}

class ZorbMessageCell : public ui::View,
                        public MessageCell,
                        public ZorbMessageSubviewDelegate,
                        public markdown::MarkdownContentViewDelegate,
                        public ui::AttributedTextViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "ZorbMessageCellIdentifier";

  // The app-wide parts the cell and its slots use. `markdown` is required
  // with its highlighter and card views (the reply's body and its cards
  // column are drawn with them): a cell made without them stops the program
  // with a clear message. Every other entry may be left empty (gates read
  // off, parameters at their defaults, nothing loaded).
  struct Services {
    std::function<bool(const std::string& gate)> checkGate;
    // The parameter store of that name ("zoooorb", "conversation").
    std::function<featureflags::ParameterStore(const std::string& name)> parameterStore;
    // The session's credentials now (for the rate-limit line); without it
    // the delegate's chat view model's session is read.
    std::function<std::optional<session::Credentials>()> credentials;
    std::shared_ptr<const markdown::MarkdownContentServices> markdown;
    ZorbMessageActionsView::Services actions;
    ZorbSourcesView::Services sources;
    // Pictures of generated images and explore-more previews.
    appui::ZorbImageStreamingView::ImageLoader imageLoader;
    // Diagnostic lines; standard error when empty.
    std::function<void(const std::string& line)> print;
  };

  static constexpr double kVerticalSpacing = 16;
  static constexpr double kActionsSpacing = 16;
  static constexpr double kErrorSpacing = 12;
  static constexpr double kBottomPadding = 4;
  static constexpr const char* kNoResponse = "No response.";

  // `timeline`: the main loop's, for the delayed steps and the loading
  // view's countdown.
  static std::shared_ptr<ZorbMessageCell> make(ui::Timeline& timeline, Services services);
  ZorbMessageCell(ui::Timeline& timeline, Services services) : ZorbMessageCell(timeline, std::move(services), false) {}
  ~ZorbMessageCell() override;
  std::string className() const override { return "ZorbMessageCell"; }

  // ---- MessageCell ----
  std::string reuseIdentifier() const override { return kReuseIdentifier; }
  std::shared_ptr<MessageCellDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MessageCellDelegate>& delegate) override { delegate_ = delegate; }
  void configure(const MessageViewModel& viewModel) override;
  ui::View& view() override { return *this; }

  // Voice mode opened or closed, or the last reply changed.
  void updateVoiceState(bool isVoice, bool isLastMessage);
  // Opens the reasoning sheet over the thinking state, when there is one
  // and the screen is alive.
  void presentReasoningView();

  // ---- ZorbMessageSubviewDelegate ----
  std::shared_ptr<chat::ChatViewModel> chatViewModel() override;

  // ---- MarkdownContentViewDelegate ----
  void markdownContentViewDidResize(const std::string& messageId) override;

  // ---- Predicates over the message (after a configuration) ----
  bool usesEnhancedThinkingView() const;
  bool isRateLimited() const;
  bool isFileTooLarge() const;
  bool isContentModerated() const;
  bool isTimedOut() const;
  bool isUploadFailure() const;
  bool showsFailureState() const;
  bool showsActions() const;
  bool showsLoading() const;
  bool isFinished() const;
  bool isStreaming() const;
  bool isDone() const;

  // ---- Slots ----
  const std::optional<models::Message>& message() const { return message_; }
  bool isLastMessage() const { return isLastMessage_; }
  bool isVoice() const { return isVoice_; }
  bool isCompanionConversation() const { return isCompanionConversation_; }
  const std::shared_ptr<ui::View>& thinkingViewContainer() const { return thinkingViewContainer_; }
  const std::shared_ptr<ui::HostingController>& thinkingHostingController() const { return thinkingHostingController_; }
  const std::shared_ptr<ui::View>& cardsView() const { return cardsView_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ZorbSourcesView>& sourcesView() const { return sourcesView_; }
  const std::shared_ptr<ui::View>& errorView() const { return errorView_; }
  const std::shared_ptr<ui::View>& actionsView() const { return actionsView_; }
  const std::shared_ptr<ui::HostingController>& surveyHostingController() const { return surveyHostingController_; }
  const std::shared_ptr<ui::View>& followUpsView() const { return followUpsView_; }
  const std::vector<std::shared_ptr<FollowUpChipView>>& followUpViews() const { return followUpViews_; }
  const std::shared_ptr<ui::View>& failureView() const { return failureView_; }
  bool isAnimatingFollowUpsOut() const { return isAnimatingFollowUpsOut_; }
  bool shouldIncludeFollowUpsInHeight() const { return shouldIncludeFollowUpsInHeight_; }
  bool hasLayoutFollowUps() const { return hasLayoutFollowUps_; }
  const std::shared_ptr<ZorbThinkingViewModelWrapper>& zorbThinkingViewModelWrapper() const { return wrapper_; }
  const std::shared_ptr<markdown::MarkdownContentViewModel>& markdownContentViewModel() const { return markdownModel_; }
  const std::shared_ptr<artifacts::ArtifactSheetViewModel>& artifactSheetViewModel() const { return artifactModel_; }

  // The thinking slot's size; none without the slot.
  std::optional<ui::Size> thinkingSize() const;

  // ---- Follow-up chips ----
  void buildFollowUps();
  void removeFollowUps();
  void removeFollowUpsQuietly();
  // What a tap on a chip does (the cell held weakly by the chip).
  void chipTapped(const models::FollowUpSuggestion& suggestion);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

  // ---- Text view of voice replies ----
  std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                     const std::vector<ui::MenuElement>& suggested) override;

 protected:
  // `companion`: the reply of a companion conversation (CompanionMessageCell).
  ZorbMessageCell(ui::Timeline& timeline, Services services, bool companion);

 private:
  bool gate(const std::string& name) const;
  featureflags::ParameterStore store(const std::string& name) const;
  void print(const std::string& line) const;
  void announceResize();
  std::weak_ptr<ZorbMessageCell> weakSelf();

  void reset();
  void failureState();
  void cardsStep();
  void loadingStep();
  void imagesStep();
  void thinkingStep(bool sameMessage);
  void contentStep(bool sameMessage);
  void sourcesStep();
  void surveyStep();
  void removeSurvey();
  void errorStep();
  void actionsStep();
  void openArtifact(const std::string& id);
  // Whether the end of the body, where streamed text arrives, shows in the
  // window (within every clipping view around it); true out of a window.
  // Text arriving out of sight is not faded in: the fade would never be
  // seen, and each of its steps draws the whole text view again, on every
  // frame while the reply streams.
  bool endOfBodyInSight() const;
  void removeThinkingHost();
  void replaceContent(std::shared_ptr<ui::View> view);

  ui::Timeline& timeline_;
  Services services_;
  const bool companion_;
  std::optional<models::Message> message_;
  int siblingsAndSelf_ = 0;
  bool isLastMessage_ = false;
  bool isVoice_ = false;
  bool isCompanionConversation_ = false;
  std::weak_ptr<MessageCellDelegate> delegate_;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<ui::View> followUpsView_;
  std::vector<std::shared_ptr<FollowUpChipView>> followUpViews_;
  bool isAnimatingFollowUpsOut_ = false;
  std::vector<std::string> currentFollowUpLabels_;
  bool shouldIncludeFollowUpsInHeight_ = true;
  bool hasLayoutFollowUps_ = false;
  std::shared_ptr<ui::View> failureView_;
  std::shared_ptr<ui::View> thinkingViewContainer_;
  std::shared_ptr<ui::HostingController> thinkingHostingController_;
  std::shared_ptr<ui::View> cardsView_;
  std::shared_ptr<ZorbSourcesView> sourcesView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::View> actionsView_;
  std::shared_ptr<ui::View> errorView_;
  std::shared_ptr<ui::HostingController> surveyHostingController_;
  std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper_;
  std::shared_ptr<markdown::MarkdownContentViewModel> markdownModel_;
  std::shared_ptr<artifacts::ArtifactSheetViewModel> artifactModel_;
  std::optional<ZorbMessageCellViewModel> messageViewModel_;
};

// CompanionMessageCell: a reply in a conversation held with a companion.
// It follows the reply cell with these differences: the text stands beside
// the companion's picture (CompanionMessageContentView); while the reply
// loads or streams only the loading dots show (never the still-loading
// line); no sources row, survey or chips; the action bar only under a
// moderated reply; images without a ratio take 2/3 at once and show no
// explore-more tile; function-call replies are not treated apart in the
// thinking display, and the enhanced view's size changes are not announced.
// It does not clip its subviews.
class CompanionMessageCell : public ZorbMessageCell {
 public:
  static constexpr const char* kReuseIdentifier = "CompanionMessageCellIdentifier";
  static std::shared_ptr<CompanionMessageCell> make(ui::Timeline& timeline, Services services);
  CompanionMessageCell(ui::Timeline& timeline, Services services) : ZorbMessageCell(timeline, std::move(services), true) {}
  std::string className() const override { return "CompanionMessageCell"; }
  std::string reuseIdentifier() const override { return kReuseIdentifier; }
};

}  // namespace zorb::conversation
