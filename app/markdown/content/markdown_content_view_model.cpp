#include "app/markdown/content/markdown_content_view_model.h"
#include "app/models/image_generation_card.h"

#include <algorithm>

namespace zorb::markdown {

MarkdownContentViewModel::MarkdownContentViewModel(std::shared_ptr<const MarkdownContentServices> services)
    : services_(std::move(services)) {
  requireViewServices(services_.get(), "MarkdownContentViewModel");
}

std::optional<models::ZorbCard> MarkdownContentViewModel::card(const std::string& id) const {
  for (const models::ZorbCard& c : cards) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

std::optional<models::GeneratedImage> MarkdownContentViewModel::generatedImage(const std::string& id) const {
  for (const models::ZorbCard& c : cards) {
    const auto* card = c.payloadAs<models::ImageGenerationCard>();
    if (!card || card->id != id) continue;
    models::GeneratedImage image{.id = card->id};
    if (card->imageChunk) {
      image.url = card->imageChunk->imageURL;
      image.progress = card->imageChunk->progress.value_or(0) / 100;
      image.moderated = card->imageChunk->moderated.value_or(false);
    } else {
      image.progress = 0;
    }
    return image;
  }
  return std::nullopt;
}

void MarkdownContentViewModel::publish(const RawArtifact& artifact) {
  std::vector<RawArtifact> list = rawArtifacts.value();
  upsertArtifact(list, artifact);
  rawArtifacts.send(std::move(list));
}

}  // namespace zorb::markdown
