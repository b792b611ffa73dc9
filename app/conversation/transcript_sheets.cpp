#include "app/conversation/transcript_sheets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/user_state_source.h"
#include "app/conversation/reasoning/report_issue_sheet.h"
#include "app/conversation/reasoning/report_issue_sheet_model.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/sources_bottom_sheet.h"
#include "app/conversation/response/unified_reasoning_view.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::conversation {

namespace {

// The region part of a locale id ("en_US" -> "US"); none without one.
std::optional<std::string> regionOfLocale(const std::string& localeId) {
  const auto start = localeId.find_first_of("_-");
  if (start == std::string::npos) return std::nullopt;
  std::string rest = localeId.substr(start + 1);
  rest = rest.substr(0, rest.find_first_of("_-.@"));
  const bool isRegion = (rest.size() == 2 && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) ||
                        (rest.size() == 3 && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }));
  if (!isRegion) return std::nullopt;
  return rest;
}

}  // namespace

TranscriptSheets::TranscriptSheets(Dependencies d)
    : screen_(d.screen),
      loop_(d.loop),
      chat_(std::move(d.chat)),
      main_(std::move(d.main)),
      replyCells_(std::move(d.replyCells)),
      dismissKeyboard_(std::move(d.dismissKeyboard)) {}

void TranscriptSheets::addChild(std::shared_ptr<ui::ViewController> child) { screen_.addChild(std::move(child)); }

void TranscriptSheets::presentSheet(std::shared_ptr<ui::ViewController> controller) {
  if (dismissKeyboard_) dismissKeyboard_();
  presentAsSheet(screen_, std::move(controller));
}

std::shared_ptr<reply::ReplyServices> TranscriptSheets::declarativeSheetServices() const {
  auto services = std::make_shared<reply::ReplyServices>();
  services->chat = chat_;
  services->checkGate = replyCells_.checkGate;
  services->parameterStore = replyCells_.parameterStore;
  services->markdown = replyCells_.markdown->views;
  services->cardView = replyCells_.markdown->cardView;
  if (!replyCells_.sources.faviconOrigin.empty()) services->faviconServiceOrigin = replyCells_.sources.faviconOrigin;
  return services;
}

void TranscriptSheets::presentReasoningView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper) {
  auto sheet = std::make_shared<ui::HostingController>(
      reply::UnifiedReasoningViewSheetWrapper(std::move(wrapper)).environmentObject(declarativeSheetServices()));
  presentSheet(sheet);
}

void TranscriptSheets::presentResizable(std::shared_ptr<ui::ViewController> controller) {
  controller->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  ui::SheetPresentation& sheet = controller->sheetPresentationController();
  sheet.detents = {ui::SheetDetent::medium(), ui::SheetDetent::large()};
  sheet.prefersGrabberVisible = true;
  screen_.present(std::move(controller), true);
}

void TranscriptSheets::presentMemories(const models::Conversation* shown, const models::Message& reply) {
  if (!shown || !shown->conversationID) return;
  std::vector<reply::MemoryReference> references;
  references.reserve(reply.memoryReferences.size());
  for (const auto& raw : reply.memoryReferences) references.push_back({.memoryReference = raw, .conversation = std::nullopt});
  auto holder = std::make_shared<std::weak_ptr<ui::ViewController>>();
  auto controller = std::make_shared<ui::HostingController>(
      reply::MemoryReferencesSheet(std::move(references), shown->conversationID, reply.responseID,
                                   [holder] {
                                     if (auto sheet = holder->lock()) sheet->dismiss(true);
                                   })
          .environmentObject(declarativeSheetServices()));
  *holder = controller;
  presentResizable(std::move(controller));
}

void TranscriptSheets::presentSources(const chat::SourcesIDWrapper& request) {
  const chat::SourcesIDWrapper shown = reply::withoutRepeats(request);
  auto controller = std::make_shared<ui::HostingController>(
      reply::SourcesBottomSheet(shown.webResults, shown.posts, shown.selectedSegment).environmentObject(declarativeSheetServices()));
  controller->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  ui::SheetPresentation& sheet = controller->sheetPresentationController();
  if (shown.isCollapsible) {
    sheet.detents = {ui::SheetDetent::medium(), ui::SheetDetent::large()};
  } else {
    sheet.detents = {ui::SheetDetent::custom("sources", [](double maximum) { return maximum * 0.99; })};
  }
  screen_.present(std::move(controller), true);
}

void TranscriptSheets::presentReportIssue(std::optional<models::Message> message, std::optional<models::Survey> survey) {
  std::weak_ptr<chat::ChatViewModel> weakChat = chat_;
  auto holder = std::make_shared<std::weak_ptr<ui::ViewController>>();
  ReportIssueSheetModel::Context context;
  context.loop = &loop_;
  context.backend = chat_->zorbAPI() ? chat_->zorbAPI()->backend() : nullptr;
  context.logEvent = [weakChat](const std::string& name, const foundation::Json& properties,
                                const telemetry::Trackers& trackers) {
    if (auto chat = weakChat.lock()) chat->host().logEvent(name, properties, trackers);
  };
  context.didSendSurveyResults = &chat_->chatConversationManager().didSendSurveyResults;
  context.metadataSources = [weakChat] {
    ReportIssueSheetModel::MetadataSources sources;
    sources.localeRegion = regionOfLocale(foundation::FormatLocale::current().localeId);
    auto chat = weakChat.lock();
    if (!chat) return sources;
    sources.conversationId = chat->conversationsManager()->list().selectedConversation().conversationID;
    if (chat->userManager()) {
      sources.modelId = chat->userManager()->selectedModel.id;
      if (chat->userManager()->cachedProfile) sources.userId = chat->userManager()->cachedProfile->userID;
    }
    return sources;
  };
  context.dismiss = [holder] {
    if (auto sheet = holder->lock()) sheet->dismiss(true);
  };
  ReportIssueSheetModel::Options options;
  options.message = std::move(message);
  options.survey = std::move(survey);
  options.showCategories = !options.survey.has_value();
  options.submitAtBottom = replyCells_.checkGate && replyCells_.checkGate("ios_report_issue_sheet_submit_at_bottom");
  auto model = ReportIssueSheetModel::make(std::move(context), std::move(options));
  auto controller = std::make_shared<ui::HostingController>(ReportIssueSheet(model, [holder] {
    if (auto sheet = holder->lock()) sheet->dismiss(true);
  }));
  *holder = controller;
  presentResizable(std::move(controller));
}

}  // namespace zorb::conversation
