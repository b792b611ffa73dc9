// The one conversion of a wire reply (`zorb_api::Response`) into the app's
// `models::Message`, and of a streamed chunk (`zorb_api::AddResponseResponse`)
// into the app's `models::ResponseChunk`. Code above the backend never sees
// the wire types.
//
// Yields none for a reply without a response id (logged as "Invalid
// message: "). Attachments, cards, web results, posts, generated images, the
// state and the metadata fields are converted as the chat views expect; feature
// gates are read at every conversion. What the backend cannot do itself comes
// in through `ConversionHooks`: registering decoded images with the asset
// store and parsing answer-card JSON.
//
// Threading: synchronous on the caller's thread; hooks are called on it too.
//
//   auto message = messageFromResponse(response, /*isFromHistory=*/true, context, hooks);
//   models::ResponseChunk chunk = chunkFromWire(wireChunk, context, hooks);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/backend_context.h"
#include "app/models/message.h"
#include "app/models/response_chunk.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/result.h"

namespace zorb_api {
class AddResponseResponse;
class Response;
class VanePost;
class WebSearchResult;
}  // namespace zorb_api

namespace zorb::backend {

// One answer card as the card parser reads it.
struct ParsedCard {
  models::ZorbCard card;
  bool isImageGeneration = false;
  // The image-generation chunk's progress, when the card has both.
  std::optional<double> imageProgress;
};

struct ConversionHooks {
  // Registers decoded image bytes under a fresh local id.
  std::function<void(const std::string& localID, const foundation::Data& bytes)> registerImage;
  // Parses one card's JSON text; absent: no cards are shown.
  std::function<Result<ParsedCard>(const std::string& json)> parseCard;
};

// One web result or social-network post of the wire, as replies, research
// steps and streamed chunks carry them. A post without a creation time gets
// 1970-01-01 00:00 UTC.
models::WebSearchResult webSearchResultFromWire(const zorb_api::WebSearchResult& result);
models::Post postFromWire(const zorb_api::VanePost& post);

std::optional<models::Message> messageFromResponse(const zorb_api::Response& response, bool isFromHistory,
                                                   BackendContext& context, const ConversionHooks& hooks);

// The cards a reply shows after the gates: parsed, filtered, and with one
// image-generation card per id (the most advanced) when inline cards are on.
std::vector<models::ZorbCard> cardsOfResponse(const zorb_api::Response& response, BackendContext& context,
                                              const ConversionHooks& hooks);

// One streamed chunk as the app applies it: its payload, flags and routing.
// A model answer with a response id also comes as a whole message (converted
// as live, through `messageFromResponse`); payloads the app does not read
// are left out.
models::ResponseChunk chunkFromWire(const zorb_api::AddResponseResponse& chunk, BackendContext& context,
                                    const ConversionHooks& hooks);

}  // namespace zorb::backend
