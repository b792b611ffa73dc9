// ImageGenerationCard: the payload of the answer card of an image being
// generated ("image_generation_card"), with the latest chunk of the image.
// Decodes from the whole card object (the envelope's "id", "cardType" and
// "created_at" sit beside its own keys) and encodes into one object of the
// same shape, absent values left out.
//
// Plain values; any thread.
//
//   const ImageGenerationCard* image = card.payloadAs<ImageGenerationCard>();
//   if (image && image->imageChunk) showProgress(image->imageChunk->progress);
#pragma once

#include <optional>
#include <string>

#include "app/models/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct ImageGenerationChunkPrompt {
  std::optional<std::string> modelName;
  std::optional<std::string> prompt;
  std::optional<std::string> upsampledPrompt;
  friend bool operator==(const ImageGenerationChunkPrompt&, const ImageGenerationChunkPrompt&) = default;
  static ImageGenerationChunkPrompt decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ImageGenerationChunk {
  std::optional<std::string> imageUUID;
  std::optional<std::string> imageURL;
  std::optional<ImageGenerationChunkPrompt> imagePrompt;
  // Percent, 0 to 100.
  std::optional<double> progress;
  std::optional<bool> moderated;
  friend bool operator==(const ImageGenerationChunk&, const ImageGenerationChunk&) = default;
  static ImageGenerationChunk decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// The image-generation payload. Its "created_at" is read and written in the
// card's own creation-time form (as the envelope reads it), not under the
// decoder's date rule.
struct ImageGenerationCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  std::optional<Date> createdAt;
  std::optional<ImageGenerationChunk> imageChunk;
  friend bool operator==(const ImageGenerationCard&, const ImageGenerationCard&) = default;
  static ImageGenerationCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
