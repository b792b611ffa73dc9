/*
 * Maps the card, its nested chunk and the chunk's prompt to JSON through three tables that bind
 * each key to a member. Decoding and encoding of a type read the same table, so the keys of the
 * two directions cannot drift apart. A member without a table entry is neither read nor written.
 */
#include "app/models/image_generation_card.h"

#include "app/models/card_time_coding.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::models {

namespace {

using foundation::codedField;
using foundation::field;

constexpr auto kChunkPromptFields = foundation::jsonFields(
    field("modelName", &ImageGenerationChunkPrompt::modelName),
    field("prompt", &ImageGenerationChunkPrompt::prompt),
    field("upsampledPrompt", &ImageGenerationChunkPrompt::upsampledPrompt));

// Keys and members differ in case here: the key "imageUrl" belongs to the member imageURL.
// Renaming a member leaves the JSON form alone, while changing the string alters it.
constexpr auto kChunkFields = foundation::jsonFields(
    field("imageUuid", &ImageGenerationChunk::imageUUID),
    field("imageUrl", &ImageGenerationChunk::imageURL),
    field("imagePrompt", &ImageGenerationChunk::imagePrompt),
    field("progress", &ImageGenerationChunk::progress),
    field("moderated", &ImageGenerationChunk::moderated));

// Only createdAt names a coding of its own; listed as a plain field it would fall under the
// decoder's general date rule. The keys mix camel case and underscores and have to stay as
// spelled.
constexpr auto kImageGenerationCardFields = foundation::jsonFields(
    field("id", &ImageGenerationCard::id),
    field("cardType", &ImageGenerationCard::cardType),
    field("query", &ImageGenerationCard::query),
    field("data", &ImageGenerationCard::data),
    codedField<CardTimeCoding>("created_at", &ImageGenerationCard::createdAt),
    field("image_chunk", &ImageGenerationCard::imageChunk));

}  // namespace

ImageGenerationChunkPrompt ImageGenerationChunkPrompt::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationChunkPrompt>(decoder, kChunkPromptFields);
}
void ImageGenerationChunkPrompt::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kChunkPromptFields);
}

ImageGenerationChunk ImageGenerationChunk::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationChunk>(decoder, kChunkFields);
}
void ImageGenerationChunk::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kChunkFields);
}

ImageGenerationCard ImageGenerationCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ImageGenerationCard>(decoder, kImageGenerationCardFields);
}
void ImageGenerationCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kImageGenerationCardFields);
}

}  // namespace zorb::models
