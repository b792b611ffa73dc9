// MarkdownContentViewModel: the state of one reply that all its component
// views share: the message id, the message's answer cards (refreshed by the
// host before each update), the artifacts the reply shows, and the subject
// an artifact card sends its id on when tapped. It also carries the
// services the views use; made without the highlighter or the card views,
// it stops the program with a clear message.
//
// Lives on the main loop; shared by reference by the content view, its
// nested content views and every component view of the reply.
//
//   auto vm = std::make_shared<MarkdownContentViewModel>(services);
//   vm->messageId = "m1";
//   vm->cards = message.cards;
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/raw_artifact.h"
#include "app/models/generated_image.h"
#include "app/models/zorb_card.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::markdown {

class MarkdownContentViewModel {
 public:
  explicit MarkdownContentViewModel(std::shared_ptr<const MarkdownContentServices> services);

  std::string messageId;
  runtime::CurrentValueSubject<std::vector<RawArtifact>> rawArtifacts{{}};
  runtime::PassthroughSubject<std::string> activateRawArtifactID;
  std::vector<models::ZorbCard> cards;

  const MarkdownContentServices& services() const { return *services_; }

  // The first card with `id`, or none.
  std::optional<models::ZorbCard> card(const std::string& id) const;
  // The generated image of the first image-generation card with `id`, or
  // none when no such card exists.
  std::optional<models::GeneratedImage> generatedImage(const std::string& id) const;
  // Replaces the artifact with the same id (the first), else appends it,
  // and sends the new list.
  void publish(const RawArtifact& artifact);

 private:
  std::shared_ptr<const MarkdownContentServices> services_;
};

}  // namespace zorb::markdown
