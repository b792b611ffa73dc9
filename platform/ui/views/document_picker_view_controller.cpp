/*
 * Judges URLs by the type their extension names and reports an accepted pick, or a cancel, to the
 * delegate before dismissing.
 */
#include "platform/ui/views/document_picker_view_controller.h"

#include <algorithm>

namespace zorb::ui {

namespace {

// The extension of the URL's last path segment ("" when it has none).
std::string extensionOf(const std::string& url) {
  // Query and fragment go first, so that their dots and slashes don't count: "a/Scan.PDF?v=1.2"
  // gives "PDF".
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.find_last_of('.');
  return dot == std::string::npos ? "" : last.substr(dot + 1);
}

}  // namespace

bool DocumentPickerViewController::allows(const std::string& url) const {
  auto type = foundation::UniformType::fromFilenameExtension(extensionOf(url));
  // An extension without a known type is treated as plain data, so such a file passes only if
  // public.data itself conforms to an allowed type.
  if (!type) type = foundation::UniformType::fromIdentifier("public.data");
  return std::any_of(contentTypes_.begin(), contentTypes_.end(),
                     [&](const foundation::UniformType& allowed) { return type->conforms(allowed); });
}

bool DocumentPickerViewController::pick(const std::vector<std::string>& urls) {
  if (urls.empty() || (urls.size() > 1 && !allowsMultipleSelection)) return false;
  // One unsuitable file refuses the whole pick, before the delegate hears of it.
  if (!std::all_of(urls.begin(), urls.end(), [this](const std::string& u) { return allows(u); })) return false;
  // The delegate may drop its last reference to the picker, which must survive until dismiss has
  // run.
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->documentPickerDidPickDocumentsAtURLs(*this, urls);
  dismiss(true);
  return true;
}

void DocumentPickerViewController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->documentPickerWasCancelled(*this);
  dismiss(true);
}

}  // namespace zorb::ui
