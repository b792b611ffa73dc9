/*
 * Turns a stream of reply values into a node tree. A sink on messageUpdate merges each value into
 * ReplyViewState and sets the state only if something changed; the build then derives flags from
 * it, picks one main block and stacks the sections around it. Streamed research text bypasses that
 * state through a subject of its own. The state must be filled once before the first layout, since
 * the flags and the main block are read from it. Callbacks that run later hold the window weakly
 * and read the state when they are called.
 */
#include "app/conversation/response/zorb_message_view.h"

#include <chrono>

#include "app/chat/hydration_manager.h"
#include "app/conversation/response/actions_view.h"
#include "app/conversation/response/generated_images_view.h"
#include "app/conversation/response/plumbex_view.h"
#include "app/conversation/response/email_verification_view.h"
#include "app/conversation/response/karaoke_view.h"
#include "app/conversation/response/loading_dots.h"
#include "app/conversation/response/rate_limit_notice_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/reply_text_view.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/response/sources_view.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "app/conversation/response/reply_copy.h"
#include "app/conversation/response/reasoning_view.h"
#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/message/message_animation_wrapper.h"
#include "app/conversation/message/message_sibling_switcher.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/check.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;
using Case = models::Message::State::Case;

namespace {

// Compares before writing, so that callers can tell a real change from a repeated value. Assigning
// "Hi" over "Hi" returns false and leaves the field untouched; "Hi there" over "Hi" returns true.
template <class T>
bool assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// T(s; r, d, b): a fade with a scale to `s`, animated with a spring.
ui::AnyTransition scaleFade(double s) { return ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(s)); }

// Lets the text wrap within the offered width but take its full height, so a long error is not
// truncated. The huge maximum width makes the text fill the row, which centres it.
ui::Node errorTextStyle(ui::Node text) {
  return text.opacity(0.5)
      .font(ui::Font::preferred(ui::TextStyle::footnote))
      .multilineTextAlignment(ui::TextAlignment::center)
      .fixedSize(false, true)
      .padding(ui::Edge::horizontal, 16)
      .padding(ui::Edge::top, 6)
      .maxWidth(1e300);
}

// The text has the higher layout priority, so it gets its width first and the two rules share what
// is left of the row. Without it the flexible rules would compete with the text for space.
ui::Node voiceModeNotice() {
  auto line = [] { return Rectangle().frame(std::nullopt, 0.25).opacity(0.5); };
  return HStack({line(),
                 Text(kVoiceModeImageNotice)
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .font(ui::Font::preferred(ui::TextStyle::caption1))
                     .opacity(0.5)
                     .layoutPriority(1),
                 line()})
      .padding(ui::Edge::horizontal, 20)
      .maxWidth(1e300);
}

// Adds up the steps over the items, so an item without steps counts as nothing: items with 1, 0
// and 2 steps give 3, and an empty list gives 0.
std::size_t stepCount(const std::vector<models::PlumbexItem>& items) {
  std::size_t n = 0;
  for (const auto& i : items) n += i.steps.size();
  return n;
}

// The e-mail prompt with the host's services, their scene and main-screen
// hooks filled from the chat view model where the host left them unset.
Node emailVerificationPrompt() {
  return Component([](ui::BuildContext& ctx) {
    auto given = ctx.environmentObject<EmailVerificationServices>();
    auto reply = ctx.environmentObject<ReplyServices>();
    // Without a chat there is nothing to connect the hooks to, so the prompt is shown with
    // whatever the surrounding environment provides.
    if (!given || !reply || !reply->chat) return EmailVerificationView();
    // Made once per prompt, so its scene subscription is not renewed at each rebuild.
    using Holder = std::shared_ptr<EmailVerificationServices>;
    // The state holds a pointer to a holder, not the services themselves. Filling the holder
    // during a build therefore changes no state value and asks for no further rebuild, while later
    // builds still find the filled holder.
    auto held = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    if (!*held) {
      *held = std::make_shared<EmailVerificationServices>(*given);
      (*held)->connectChat(reply->appViewModel, *reply->chat);
    }
    // The connected copy replaces the host's services for this subtree only; the host's own object
    // is not modified.
    return EmailVerificationView().environmentObject(*held);
  });
}

}  // namespace

// Merges one reply value into the copy, field by field, and reports whether a rebuild is
// worthwhile. The first call on a fresh copy returns true because messageState is still empty.
bool ReplyViewState::update(const models::Message& m,
                            const runtime::CurrentValueSubject<std::string>& plumbexAssistantString) {
  bool changed = assign(shouldAnimateAppearance, m.shouldAnimateAppearance);
  // The error is derived from the state, so the two are replaced together. A state without an
  // error clears the previous one, which keeps an old error from outliving a retry.
  if (!messageState || !(*messageState == m.state)) {
    messageState = m.state;
    messageError = m.state.error() ? std::optional<Error>(*m.state.error()) : std::nullopt;
    changed = true;
  }
  // The non-short-circuit |= matters here: with || the first changed field would keep the
  // remaining ones from being copied.
  changed |= assign(displayedZorbMessageContent, m.message);
  changed |= assign(isReasoningUnified, m.isReasoningUnified);
  changed |= assign(thinkingMessage, m.thinkingMessage);
  changed |= assign(thinkingStartTime, m.thinkingStartTime);
  changed |= assign(thinkingEndTime, m.thinkingEndTime);
  changed |= assign(zorbCards, m.zorbCards);
  // Only the number of images is kept, so replacing one image with another does not count as a
  // change through this field. The images themselves are read from the current message at build
  // time.
  changed |= assign(generatedImagesCount, static_cast<int>(m.generatedImages.size()));
  changed |= assign(showExplicitRetryButton, m.isFailedWithoutContent());
  changed |= assign(plumbexItems, m.plumbexItems);
  changed |= assign(plumbexPreset, m.plumbexPreset);
  // This text deliberately leaves `changed` alone: its readers follow the subject, so a new chunk
  // of research text does not by itself rebuild the whole reply. The comparison avoids sending the
  // same text twice.
  if (plumbexAssistantString.value() != m.plumbexAssistantString) plumbexAssistantString.send(m.plumbexAssistantString);
  changed |= assign(normalMessageExists, !m.message.empty());
  // The first answer text ends the thinking phase even while the reply is still loading. With an
  // empty message and a loading state this is false; it turns true on the first character, or when
  // the reply fails, is cancelled or finishes without text.
  changed |= assign(finishedThinking, !m.message.empty() || m.state.is(Case::failed) || m.state.is(Case::cancelled) ||
                                          m.state.is(Case::finished));
  return changed;
}

// The order is the priority. A reply that has two images but also asks for the big retry button
// gets a retry block, and an unconfirmed e-mail wins over everything else.
ReplyMainBlock chooseMainBlock(const ReplyFlags& f, const ReplyViewState& s, const models::Message& current) {
  if (f.isUnconfirmedEmail) return ReplyMainBlock::emailVerification;
  if (f.isRateLimited) return ReplyMainBlock::rateLimit;
  if (f.showsBigRetryButton) {
    if (f.isFileTooLarge) return ReplyMainBlock::fileSizeLimit;
    // The choice depends on the copied error: with one present the error-specific prompt is used,
    // otherwise the plain button.
    return s.messageError ? ReplyMainBlock::retryOnError : ReplyMainBlock::bigRetry;
  }
  if (s.generatedImagesCount >= 1) {
    return f.isImageGenerationCutByVoice ? ReplyMainBlock::voiceModeNotice : ReplyMainBlock::generatedImages;
  }
  if (f.hasNoContent) {
    if (s.messageState && s.messageState->is(Case::loading)) return ReplyMainBlock::loading;
    // The current message is checked besides the copied count, because the copy can lag behind it.
    // If images are already there, or the actions are not shown yet, the block stays empty instead
    // of claiming that there is no response.
    return current.generatedImages.empty() && f.showsActions ? ReplyMainBlock::noResponse : ReplyMainBlock::nothing;
  }
  return ReplyMainBlock::content;
}

namespace {

// Builds the stack for a loaded reply from two sources: `s`, the merged copy, and `current`, the
// message read at this build. Cards, the action bar and error texts are added independently of the
// main block, so they can accompany any of its cases.
ui::Node hydratedContent(const models::Conversation& conversation, const std::string& messageID,
                         const ReplyViewState& s, const models::Message& current,
                         const std::shared_ptr<runtime::CurrentValueSubject<std::string>>& plumbexText,
                         const std::shared_ptr<ReplyServices>& services, std::function<void()> copyToClipboard,
                         const std::shared_ptr<markdown::MarkdownViewModel>& markdownModel) {
  constexpr double kVerticalSpacing = 16;
  constexpr double kSectionSpacing = 12;
  // Points into `s`, so it is valid only as long as the state copy is not replaced; it is used
  // within this call only.
  const Error* error = s.messageError ? &*s.messageError : nullptr;
  const ReplyFlags flags = ReplyFlags::compute({
      .messageError = error,
      .messageState = s.messageState,
      .showExplicitRetryButton = s.showExplicitRetryButton,
      .hasDisplayedText = !s.displayedZorbMessageContent.empty(),
      .hasThinkingMessage = s.thinkingMessage.has_value(),
      .hasPlumbexItems = !s.plumbexItems.empty(),
      .finishedDueToSwitchToVoice = current.finishedDueToSwitchToVoice,
      .generatedImages = &current.generatedImages,
      .conversation = &conversation,
      .messageID = messageID,
  });

  std::vector<Node> sections;
  if (!s.zorbCards.empty()) {
    std::vector<Node> cards;
    // A host that shows cards must supply cardView. If execution continues past the check without
    // it, the cards are skipped one by one, leaving an empty card stack.
    ZORB_DCHECK_MSG(services->cardView, "ZorbMessageView: a reply with cards in a host without the card views");
    for (const auto& card : s.zorbCards) {
      if (services->cardView) cards.push_back(services->cardView(card).id(card.id));
    }
    // The padding of -16 cancels the 16-point gap to the next section and the outer padding of 16
    // above, so the cards bring their own vertical margins.
    sections.push_back(VStack(std::move(cards)).padding(ui::Edge::vertical, -kVerticalSpacing).transition(scaleFade(0.85)));
  }
  switch (chooseMainBlock(flags, s, current)) {
    case ReplyMainBlock::emailVerification:
      sections.push_back(emailVerificationPrompt());
      break;
    case ReplyMainBlock::rateLimit:
      sections.push_back(RateLimitView(current));
      break;
    case ReplyMainBlock::fileSizeLimit:
      sections.push_back(FileSizeLimitErrorView(current).padding(ui::Edge::horizontal, 16));
      break;
    case ReplyMainBlock::retryOnError:
      sections.push_back(RetryOnErrorView(current).padding(ui::Edge::horizontal, 16));
      break;
    case ReplyMainBlock::bigRetry:
      sections.push_back(BigRetryButton(current, 10, 10, 20).padding(ui::Edge::horizontal, 16));
      break;
    case ReplyMainBlock::voiceModeNotice:
      sections.push_back(voiceModeNotice());
      break;
    case ReplyMainBlock::generatedImages:
      // The generated-images wrapper: the images padded 16 on both sides.
      sections.push_back(GeneratedImagesViewWrapper(current.generatedImages, 10));
      break;
    case ReplyMainBlock::loading:
      // The paddings add up: 12 * 0.75 = 9 points on top, and 16 + 6 = 22 points on each side.
      sections.push_back(LoadingDots(current, false, 22)
                             .accessibilityLabel("Loading")
                             .padding(ui::Edge::top, kSectionSpacing * 0.75)
                             .padding(ui::Edge::horizontal, 16)
                             .padding(ui::Edge::horizontal, 6)
                             .transition(scaleFade(0.75)));
      break;
    case ReplyMainBlock::noResponse:
      sections.push_back(Text("No response.")
                             .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                             .font(ui::Font::preferred(ui::TextStyle::body).italic())
                             .padding(ui::Edge::horizontal, 16)
                             .fixedSize(false, true)
                             .animation(std::nullopt));
      break;
    case ReplyMainBlock::nothing:
      break;
    case ReplyMainBlock::content: {
      // Sources get a row of their own only without research items; otherwise the research block
      // below receives the plumbexItems and this row is left out.
      if (s.plumbexItems.empty() && (!current.webResults.empty() || !current.vanePosts.empty())) {
        sections.push_back(SourcesView(current.webResults, current.vanePosts, 16).transition(scaleFade(0.75)));
      }
      if (s.isReasoningUnified) {
        // While thinking, the card shows whatever the step count. Afterwards it stays only for
        // research of at least two steps: a single step, or none, makes it disappear once the
        // answer text begins.
        if (!s.finishedThinking || stepCount(s.plumbexItems) > 1) {
          sections.push_back(UnifiedReasoningView(current, s.plumbexItems, current.vanePosts, current.webResults,
                                                  s.finishedThinking, s.thinkingStartTime, s.thinkingEndTime)
                                 .transition(scaleFade(0.85)));
        }
      } else {
        // In the non-unified layout the two blocks are independent, so a reply with both a
        // thinking message and research items shows both, in this order.
        if (s.thinkingMessage) {
          sections.push_back(ReasoningView(s.finishedThinking, *s.thinkingMessage).transition(scaleFade(0.85)));
        }
        if (!s.plumbexItems.empty()) {
          sections.push_back(PlumbexView(s.plumbexPreset.value_or("deep"), s.finishedThinking, plumbexText,
                                         s.normalMessageExists, s.plumbexItems)
                                 .transition(scaleFade(0.85)));
        }
      }
      if (!s.displayedZorbMessageContent.empty()) {
        Node text = current.isVoice
                        ? KaraokeView(current).padding(ui::Edge::horizontal, 16).padding(ui::Edge::vertical, kSectionSpacing)
                        : TextViewWrapper(markdownModel, conversation, messageID, s.displayedZorbMessageContent,
                                          kSectionSpacing, s.plumbexItems.empty() ? 0.1 : 0.3, copyToClipboard);
        // The negative padding shrinks the 16-point stack gap around the text to 6 points on each
        // side.
        sections.push_back(Group({text}).padding(ui::Edge::vertical, -10));
      }
      break;
    }
  }
  // The identity is built from the message id, so the bar remains the same node when sections
  // above it come and go.
  if (flags.showsActions) {
    // The action-bar wrapper: one bar per reply.
    sections.push_back(
        ActionsViewWrapper(current, flags.isLastMessage, copyToClipboard).id("actions-" + messageID));
  }
  // These texts follow the action bar and may appear together with a main block of any kind, as
  // they depend on the flags alone.
  for (const auto& text : flags.errorTexts(error)) {
    if (text.text == kContentModeratedText) {
      sections.push_back(errorTextStyle(VStack({.spacing = 4}, {Text(text.text)})));
    } else {
      sections.push_back(errorTextStyle(Text(text.text)));
    }
  }

  Node stack = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = kVerticalSpacing}, std::move(sections));
  // Replies with images or without text report that they have appeared through an invisible
  // one-point node. The handler captures a copy of the id, since `current` is a reference that
  // does not outlive the build, and a weak pointer, so a waiting node does not keep the services
  // alive.
  if (!current.generatedImages.empty() || current.message.empty()) {
    auto localID = current.localID;
    std::weak_ptr<ReplyServices> weak = services;
    stack = stack.overlay(ColorNode(ui::Color::clear()).frame(1, 1).onAppear([weak, localID] {
      auto s = weak.lock();
      if (s && s->contentLoaded) s->contentLoaded(localID);
    }));
  }
  // The spring is tied to the state's case, with -1 for no state, so going from loading to
  // finished animates while text growing within one case does not trigger it.
  return stack.padding(ui::Edge::vertical, 16)
      .maxWidth(1e300, ui::Alignment::leading())
      .animation(ui::Animation::spring(0.3, 1), s.messageState ? static_cast<int>(s.messageState->which()) : -1);
}

// Stands in for a reply whose body is not loaded. Its height is fixed at 100 points, and its frame
// is measured in the scroll content's coordinates, so frames of different replies can be compared
// with each other.
ui::Node placeholder(const std::string& messageID, const std::shared_ptr<ReplyServices>& services) {
  Node fill = ColorNode(ui::Color::clear()).background(ColorNode(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.05)));
  if (services->gate("ios_shimmering_enabled")) {
    fill = appui::shimmering(fill, true, {}, appui::shimmerDefaultGradient(), 0.8, appui::ShimmerMode::mask(),
                             appui::Shimmer::Direction::horizontal);
  }
  std::weak_ptr<ReplyServices> weak = services;
  return appui::readFrame(fill.clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 24, .continuous = true})
                              .frame(std::nullopt, 100)
                              .accessibilityIdentifier("ReplyPlaceholder")
                              .padding(ui::Edge::horizontal, 16),
                          ui::CoordinateSpace::named("ZorbScrollViewContent"),
                          [weak, messageID](ui::Rect frame) {
                            // Frames can be reported after the services are gone or before a
                            // hydration manager exists; such reports are dropped. A later report
                            // for the same id overwrites the earlier frame.
                            auto s = weak.lock();
                            if (s && s->chat && s->chat->hydrationManager()) {
                              s->chat->hydrationManager()->placeholderMessageIDToFrame[messageID] = frame;
                            }
                          });
}

}  // namespace

// Each build reads the state once into `s`, then wraps the content in layers: appearance
// animation, artifact sheet, update subscription and, if enabled, haptics. Conversation and id are
// captured by value, so a new conversation value reaches the view only through a new node.
ui::Node ZorbMessageView(const models::Conversation& conversation, std::string messageID) {
  return Component([conversation, messageID](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    // A default object keeps the dereferences below valid when the environment has no services;
    // its optional hooks are tested before use.
    if (!services) services = std::make_shared<ReplyServices>();
    auto model = ctx.environmentObject<ZorbMessageViewModel>();
    // The subject is kept in state as a shared pointer, so rebuilds pass the same object on and
    // its subscribers are not cut off. The same holds for the markdown model below.
    auto plumbexText = ctx.state<std::shared_ptr<runtime::CurrentValueSubject<std::string>>>(
                              std::make_shared<runtime::CurrentValueSubject<std::string>>(""))
                           .get();
    auto state = ctx.state<ReplyViewState>({});
    auto markdownModel = ctx.state<std::shared_ptr<markdown::MarkdownViewModel>>(std::make_shared<markdown::MarkdownViewModel>()).get();
    if (!model) return EmptyNode();
    const models::Message current = model->messageUpdate.value();
    ui::Window* windowPtr = ctx.window();
    std::weak_ptr<ui::View> window = windowPtr ? windowPtr->sharedSelf() : nullptr;
    // The text is read when the copy is made, not when the closure is built, so a copy taken
    // during streaming gets the latest text. If the window has gone, nothing happens.
    auto copy = [window, state] {
      if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) {
        copyReplyToPasteboard(w->system().pasteboard, state.get().displayedZorbMessageContent);
      }
    };

    // The first update comes from the subject's current value.
    if (!state.get().messageState) {
      // Filling the state here, before `s` is taken, makes the first layout show the real reply
      // instead of the empty defaults. update() sets messageState, so this branch is not entered
      // again.
      ReplyViewState first;
      first.update(current, *plumbexText);
      state.set(first);
    }
    const ReplyViewState& s = state.get();
    Node content = current.isHydrated
                       ? hydratedContent(conversation, messageID, s, current, plumbexText, services, copy, markdownModel)
                       : placeholder(messageID, services);
    // Tied to the hydration flag, so the switch from placeholder to content is animated by this
    // spring.
    content = VStack({content}).animation(ui::Animation::spring(0.3, 1), current.isHydrated);
    // A reply in several versions appears at once; a lone one fades in.
    const bool noSiblings = message::messageLevel(conversation, messageID).size() <= 1;
    Node body = message::MessageAnimationWrapper(noSiblings && s.shouldAnimateAppearance, 0.5, 0.1,
                                                 [content](bool visible) { return content.opacity(visible ? 1 : 0); });

    // The artifact sheet the markdown asks for, by artifact id; each request
    // opens it anew, also for the id just dismissed.
    auto presentedArtifactID = ctx.state<std::optional<std::string>>(std::nullopt);
    // Captured by value in the sheet's builder, so an open sheet learns that the reply has ended
    // through the rebuild that follows the state change.
    const bool ended = s.messageState && (s.messageState->is(Case::failed) || s.messageState->is(Case::cancelled) ||
                                          s.messageState->is(Case::finished));
    // Whether the sheet is shown follows from the id being present, so the two cannot disagree.
    // Only closing is handled in the setter: opening needs an id and goes through the sink below.
    ui::Binding<bool> artifactShown([presentedArtifactID] { return presentedArtifactID.get().has_value(); },
                                    [presentedArtifactID](bool shown) {
                                      if (!shown) presentedArtifactID.set(std::nullopt);
                                    });
    body = body.sheet(
                   artifactShown,
                   [markdownModel, presentedArtifactID, ended]() -> Node {
                     const std::optional<std::string> id = presentedArtifactID.get();
                     // The builder may run after dismissal has cleared the id, so the id is tested
                     // here instead of being dereferenced directly.
                     if (!id) return EmptyNode();
                     return artifacts::ArtifactSheetView(markdownModel, *id, ended);
                   },
                   {0.5, 1.0})
               .onReceive([markdownModel, presentedArtifactID] {
                 // The returned function shares ownership of the subscription and cancels it on
                 // teardown; without that owner the subscription would have nothing to keep it
                 // beyond this call.
                 auto sub = std::make_shared<runtime::Cancellable>(markdownModel->activateRawArtifactIDFromMarkdown.sink(
                     [presentedArtifactID](const std::string& id) { presentedArtifactID.set(id); }));
                 return [sub] { sub->cancel(); };
               });

    body = body.onReceive([model, state, plumbexText] {
      auto sub = std::make_shared<runtime::Cancellable>(model->messageUpdate.sink([state, plumbexText](const models::Message& m) {
        ReplyViewState next = state.get();
        // Works on a copy and stores it only when a field differs. A value that changes nothing
        // but the streamed research text is forwarded inside update() and causes no state write
        // here.
        if (next.update(m, *plumbexText)) state.set(std::move(next));
      }));
      return [sub] { sub->cancel(); };
    });

    // An unset hook counts as haptics off, and voice replies get none. The change handlers are
    // attached only when this holds.
    const bool haptics = services->hapticFeedbackMessageStartAndCompletion &&
                         services->hapticFeedbackMessageStartAndCompletion() && !current.isVoice;
    if (haptics) {
      auto play = [window](ui::HapticKind kind) {
        if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) w->system().haptic(kind);
      };
      body = body.onChange<std::string>(s.displayedZorbMessageContent, [model, state, services, play](const std::string& oldText,
                                                                                                    const std::string& newText) {
        // Only the step from empty to non-empty text counts: "" to "Hi" passes, "Hi" to "Hi there"
        // does not. Replies with images are left to the completion haptic.
        if (state.get().generatedImagesCount != 0 || !oldText.empty() || newText.empty()) return;
        // Requiring the loading state keeps text that arrives with an already finished reply
        // silent. The model is asked directly, as it holds the newest state.
        if (!model->messageUpdate.value().state.is(Case::loading) || !services->chat) return;
        play(ui::HapticKind::impactHeavy);
        // The heavy impact is followed by three light ones, at 60, 120 and 180 ms. The delayed
        // calls hold the window weakly through `play`, so they do nothing once it is gone.
        for (int i = 1; i <= 3; ++i) {
          services->chat->loop().asyncAfter(std::chrono::milliseconds(60 * i), [play] { play(ui::HapticKind::impactLight); });
        }
      });
      const int stateCase = s.messageState ? static_cast<int>(s.messageState->which()) : -1;
      body = body.onChange<int>(stateCase, [state, services, play](const int& oldCase, const int& newCase) {
        // A reply whose state was unknown before, or did not change, has not just finished, so it
        // stays silent.
        if (oldCase < 0 || newCase < 0 || oldCase == newCase) return;
        if (newCase != static_cast<int>(Case::finished) || !services->chat) return;
        // The image count is read at the moment of completion: 1200 ms with at least one image,
        // 300 ms for a text reply.
        const auto delay = std::chrono::milliseconds(state.get().generatedImagesCount != 0 ? 1200 : 300);
        services->chat->loop().asyncAfter(delay, [play] { play(ui::HapticKind::notificationSuccess); });
      });
    }
    return body;
  });
}

}  // namespace zorb::conversation::reply
