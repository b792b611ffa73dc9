#include "tools/zorb/chat_job.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/model_list_refresh.h"
#include "app/input/toolbar/model_selector.h"
#include "app/models/answer_card_payloads.h"
#include "app/models/message_tree.h"
#include "app/models/zorb_card.h"
#include "app/telemetry/app_log.h"
#include "app/voice/readaloud/text_to_speech_manager.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task.h"
#include "app/root/card_kinds.h"
#include "tools/zorb/job_first_turn.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using models::Conversation;
using models::Message;

// Keeps the program's output to the reply: the store's warnings and errors
// go to standard error, its other lines are left out.
void storeLog(std::string_view line, telemetry::LogLevel level) {
  if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
    TerminalText(stderr).print(telemetry::formatLogLine(line, level, std::chrono::system_clock::now()) + "\n");
  }
}

int failChat(const std::string& what) {
  TerminalText(stderr).print("zorb: chat: " + what + "\n");
  return 1;
}

// Prints the part of the reply's text not printed yet, escaped for a
// terminal; a character the text so far cuts short waits for its end.
class ReplyPrinter {
 public:
  void show(const std::string& text, bool complete = false) {
    const std::size_t upTo = complete ? text.size() : completeUtf8Prefix(text);
    if (upTo <= printed_ || text.compare(0, printed_, shownText_, 0, printed_) != 0) return;
    if (printed_ == 0) out_.print("reply: ");
    out_.print(std::string_view(text).substr(printed_, upTo - printed_));
    std::fflush(stdout);
    shownText_ = text.substr(0, upTo);
    printed_ = upTo;
  }
  bool printedAny() const { return printed_ > 0; }

 private:
  TerminalText out_{stdout};
  std::string shownText_;
  std::size_t printed_ = 0;
};

// Reads the reply aloud on the virtual loudspeaker, which writes what played
// to `wavPath`; an error text, or none.
runtime::Task<std::optional<std::string>> readAloud(runtime::MainLoop* loop, std::shared_ptr<backend::ZorbBackend> api,
                                                    std::string responseID, std::string wavPath) {
  audio::AudioSession session;
  bool first = true;
  voice::TextToSpeechManager::Services services;
  services.backend = api;
  services.audioSession = &session;
  services.makeAudioEngine = [loop, wavPath, &first] {
    audio::VirtualAudioDevices devices;
    devices.outputSampleRate = 24000;
    if (std::exchange(first, false)) devices.playbackWavPath = wavPath;
    return std::make_unique<audio::AudioEngine>(*loop, devices);
  };
  auto manager = std::make_unique<voice::TextToSpeechManager>(*loop, services);
  std::shared_ptr<voice::TextToSpeechPlayer> player;
  manager->player(responseID, [&player](std::shared_ptr<voice::TextToSpeechPlayer> p) { player = std::move(p); });
  player->play();
  player->isOpen.send(true);
  std::optional<std::string> failure;
  // Until the whole reply has streamed in and played (a minute at most).
  for (int waited = 0;; waited += 50) {
    if (player->hasError.value()) {
      failure = "the reply could not be read aloud";
      break;
    }
    if (manager->hasWAVCore(responseID) && !player->isLoading.value() && !player->isPlaying.value()) break;
    if (waited > 60000) {
      failure = "reading aloud took too long";
      break;
    }
    auto slept = co_await runtime::sleep(std::chrono::milliseconds(50));
    if (!slept) break;  // cancelled
  }
  // Letting the player and the cores go stops the engines and closes the file.
  player.reset();
  manager.reset();
  co_return failure;
}

// Picks the first model of `mode` of the refreshed list through the
// picker's choice; the chosen model, or an error.
Result<models::ZorbLanguageModel> chooseModel(const std::shared_ptr<chat::UserManager>& user,
                                              const std::shared_ptr<chat::ModelSelection>& selection,
                                              const std::string& mode) {
  input::ModelSelectorEnvironment env{.userManager = user,
                                      .selection = selection,
                                      .gate = [](const std::string& g) { return g == "ios_use_backend_models"; },
                                      .isSignedIn = [] { return true; }};
  const auto wanted = models::modeFromText(mode);
  for (const auto& entry : input::ModelSelector::selectorModels(input::ModelSelector::languageModels(env))) {
    if (wanted && entry.model.modelMode == *wanted) {
      input::ModelSelector::choose(env, input::ModelSelector::Look::menu, entry);
      return user->selectedModel;
    }
  }
  return Error("chat", "the model list has no " + mode + " model");
}

runtime::Task<AfterSignIn> sendPrompt(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model, std::string prompt,
                                      std::optional<std::string> readAloudWav, std::optional<std::string> mode) {
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  // The model list, as the user manager keeps it after sign-in; a failed
  // refresh is logged and only matters when a mode is asked for.
  auto userManager = std::make_shared<chat::UserManager>();
  auto selection = std::make_shared<chat::ModelSelection>();
  const bool refreshed = co_await chat::refreshModelList(
      *api, *userManager, *selection, {.backendModelsGate = true, .signedIn = true, .log = storeLog});
  std::optional<models::ZorbLanguageModel> chosen;
  if (mode) {
    if (!refreshed) co_return AfterSignIn{failChat("the model list could not be refreshed")};
    auto picked = chooseModel(userManager, selection, *mode);
    if (!picked) co_return AfterSignIn{failChat(picked.error().describe())};
    chosen = *picked;
    TerminalText(stdout).print("model: " + chosen->id + "\n");
  }
  chat::ChatStoreServices services;
  services.log = storeLog;
  auto cardTime = [loop] { return models::Date::now(loop->clock()); };
  services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), cardTime);
  backend::ConversionHooks hooks;
  hooks.parseCard = root::backendCardParser(cardTime);
  services.messageFromResponse = [api, hooks](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), hooks);
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);

  auto created = co_await api->createConversation("", false);
  if (!created.ok()) {
    if (isSessionRejection(created.error())) co_return AfterSignIn{1, created.error()};
    co_return AfterSignIn{failChat(backend::readableDescription(created.error()))};
  }
  const std::string conversationID = created.value();
  store->startNewConversation();
  const std::string localID = store->list().selectedConversationLocalID().value();
  store->setEmptyConversationID(localID, conversationID, false);

  const models::Date now = store->context().now();
  Message user;
  user.localID = foundation::Uuid::random().uuidString();
  user.sender = models::Sender::user;
  user.message = prompt;
  user.createTime = now;
  Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, now);
  store->edits().addTurn(localID, user, reply);

  ReplyPrinter printer;
  auto printing = store->list().messageChanged().sink([&printer, id = reply.localID](const Message& m) {
    if (m.localID == id) printer.show(m.message);
  });

  FirstTurn turn{.conversationLocalID = localID,
                 .conversationID = conversationID,
                 .userMessageLocalID = user.localID,
                 .zorbMessageLocalID = reply.localID,
                 .prompt = prompt,
                 .modelName = chosen ? std::optional<std::string>(chosen->normalModelIdentifier) : std::nullopt,
                 .surface = "chat",
                 .keepSentRequest = true};
  auto sending = sendFirstTurn(*api, store, std::move(turn));
  std::optional<std::string> refused = co_await std::move(sending);
  if (refused) co_return AfterSignIn{failChat(*refused)};

  const auto conversation = store->list().conversation(localID);
  const Message* answer = conversation ? conversation->messageTree.find(reply.localID) : nullptr;
  if (!answer) co_return AfterSignIn{1};
  printer.show(answer->message, true);
  if (printer.printedAny()) std::fputs("\n", stdout);
  if (const Error* error = answer->state.error()) co_return AfterSignIn{failChat(error->describe())};
  const TerminalText out(stdout);
  out.print("final: " + answer->message + "\n");
  out.print("conversation: " + conversationID + "\n");
  if (readAloudWav) {
    if (!answer->responseID) co_return AfterSignIn{failChat("the reply has no response id to read aloud")};
    auto failure = co_await readAloud(loop, api, *answer->responseID, *readAloudWav);
    if (failure) co_return AfterSignIn{failChat(*failure)};
    out.print("read aloud: " + *readAloudWav + "\n");
  }
  co_return AfterSignIn{0};
}

}  // namespace

void startChatJob(runtime::MainLoop& loop, const foundation::AppHome& home, ChatJobOptions options,
                  std::function<void(int)> done) {
  // Nothing goes to the server with a prompt that cannot be sent.
  if (!foundation::isValidUtf8(options.prompt)) return done(failChat("the prompt is not valid UTF-8"));
  SessionJobOptions session;
  session.backend = options.backend;
  session.afterSignIn = [loop = &loop, prompt = options.prompt, wav = options.readAloudWav,
                         mode = options.model](std::shared_ptr<session::ZorbModel> model) {
    return sendPrompt(loop, std::move(model), prompt, wav, mode);
  };
  startSessionJob(loop, home, std::move(session), std::move(done));
}

}  // namespace zorb::tools
