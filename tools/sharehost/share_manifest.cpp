#include "tools/sharehost/share_manifest.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "extensions/handoff/share_handoff.h"

namespace zorb::sharehost {
namespace {

namespace fs = std::filesystem;

Error manifestError(const std::string& message) { return Error("sharehost", message); }

Result<ManifestAttachment> readAttachment(const nlohmann::json& entry, const fs::path& folder,
                                          const ManifestFileReader& readFile) {
  if (!entry.is_object() || entry.size() != 1 || !entry.begin().value().is_string()) {
    return manifestError("an attachment is not an object with one text member: " +
                         entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  const std::string key = entry.begin().key();
  const std::string value = entry.begin().value().get<std::string>();
  ManifestAttachment a;
  a.description = "<" + key + " attachment>";
  if (key == "text") {
    a.type = "public.plain-text";
    a.kind = ZORB_SHARE_ITEM_STRING;
    a.text = value;
  } else if (key == "url") {
    a.type = "public.url";
    a.kind = ZORB_SHARE_ITEM_URL;
    a.text = value;
  } else if (key == "image") {
    a.type = "public.image";
    a.kind = ZORB_SHARE_ITEM_IMAGE;
    Result<std::string> bytes = readFile(folder / value, "the image");
    if (!bytes) return bytes.error();
    std::optional<share::RgbaImage> image = share::decodeImage(*bytes);
    if (!image) return manifestError("the image " + (folder / value).string() + " is no PNG or JPEG picture");
    a.image = std::move(*image);
  } else if (key == "file") {
    a.type = "public.file-url";
    a.kind = ZORB_SHARE_ITEM_URL;
    std::error_code ec;
    const fs::path path = fs::absolute(folder / value, ec);
    if (Result<std::string> bytes = readFile(path, "the file"); !bytes) return bytes.error();
    a.text = handoff::fileURL(path.lexically_normal().string());
  } else if (key == "bytes") {
    a.type = "public.data";
    a.kind = ZORB_SHARE_ITEM_DATA;
    Result<std::string> bytes = readFile(folder / value, "the data file");
    if (!bytes) return bytes.error();
    a.bytes = std::move(*bytes);
  } else if (key == "fail") {
    a.type = "public.data";
    a.failure = value;
  } else {
    return manifestError("unknown attachment type \"" + key + "\"");
  }
  return a;
}

}  // namespace

Result<std::vector<ManifestItem>> readShareManifest(std::string_view text, const fs::path& folder,
                                                    const ManifestFileReader& readFile) {
  const nlohmann::json manifest = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) return manifestError("the manifest is not JSON");
  const auto items = manifest.is_object() ? manifest.find("items") : manifest.end();
  if (items == manifest.end() || !items->is_array()) return manifestError("the manifest has no \"items\" list");
  std::vector<ManifestItem> out;
  for (const nlohmann::json& entry : *items) {
    if (!entry.is_object()) return manifestError("an item is not an object");
    ManifestItem item;
    const auto marker = entry.find("not_extension_item");
    item.extensionItem = !(marker != entry.end() && *marker == true);
    if (const auto attachments = entry.find("attachments"); attachments != entry.end()) {
      if (!attachments->is_array()) return manifestError("an item's attachments are not a list");
      item.hasAttachments = true;
      for (const nlohmann::json& attachment : *attachments) {
        Result<ManifestAttachment> read = readAttachment(attachment, folder, readFile);
        if (!read) return read.error();
        item.attachments.push_back(std::move(*read));
      }
    }
    out.push_back(std::move(item));
  }
  return out;
}

Result<std::string> readManifestFile(const fs::path& path, const std::string& what) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return manifestError(what + " " + path.string() + " does not exist");
  if (!fs::is_regular_file(path, ec)) return manifestError(what + " " + path.string() + " is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return manifestError(what + " " + path.string() + " cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return manifestError(what + " " + path.string() + " cannot be read");
  return bytes;
}

}  // namespace zorb::sharehost
