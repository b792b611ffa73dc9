/*
 * Builds sample screens of the reply views from fixed messages, so that their states can be looked
 * at without a conversation running. State samples mount a whole ZorbMessageView over a
 * two-message conversation, while body samples place single views directly and supply the
 * environment objects themselves. Both kinds are lists of a name and a node, which the screen
 * functions stack in a scroll view or search by name. The menu screens draw a hand-made panel from
 * menu elements under a mounted reply. replySampleScreens ties a selection of these to public
 * names, so a sample's name has to stay the same in both places.
 */
#include "app/conversation/response/reply_gallery.h"

#include <memory>
#include <vector>

#include "app/chat/chat_errors.h"
#include "app/conversation/response/action_bar_layout.h"
#include "app/conversation/response/email_verification_view.h"
#include "app/conversation/response/feedback_view.h"
#include "app/conversation/response/image_streaming_view.h"
#include "app/conversation/response/karaoke_view.h"
#include "app/conversation/response/sources_bottom_sheet.h"
#include "app/conversation/response/sources_view.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "app/conversation/response/reasoning_view.h"
#include "app/conversation/response/thinking_preview_view.h"
#include "app/conversation/response/loading_dots.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/conversation/response/rate_limit_notice_view.h"
#include "app/conversation/response/reply_text_view.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/rpc/code.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;
using State = models::Message::State;

namespace {

// The parent ID must match the ID of the prompt that mounted() puts in the conversation. The reply
// starts hydrated; a sample that wants the placeholder clears that afterwards.
models::Message reply(std::string id, State state, std::string text = {}) {
  models::Message m;
  m.localID = std::move(id);
  m.parentLocalID = "prompt";
  m.sender = models::Sender::zorb;
  m.isHydrated = true;
  m.state = std::move(state);
  m.message = std::move(text);
  return m;
}

// Puts the reply after a fixed prompt, so it is the last message of the list handed to the
// conversation. The view gets a new message model for each call, while the services may be shared
// between samples.
ui::Node mounted(const models::Message& m, std::shared_ptr<ReplyServices> services) {
  models::Message prompt;
  prompt.localID = "prompt";
  prompt.message = "Plan a trip over the Alps";
  models::Conversation conversation({}, {prompt, m}, {});
  return ZorbMessageView(conversation, m.localID)
      .environmentObject(ZorbMessageViewModel::create(m))
      .environmentObject(std::move(services));
}

// The RPC domain makes the flags treat this as a remote error, so its message also goes through
// the backend error kind detection. The code travels as a plain integer.
Error rpcError(rpc::Code code, std::string message) {
  return Error(chat::kRpcErrorDomain, std::move(message), static_cast<int>(code));
}

// One research item with a single step, holding one section of two summary lines and two web
// results. The reasoning samples use it too, so a change here shows in several places.
models::PlumbexItem researchItem() {
  models::PlumbexItem item;
  item.id = "i1";
  item.header = "Alpine passes";
  models::PlumbexItem::Step step;
  step.id = 1;
  models::PlumbexItem::Step::Section section;
  section.id = "s1";
  section.summaryLines = {"Compared the Brenner and Gotthard routes", "Checked seasonal closures"};
  step.sections.push_back(section);
  step.webSearchResults.push_back({.url = "https://example.com/passes", .title = "Alpine passes"});
  step.webSearchResults.push_back({.url = "https://example.com/closures", .title = "Road closures"});
  item.steps.push_back(step);
  return item;
}

// A picture for a sample's generated image: a soft diagonal gradient, drawn
// here because the samples' image addresses name no server.
ui::Image samplePicture(const std::string& url) {
  // The blend t runs along the diagonal from 0 at the top left corner to 558/560 at the bottom
  // right. The factors keep each channel within a byte: red, for example, goes from 90 towards
  // 210, or from 240 down towards 150 in the second variant.
  const int width = 320, height = 240;
  ui::PixelBuffer px(width, height);
  // An address containing "b.png" gets the second colouring, so that two pictures side by side can
  // be told apart; other addresses share the first.
  const bool second = url.find("b.png") != std::string::npos;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double t = (x + y) / static_cast<double>(width + height);
      px.set(x, y, {static_cast<std::uint8_t>(second ? 240 - 90 * t : 90 + 120 * t), static_cast<std::uint8_t>(140 + 60 * t),
                    static_cast<std::uint8_t>(second ? 120 + 80 * t : 230 - 70 * t), 255});
    }
  }
  return ui::Image::fromPixels(std::move(px), 1, url);
}

// Reply services whose image loader answers every image address with its
// sample picture at once.
std::shared_ptr<ReplyServices> sampleImageServices() {
  auto services = std::make_shared<ReplyServices>();
  services->imageRequest = [](const std::string& url) { return std::optional(image::ImageRequest{.url = url}); };
  // The callback runs before loadImage returns, so the picture is there without waiting for a
  // network or a later turn of the loop. The address of the request is what picks the colouring.
  services->loadImage = [](image::ImageRequest request, std::function<void(Result<ui::Image>)> done) {
    done(samplePicture(request.url));
  };
  return services;
}

}  // namespace

// Each sample has its own name and reply ID. The names serve as keys for replyStateScreen, so
// renaming one here means renaming it in replySampleScreens as well.
std::vector<ReplySample> replyStateSamples() {
  auto services = std::make_shared<ReplyServices>();
  auto pictures = sampleImageServices();
  std::vector<ReplySample> out;
  models::Message placeholder = reply("placeholder", State::loading());
  // Apart from its ID, this is the one difference from the "loading" sample below: same state, but
  // not hydrated.
  placeholder.isHydrated = false;
  out.push_back({"placeholder", mounted(placeholder, services)});
  out.push_back({"loading", mounted(reply("loading", State::loading()), services)});

  models::Message research = reply("research", State::finished(),
                                   "The **Brenner Pass** is open all year; the Gotthard road closes in winter.");
  // A finished reply that has both an answer and a research item, so the two appear together.
  research.plumbexItems = {researchItem()};
  research.plumbexPreset = "deeper";
  research.plumbexAssistantString = "Comparing the main passes";
  out.push_back({"content-with-research", mounted(research, services)});

  // A message limit, not the storage quota (which is also an upload's failure).
  out.push_back({"rate-limited", mounted(reply("rate", State::failed(rpcError(rpc::Code::resourceExhausted, "User exceeds their message limit"))), services)});
  // The message is empty, so there is no wording in it to match; a timeout has to be recognised
  // from what the display text makes of the code.
  out.push_back({"timed-out", mounted(reply("timeout", State::failed(rpcError(rpc::Code::deadlineExceeded, ""))), services)});
  // Moderation is recognised by the words "Content Moderated" in the display text, not by the
  // code, so this wording must stay as it is.
  out.push_back({"moderated", mounted(reply("moderated", State::failed(rpcError(rpc::Code::internal, "Content Moderated"))), services)});
  // The reply has partial text besides its error, which shows an interrupted answer and not an
  // empty failure.
  out.push_back({"offline", mounted(reply("offline", State::failed(rpcError(rpc::Code::unavailable, "no route")), "Half an answer"), services)});
  // The domain "stream" is not one of the two remote domains, so the e-mail check is skipped for
  // this error.
  out.push_back({"other-error", mounted(reply("other", State::failed(Error("stream", "The stream broke"))), services)});
  out.push_back({"action-bar", mounted(reply("done", State::finished(), "Take the Brenner Pass."), services)});

  // Two images in progress at different points, 40 % and 70 %. They are mounted with the default
  // services, not with the ones that answer with sample pictures.
  models::Message streaming = reply("streaming-images", State::inProgress());
  streaming.generatedImages = {{.id = "a", .url = "https://images.example/a.png", .progress = 0.4},
                               {.id = "b", .url = "https://images.example/b.png", .progress = 0.7}};
  out.push_back({"images-streaming", mounted(streaming, services)});
  // Starts as a copy, so it keeps the two images with their partial progress and adds a moderated
  // third. It takes its own ID and a finished state, and its pictures come from the sample loader.
  models::Message veiled = streaming;
  veiled.localID = "veiled-images";
  veiled.state = State::finished();
  veiled.generatedImages.push_back({.id = "c", .url = "https://images.example/c.png", .moderated = true});
  out.push_back({"images-veiled", mounted(veiled, pictures)});
  models::Message finished = reply("one-image", State::finished());
  // No progress is set, which the flags read as a complete image; the target ratio of 1.0 asks for
  // a square.
  finished.generatedImages = {{.id = "a", .url = "https://images.example/a.png"}};
  finished.imageGenerationTargetAspectRatio = 1.0;
  out.push_back({"image-finished", mounted(finished, pictures)});
  return out;
}

ui::Node replyStatesScreen() {
  std::vector<ui::Node> rows;
  for (auto& sample : replyStateSamples()) {
    rows.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                          {Text(sample.name).font(ui::Font::preferred(ui::TextStyle::caption1)).opacity(0.5).padding(ui::Edge::horizontal, 16),
                           sample.node}));
  }
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, std::move(rows)));
}

// Builds the whole list of samples and returns the one with this name, with a spacer below that
// keeps it at the top. An unknown name gives an empty node, so a misspelling shows as a blank
// screen.
ui::Node replyStateScreen(const std::string& name) {
  for (auto& sample : replyStateSamples()) {
    if (sample.name == name) return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, {sample.node, Spacer()});
  }
  return EmptyNode();
}

namespace {

// A menu as the system draws it: a rounded panel of rows (title, then the
// symbol at the trailing edge), inline sections parted by a wide gap.
ui::Node menuPanel(const std::vector<ui::MenuElement>& elements) {
  // Rows, hairlines and gaps all go into this one list, so "is it empty" answers whether a
  // separator is needed. An action A followed by a section of B and C gives five entries: A, gap,
  // B, hairline, C.
  std::vector<ui::Node> rows;
  auto addAction = [&rows](const ui::MenuAction& a) {
    if (!rows.empty()) rows.push_back(Divider());
    std::vector<ui::Node> row{Text(a.title).font(ui::Font::preferred(ui::TextStyle::body)), Spacer()};
    if (!a.imageName.empty()) row.push_back(ImageNode(ui::Image::systemNamed(a.imageName, 17)));
    rows.push_back(HStack({.spacing = 8}, std::move(row)).padding(ui::EdgeInsets{11, 16, 11, 16}));
  };
  for (const auto& element : elements) {
    if (const auto* action = std::get_if<ui::MenuAction>(&element)) {
      addAction(*action);
      continue;
    }
    // What is not an action is taken to be a section; std::get throws if the element holds
    // something else.
    const auto& section = std::get<std::shared_ptr<ui::Menu>>(element);
    // A section that opens the menu gets no gap above it.
    if (!rows.empty()) {
      rows.push_back(Rectangle().fill(ui::Color::system(ui::SystemColor::separator).withAlphaComponent(0.6)).frame(std::nullopt, 8));
    }
    // Cleared by the first action drawn, after which addAction puts its hairline before each
    // further row. Children that are not actions are passed over, so a menu nested inside a
    // section is not drawn.
    bool first = true;
    for (const auto& child : section->children) {
      if (const auto* action = std::get_if<ui::MenuAction>(&child)) {
        if (first) {
          // The section's first row follows the gap without a hairline.
          std::vector<ui::Node> row{Text(action->title).font(ui::Font::preferred(ui::TextStyle::body)), Spacer()};
          if (!action->imageName.empty()) row.push_back(ImageNode(ui::Image::systemNamed(action->imageName, 17)));
          rows.push_back(HStack({.spacing = 8}, std::move(row)).padding(ui::EdgeInsets{11, 16, 11, 16}));
        } else {
          addAction(*action);
        }
        first = false;
      }
    }
  }
  // The width is fixed while the height follows the rows. The shadow is applied after the clip
  // shape, outside it, so the rounded clip does not cut it off.
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows))
      .frame(250, std::nullopt)
      .background(RoundedRectangle(13, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)))
      .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 13, .continuous = true})
      .shadow(ui::Color::black().withAlphaComponent(0.2), 20, 0, 6)
      .accessibilityIdentifier("ReplyMenuPanel");
}

// The reply under both menu screens. It has a response ID, which the plain "action-bar" sample
// does not.
models::Message barReply() {
  models::Message m = reply("done", State::finished(), "Take the Brenner Pass.");
  m.responseID = "resp-1-model";
  return m;
}

// Draws the reply with its action bar and the panel below it. The leading inset moves the panel
// sideways, since nothing here ties it to the position of a button.
ui::Node withMenu(ui::Node menu, double leading) {
  auto services = std::make_shared<ReplyServices>();
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                {mounted(barReply(), services), menu.padding(ui::Edge::leading, leading), Spacer()});
}

}  // namespace

ui::Node replyMoreActionsMenuScreen() {
  const models::Message m = barReply();
  ActionBarInputs in;
  // The inputs hold a pointer to the message, so m has to stay alive while compute runs.
  in.message = &m;
  in.conversationID = "conv-1";
  in.canPostToVane = true;
  const ActionBarLayout bar = ActionBarLayout::compute(in);
  std::vector<ui::MenuElement> elements;
  // The entries come from a layout computed here and not from the mounted reply's bar, so the menu
  // follows the inputs above. Each action gets a title, a symbol and an empty handler, because the
  // panel is there to be looked at.
  for (MoreActionsEntry entry : moreActionsEntries(bar, true, true)) {
    ui::MenuAction action = ui::MenuAction::make(moreActionsEntryTitle(entry), [] {});
    action.imageName = moreActionsEntrySymbol(entry);
    elements.push_back(std::move(action));
  }
  return withMenu(menuPanel(elements), 130);
}

ui::Node replyFeedbackMenuScreen() {
  auto services = std::make_shared<ReplyServices>();
  models::Message m = barReply();
  // The web result is set on the message given to FeedbackActions. The reply drawn above the menu
  // is a new barReply() without it.
  m.webResults = {{.url = "https://alps.example/brenner"}};
  // The callbacks are stubs: the first answers with no value and the other two do nothing, since
  // the elements are just listed and drawn.
  FeedbackActions actions(services, m, [] { return std::nullopt; }, [](auto) {}, [] {});
  return withMenu(menuPanel(actions.negativeFeedbackMenuElements()), 60);
}

std::vector<ReplySample> replyBodySamples() {
  auto services = std::make_shared<ReplyServices>();
  auto signedIn = std::make_shared<ReplyServices>();
  // Differs from the default services in this answer alone. The two rate-limit samples use the
  // same failed message, so what differs between them comes from the sign-in state.
  signedIn->isSignedIn = [] { return true; };
  auto model = std::make_shared<markdown::MarkdownViewModel>();
  models::Message prompt;
  prompt.localID = "prompt";
  // The text mixes a heading, bold, italics, a list and inline code, so one sample passes through
  // several kinds of markdown block.
  models::Message answer = reply("answer", State::finished(),
                                 "## Crossing the Alps\n\nThe **Brenner Pass** is open all year; the *Gotthard* road "
                                 "closes in winter.\n\n- Brenner: 1,370 m\n- Gotthard: 2,106 m\n\nUse `A13` south.");
  models::Conversation conversation({}, {prompt, answer}, {});
  // The e-mail view gets this services object in its environment, where the other views get
  // ReplyServices.
  auto email = std::make_shared<EmailVerificationServices>();
  email->email = [] { return std::optional<std::string>("ada@example.com"); };
  models::Message uploading = reply("uploading", State::loading(State::LoadingState::uploadingFiles));
  models::Message tooLarge = reply("large", State::failed(Error("file", "The file is larger than 50 MB.")));
  models::Message failed = reply("failed", State::failed(Error("stream", "The stream broke")));
  std::vector<ReplySample> out;
  out.push_back({"text", TextViewWrapper(model, conversation, answer.localID, answer.message, 12, 0.1, [] {})
                             .environmentObject(services)});
  out.push_back({"loading-label", LoadingDots(uploading, true, 22).padding(ui::Edge::horizontal, 22).environmentObject(services)});
  out.push_back({"big-retry", BigRetryButton(failed).padding(ui::Edge::horizontal, 16).environmentObject(services)});
  out.push_back({"retry-on-error", RetryOnErrorView(failed).padding(ui::Edge::horizontal, 16).environmentObject(services)});
  out.push_back({"file-too-large", FileSizeLimitErrorView(tooLarge).padding(ui::Edge::horizontal, 16).environmentObject(services)});
  out.push_back({"rate-limit-signed-in", RateLimitView(failed).environmentObject(signedIn)});
  out.push_back({"rate-limit-anonymous", RateLimitView(failed).environmentObject(services)});
  out.push_back({"email-verification", EmailVerificationView().environmentObject(email)});

  models::Message cited = reply("cited", State::finished(), "Both passes are open in summer.");
  // Six results with one address given twice, so five distinct ones: the list covers both a
  // repeated source and a longer row of them.
  for (const char* url : {"https://alps.example/brenner", "https://roads.example/gotthard", "https://alps.example/brenner",
                          "https://maps.example/", "https://weather.example/alps", "https://news.example/closures"}) {
    cited.webResults.push_back({.url = url});
  }
  models::Post post;
  post.postId = "p1";
  post.profileImageUrl = "https://pbs.example/ada_normal.jpg";
  // The same post twice, again to show a repeated source. These are copies, so the name and text
  // given to post further down do not reach them; the sheets use the filled-in one.
  cited.vanePosts = {post, post};
  out.push_back({"sources", SourcesView(cited.webResults, cited.vanePosts, 16).environmentObject(services)});
  post.name = "Ada";
  post.text = "Brenner was clear this morning; chains needed above 1,300 m.";
  // The titles are added after the "sources" sample was pushed and before the sheets are made,
  // which list the pages by title.
  for (auto& r : cited.webResults) r.title = "Alpine road report";
  // The last argument picks the tab: 0 opens on the pages, 1 on the posts. The content of both
  // sheets is the same.
  out.push_back({"sources-sheet-pages", SourcesBottomSheet(cited.webResults, {post}, 0).environmentObject(services)});
  out.push_back({"sources-sheet-posts", SourcesBottomSheet(cited.webResults, {post}, 1).environmentObject(services)});

  // A picture that streams in once the view is on screen: the partial
  // picture reaches 40 % (the tint of one image in progress), or fails.
  auto streamed = [services](StreamingImage next) {
    models::Message streaming = reply("streaming", State::inProgress());
    streaming.generatedImages = {{.id = "a", .progress = next.progress}};
    return Component([next](ui::BuildContext& ctx) {
             // Starts with no picture, no error and zero progress, and takes the real input once
             // on screen. The view therefore sees a change, as it would during streaming, and not
             // a finished first state.
             auto input = ctx.state<StreamingImage>(StreamingImage{std::nullopt, std::nullopt, 0.0});
             return ImageStreamingView(input.get(), 0.9).onAppear([input, next] { input.set(next); });
           })
        .frame(300, 300)
        .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true})
        .padding(ui::Edge::horizontal, 16)
        .environmentObject(ZorbMessageViewModel::create(streaming))
        .environmentObject(services);
  };
  const ui::Image partial = ui::Image::systemNamed("photo", 300);
  // A fixed start keeps the finished samples the same on each run, since their end is counted from
  // it: 42 seconds for the card and 180 seconds, exactly 3 minutes, for the sheet. Samples without
  // an end are still thinking.
  const foundation::Date start = foundation::Date::fromReferenceSeconds(790000000);
  models::Message thinking = reply("thinking", State::inProgress());
  thinking.thinkingMessage = "The user wants to cross the Alps by car. **Brenner** is open all year; Gotthard closes.";
  out.push_back({"reasoning-card", UnifiedReasoningView(thinking, {}, {}, {}, false, start, std::nullopt).environmentObject(services)});
  out.push_back({"reasoning-card-done",
                 UnifiedReasoningView(thinking, {researchItem()}, {}, {}, true, start,
                                      foundation::Date::fromReferenceSeconds(790000000 + 42))
                     .environmentObject(services)});
  out.push_back({"reasoning-sheet-text",
                 UnifiedReasoningViewSheet(thinking.thinkingMessage, {}, false, start, std::nullopt).environmentObject(services)});
  out.push_back({"reasoning-sheet-research",
                 UnifiedReasoningViewSheet(thinking.thinkingMessage, {researchItem()}, true, start,
                                           foundation::Date::fromReferenceSeconds(790000000 + 180))
                     .environmentObject(services)});
  // The thinking card in its three looks; the expanded one shows the
  // whole thinking text under the row.
  auto thinkingCard = [services, thinking](bool finished, bool expanded, std::string header) {
    ThinkingPreview card;
    card.isFinished = finished;
    card.isExpanded = expanded;
    card.header = std::move(header);
    card.content = justText(*thinking.thinkingMessage);
    // Set directly and not through the gate that ReasoningView asks. No action is given either, so
    // the expanded argument alone decides which look is drawn.
    card.showChevron = true;
    card.description = [expanded]() -> Node {
      return expanded ? EmptyNode() : Text("Tap to read my mind").lineLimit(1).opacity(0.5).font(ui::Font::preferred(ui::TextStyle::subheadline));
    };
    card.expandedContent = [] { return ReasoningMessageViewLatex().padding(ui::Edge::bottom, 16).maxWidth(1e300, ui::Alignment::leading()); };
    // The expanded text takes its paragraphs from the model in the environment, not from the card,
    // so the model is needed besides the services.
    auto model = ZorbMessageViewModel::create(thinking);
    return ThinkingPreviewView(std::move(card)).padding(ui::Edge::horizontal, 16).environmentObject(model).environmentObject(services);
  };
  out.push_back({"thinking-card", thinkingCard(false, false, "Thinking for 5 seconds")});
  out.push_back({"thinking-card-expanded", thinkingCard(false, true, "Thinking for 5 seconds")});
  out.push_back({"thinking-card-done", thinkingCard(true, false, "Thought for 12 seconds")});
  models::Message voice = reply("voice", State::inProgress(), "The Brenner Pass is open");
  voice.isVoice = true;
  // The message holds just the beginning of the transcript, so the sample shows speech that has
  // got part of the way.
  voice.fullTranscript = "The Brenner Pass is open all year, while the Gotthard road closes in winter.";
  out.push_back({"karaoke", KaraokeView(voice).padding(ui::Edge::horizontal, 16)});
  out.push_back({"image-mid-reveal", streamed({partial, std::nullopt, 0.4})});
  // The error comes with the same partial picture and progress as the sample before, so the two
  // differ in the error alone.
  out.push_back({"image-error", streamed({partial, std::string("Image generation failed"), 0.4})});
  return out;
}

ui::Node replyBodyScreen() {
  std::vector<ui::Node> rows;
  for (auto& sample : replyBodySamples()) {
    // Each sample clipped to its row: the sheets' backgrounds reach past
    // their frames to the window's edges and would cover the others.
    rows.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                          {Text(sample.name).font(ui::Font::preferred(ui::TextStyle::caption1)).opacity(0.5).padding(ui::Edge::horizontal, 16),
                           sample.node})
                       .clipped());
  }
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12}, std::move(rows)));
}

namespace {

// Three cases: a titled conversation, one without a title under a long summary, and one whose
// metadata is absent. The order matters, because the detail screen takes the first and the sheet
// screen drops the last.
std::vector<MemoryReference> sampleReferences() {
  models::ConversationMetadata trip;
  trip.conversationId = "c1";
  trip.title = "Trip to Lisbon";
  trip.createTime = models::Date::fromReferenceSeconds(790000000);
  models::ConversationMetadata untitled;
  untitled.conversationId = "c2";
  untitled.createTime = models::Date::fromReferenceSeconds(780000000);
  std::string longSummary;
  // Repeated twelve times to get a summary too long for a line or two.
  for (int i = 0; i < 12; ++i) longSummary += "You compared budget airlines and trains between Porto and Lisbon. ";
  return {{{"c1", "You planned **three days** in Lisbon with a day trip to Sintra."}, trip},
          {{"c2", longSummary}, untitled},
          {{"c3", "A summary whose conversation has not loaded."}, std::nullopt}};
}

}  // namespace

ui::Node memoryReferencesScreen() {
  auto refs = sampleReferences();
  refs.pop_back();  // every shown reference loaded: no request is made
  return MemoryReferencesSheet(refs, "current", "response").environmentObject(std::make_shared<ReplyServices>());
}

ui::Node memoryReferenceDetailScreen() {
  // Uses the titled reference with its metadata present. The three handlers are empty, so tapping
  // changes nothing.
  return MemoryReferenceDetailView(sampleReferences()[0], [] {}, [] {}, [] {});
}

// The table stores functions and not nodes, so a sample is built when its screen is asked for. The
// string inside each lambda is a name from replyStateSamples, which is the public name without
// "reply-".
std::vector<ui::SampleScreen> replySampleScreens() {
  return {
      {"reply-states", conversation::reply::replyStatesScreen,
       "every reply state one after another on one page"},
      {"reply-body", conversation::reply::replyBodyScreen,
       "a reply body with every kind of block at once"},
      {"reply-placeholder", [] { return conversation::reply::replyStateScreen("placeholder"); },
       "the placeholder before the first token, which passes as it shows"},
      {"reply-loading", [] { return conversation::reply::replyStateScreen("loading"); },
       "a moment of the loading animation"},
      {"reply-content-with-research", [] { return conversation::reply::replyStateScreen("content-with-research"); },
       "a reply's content under a fixed research summary"},
      {"reply-action-bar", [] { return conversation::reply::replyStateScreen("action-bar"); },
       "the action bar alone, without the reply above it"},
      {"reply-more-actions-menu", conversation::reply::replyMoreActionsMenuScreen,
       "the more-actions menu in each of its variants at once"},
      {"reply-feedback-menu", conversation::reply::replyFeedbackMenuScreen,
       "the feedback menu in each of its states at once"},
      {"reply-images-streaming", [] { return conversation::reply::replyStateScreen("images-streaming"); },
       "a moment of a picture streaming in, which passes as it shows (\"drawimages\" streams it in the app)"},
      {"reply-image-finished", [] { return conversation::reply::replyStateScreen("image-finished"); },
       "a finished picture in a reply, without the conversation around it"},
  };
}

}  // namespace zorb::conversation::reply
