#include "tools/zorb/cards_job.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/cards/zorb_card_view.h"
#include "app/chat/conversations_manager.h"
#include "app/models/message_tree.h"
#include "app/ui/authenticated_asset_requests.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/declarative/node_impl.h"
#include "tools/devbackend/card_pictures.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/zorb/cards_job_drawing.h"
#include "tools/zorb/job_first_turn.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using models::Message;

int failCards(const std::string& what) {
  TerminalText(stderr).print("zorb: cards: " + what + "\n");
  return 1;
}

// The development backend and web server the job starts when no --backend
// is given; the web server serves the cards' pictures and stands in for the
// asset server.
struct LocalServers {
  std::unique_ptr<devbackend::DevBackend> backend;
  devbackend::DevWebServer web;
};

runtime::Task<AfterSignIn> runTurn(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                   CardsJobOptions options, std::optional<std::string> webBase) {
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  const TerminalText out(stdout);
  chat::ChatStoreServices services;
  services.log = [](std::string_view, telemetry::LogLevel) {};
  services.checkGate = [](const std::string& gate) {
    return gate == "ios_cards_enabled" || gate == "ios_enable_image_cards" || gate == "ios_show_inline_cards";
  };
  auto parse = cards::storeCardParser(cards::sharedZorbCardDecoder(),
                                      [loop] { return models::Date::now(loop->clock()); });
  services.parseCard = [parse, out](const std::string& json) {
    Result<models::ZorbCard> card = parse(json);
    if (card) {
      out.print("card " + card->id + " " + card->cardType + "\n");
    } else {
      out.print("card dropped: " + card.error().describe() + "\n");
    }
    return card;
  };
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);

  auto created = co_await api->createConversation("", false);
  if (!created.ok()) {
    if (isSessionRejection(created.error())) co_return AfterSignIn{1, created.error()};
    co_return AfterSignIn{failCards(backend::readableDescription(created.error()))};
  }
  store->startNewConversation();
  const std::string localID = store->list().selectedConversationLocalID().value();
  store->setEmptyConversationID(localID, created.value(), false);
  const models::Date now = store->context().now();
  Message user;
  user.localID = foundation::Uuid::random().uuidString();
  user.sender = models::Sender::user;
  user.message = options.prompt;
  user.createTime = now;
  Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, now);
  store->edits().addTurn(localID, user, reply);

  FirstTurn turn{.conversationLocalID = localID,
                 .conversationID = created.value(),
                 .userMessageLocalID = user.localID,
                 .zorbMessageLocalID = reply.localID,
                 .prompt = options.prompt,
                 .modelName = std::nullopt,
                 .surface = "cards",
                 .keepSentRequest = false};
  auto sending = sendFirstTurn(*api, store, std::move(turn));
  std::optional<std::string> refused = co_await std::move(sending);
  if (refused) co_return AfterSignIn{failCards(*refused)};

  const auto conversation = store->list().conversation(localID);
  const Message* answer = conversation ? conversation->messageTree.find(reply.localID) : nullptr;
  if (!answer) co_return AfterSignIn{failCards("the reply went missing")};
  if (const Error* error = answer->state.error()) co_return AfterSignIn{failCards(error->describe())};

  std::error_code ec;
  std::filesystem::create_directories(options.directory, ec);
  if (ec) co_return AfterSignIn{failCards("cannot make " + options.directory.string() + ": " + ec.message())};
  // The app's image loader (memory cache only: every run fetches afresh),
  // with the development web server as the asset server when the job
  // started one.
  runtime::ThreadPool pool(2, *loop);
  image::ImageLoader loader(image::ImageLoaderConfiguration{}, http::UrlSession::shared(), pool);
  DrawingServices drawing;
  drawing.fonts = options.fonts;
  drawing.loads = std::make_shared<PictureLoads>();
  drawing.pipeline = countedPipeline(loader, webBase, drawing.loads);
  drawing.assets = std::make_shared<appui::AuthenticatedAssetRequests>(
      appui::AssetRequestConfiguration{.assetsServer = webBase.value_or(std::string())},
      [api] { return std::optional<appui::AuthenticatedAssetRequests::Headers>(api->flatHeaders()); },
      [](std::string_view line) { TerminalText(stderr).print("zorb: cards: " + std::string(line) + "\n"); });

  std::size_t written = 0;
  for (const models::ZorbCard& card : answer->zorbCards) {
    if (cards::zorbCardContent(card).impl().kind == ui::NodeKind::empty) {
      out.print("card " + card.id + ": nothing to draw\n");
      continue;
    }
    const PictureLoads before = *drawing.loads;
    auto files = co_await drawCard(card, options.directory, drawing);
    if (!files) co_return AfterSignIn{failCards(files.error().describe())};
    written += files->size();
    std::size_t loaded = 0;
    for (const std::string& address : drawing.loads->loaded) loaded += before.loaded.count(address) ? 0 : 1;
    if (loaded > 0) out.print("card " + card.id + ": " + std::to_string(loaded) + (loaded == 1 ? " picture" : " pictures") + " loaded\n");
    for (const auto& [address, error] : drawing.loads->failed) {
      if (!before.failed.count(address)) out.print("card " + card.id + ": picture " + address + " failed: " + error + "\n");
    }
  }
  out.print("cards: " + std::to_string(answer->zorbCards.size()) + " cards, " + std::to_string(written) +
            " pictures written to " + options.directory.string() + "\n");
  co_return AfterSignIn{0};
}

}  // namespace

void startCardsJob(runtime::MainLoop& loop, const foundation::AppHome& home, CardsJobOptions options,
                   std::function<void(int)> done) {
  if (!foundation::isValidUtf8(options.prompt)) return done(failCards("the prompt is not valid UTF-8"));
  if (!options.fonts) return done(failCards("no fonts to draw with"));
  SessionJobOptions session;
  session.backend = options.backend;
  // Without --backend: a development backend of the job's own, beside the
  // web server that serves its cards' pictures.
  std::shared_ptr<LocalServers> local;
  std::optional<std::string> webBase;
  if (!options.backend) {
    local = std::make_shared<LocalServers>();
    local->backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    if (!local->backend->start()) return done(failCards("the development backend did not start"));
    devbackend::serveCardPictures(local->web);
    if (!local->web.start()) return done(failCards("the development web server did not start"));
    local->backend->serveReplyMedia(local->web);
    webBase = local->web.baseURL();
    session.backend = BackendOrigin{"http", "127.0.0.1", local->backend->port()};
  }
  session.afterSignIn = [loop = &loop, options, webBase](std::shared_ptr<session::ZorbModel> model) {
    return runTurn(loop, std::move(model), options, webBase);
  };
  startSessionJob(loop, home, std::move(session), [local, done = std::move(done)](int status) { done(status); });
}

}  // namespace zorb::tools
