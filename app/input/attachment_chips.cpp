/*
 * Decides what an attachment chip shows and takes attachments out of the composition. The tile
 * follows from the attachment's source, or from its declared type when it has no source. A chip
 * passes each asset list through error together with the error it already shows, and badge turns
 * the result into a symbol and a sentence.
 */
#include "app/input/attachment_chips.h"

#include <algorithm>

#include "api/backend/backend_error_kind.h"
#include "app/chat/assets_manager_error.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::input {

namespace {

// A missing type is not a picture, and any kind other than these two gets the plain file tile.
bool isPicture(const std::optional<models::FileMimeType>& type) {
  return type && (type->kind() == models::FileMimeType::Kind::image_png ||
                  type->kind() == models::FileMimeType::Kind::image_jpg);
}

}  // namespace

AttachmentChips::Tile AttachmentChips::tile(const models::MessageAttachment& a) {
  using Case = models::MessageAttachmentSource::Case;
  using Kind = models::MessageAttachmentSource::TemplateKind;
  if (!a.source) {
    if (!a.mimeType) return Tile::missingType;
    return isPicture(a.mimeType) ? Tile::image : Tile::file;
  }
  switch (a.source->which()) {
    case Case::platformImage:
    case Case::photosPickerItem:
      return Tile::image;
    case Case::fileURL: {
      // For a file URL the type is worked out from the URL and a.mimeType is not consulted. An
      // unrecognised type still gets a tile, the one that shows the file's name.
      const auto type = models::FileMimeType::fromURL(*a.source->fileURL());
      if (!type) return Tile::fileName;
      return isPicture(type) ? Tile::image : Tile::file;
    }
    case Case::template_:
      switch (*a.source->templateKind()) {
        case Kind::camera:
          return Tile::cameraTemplate;
        case Kind::photos:
          return Tile::photosTemplate;
        case Kind::files:
          return Tile::filesTemplate;
      }
  }
  return Tile::missingType;
}

void AttachmentChips::remove(CompositionManager& composer, const std::string& localID) {
  composer.changeComposition([&](models::Composition& c) {
    // Both edits happen in one composition change, so the list is not left empty with image
    // editing still on between two changes.
    std::erase_if(c.attachments, [&](const models::MessageAttachment& a) { return a.localID == localID; });
    if (c.attachments.empty()) c.properties.isEditingImage = false;
  });
}

std::optional<Error> AttachmentChips::error(const std::vector<models::Asset>& assets, const std::string& localID,
                                            std::optional<Error> shown) {
  auto it = std::find_if(assets.begin(), assets.end(), [&](const models::Asset& a) { return a.localID == localID; });
  if (it != assets.end() && it->error) return it->error;
  return shown;
}

AttachmentChips::Badge AttachmentChips::badge(const Error& error) {
  // The asset store's own errors are tried first and keep their own message, before any matching
  // on text.
  if (auto kind = chat::AssetsManagerError::caseOf(error)) {
    const bool privateAttachment = *kind == chat::AssetsManagerError::Case::notAuthenticated;
    return {privateAttachment ? "exclamationmark.shield" : "cloud", error.message()};
  }
  if (error.domain() == "backend") {
    // The store keeps a backend failure as its readable text: the kind is
    // told from that text as the backend tells it from the server's.
    const std::string lowered = foundation::lowercased(error.message());
    using Kind = backend::BackendErrorKind;
    auto is = [&](Kind kind) {
      // The second test compares the unlowered text, which catches an error that already carries
      // the sentence meant for the user.
      return backend::errorKindMatches(kind, lowered) || error.message() == backend::errorKindUserMessage(kind);
    };
    if (is(Kind::contentModerated)) {
      return {"exclamationmark.triangle", std::string(backend::errorKindUserMessage(Kind::contentModerated))};
    }
    if (is(Kind::userExceedsTheirStorageAllowance)) {
      return {"cloud", std::string(backend::errorKindUserMessage(Kind::userExceedsTheirStorageAllowance))};
    }
  }
  // An error with an empty message falls back to its description, as does a backend error of
  // neither kind above.
  return {"exclamationmark.triangle", error.message().empty() ? error.describe() : error.message()};
}

}  // namespace zorb::input
