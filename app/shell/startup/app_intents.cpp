#include "app/shell/startup/app_intents.h"

#include "api/backend/zorb_backend.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/foundation/unicode_text.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.decl.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

bool isSpokenTag(const std::string& tag) {
  static constexpr std::string_view kSilent[] = {"heartbeat", "header", "summary", "decision", "raw_function_result",
                                                 "function", "final"};
  if (tag == "assistant") return true;
  for (auto silent : kSilent) {
    if (tag == silent) return false;
  }
  return true;
}

}  // namespace

runtime::Task<IntentResult> AskZorbIntent::perform(ValueRequest askUser) {
  auto session = deps_.session;
  auto users = deps_.users;
  if (!session || !users) co_return IntentResult{kAskZorbFailed, std::nullopt};
  session->refreshAuthStatus();
  auto credentials = session->credentials.value();
  if (!credentials || !credentials->isAuthed()) {
    auto signedIn = co_await session->setUpAuthlessCredentials();
    if (session::failureOf(signedIn) || !session->credentials.value()) co_return IntentResult{kAskZorbFailed, std::nullopt};
  }
  std::optional<std::string> conversationID;
  std::string parentResponseID;
  std::string prompt = kAskZorbFirstPrompt;
  while (true) {
    auto question = co_await askUser(prompt);
    if (!question) co_return IntentResult{std::nullopt, std::string("no answer was given")};
    if (!conversationID) {
      auto created = co_await session->createConversation("normal", false);
      if (const auto* error = session::failureOf(created)) co_return IntentResult{std::nullopt, session::describe(*error)};
      conversationID = created.value();
    }
    zorb_api::AddResponseRequest request;
    request.set_conversation_id(*conversationID);
    request.set_message(*question);
    request.set_model_name(users->resolveSelectedModel().normalModelIdentifier);
    request.set_parent_response_id(parentResponseID);
    request.set_model_mode(model_config::MODEL_MODE_FAST);
    request.mutable_tool_overrides();
    request.set_force_concise(false);
    request.set_custom_instructions("");
    request.set_custom_personality("");
    request.set_enable_image_generation(true);
    request.set_image_generation_count(0);
    request.set_enable_image_streaming(true);
    // An unknown birth year never meets the adult age.
    const auto year = users->knownBirthYear();
    request.set_enable_nsfw(users->get(settings::enableNSFWVoice) && year &&
                            users->birthYearMeetsMinimumAge(18, *year));
    request.set_is_kids_mode(users->get(settings::enableKidsMode));
    if (deps_.event) deps_.event("grpc_add_response_start");
    if (deps_.log) {
      deps_.log("grpc_add_response_start", LogLevel::info);
      // The question is the user's: only its length is logged.
      deps_.log("AddResponseRequest: conversation " + *conversationID + ", a question of " +
                    std::to_string(question->size()) + " bytes",
                LogLevel::important);
    }
    auto backend = session->backend();
    auto sequence = backend->replies().appChatClient().addResponse(backend->headersWithRequestID());
    if (auto failed = sequence->send(request)) {
      co_return IntentResult{std::nullopt, backend::readableDescription(backend::BackendError(*failed))};
    }
    auto stream = backend->replies().consumeAddResponseStream(sequence, *conversationID, "ask-zorb");
    std::string answer;
    std::string lastResponseID = parentResponseID;
    while (true) {
      auto next = co_await stream->next();
      if (!next) break;
      if (!*next) co_return IntentResult{std::nullopt, backend::readableDescription(next->error())};
      const zorb_api::AddResponseResponse& response = next->value();
      if (response.is_soft_stop()) break;
      if (!response.response_id().empty()) lastResponseID = response.response_id();
      if (response.has_token() && !response.token().empty() && isSpokenTag(response.message_tag())) {
        answer += response.token();
      }
    }
    if (foundation::graphemeCount(answer) > kAskZorbLongestSpokenAnswer) co_return IntentResult{answer, std::nullopt};
    parentResponseID = lastResponseID;
    prompt = answer;
  }
}

void performOpenNolu(ViewModel& viewModel) { viewModel.authenticateAndLaunchVoiceMode.send(std::nullopt); }

std::vector<AppShortcut> zorbShortcuts() {
  const std::string app(kApplicationNameToken);
  return {{"open", {"Open " + app, app}, "Open Zorb", "message.fill"},
          {"open-nolu", {"Talk to " + app}, "Talk to Zorb", "waveform"}};
}

}  // namespace zorb::shell
