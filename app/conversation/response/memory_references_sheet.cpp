/*
 * Shows the past conversations a reply refers to as a list, with a detail page for each where it
 * can be opened or forgotten. MemoryReferencesSheet creates one MemoryReferencesModel, keeps it in
 * its state, observes it, and starts its load when the view's task runs. The model fetches the
 * memories, then each one's conversation metadata, and ends in finish, which replaces the spinner
 * by rows or a message. Forgetting removes the row at once and puts it back if the request fails.
 * Coroutines hold the model strongly while they run, whereas the sheet's callbacks hold it weakly.
 */
#include "app/conversation/response/memory_references_sheet.h"

#include <algorithm>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend.h"
#include "app/conversation/response/reply_services.h"
#include "app/markdown/markdown_environment.h"
#include "app/markdown/view_contents/legacy_declarative_markdown_view.h"
#include "app/markdown/view_contents/old_markdown_font_group.h"
#include "app/markdown/view_contents/old_renderer.h"
#include "app/session/zorb_model.h"
#include "app/ui/button_view.h"
#include "app/ui/error_alert.h"
#include "app/ui/relative_date_text.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

MemoryReferencesModel::MemoryReferencesModel(std::shared_ptr<ReplyServices> services, std::vector<MemoryReference> input,
                                             std::optional<std::string> currentConversationID,
                                             std::optional<std::string> currentResponseID)
    : services_(std::move(services)),
      input_(std::move(input)),
      currentConversationID_(std::move(currentConversationID)),
      currentResponseID_(std::move(currentResponseID)) {}

// The error is stored before loaded_ flips, so the rebuild that follows sees both. An error does
// not empty references_: rows loaded before it stay and are shown instead of the message.
void MemoryReferencesModel::finish(std::optional<std::string> error) {
  loadError_ = std::move(error);
  ui::withAnimation(ui::Animation::defaultAnimation(), [&] {
    loaded_ = true;
    objectWillChange();
  });
}

void MemoryReferencesModel::loadReferences() {
  ZORB_ASSERT_UI_THREAD();
  // The sheet's task may run again on a later appearance; the flag makes that a no-op. It is not
  // reset after a failure, so a failed load is not repeated by this model.
  if (started_) return;
  started_ = true;
  // An empty input counts as all loaded, so it finishes without a request and the sheet says there
  // are no referenced memories.
  const bool allLoaded = std::all_of(input_.begin(), input_.end(), [](const MemoryReference& r) { return r.conversation.has_value(); });
  // Without a chat, an input still lacking metadata is shown as it came. It cannot be empty then,
  // so the sheet lists its rows and the "No backend" error stays out of sight.
  if (allLoaded || !services_->chat) {
    references_ = input_;
    return finish(allLoaded ? std::nullopt : std::optional<std::string>("No backend"));
  }
  std::vector<std::string> ids;
  for (const auto& r : input_) ids.push_back(r.id());
  // The coroutine lambda takes parameters instead of captures: run is destroyed when this method
  // returns, while the coroutine goes on and would read captures from the dead closure. Parameters
  // are copied into the coroutine's frame, so self and ids stay valid across each co_await.
  auto run = [](std::shared_ptr<MemoryReferencesModel> self, std::vector<std::string> ids) -> runtime::Task<void> {
    auto backend = self->services_->chat->zorbAPI()->backend();
    auto memory = co_await backend->sharing().getMemory(ids);
    if (!memory.ok()) {
      const std::string why = backend::diagnosticDescription(memory.error());
      self->services_->log("Could not get convo metadata: " + why, telemetry::LogLevel::error);
      co_return self->finish(why);
    }
    self->references_.clear();
    // The server's answer replaces the input, so a memory it no longer returns drops out of the
    // list.
    for (const auto& raw : memory.value()) self->references_.push_back({raw, std::nullopt});
    self->objectWillChange();
    // The ids are copied because references_ can change during each co_await below, which would
    // invalidate an iterator over it. Metadata is fetched one id at a time.
    std::vector<std::string> order;
    for (const auto& r : self->references_) order.push_back(r.id());
    for (const auto& id : order) {
      auto metadata = co_await backend->conversations().getConversationMetadata(id);
      if (!metadata.ok()) {
        // The first failure ends the load: with three memories and a failure on the second, the
        // first row has its header and the other two show only their summaries.
        const std::string why = backend::diagnosticDescription(metadata.error());
        self->services_->log("Could not get convo metadata: " + why, telemetry::LogLevel::error);
        co_return self->finish(why);
      }
      // Looked up again after the wait, since the row may have been removed by then.
      auto it = std::find_if(self->references_.begin(), self->references_.end(),
                             [&](const MemoryReference& r) { return r.id() == id; });
      if (it != self->references_.end()) it->conversation = metadata.value();
      self->objectWillChange();
    }
    self->finish(std::nullopt);
  };
  // shared_from_this keeps the model alive until the load ends, even when the sheet has closed; it
  // requires that a shared_ptr owns the model.
  runtime::spawnDetached(services_->chat->loop(), run(shared_from_this(), std::move(ids)));
}

void MemoryReferencesModel::openReferencedConversation(const MemoryReference& reference,
                                                       const std::function<void()>& dismiss) {
  if (dismiss) dismiss();
  if (services_->switchToConversation) services_->switchToConversation(reference.id());
}

void MemoryReferencesModel::forgetReference(const MemoryReference& chosen,
                                            std::function<void(const std::string&)> failed) {
  // A copy: `chosen` may be an element of the list changed below.
  const MemoryReference reference = chosen;
  // The full list from before the removal supplies the row's old position if the deletion fails.
  const auto before = references_;
  std::erase_if(references_, [&](const MemoryReference& r) { return r.id() == reference.id(); });
  objectWillChange();
  services_->logEvent("forget_memory_pressed",
                      {{"memoryConversationID", reference.id()},
                       {"insideConversationID", currentConversationID_.value_or("")},
                       {"currentResponseID", currentResponseID_.value_or("")}},
                      telemetry::allTrackers());
  // Without a chat the row goes from this list only; no deletion is requested.
  if (!services_->chat) return;
  auto run = [](std::shared_ptr<MemoryReferencesModel> self, std::string id, std::vector<MemoryReference> before,
                std::function<void(const std::string&)> failed) -> runtime::Task<void> {
    auto done = co_await self->services_->chat->zorbAPI()->backend()->sharing().deleteMemory(id);
    if (done.ok()) co_return;
    const std::string why = backend::diagnosticDescription(done.error());
    self->services_->log("Could not forget memory: " + why, telemetry::LogLevel::error);
    // The server still remembers it: show the rows again, keeping any
    // other change made meanwhile.
    std::vector<MemoryReference> restored;
    // Walks the old list to keep its order. Starting from [A, B, C], if forgetting B fails after C
    // has gone as well, the list shows [A] and becomes [A, B]: B is the failed id, A is still
    // shown, C is neither.
    for (const auto& r : before) {
      const bool stillShown = std::any_of(self->references_.begin(), self->references_.end(),
                                          [&](const MemoryReference& x) { return x.id() == r.id(); });
      if (r.id() == id || stillShown) restored.push_back(r);
    }
    self->references_ = std::move(restored);
    self->objectWillChange();
    if (failed) failed(backend::readableDescription(done.error()));
  };
  runtime::spawnDetached(services_->chat->loop(), run(shared_from_this(), reference.id(), before, std::move(failed)));
}

// The cap on the visible height is 200, while maxHeight decides only when the fade starts. With
// maxHeight 160, a height of 120 gives 120 and no fade, 180 gives 180 with a fade of 60, and 300
// gives 200 with a fade of about 67. An unmeasured summary counts as 0 and has no fade.
SummaryPreviewFrame summaryPreviewFrame(std::optional<double> measuredHeight, double maxHeight) {
  const double h = measuredHeight.value_or(0);
  SummaryPreviewFrame f;
  f.visibleHeight = std::min(h, 200.0);
  f.fadeHeight = h < maxHeight ? 0 : f.visibleHeight / 3;
  return f;
}

namespace {

// The summary as markdown in `style` (body and table text; table headers
// bold; code blocks monospaced at that size, semibold in the detail). Without
// the app's markdown views it is drawn by the oldest renderer, as a reply's
// text is, so its emphasis still shows rather than its asterisks.
ui::Node summaryText(const std::string& summary, ui::TextStyle style) {
  return Component([summary, style](ui::BuildContext& ctx) -> Node {
    auto services = ctx.environmentObject<ReplyServices>();
    const ui::Font base = ui::Font::preferred(style);
    markdown::MarkdownFontGroup fonts = ctx.environment(markdown::markdownFontGroupKey());
    fonts.body = base;
    fonts.tableBody = base;
    fonts.tableHeader = base.withWeight(ui::FontWeight::bold);
    fonts.codeBlock = ui::Font::monospacedSystemFont(base.pointSize());
    if (style != ui::TextStyle::footnote) fonts.codeBlock = fonts.codeBlock.withWeight(ui::FontWeight::semibold);
    if (!services || !services->markdown || !services->markdown->makeContentLoader) {
      // The old renderer reads its fonts from another environment key, so the four choices are
      // carried over to that group.
      markdown::OldMarkdownFontGroup old = ctx.environment(markdown::oldMarkdownFontGroupKey());
      old.body = fonts.body;
      old.tableBody = fonts.tableBody;
      old.tableHeader = fonts.tableHeader;
      old.codeBlock = fonts.codeBlock;
      return markdown::LegacyDeclarativeMarkdownView<markdown::OldRenderer>{
          std::make_shared<markdown::MarkdownViewModel>(), summary, markdown::MarkdownOptions{}, {}, {}}
          .body()
          .environment(markdown::oldMarkdownFontGroupKey(), old)
          .maxWidth(1e300, ui::Alignment::leading())
          .accessibilityIdentifier("MemorySummaryMarkdown");
    }
    return markdown::RawMarkdownView(*services->markdown, summary, markdown::MarkdownOptions{})
        .environment(markdown::markdownFontGroupKey(), fonts)
        .maxWidth(1e300, ui::Alignment::leading())
        .accessibilityIdentifier("MemorySummaryMarkdown");
  });
}

std::string dateText(const models::ConversationMetadata& c, foundation::Date now) {
  const foundation::Date when = c.modifyTime.value_or(c.createTime);
  return appui::relativeDisplayString(when, now, 0);
}

}  // namespace

ui::Node MemoryReferenceRowView(const MemoryReference& reference, foundation::Date now) {
  std::vector<Node> header;
  // Without metadata the row has no header and consists of the summary alone; with metadata but no
  // title it still shows the date.
  if (const auto& c = reference.conversation) {
    if (c->title) {
      header.push_back(Text(*c->title).fontWeight(ui::FontWeight::bold).lineLimit(1).maxWidth(1e300, ui::Alignment::leading()));
    }
    header.push_back(HStack({.spacing = 6},
                            {Text(dateText(*c, now)).font(ui::Font::preferred(ui::TextStyle::callout)).opacity(0.5),
                             ImageNode(ui::Image::systemNamed("chevron.forward", 13)).opacity(0.25)}));
  }
  const std::string summary = reference.memoryReference.summary;
  // A component of its own gives each row separate state for its measured height. The first build
  // has no height and so no fade; the measurement then sets the state, and the next build adds the
  // fade if the summary is tall enough.
  Node preview = Component([summary](ui::BuildContext& ctx) {
    auto size = ctx.state<std::optional<double>>(std::nullopt);
    const auto frame = summaryPreviewFrame(size.get(), 160);
    // fixedSize in the vertical direction lets the text take its full height, so the measurement
    // is that of the whole summary and not of the part left by the 200-point cap below.
    Node content = appui::readContentSize(summaryText(summary, ui::TextStyle::footnote).fixedSize(false, true),
                                          [size](ui::Size s) {
                                            // Setting the state causes a rebuild, which measures
                                            // again; the comparison ends that cycle once the
                                            // height is stable.
                                            if (size.get() != s.height) size.set(s.height);
                                          });
    std::vector<Node> layers{content};
    if (frame.fadeHeight > 0) {
      layers.push_back(VStack({Spacer(), Rectangle()
                                             .fill(ui::Color::system(ui::SystemColor::systemBackground).withAlphaComponent(0.8))
                                             .frame(std::nullopt, frame.fadeHeight)}));
    }
    // Top alignment lets an overlong summary run out at the bottom, and clipped cuts it there. The
    // 200 has to match the cap in summaryPreviewFrame, or the fade would be sized for a different
    // height.
    return ZStack(ui::Alignment::top(), std::move(layers)).frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 200, ui::Alignment::top()).clipped();
  });
  std::vector<Node> rows;
  if (!header.empty()) rows.push_back(HStack(std::move(header)));
  rows.push_back(preview);
  // The row takes no touches itself, leaving the tap to the button the sheet wraps around it.
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 14}, std::move(rows))
      .padding(ui::Edge::horizontal, 16)
      .padding(ui::Edge::vertical, 20)
      .maxWidth(1e300, ui::Alignment::leading())
      .allowsHitTesting(false)
      .contentShape(ui::ShapeSpec{});
}

ui::Node MemoryReferenceDetailView(const MemoryReference& reference, std::function<void()> openConversation,
                                   std::function<void()> forgotPressed, std::function<void()> dismiss) {
  return Component([reference, openConversation, forgotPressed, dismiss](ui::BuildContext& ctx) {
    auto confirm = ctx.state<bool>(false);
    std::vector<Node> top;
    if (const auto& c = reference.conversation) {
      top.push_back(Button(HStack({.spacing = 10},
                                  {Text(c->title.value_or("Conversation")).fontWeight(ui::FontWeight::bold),
                                   ImageNode(ui::Image::systemNamed("arrow.up.forward", 13))
                                       .frame(26, 26)
                                       .background(Circle().fill(ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white()).withAlphaComponent(0.09)))})
                               .maxWidth(1e300, ui::Alignment::leading()),
                           openConversation)
                        .accessibilityIdentifier("OpenReferencedConversation"));
    }
    Node body = ScrollView(VStack({.spacing = 16},
                                  {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12}, std::move(top)),
                                   Divider(), summaryText(reference.memoryReference.summary, ui::TextStyle::subheadline)})
                               .padding(16));
    // This button only raises the dialog; forgotPressed runs from the dialog's Forget action.
    Node forget = appui::ButtonView([confirm] { confirm.set(true); }, [](bool pressed) {
      return appui::pressedEffect(Text("Forget")
                                      .padding(ui::Edge::horizontal, 16)
                                      .padding(ui::Edge::vertical, 14)
                                      .maxWidth(1e300)
                                      .background(RoundedRectangle(16, true).fill(
                                          ui::Color::system(ui::SystemColor::secondarySystemBackground))),
                                  pressed);
    });
    Node footer = VStack({.spacing = 12},
                         {forget, Text("Forgetting conversations won't delete them from history.")
                                      .font(ui::Font::preferred(ui::TextStyle::caption1))
                                      .multilineTextAlignment(ui::TextAlignment::center)
                                      .opacity(0.5)})
                      .padding(16);
    return body.safeAreaInset(ui::Edge::bottom, footer)
        .confirmationDialog("Forget Conversation?", confirm.binding(),
                            {{"Forget", ui::AlertButton::Role::destructive,
                              [forgotPressed, dismiss] {
                                // The deletion is started before the page is left. In the sheet
                                // this dismiss goes back to the list and does not close the sheet.
                                if (forgotPressed) forgotPressed();
                                if (dismiss) dismiss();
                              }},
                             {"Cancel", ui::AlertButton::Role::cancel, nullptr}},
                            "Zorb will stop referencing this conversation");
  });
}

ui::Node MemoryReferencesSheet(std::vector<MemoryReference> input, std::optional<std::string> currentConversationID,
                               std::optional<std::string> currentResponseID, std::function<void()> dismiss) {
  return Component([input, currentConversationID, currentResponseID, dismiss](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    struct Holder {
      std::shared_ptr<MemoryReferencesModel> model;
    };
    // An initial value is passed to state on every build, so making the model there would create
    // an unused one each time. The cheap holder is passed instead and the model is made once;
    // later changes to input or the ids do not reach it.
    auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    if (!holder->model) {
      holder->model = std::make_shared<MemoryReferencesModel>(services, input, currentConversationID, currentResponseID);
    }
    auto model = holder->model;
    ctx.observe(model);
    auto selected = ctx.state<std::optional<MemoryReference>>(std::nullopt);
    const foundation::Date now = foundation::Date::now(services->chat ? services->chat->loop().clock()
                                                                      : runtime::RealClock::shared());
    ui::Window* windowPtr = ctx.window();
    std::weak_ptr<ui::View> window = windowPtr ? windowPtr->sharedSelf() : nullptr;

    Node title = HStack({Text("Referenced Conversations").fontWeight(ui::FontWeight::bold),
                         Text("beta")
                             .font(ui::Font::preferred(ui::TextStyle::caption2))
                             .fontWeight(ui::FontWeight::semibold)
                             .foregroundColor(ui::Color::dynamic(ui::Color::fromRGB24(0x3C4653), ui::Color::fromRGB24(0xD6DAE3)))
                             .padding(ui::Edge::horizontal, 6)
                             .padding(ui::Edge::vertical, 2)
                             .background(Capsule().stroke(ui::Color::dynamic(ui::Color::fromRGB24(0x3C4653), ui::Color::fromRGB24(0xD6DAE3))))})
                     .padding(ui::Edge::top, 12);

    Node content;
    // The selection is a copy of the reference and is tested first, so the detail page stays even
    // if the list changes beneath it.
    if (const auto& sel = selected.get()) {
      auto reference = *sel;
      std::weak_ptr<MemoryReferencesModel> weak = model;
      auto back = [selected] { selected.set(std::nullopt); };
      content = VStack({HStack({Button(ImageNode(ui::Image::systemNamed("arrow.backward", 17)), back)
                                    .accessibilityLabel("Back"),
                                Spacer()})
                            .padding(ui::Edge::horizontal, 16),
                        MemoryReferenceDetailView(
                            reference,
                            [weak, reference, dismiss] {
                              if (auto m = weak.lock()) m->openReferencedConversation(reference, dismiss);
                            },
                            [weak, reference, window] {
                              if (auto m = weak.lock()) {
                                // The page may already have gone back to the list when a failure
                                // comes in, so the alert goes to the window, which is held weakly
                                // because the request can outlast it.
                                m->forgetReference(reference, [window](const std::string& message) {
                                  appui::presentErrorAlert(static_cast<ui::Window*>(window.lock().get()), message);
                                });
                              }
                            },
                            back)});
    } else if (!model->loaded()) {
      content = ColorNode(ui::Color::clear()).overlay(ProgressView()).maxWidth(1e300).frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300);
    } else if (!model->memoryReferences().empty()) {
      // Rows take precedence over a load error, so a list whose metadata came only in part is
      // still shown.
      std::vector<Node> rows;
      for (const auto& r : model->memoryReferences()) {
        // The memory's id identifies the row, so that a row's state, such as its measured height,
        // follows its memory when another row is removed.
        rows.push_back(Button(MemoryReferenceRowView(r, now), [selected, r] { selected.set(r); })
                           .foregroundColor(ui::Color::system(ui::SystemColor::label))
                           .id(r.id()));
        rows.push_back(Divider());
      }
      content = ScrollView(VStack({.spacing = 0}, std::move(rows)).padding(ui::Edge::top, 12));
    } else {
      const bool failed = model->loadError().has_value() && model->memoryReferences().empty();
      content = ColorNode(ui::Color::clear())
                    .overlay(Text(failed ? MemoryReferencesModel::kLoadFailedText : "No referenced memories").opacity(0.5))
                    .maxWidth(1e300)
                    .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300);
    }
    std::weak_ptr<MemoryReferencesModel> weak = model;
    // The title is centred in the room the close button leaves, as a bar's
    // principal item is when it cannot be centred in the whole bar, so that
    // a long title never runs under the button.
    constexpr double kBarItemRoom = 16 + 30 + 8;
    // Padding of 16 before the title and 54 after it puts its centre 19 points to the leading side
    // of the bar's centre: (54 - 16) / 2. The button is an overlay, so it takes no room itself and
    // the padding has to provide it.
    return VStack({title.maxWidth(1e300)
                       .padding(ui::EdgeInsets{0, 16, 0, kBarItemRoom})
                       .overlay(HStack({Spacer(), appui::ToolbarDismissButton(true, dismiss).padding(ui::Edge::trailing, 16)}),
                                ui::Alignment::trailing()),
                   content})
        .task([weak] {
          if (auto m = weak.lock()) m->loadReferences();
        });
  });
}

}  // namespace zorb::conversation::reply
