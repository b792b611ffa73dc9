/*
 * Decoding checks the text, finds the card type, looks up that type's date rule, then reads the
 * envelope and the payload from the same JSON object through one shared decoding state. The first
 * part that fails ends the work with an error. Encoding goes the other way, writing the payload
 * apart and merging it over the envelope. The kind table and the coder table are separate, so a
 * type can be known and still have no coder.
 */
#include "app/cards/zorb_card_decoder.h"

#include <optional>
#include <utility>

#include "app/cards/zorb_card_error.h"
#include "app/cards/zorb_card_kind.h"
#include "app/models/card_time.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_encoder.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::cards {

namespace {

// A payload or envelope field error with the card it belongs to.
Error withCard(const Error& error, std::string_view cardType, const std::string& id) {
  // Only the message grows, for example by " (places_card card p1)"; domain and code are kept, so
  // callers can still tell the errors apart.
  std::string where = " (" + std::string(cardType) + " card " + (id.empty() ? std::string("without id") : id) + ")";
  return Error(error.domain(), error.message() + where, error.code());
}

}  // namespace

ZorbCardDecoder::ZorbCardDecoder(CardPayloadCoders coders, Log log) : coders_(std::move(coders)), log_(std::move(log)) {}

void ZorbCardDecoder::log(std::string_view message, foundation::LogLevel level) const {
  if (log_) {
    log_(message, level);
  } else {
    telemetry::logMessage(message, level);
  }
}

Result<models::ZorbCard> ZorbCardDecoder::fromJSONString(std::string_view text, models::Date now) const {
  // Tested before parsing so that bad encoding gives noJSONData instead of couldNotDecode.
  if (!foundation::isValidUtf8(text)) return makeZorbCardError(ZorbCardError::noJSONData);
  Result<foundation::JsonDocument> document = foundation::parseJson(text);
  if (!document.ok() || !document->value.is_object()) {
    return makeZorbCardError(ZorbCardError::couldNotDecode, "not a JSON object");
  }
  foundation::Json& object = document->value;
  auto typeMember = object.find("cardType");
  if (typeMember == object.end() || !typeMember->is_string()) {
    return makeZorbCardError(ZorbCardError::couldNotDecode, "no \"cardType\" string");
  }
  const std::string cardType = typeMember->get<std::string>();
  // The shortened text is written back into the document, so a payload that reads "created_at"
  // sees it too. "2024-05-01T10:00:00.123456Z" loses its last character; a value that is not a
  // string is left for the field decoding below to judge.
  if (auto created = object.find("created_at"); created != object.end() && created->is_string()) {
    std::string value = created->get<std::string>();
    if (!value.empty() && value.back() == 'Z') {
      value.pop_back();
      *created = value;
    }
  }
  const ZorbCardKindInfo* kind = zorbCardKind(cardType);
  if (!kind) {
    log("Unimplemented card: " + cardType, foundation::LogLevel::warning);
    return makeZorbCardError(ZorbCardError::unimplemented, cardType);
  }

  // The state points at these options and at the document, and the decoders work on the state, so
  // all of them must stay alive until the payload has been decoded.
  foundation::DecodingOptions options;
  options.dates = kind->dates;
  foundation::detail::DecodingState state;
  state.options = &options;
  state.document = &*document;
  const foundation::Decoder root(object, state);
  foundation::KeyedDecoder d(root);
  models::ZorbCard card;
  // Read first, so that errors in later fields can name the card.
  card.id = d.require<std::string>("id");
  card.cardType = d.require<std::string>("cardType");
  card.createdAt = models::decodeCardTime(d, "created_at").value_or(now);
  // Envelope errors are reported before the coder is looked up, so a card with a bad id gives a
  // field error even when its payload has no coder.
  if (state.error) return withCard(state.error->toError(), cardType, card.id);

  const CardPayloadCoder* coder = coders_.find(cardType);
  if (!coder) {
    return makeZorbCardError(ZorbCardError::missingPayload, "no decoder for the " + std::string(kind->payloadName) +
                                                                " payload of " + cardType + " card " + card.id);
  }
  card.variant = cardType;
  // The coder reports failure through the shared state, so its result counts only after the check
  // that follows.
  card.payload = coder->decode(root);
  if (state.error) return withCard(state.error->toError(), cardType, card.id);
  return card;
}

Result<std::string> ZorbCardDecoder::encode(const models::ZorbCard& card) const {
  const ZorbCardKindInfo* kind = zorbCardKind(card.cardType);
  if (!kind) return makeZorbCardError(ZorbCardError::unimplemented, card.cardType);
  const CardPayloadCoder* coder = coders_.find(card.cardType);
  if (!coder || !card.payload) {
    return makeZorbCardError(ZorbCardError::missingPayload, "no " + std::string(kind->payloadName) + " to encode");
  }
  foundation::EncodingOptions options;
  options.dates = kind->dates;
  foundation::detail::EncodingState state;
  state.options = &options;
  // The payload gets a value of its own because its dates follow the kind's rule, while
  // "created_at" is written as card time text for every kind.
  foundation::Json payload;
  {
    // The inner scope ends the encoder before the payload and the state are read.
    foundation::Encoder encoder(payload, state);
    coder->encode(*card.payload, encoder);
  }
  if (state.error) return withCard(state.error->toError(), card.cardType, card.id);
  foundation::Json object = foundation::Json::object();
  object["id"] = card.id;
  object["cardType"] = card.cardType;
  object["created_at"] = models::cardTimeText(card.createdAt);
  // A payload that is not an object adds no keys, leaving just the envelope.
  if (payload.is_object()) {
    for (auto& [key, value] : payload.items()) object[key] = value;
  }
  return foundation::JsonEncoder().encode(object);
}

}  // namespace zorb::cards
