/*
 * Draws the header behind an empty chat in two variants: banners, a greeting or logo, a notice for
 * over-long input, and a voice layer on top. Each variant keeps its inputs in one `Values` state;
 * publishers change it through a compare-then-set `edit`, and a build derives what is visible from
 * a snapshot of it. `wordmarkModel` adapts a chat view model into the callbacks and publishers the
 * views take, and the views check that a callback is set before calling it. Content starts
 * transparent and fades in after the view appears, once the selected conversation has been read.
 * The length and voice-quality rules are free functions that depend on their arguments alone.
 */
#include "app/conversation/screen/wordmark_view.h"

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/message/banner_choice.h"
#include "app/conversation/message/voice_quality_banner_view.h"
#include "app/ui/anchor_overlay_layout.h"
#include "app/ui/banners/traffic_banner_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen {

using namespace ui::nodes;
using ui::Node;

namespace {

constexpr double kShownDelay = 0.3;
// How many of the latest audio messages the voice-quality rule looks at; with fewer than this the
// rule says no.
constexpr std::size_t kVoiceWindow = 10;
// The widest time spread allowed inside that window, inclusive.
constexpr double kVoiceSpanLimit = 60;
// How old the last audio message may be when voice mode closes, inclusive.
constexpr double kVoiceAgeLimit = 30;
// Beyond this a side bar counts as open.
constexpr double kSidebarOpen = 0.05;
// A geometry area this high or lower hides the banners and the greeting.
constexpr double kMinimumContentHeight = 100;
// The older model popover's fixed width.
constexpr double kModelSelectorPopoverWidth = 300;

// One set of metrics for the traffic, update and voice-quality banners, so they keep the same
// shape in both headers.
const appui::TrafficBannerOptions kBannerMetrics{
    .shown = true, .horizontalSpacing = 12, .horizontalPadding = 14, .verticalPadding = 9, .cornerRadius = 16};

// The greeting block's ink: #3C4653 in light appearance, #D6DAE3 in dark.
const ui::Color& greetingColor() {
  // Built on the first call and kept for the life of the program, which is what makes returning a
  // reference valid.
  static const ui::Color color = ui::Color::dynamic(
      ui::Color(0x3C / 255.0, 0x46 / 255.0, 0x53 / 255.0, 1, ui::ColorSpace::displayP3),
      ui::Color(0xD6 / 255.0, 0xDA / 255.0, 0xE3 / 255.0, 1, ui::ColorSpace::displayP3));
  return color;
}

// Formats with the locale's own separators: 12345 becomes "12,345" for en_US. If ICU cannot make a
// formatter the plain digits "12345" are returned, so the notice still carries its number.
std::string groupedInteger(std::size_t value, const foundation::FormatLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale::createCanonical(locale.localeId.c_str()), status));
  if (U_FAILURE(status) || !format) return std::to_string(value);
  format->setGroupingUsed(true);
  icu::UnicodeString text;
  // The cast picks one overload: ICU offers double, int32_t and int64_t, and an unsigned size_t
  // would be ambiguous among them.
  format->format(static_cast<int64_t>(value), text);
  std::string out;
  // toUTF8String appends to its argument, so `out` has to start empty.
  text.toUTF8String(out);
  return out;
}

// The model's values as the view keeps them.
struct Values {
  // These defaults describe a new, empty conversation, which is what the first build draws before
  // a conversation has been applied.
  bool isTemporaryChat = false;
  ui::Size toolbarContentSize{};
  bool keyboardPresented = false;
  bool isMessagesEmpty = true;
  bool isInputEmpty = true;
  // The characters of a text past the length limit (0 within it): a
  // change rebuilds the header, whose notice then reads the composition.
  std::size_t inputTooLongCount = 0;
  // An id or a share link marks a conversation as existing elsewhere, so having no messages then
  // does not make it a new one.
  std::optional<std::string> shareLinkID;
  std::optional<std::string> conversationID;
  double leftbarShownPercent = 0;
  double rightbarShownPercent = 0;
  bool isVoiceConnected = false;
  bool isVoicePresented = false;
  // Turned on the first time voice mode is presented and left on afterwards; it separates a real
  // closing from a plain "not presented" value that arrives before voice mode was ever opened.
  bool wasVoiceShown = false;
  bool isModelSelectorPresented = false;
  bool signedInWithAccount = false;
  // Compares all the members, and `edit` relies on that to skip writes that change nothing. A
  // field added here is covered without further work.
  bool operator==(const Values&) const = default;
};

// Subscribes `publisher` while the view is on screen; `apply` gets each
// value (repeats dropped when `distinct`).
template <typename T>
Node subscribedTo(Node content, const std::optional<runtime::Publisher<T>>& publisher, bool distinct,
                std::function<void(const T&)> apply) {
  // Without a publisher the content goes back untouched, so optional signals can be chained
  // without checks at the call sites.
  if (!publisher) return content;
  return content.onReceive([publisher = *publisher, distinct, apply = std::move(apply)]() -> std::function<void()> {
    auto source = distinct ? publisher.removeDuplicates() : publisher;
    // Held through a shared_ptr because std::function needs a copyable closure; copies of the
    // cancel function all end the same subscription.
    auto sub = std::make_shared<runtime::Cancellable>(source.sink(apply));
    return [sub] { sub->cancel(); };
  });
}

// Without a gate checker each gate reads as off. For the voice-quality banner that means hidden,
// while for the control menu it means the older model selector stays available.
bool gateOn(const WordmarkModel& model, const std::string& name) { return model.checkGate && model.checkGate(name); }

// The private-chat notice of a temporary chat, with the header's own hint.
Node temporaryChatNotice(const char* hint) {
  // The text scales with the user's type setting only between xSmall and xxxLarge, which keeps the
  // block from growing to the accessibility sizes.
  return ui::dynamicTypeSize(
             VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 12},
                    {ImageNode(ui::Image::named("zorb-ghost", {34, 34}))
                         .font(ui::Font::preferred(ui::TextStyle::largeTitle).withWeight(ui::FontWeight::semibold))
                         .opacity(0.5),
                     Text("Private Chat")
                         .font(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::semibold))
                         .opacity(0.75),
                     Text(hint).multilineTextAlignment(ui::TextAlignment::center).opacity(0.5).padding(
                         ui::Edge::horizontal, 40)}),
             ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::xxxLarge)
      .accessibilityLabel("Temporary Chat")
      .accessibilityIdentifier("wordmark.temporaryChatNotice");
}

// Pure decoration, so it is hidden from accessibility. Its 0.2 opacity multiplies with the
// greeting block's own, which fades between 0 and 1.
Node logo() {
  return ImageNode(ui::Image::named("zorb-logo", {80, 80}))
      .resizable()
      .aspectRatio(std::nullopt)
      .frame(80, 80)
      .opacity(0.2)
      .accessibilityHidden()
      .accessibilityIdentifier("wordmark.logo");
}

// The red length notice at the bottom of `content`.
Node withInputTooLongNotice(Node content, std::size_t characters, const foundation::FormatLocale& locale) {
  // An overlay leaves the layout of `content` as it is, so the notice can come and go without
  // moving the banners. The callers pad the area by the toolbar's height, which puts the notice
  // directly above the toolbar.
  return content.overlay(Text(inputTooLongNotice(characters, locale))
                             .foregroundColor(ui::Color(1, 0.231, 0.188))
                             .font(ui::Font::preferred(ui::TextStyle::footnote))
                             .padding(ui::Edge::horizontal, 16)
                             .padding(ui::Edge::vertical, 6)
                             .accessibilityIdentifier("wordmark.inputTooLongNotice"),
                         ui::Alignment::bottom());
}

// The subscriptions both headers hold while on screen: the selected
// conversation, the temporary-chat flag, the toolbar's size, the keyboard,
// the send flag, voice connection and the credentials.
template <class Edit>
Node subscribeShared(Node root, const std::shared_ptr<const WordmarkModel>& model, Edit edit,
                     std::function<void(const models::Conversation&)> applyConversation) {
  // Repeats are let through, since `edit` discards an update that leaves the ids and the emptiness
  // equal.
  root = subscribedTo<models::Conversation>(root, model->selectedConversationChanged, false, std::move(applyConversation));
  root = subscribedTo<bool>(root, model->isTemporaryChat, true,
                          [edit](const bool& on) { edit([&](Values& x) { x.isTemporaryChat = on; }); });
  // An unknown toolbar size is stored as the zero size, so the bottom padding taken from it
  // becomes 0.
  root = subscribedTo<std::optional<ui::Size>>(root, model->toolbarContentSize, true,
                                             [edit](const std::optional<ui::Size>& size) {
                                               edit([&](Values& x) { x.toolbarContentSize = size.value_or(ui::Size{}); });
                                             });
  root = subscribedTo<bool>(root, model->keyboardPresented, true,
                          [edit](const bool& up) { edit([&](Values& x) { x.keyboardPresented = up; }); });
  // These events carry no data and therefore all compare equal. Dropping repeats would let the
  // first send through and swallow the later ones.
  root = subscribedTo<std::monostate>(root, model->willSendComposition, false, [model](const std::monostate&) {
    if (model->forceHideConversationsList) model->forceHideConversationsList();
  });
  root = subscribedTo<bool>(root, model->isVoiceConnected, false,
                          [edit](const bool& on) { edit([&](Values& x) { x.isVoiceConnected = on; }); });
  // A change of credentials rebuilds the header, which reads its configs again.
  return subscribedTo<bool>(root, model->signedInWithAccount, true,
                          [edit](const bool& on) { edit([&](Values& x) { x.signedInWithAccount = on; }); });
}

// The model popover over the layer it shares with the dimming, its
// bottom-leading corner on the source's (the composer's model button, in
// window coordinates, as `source` reads it), kept inside the layer's width;
// in the middle while the source is unknown. The source is read again on
// the turn after each new size of the layer, once the toolbar has been laid
// out for it too.
Node anchoredToSource(Node popover, std::function<std::optional<ui::Rect>()> source) {
  // Wraps the popover in a component of its own so that a new layer size rebuilds just this part
  // and not the whole header.
  return Component([popover, source](ui::BuildContext& ctx) {
    // The value is read below without being used: the read ties this build to the state, so
    // storing a new size runs the build again and `source` is asked for a fresh frame.
    auto laidOut = ctx.state<ui::Size>(ui::Size{});
    (void)laidOut.get();
    Node placed = GeometryReader([popover, source](const ui::GeometryProxy& proxy) {
      const auto from = source();
      // With no frame the popover is returned without an offset, and the surrounding layer places
      // it.
      if (!from) return popover;
      const ui::Rect layer = proxy.frame(ui::CoordinateSpace::global());
      // Turns the source's window x into the layer's x and keeps 300 points of popover inside. In
      // a layer starting at 0 and 390 wide, a source at 16 gives 16 and one at 200 gives 90. The
      // inner max matters for layers narrower than 300: std::clamp is undefined when its upper
      // bound is below its lower one.
      const double x = std::clamp(from->minX() - layer.minX(), 0.0,
                                  std::max(0.0, proxy.size.width - kModelSelectorPopoverWidth));
      return appui::anchoredOverlay(popover, ui::UnitPoint::topLeading(), ui::UnitPoint::bottomLeading())
          .offset(x, from->maxY() - layer.minY());
    });
    return appui::instantSizeReader(placed, [laidOut](ui::Size size) {
      // Writing only a different size ends the cycle; an unconditional write would rebuild,
      // measure and write again without end.
      if (laidOut.get() != size) laidOut.set(size);
    });
  });
}

// Without a config source the banner functions receive a default-constructed Json.
foundation::Json dynamicConfig(const WordmarkModel& model, const std::string& name) {
  return model.dynamicConfig ? model.dynamicConfig(name) : foundation::Json();
}

}  // namespace

// Exactly the limit is still accepted; one cluster more is too long. The byte test comes first
// because it settles short texts without segmenting them.
bool wordmarkInputTooLong(std::string_view text) {
  // Each grapheme cluster takes at least one byte.
  if (text.size() <= kWordmarkMaxInputLength) return false;
  // Clusters can take several bytes, so a text with more bytes than the limit may still be within
  // it and has to be counted.
  return foundation::graphemeCount(text) > kWordmarkMaxInputLength;
}

// Both numbers go through the same locale, so the count and the limit are grouped alike.
std::string inputTooLongNotice(std::size_t characters, const foundation::FormatLocale& locale) {
  return "Input too long: " + groupedInteger(characters, locale) + " / " +
         groupedInteger(kWordmarkMaxInputLength, locale);
}

// Decides whether the conversation just spoken in qualifies for the voice-quality draw: it must be
// in the list, hold at least ten audio messages, and the last ten must lie close together and end
// recently. The function reads no clock itself, so the result follows from the arguments.
bool voiceQualityDrawDue(const std::vector<models::Conversation>& conversations,
                         const std::optional<std::string>& previousConversationId, foundation::Date now) {
  const auto conversation = std::find_if(conversations.begin(), conversations.end(), [&](const auto& c) {
    return c.conversationID == previousConversationId;
  });
  if (conversation == conversations.end()) return false;
  // Pointers into `conversations`, valid for this call because the list is neither copied nor
  // changed here.
  std::vector<const models::Message*> voice;
  for (const models::Message& m : conversation->messages) {
    if (std::find(m.mediaTypes.begin(), m.mediaTypes.end(), "audio") != m.mediaTypes.end()) voice.push_back(&m);
  }
  if (voice.size() < kVoiceWindow) return false;
  // Keeps the newest ten: of 12 audio messages the first two go. The size check above must come
  // first, since with fewer than ten the subtraction would step before the beginning.
  voice.erase(voice.begin(), voice.end() - kVoiceWindow);
  // The largest later-minus-earlier difference among the timed messages.
  double span = 0;
  // Compares each timed message with the later ones, so gaps in the timestamps are tolerated.
  // Times 0, 50 and 20 give 50; the negative step from 50 to 20 is ignored because `span` starts
  // at 0.
  for (std::size_t i = 0; i < voice.size(); ++i) {
    if (!voice[i]->createTime) continue;
    for (std::size_t j = i + 1; j < voice.size(); ++j) {
      if (voice[j]->createTime) span = std::max(span, voice[j]->createTime->timeIntervalSince(*voice[i]->createTime));
    }
  }
  const auto& last = voice.back()->createTime;
  // The age can't be judged without a time on the newest audio message, so the answer is no even
  // if the earlier ones are timed.
  if (!last) return false;
  // Both limits must hold: a span of 45 with the last message 20 old qualifies, while a span of 61
  // or an age of 31 does not.
  return span <= kVoiceSpanLimit && now.timeIntervalSince(*last) <= kVoiceAgeLimit;
}

// The closures hold the chat view model weakly, so a header that is still on screen does not keep
// it alive; once it is gone they return empty results. Fields not assigned here keep their
// defaults, and a null `chat` yields a model made of defaults alone.
WordmarkModel wordmarkModel(const std::shared_ptr<chat::ChatViewModel>& chat) {
  WordmarkModel model;
  if (!chat) return model;
  // A plain pointer without ownership: the loop has to outlive the views that post to it.
  model.loop = &chat->loop();
  std::weak_ptr<chat::ChatViewModel> weak = chat;
  auto& list = chat->conversationsManager()->list();
  model.selectedConversation = [weak]() -> std::optional<models::Conversation> {
    if (auto c = weak.lock()) return c->conversationsManager()->list().selectedConversation();
    return std::nullopt;
  };
  model.selectedConversationChanged = list.selectedConversationChanged();
  model.conversations = [weak] {
    // Returned by value, so the caller works on a snapshot that later changes to the list do not
    // touch.
    if (auto c = weak.lock()) return *c->conversationsManager()->list().conversations().value();
    return std::vector<models::Conversation>{};
  };
  model.isTemporaryChat = chat->chatConversationManager().isTemporaryChat;
  model.willSendComposition = chat->willSendComposition();
  model.forceHideConversationsList = [weak] {
    if (auto c = weak.lock()) c->forceHideConversationsList().send(true);
  };
  model.compositionText = [weak]() -> std::string {
    // The composition manager can be absent as well as the chat, and both cases read as an empty
    // text.
    if (auto c = weak.lock(); c && c->compositionManager()) return c->compositionManager()->composition().text;
    return {};
  };
  model.modelSelectorNamespaceID = [weak]() -> std::optional<std::string> {
    // No toolbar view model means no id, and then the header builds no popover.
    if (auto c = weak.lock(); c && c->toolbarViewModel()) return c->toolbarViewModel()->modelSelectorNamespaceID();
    return std::nullopt;
  };
  return model;
}

ui::Node WordmarkView(WordmarkModel source) {
  // The model moves into one shared constant copy, which the component closure and its handlers
  // all hold across builds.
  auto model = std::make_shared<const WordmarkModel>(std::move(source));
  return Component([model](ui::BuildContext& ctx) {
    auto values = ctx.state<Values>(Values{});
    auto shown = ctx.state<bool>(false);
    // A copy for this build. Handlers that run later must read `values` again, because this
    // snapshot is old by then.
    const Values v = values.get();
    // Starts from the current state and not from `v`, so two updates arriving between builds, such
    // as the toolbar size and then the keyboard, both survive. An unchanged result is not written
    // and causes no rebuild.
    auto edit = [values](auto change) {
      Values next = values.get();
      change(next);
      if (!(next == values.get())) values.set(next);
    };

    // Step A: a conversation's emptiness and ids, each written on change.
    auto applyConversation = [edit](const models::Conversation& c) {
      edit([&](Values& x) {
        x.isMessagesEmpty = c.messages.empty();
        x.shareLinkID = c.shareLinkID;
        x.conversationID = c.conversationID;
      });
    };

    // True for a brand-new chat alone. A known conversation whose messages have not arrived has an
    // id, so the greeting stays transparent instead of flashing up.
    const bool conversationEmpty = !v.conversationID && !v.shareLinkID && v.isMessagesEmpty;
    // Typing removes the logo even though the conversation is still empty.
    const bool showLogo = v.isMessagesEmpty && v.isInputEmpty;
    const std::string composed = model->compositionText ? model->compositionText() : std::string();
    const bool tooLong = wordmarkInputTooLong(composed);
    // Serves as an animation key: a flip animates the content's move, while the distance itself
    // comes from the toolbar's height.
    const bool contentLifted = v.isTemporaryChat || v.keyboardPresented;
    // The side bar hides the content past 0.05, so 0.04 leaves it visible and 0.06 fades it out.
    const bool contentHidden = v.isVoicePresented || v.rightbarShownPercent > kSidebarOpen;
    const auto spring = [](double response, double damping) { return ui::Animation::spring(response, damping); };

    // Step C1: the first traffic banner for the chat screen.
    std::optional<models::TrafficBanner> traffic;
    // Read only for a chat without messages. A traffic banner found here also rules out the
    // voice-quality banner below.
    if (v.isMessagesEmpty) {
      traffic = message::trafficBannerForScreen(dynamicConfig(*model, message::kTrafficBannerConfig), "chat",
                                                model->log);
    }
    // Step C2: the voice-quality banner, for signed-in users only.
    const bool voiceBanner = gateOn(*model, message::kVoiceQualityBannerGate) && model->showVoiceQualityBanner &&
                             model->showVoiceQualityBanner() && v.signedInWithAccount && !traffic &&
                             !v.isVoicePresented;
    // Step C3: the update banner.
    std::optional<models::UpdateBannerConfig> update = message::updateBannerToShow(
        dynamicConfig(*model, message::kUpdateBannerConfig), model->appVersion, !v.isMessagesEmpty, model->log);

    std::vector<Node> stack;
    const double maxWidth = appui::scaledMetric(ctx, 700);
    // The paddings nest and add up, giving 56 above the banner (6 + 50) and 6 below.
    auto bannerPadding = [](Node banner) {
      return banner.padding(ui::Edge::horizontal, 16)
          .padding(ui::Edge::vertical, 6)
          .padding(ui::Edge::top, 50);
    };
    // A height reserves room at the top of the transcript, and nullopt gives that room back.
    auto topInset = [model](std::optional<double> inset) {
      if (model->setContentAdditionalTopInset) model->setContentAdditionalTopInset(inset);
    };
    if (traffic) {
      stack.push_back(bannerPadding(appui::TrafficBannerView(*traffic, kBannerMetrics)).frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, std::nullopt));
    }
    if (voiceBanner) {
      // The size is read inside the padding, so the inset is the banner's own height. Clearing it
      // on disappearance matters, because the transcript would otherwise stay pushed down after
      // the banner has gone.
      Node banner = appui::readContentSize(message::VoiceQualityBannerView(kBannerMetrics),
                                           [topInset](ui::Size size) { topInset(size.height); })
                        .onDisappear([topInset] { topInset(std::nullopt); });
      // The services go into the environment only when there are some, so no null object is handed
      // down.
      if (model->messageServices) banner = banner.environmentObject(model->messageServices);
      stack.push_back(bannerPadding(banner).accessibilityIdentifier("wordmark.voiceQualityBanner"));
    }
    if (update) {
      // An absent setting counts as false. Only a banner meant to stay above existing messages
      // needs the transcript moved down.
      const bool pushesDown = update->shownEvenWhenHasMessages.value_or(false);
      Node banner = message::UpdateBannerView(*update, {.frame = kBannerMetrics,
                                                        .storePageAddress = model->storePageAddress});
      if (pushesDown) {
        banner = appui::readContentSize(banner, [topInset](ui::Size size) { topInset(size.height); })
                     .onDisappear([topInset] { topInset(std::nullopt); });
      }
      stack.push_back(bannerPadding(banner).frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, std::nullopt));
    }

    // Step 6: the greeting block.
    Node greeting = EmptyNode();
    // The temporary-chat notice takes precedence and, unlike the logo, does not depend on the
    // input being empty.
    if (v.isTemporaryChat) {
      greeting = temporaryChatNotice("This chat won't appear in history and will be fully erased");
    } else if (showLogo) {
      greeting = logo();
    }
    // The block stays in the stack at opacity 0 instead of being removed, so it can fade and keeps
    // its place. The huge maximum height lets it take what the banners leave over, which centres
    // the greeting in that space.
    stack.push_back(VStack({.alignment = ui::HorizontalAlignment::center}, {greeting})
                        .foregroundColor(greetingColor())
                        .opacity(conversationEmpty ? 1 : 0)
                        .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
                        .animation(spring(0.3, 1), conversationEmpty)
                        .animation(spring(0.3, 1), v.isTemporaryChat));

    Node banners = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(stack));
    const auto locale = model->locale;
    // Counting walks the whole text, so it is done only when the number will be shown.
    const std::size_t composedCount = tooLong ? foundation::graphemeCount(composed) : 0;
    Node reader = GeometryReader([banners, tooLong, composedCount, locale, spring](const ui::GeometryProxy& proxy) {
      // The test is strict: a height of 100 hides the banners and the greeting, 101 shows them.
      const bool roomy = proxy.size.height > kMinimumContentHeight;
      // The clear filler only spans the area: the chat beneath it keeps
      // its touches, as only the banners and the notice take their own.
      Node filler = ColorNode(ui::Color::clear())
                        .allowsHitTesting(false)
                        .overlay(banners.opacity(roomy ? 1 : 0).animation(spring(0.25, 1), proxy.size.height),
                                 ui::Alignment::center());
      // The notice is added outside the faded banners, so it remains readable when the area is too
      // low for them.
      return tooLong ? withInputTooLongNotice(filler, composedCount, locale) : filler;
    });
    // Applied outside the reader, so the height tested above already excludes the toolbar: 700
    // points with a toolbar of 120 leave 580.
    reader = reader.padding(ui::Edge::bottom, v.toolbarContentSize.height)
                 .animation(spring(0.25, 1), contentLifted)
                 .opacity(shown.get() ? 1 : 0);

    // Step F: the older model selector, while the control menu is off.
    Node overlay = EmptyNode();
    if (!gateOn(*model, kChatControlMenuGate) && v.isModelSelectorPresented) {
      std::vector<Node> layers;
      // First in the stack and therefore beneath the popover. A tap only asks the model to close;
      // the header's own flag follows when the publisher reports the change.
      layers.push_back(ColorNode(ui::Color::black().opacity(0.05))
                           .ignoresSafeArea()
                           .onTapGesture([model] {
                             if (model->setModelSelectorPresented) model->setModelSelectorPresented(false);
                           })
                           .accessibilityIdentifier("wordmark.modelSelectorDimming"));
      // Without an id or a popover builder the dimming still appears and can be tapped to close.
      const auto namespaceID = model->modelSelectorNamespaceID ? model->modelSelectorNamespaceID() : std::nullopt;
      if (namespaceID && model->modelSelectorPopover) {
        // Using the id as the node's identity makes a different source produce a new popover
        // instead of reusing the state of the old one.
        Node popover = model->modelSelectorPopover(*namespaceID).id(*namespaceID).transition(ui::TransitionKind::opacity);
        if (model->modelSelectorSourceFrame) {
          // Copied so that the closure owns the callback and does not depend on `model` staying
          // alive.
          auto frame = model->modelSelectorSourceFrame;
          popover = anchoredToSource(popover, [frame, id = *namespaceID] { return frame(id); });
        }
        layers.push_back(popover);
      }
      overlay = ZStack(std::move(layers));
    }

    // Added after the toolbar padding, so the dimming also covers the strip reserved for the
    // toolbar. The opacity that follows hides the selector along with the rest while voice mode or
    // the right side bar is showing.
    Node content = reader.overlay(overlay, ui::Alignment::center())
                       .opacity(contentHidden ? 0 : 1)
                       .animation(spring(0.3, 1), contentHidden)
                       .accessibilityIdentifier("wordmark.content");

    // Layer two: the voice-mode screen.
    Node voice = EmptyNode();
    // The voice screen is built even while it is not presented and is merely transparent then,
    // which lets it fade in both directions.
    if (model->voiceContent) {
      voice = model->voiceContent(v.isMessagesEmpty, v.isVoiceConnected)
                  .opacity(v.isVoicePresented ? 1 : 0)
                  .animation(spring(0.3, 1), v.isVoicePresented);
    }

    Node root = ZStack(ui::Alignment::center(), {content, voice})
                    .animation(spring(0.3, 1), v.leftbarShownPercent > kSidebarOpen)
                    .accessibilityIdentifier("wordmark");

    // Step B: the selected conversation now, and the content fading in
    // 0.3 s later.
    root = root.onAppear([model, applyConversation, shown] {
      // Covers a conversation that was selected before the subscription below began.
      if (model->selectedConversation) {
        if (auto c = model->selectedConversation()) applyConversation(*c);
      }
      auto show = [shown] { ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(true); }); };
      if (model->loop) {
        // postAfter takes whole clock ticks, and a duration in fractional seconds does not convert
        // to those implicitly, hence the cast.
        model->loop->postAfter(std::chrono::duration_cast<runtime::Clock::Duration>(
                                   std::chrono::duration<double>(kShownDelay)),
                               show);
      } else {
        // Without a loop nothing can be delayed, so the content fades in at once; otherwise it
        // would stay transparent.
        show();
      }
    });

    root = subscribeShared(root, model, edit, applyConversation);
    root = subscribedTo<double>(root, model->leftbarShownPercent, true,
                              [edit](const double& p) { edit([&](Values& x) { x.leftbarShownPercent = p; }); });
    root = subscribedTo<double>(root, model->rightbarShownPercent, true,
                              [edit](const double& p) { edit([&](Values& x) { x.rightbarShownPercent = p; }); });
    // Within the limit, going from "a" to "ab" leaves `Values` equal and causes no rebuild. Past
    // the limit each added character changes the count, so the notice keeps up.
    root = subscribedTo<std::string>(root, model->currentText, true, [edit](const std::string& text) {
      edit([&](Values& x) {
        x.isInputEmpty = text.empty();
        x.inputTooLongCount = wordmarkInputTooLong(text) ? foundation::graphemeCount(text) : 0;
      });
    });
    // Step D: after voice mode closes, maybe arm the voice-quality banner.
    root = subscribedTo<bool>(root, model->isVoicePresented, false, [edit, values, model](const bool& presented) {
      // Must run before the check below, which reads `wasVoiceShown` back from the state.
      edit([&](Values& x) {
        x.isVoicePresented = presented;
        if (presented) x.wasVoiceShown = true;
      });
      // Goes on only for a closing that follows an opening; a first value of false ends here.
      if (!values.get().wasVoiceShown || presented) return;
      if (!model->conversations) return;
      const auto previous = model->previousConversationId ? model->previousConversationId() : std::nullopt;
      // The time comes from the injected clock if there is one, then the loop's clock, then the
      // system's, so the age limit can be driven by a controlled clock.
      const foundation::Date now = model->now    ? model->now()
                                  : model->loop ? foundation::Date::now(model->loop->clock())
                                                : foundation::Date::fromSystemTime(std::chrono::system_clock::now());
      // Tested before the coin, so a flip is used up only when a banner is really possible.
      if (!voiceQualityDrawDue(model->conversations(), previous, now)) return;
      // Without an injected flip the chance is one half. The generator is seeded once per thread
      // and then reused, since reading the random device for each draw would be needless work.
      const bool heads = model->coinFlip ? model->coinFlip() : [] {
        static thread_local std::mt19937 random{std::random_device{}()};
        return std::bernoulli_distribution(0.5)(random);
      }();
      if (heads && model->armVoiceQualityBanner) model->armVoiceQualityBanner();
    });
    // Step E: the toolbar's model selector, while the control menu is off.
    root = subscribedTo<bool>(root, model->isModelSelectorPresented, false, [edit, model](const bool& presented) {
      // Checked when the event arrives and again in the build, so a gate that turns on while the
      // selector is open hides it at the next build.
      if (gateOn(*model, kChatControlMenuGate)) return;
      // The state change happens inside the animation block, so the popover's opacity transition
      // is animated with it.
      ui::withAnimation(ui::Animation::spring(0.5, 0.85),
                        [&] { edit([&](Values& x) { x.isModelSelectorPresented = presented; }); });
    });
    return root;
  });
}

// The older header shares the state struct, the subscriptions and the banners with `WordmarkView`,
// but adds a progress indicator for conversations still loading. It has no voice-quality banner,
// model selector or side-bar handling, and its logo does not depend on the typed text.
ui::Node OldWordmarkView(WordmarkModel source) {
  auto model = std::make_shared<const WordmarkModel>(std::move(source));
  return Component([model](ui::BuildContext& ctx) {
    auto values = ctx.state<Values>(Values{});
    auto shown = ctx.state<bool>(false);
    auto showProgressView = ctx.state<bool>(false);
    const Values v = values.get();
    auto edit = [values](auto change) {
      // Reads the current state, not the build's snapshot, so updates arriving between two builds
      // do not overwrite each other.
      Values next = values.get();
      change(next);
      if (!(next == values.get())) values.set(next);
    };
    auto applyConversation = [edit](const models::Conversation& c) {
      edit([&](Values& x) {
        x.isMessagesEmpty = c.messages.empty();
        x.shareLinkID = c.shareLinkID;
        x.conversationID = c.conversationID;
      });
    };
    // Together with the emptiness this gives three cases. An id and no messages means loading; no
    // id, no share link and no messages means new; with messages neither flag is set and both the
    // indicator and the greeting are out of sight.
    const bool knownToServer = v.conversationID || v.shareLinkID;
    const bool loading = knownToServer && v.isMessagesEmpty;
    const bool newAndEmpty = !knownToServer && v.isMessagesEmpty;
    const std::string composed = model->compositionText ? model->compositionText() : std::string();
    const bool tooLong = wordmarkInputTooLong(composed);
    const bool layoutKey = v.isTemporaryChat || v.keyboardPresented;
    const auto spring = [](double response, double damping) { return ui::Animation::spring(response, damping); };
    const double maxWidth = appui::scaledMetric(ctx, 700);
    auto topInset = [model](std::optional<double> inset) {
      if (model->setContentAdditionalTopInset) model->setContentAdditionalTopInset(inset);
    };
    // The width limit is outside the padding here, so at the base size a banner gets at most 700 -
    // 32 = 668 points. There is no extra top padding as in the other header.
    auto bannerPadding = [maxWidth](Node banner) {
      return banner.padding(ui::Edge::horizontal, 16)
          .padding(ui::Edge::vertical, 6)
          .frame(std::nullopt, std::nullopt, maxWidth, std::nullopt, std::nullopt, std::nullopt);
    };

    std::vector<Node> column;
    if (v.isMessagesEmpty) {
      if (auto traffic = message::trafficBannerForScreen(dynamicConfig(*model, message::kTrafficBannerConfig),
                                                         "chat", model->log)) {
        column.push_back(bannerPadding(appui::TrafficBannerView(*traffic, kBannerMetrics)));
      }
    }
    if (auto update = message::updateBannerToShow(dynamicConfig(*model, message::kUpdateBannerConfig),
                                                  model->appVersion, !v.isMessagesEmpty, model->log)) {
      const bool pushesDown = update->shownEvenWhenHasMessages.value_or(false);
      Node banner = appui::readContentSize(
                        message::UpdateBannerView(*update, {.frame = kBannerMetrics,
                                                            .storePageAddress = model->storePageAddress}),
                        [topInset, pushesDown](ui::Size size) {
                          // The size is measured for each update banner, but only one that stays
                          // above messages moves the transcript.
                          if (pushesDown) topInset(size.height);
                        })
                        .onDisappear([topInset] { topInset(std::nullopt); });
      column.push_back(bannerPadding(banner));
    }
    // One of the two is built in every case; `newAndEmpty` decides through the opacity whether it
    // can be seen.
    Node centre = v.isTemporaryChat
                      ? temporaryChatNotice("This chat won't appear in your history and will not be used to train models")
                      : logo();
    column.push_back(VStack({.alignment = ui::HorizontalAlignment::center}, {centre})
                         .foregroundColor(greetingColor())
                         .opacity(newAndEmpty ? 1 : 0)
                         .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
                         .animation(spring(0.3, 1), newAndEmpty)
                         .animation(spring(0.3, 1), v.isTemporaryChat));
    Node columnNode = VStack({.alignment = ui::HorizontalAlignment::center}, std::move(column));

    Node progress = EmptyNode();
    if (loading) {
      // A share link takes precedence even when an id is present too, and its indicator fades in
      // without the wait.
      const bool fromShareLink = v.shareLinkID.has_value();
      // The clear filler is what appears when loading starts, so its onAppear runs although the
      // indicator itself is still transparent.
      progress = ColorNode(ui::Color::clear())
                     .overlay(ProgressView().accessibilityIdentifier("wordmark.progress").opacity(
                         showProgressView.get() ? 1 : 0))
                     .onAppear([model, showProgressView, fromShareLink] {
                       auto fadeIn = [showProgressView] {
                         ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { showProgressView.set(true); });
                       };
                       // A server conversation's indicator waits a second.
                       if (fromShareLink || !model->loop) return fadeIn();
                       model->loop->postAfter(std::chrono::seconds(1), fadeIn);
                     })
                     .onDisappear([showProgressView] {
                       ui::withAnimation(ui::Animation::spring(0.15, 1), [&] { showProgressView.set(false); });
                     });
    }
    const auto locale = model->locale;
    const std::size_t composedCount = tooLong ? foundation::graphemeCount(composed) : 0;
    Node reader = GeometryReader([columnNode, progress, tooLong, composedCount, locale, spring](const ui::GeometryProxy& proxy) {
      const bool roomy = proxy.size.height > kMinimumContentHeight;
      // The indicator lies beneath the column and outside its height test, so a low area hides the
      // banners and the greeting but not the indicator.
      Node layers = ZStack(ui::Alignment::center(),
                           {progress, columnNode.opacity(roomy ? 1 : 0).animation(spring(0.25, 1), proxy.size.height)});
      return tooLong ? withInputTooLongNotice(layers, composedCount, locale) : layers;
    });
    // The two opacities multiply: the content is visible only once the initial delay has passed
    // and while voice mode is not presented.
    reader = reader.padding(ui::Edge::bottom, v.toolbarContentSize.height)
                 .animation(spring(0.25, 1), layoutKey)
                 .opacity(shown.get() ? 1 : 0)
                 .opacity(v.isVoicePresented ? 0 : 1)
                 .animation(spring(0.3, 1), v.isVoicePresented)
                 .accessibilityIdentifier("wordmark.content");
    Node voice = EmptyNode();
    if (model->voiceContent) {
      voice = model->voiceContent(v.isMessagesEmpty, v.isVoiceConnected)
                  .opacity(v.isVoicePresented ? 1 : 0)
                  .animation(spring(0.3, 1), v.isVoicePresented);
    }
    Node root = ZStack(ui::Alignment::center(), {reader, voice}).accessibilityIdentifier("wordmark");
    root = root.onAppear([model, applyConversation, shown] {
      if (model->selectedConversation) {
        if (auto c = model->selectedConversation()) applyConversation(*c);
      }
      auto show = [shown] { ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(true); }); };
      // The content must become visible without a loop as well, so the fade then starts
      // immediately.
      if (!model->loop) return show();
      model->loop->postAfter(std::chrono::duration_cast<runtime::Clock::Duration>(
                                 std::chrono::duration<double>(kShownDelay)),
                             show);
    });
    root = subscribeShared(root, model, edit, applyConversation);
    // Here the flag only switches between the two layers; closing voice mode starts no draw for
    // the voice-quality banner.
    root = subscribedTo<bool>(root, model->isVoicePresented, false,
                            [edit](const bool& on) { edit([&](Values& x) { x.isVoicePresented = on; }); });
    return root;
  });
}

}  // namespace zorb::conversation::screen
