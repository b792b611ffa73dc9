/*
 * Runs the spoken question-and-answer loop and supplies the voice-mode request and the shortcut
 * list. Each turn of the loop asks for a question, streams the reply, and uses the answer as the
 * next prompt, with the last response ID as the next parent. Failing to get a session ends with a
 * spoken dialog, while later failures come back as an error.
 */
#include "app/shell/startup/app_intents.h"

#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/models/chat_request.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

// Tags are spoken unless listed as silent, so an unfamiliar tag is read aloud, as is a chunk
// without a tag, which arrives here as "".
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
  session->statusChecks().refreshAuthStatus();
  auto credentials = session->credentials.value();
  if (!credentials || !credentials->isAuthed()) {
    auto signedIn = co_await session->setUpAuthlessCredentials();
    // Reads the credentials again after the wait, since the copy above predates the setup.
    if (session::failureOf(signedIn) || !session->credentials.value()) co_return IntentResult{kAskZorbFailed, std::nullopt};
  }
  std::optional<std::string> conversationID;
  std::string parentResponseID;
  std::string prompt = kAskZorbFirstPrompt;
  while (true) {
    auto question = co_await askUser(prompt);
    if (!question) co_return IntentResult{std::nullopt, std::string("no answer was given")};
    // Created only after the first question, so a user who gives none leaves no empty conversation
    // behind; later turns reuse it.
    if (!conversationID) {
      auto created = co_await session->calls().createConversation("normal", false);
      if (const auto* error = session::failureOf(created)) co_return IntentResult{std::nullopt, session::describe(*error)};
      conversationID = created.value();
    }
    models::ChatRequest request;
    request.conversationID = *conversationID;
    request.message = *question;
    request.modelName = users->resolveSelectedModel().normalModelIdentifier;
    request.parentResponseID = parentResponseID;
    request.modelMode = models::ZorbLanguageModelMode::fast;
    request.enableImageGeneration = true;
    request.imageGenerationCount = 0;
    // An unknown birth year never meets the adult age.
    const auto year = users->knownBirthYear();
    request.enableNSFW = users->get(chat::keys::enableNSFWVoice) && year && users->birthYearMeetsMinimumAge(18, *year);
    request.isKidsMode = users->get(chat::keys::enableKidsMode);
    if (deps_.event) deps_.event("grpc_add_response_start");
    if (deps_.log) {
      deps_.log("grpc_add_response_start", LogLevel::info);
      // The question is the user's: only its length is logged.
      deps_.log("AddResponseRequest: conversation " + *conversationID + ", a question of " +
                    std::to_string(question->size()) + " bytes",
                LogLevel::important);
    }
    auto backend = session->backend();
    auto opened = backend->replies().addResponse(std::move(request), *conversationID, "ask-zorb");
    if (!opened.ok()) co_return IntentResult{std::nullopt, backend::readableDescription(opened.error())};
    std::shared_ptr<backend::ReplyChunks> chunks = std::move(opened.value());
    std::string answer;
    // Starts from the current parent, so a reply that carries no response ID leaves the thread
    // where it was.
    std::string lastResponseID = parentResponseID;
    while (true) {
      auto next = co_await chunks->next();
      if (!next) break;
      // A failure mid-stream discards the part of the answer already gathered.
      if (!*next) co_return IntentResult{std::nullopt, backend::readableDescription(next->error())};
      const models::ResponseChunk& chunk = next->value();
      // Checked first, so a soft-stop chunk's own ID and token are ignored.
      if (chunk.isSoftStop) break;
      if (!chunk.responseID.empty()) lastResponseID = chunk.responseID;
      if (chunk.token && !chunk.token->empty() && isSpokenTag(chunk.messageTag.value_or(""))) answer += *chunk.token;
    }
    // Counts user-visible characters, not bytes: an answer of 1000 still becomes the next prompt,
    // while one of 1001 is returned as the closing dialog.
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
