/*
 * Turns a placeholder tile into a real attachment through successive writes to the composer, and
 * decides which file types are offered or refused. fill finds the tile by its local ID, updates
 * it, then passes the resulting list to the asset store.
 */
#include "app/ui/template_attachment_filling.h"

#include "app/ui/attachment_asset_store.h"

namespace zorb::appui {

namespace {

// The extension of a URL's last path segment, as written.
std::string pathExtension(const std::string& url) {
  // The query and fragment go first, so that a slash or dot in them is not mistaken for part of
  // the path: docs/v1.2/Report.PDF?x=a.b gives PDF.
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.find_last_of('.');
  return dot == std::string::npos ? "" : last.substr(dot + 1);
}

}  // namespace

const std::vector<std::string>& TemplateAttachmentFilling::defaultAllowedTypeIdentifiers() {
  static const std::vector<std::string> ids{"public.png", "public.jpeg", "com.adobe.pdf", "public.text"};
  return ids;
}

bool TemplateAttachmentFilling::fill(AttachmentComposer& composer, const std::string& templateLocalID,
                                     models::MessageAttachmentSource source, models::FileMimeType mimeType,
                                     bool requestTextFocus) {
  auto indexOfTemplate = [&]() -> std::optional<std::size_t> {
    const auto& attachments = composer.composition().attachments;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
      if (attachments[i].localID == templateLocalID) return i;
    }
    return std::nullopt;
  };
  auto index = indexOfTemplate();
  if (!index) return false;
  // Three writes, each seen by the composer's observers.
  models::Composition c = composer.composition();
  c.attachments[*index].source = std::move(source);
  composer.setComposition(c);
  c = composer.composition();
  // The composition is read again after each write because observers may have changed it. If the
  // list has become too short for the index, this field is skipped, yet the remaining steps still
  // run and fill returns true.
  if (*index < c.attachments.size()) c.attachments[*index].mimeType = std::move(mimeType);
  composer.setComposition(c);
  c = composer.composition();
  if (*index < c.attachments.size()) c.attachments[*index].isExpandedHorizontally = false;
  composer.setComposition(c);
  if (requestTextFocus) composer.resizableTextFieldModel().becomeFirstResponder.send(true);
  // Reads the composition once more, so the store receives the list as it stands after the three
  // writes. Without a store the tile is still filled.
  if (auto store = composer.attachmentAssetStore()) store->addAttachments(composer.composition().attachments);
  return true;
}

std::vector<foundation::UniformType> TemplateAttachmentFilling::allowedContentTypes(
    const featureflags::ParameterStore* store) {
  std::vector<std::string> ids = defaultAllowedTypeIdentifiers();
  // The defaults double as the fallback passed to the lookup, and a null store leaves them in
  // place.
  if (store && store->has(kAllowedTypesParameter)) ids = store->getStringArray(kAllowedTypesParameter, ids);
  std::vector<foundation::UniformType> types;
  for (const auto& id : ids) {
    if (auto type = foundation::UniformType::fromIdentifier(id)) types.push_back(*type);
  }
  return types;
}

std::optional<std::string> TemplateAttachmentFilling::unsupportedFileTypeMessage(const std::string& url) {
  if (models::FileMimeType::fromURL(url)) return std::nullopt;
  return "The file type " + pathExtension(url) + " is not supported yet.";
}

}  // namespace zorb::appui
