// LumoraGenerationTurns: the request every generation turn over a chat
// conversation sends, rather than the feed websocket (a video made from a
// picture, in lumora_generation_turns_video.cpp; more sound tracks for a
// video and edit instructions for an uploaded picture, in
// lumora_generation_turns_audio_edit.cpp), and the pieces those turns share.
//
// Every turn builds one AddResponse request and hands its reply stream to
// the app's conversation store, which applies the streamed video, sound and
// pictures.
#include "api/backend/backend_error.h"
#include "app/chat/chat_errors.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/imagegen/engine/image_generation_turn_request.h"
#include "app/models/chat_request.h"
#include "app/models/text_utils.h"
#include "app/models/tool_overrides.h"
#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

using telemetry::LogLevel;

namespace {

constexpr const char* kModelName = "zorb-3";
// Stands in for the message when a turn has attachments but blank text.
constexpr const char* kFilesOnlyPlaceholder = "What's this?";
// The gRPC status code RESOURCE_EXHAUSTED.
constexpr int kResourceExhausted = 8;

}  // namespace

// ---- Pieces every turn uses ---------------------------------------------------

std::string uuid() { return foundation::Uuid::random().uuidString(); }

// For log and event text: an absent value reads "nil", while an empty string stays empty.
std::string orNil(const std::optional<std::string>& value) { return value.value_or("nil"); }

std::string boolText(bool value) { return value ? "true" : "false"; }

// The domain is compared too, since another domain may use code 8 for something else.
bool isResourceExhausted(const Error& error) {
  return error.domain() == chat::kRpcErrorDomain && error.code() == kResourceExhausted;
}

// Gives the conversation a new local id and no messages. The server's id may be absent, for a
// conversation the server does not know yet.
models::Conversation emptyConversation(std::optional<std::string> conversationID, bool isTemporary,
                                       foundation::Date now) {
  models::Conversation::Fields fields;
  fields.localID = uuid();
  fields.conversationID = std::move(conversationID);
  fields.createTime = now;
  fields.isTemporary = isTemporary;
  return models::Conversation(std::move(fields), {}, now);
}

// The user's message of a generation turn and the reply placeholder under it.
std::pair<models::Message, models::Message> turnMessages(const std::string& text, foundation::Date now) {
  models::Message user;
  user.localID = uuid();
  user.message = text;
  user.sender = models::Sender::user;
  user.state = models::Message::State::finished();
  user.isHydrated = true;
  models::Message reply;
  // Ties the reply to the user's message by local id, so that id has to be assigned first.
  reply.parentLocalID = user.localID;
  reply.localID = uuid();
  reply.sender = models::Sender::zorb;
  // The reply starts out loading and empty, while the user's message above is finished from the
  // start.
  reply.state = models::Message::State::loading(models::Message::State::LoadingState::normal);
  reply.createTime = now;
  reply.isHydrated = true;
  return {std::move(user), std::move(reply)};
}

// Builds a new list and replaces the old one whole: B put in front of [A] gives [B, A], and an
// absent list gives [B]. Duplicates are not looked for, so the caller passes a conversation that
// is not listed yet.
void insertAtFront(chat::ConversationsManager& store, models::Conversation conversation) {
  auto snapshot = store.list().conversations().value();
  std::vector<models::Conversation> list;
  list.push_back(std::move(conversation));
  if (snapshot) list.insert(list.end(), snapshot->begin(), snapshot->end());
  store.list().replaceConversations(std::move(list));
}

// ---- Construction ---------------------------------------------------------------

LumoraGenerationTurns::LumoraGenerationTurns(runtime::MainLoop& loop, const ImageGenerationDependencies& deps,
                                             Parts parts)
    : loop_(loop),
      deps_(deps),
      posts_(parts.posts),
      placement_(parts.placement),
      downloads_(parts.downloads),
      hooks_(std::move(parts.hooks)),
      signals_(parts.signals),
      self_(std::make_shared<LumoraGenerationTurns*>(this)) {}

// Turns hold only weak handles to this object; once this one is released, a turn that starts later
// finds nothing and ends.
LumoraGenerationTurns::~LumoraGenerationTurns() { self_.reset(); }

void LumoraGenerationTurns::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (deps_.recordEvent) deps_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

// ---- Sending a generation turn ---------------------------------------------------

runtime::Task<Result<void>> LumoraGenerationTurns::sendGenerationTurn(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                                       TurnRequest in) {
  // If the engine's turns are gone, the result is success with nothing sent, so callers see no
  // error to report. A missing store or backend below ends the same way.
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  // The plain pointer is valid because nothing suspends between here and the release of `self`
  // before the final await.
  LumoraGenerationTurns* m = *self;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (!store || !backend) co_return Result<void>();

  // The length of the turn's text, never the text: it holds the user's prompt.
  m->deps_.log.log("Sending using " + std::string(kModelName) + ": a message of " +
                       std::to_string(models::graphemeCount(in.text)) + " characters, file attachments: " +
                       std::to_string(in.fileAttachments.size()) +
                       ", webpageURLs: [], max image gen: 0, parent response ID: " + in.parentResponseID,
                   LogLevel::info);
  // Read once and used for both the request's memory switch and the stream turn, so the two agree
  // even if the selection changes later.
  const bool companionSelected = store->list().selectedCompanionID().value().has_value();
  // Recorded before the request is built, so a request that then fails to start is counted as
  // well.
  m->record("grpc_add_response_start");
  m->deps_.log.log("grpc_add_response_start", LogLevel::info);

  models::ChatRequest request;
  request.conversationID = in.conversationID;
  request.parentResponseID = in.parentResponseID;
  request.fileAttachments = in.fileAttachments;
  request.modelName = kModelName;
  request.modelMode = models::ZorbLanguageModelMode::unknown;
  request.disableMemory = companionSelected;
  // The kind of turn decides which generation tool the request overrides; a new kind needs its own
  // case here, or the overrides keep their default.
  switch (in.kind) {
    case TurnRequest::Kind::video:
      request.toolOverrides = models::videoGenerationOverrides(true);
      break;
    case TurnRequest::Kind::audio:
      request.toolOverrides = models::audioGenerationOverrides(true);
      break;
    case TurnRequest::Kind::imageEdit:
      request.toolOverrides = models::imageGenerationOverrides(true);
      break;
  }
  request.customPersonality = store->customPersonalityForRequest().value_or("");
  // Set for all three kinds, video and sound included; the tool overrides above are what tell them
  // apart.
  request.enableImageGeneration = true;
  request.imageGenerationCount = 0;
  const FeedUserSettings user = m->deps_.userSettings ? m->deps_.userSettings() : FeedUserSettings{};
  // An unknown birth year never meets the adult age.
  request.enableNSFW = LumoraFeedFrames::enableNsfw(user);
  // Without available settings the flag is false, whatever the stored switch says.
  request.isKidsMode = user.available && user.enableKidsMode;
  const bool blank = models::isBlank(in.text);
  // Empty text with one attachment is sent as "What's this?"; empty text without attachments goes
  // out unchanged.
  request.message = blank && !in.fileAttachments.empty() ? std::string(kFilesOnlyPlaceholder) : in.text;
  // An empty metadata object is left out, just like an absent one.
  if (in.metadata && !in.metadata->empty()) request.metadataJSON = in.metadata->dump();
  // The request's shape only: the prompt and speech text stay out of the log.
  m->deps_.log.log("AddResponseRequest: {conversation_id: " + request.conversationID + ", model_name: " +
                       request.modelName + ", file_attachments: " + std::to_string(request.fileAttachments.size()) +
                       ", message: " + std::to_string(models::graphemeCount(*request.message)) + " characters}",
                   LogLevel::important);

  // Copied now because the request is moved away on the next line; this is what the messages keep
  // of it.
  const models::AnyAddResponseRequest sent{request.toolOverrides, *request.message};
  auto chunks = backend->replies().addResponse(std::move(request), in.conversationID, in.replyLocalID);
  // Returns before any edit to the store, so a request that could not start leaves the
  // conversation's order and its messages' recorded requests as they were.
  if (!chunks.ok()) co_return chat::chatError(chunks.error());
  auto& edits = store->edits();
  // Touched before the sort below, which would otherwise order the list by the conversation's
  // earlier time.
  edits.touchConversation(in.conversationLocalID);
  // Both the user's message and the reply keep the same sent request, so it can be found from
  // either one.
  edits.setSentAddResponseRequest(in.conversationLocalID, in.userMessageLocalID, sent);
  edits.setSentAddResponseRequest(in.conversationLocalID, in.replyLocalID, sent);
  store->list().sortByRecency();

  chat::ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = in.conversationLocalID;
  turn.conversationID = in.conversationID;
  turn.userMessageLocalID = in.userMessageLocalID;
  turn.zorbMessageLocalID = in.replyLocalID;
  turn.isCompanionSelected = companionSelected;
  // A video turn is identified by the URL of its source picture, with the media post's id as the
  // picture's asset id. A sound turn sets none of these media fields.
  if (in.kind == TurnRequest::Kind::video) {
    turn.videoID = in.imageURL;
    turn.videoImageAssetID = in.mediaPostID;
  }
  if (in.kind == TurnRequest::Kind::imageEdit) turn.imageAssetID = in.imageAssetID;
  // Released before suspending: a handle held across the await would let other weak handles lock
  // after the object is destroyed. `m` must not be used from here on.
  self.reset();
  // The store applies the chunks as they arrive, and its final result becomes the result of the
  // turn.
  co_return co_await store->consumeResponseStream(std::move(turn),
                                                  chat::chatChunkStream(std::move(chunks.value())));
}

}  // namespace zorb::imagegen
