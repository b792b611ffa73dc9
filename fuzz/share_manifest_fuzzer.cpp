// The share host's manifest: any text reads as the items to share or fails
// with an error, reading only the files its attachments name (here a few
// in memory, as the manifest's folder would hold them).
#include <map>

#include "fuzz/fuzz_check.h"
#include "tools/sharehost/share_manifest.h"

namespace zorb::sharehost {
namespace {

const std::map<std::string, std::string>& folderFiles() {
  static const std::map<std::string, std::string> files = [] {
    share::RgbaImage picture{.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(16, 0x80)};
    return std::map<std::string, std::string>{{"/share/photo.jpg", share::encodeJpeg(picture, 80).value_or("")},
                                               {"/share/notes.txt", "Notes to share."},
                                               {"/share/blob.bin", std::string("\0\1\2\3", 4)}};
  }();
  return files;
}

Result<std::string> readFolderFile(const std::filesystem::path& path, const std::string& what) {
  const auto found = folderFiles().find(path.lexically_normal().string());
  if (found == folderFiles().end()) return Error("sharehost", what + " " + path.string() + " does not exist");
  return found->second;
}

void readManifest(std::string_view text) {
  Result<std::vector<ManifestItem>> items = readShareManifest(text, "/share", readFolderFile);
  if (!items) {
    ZORB_FUZZ_CHECK(!items.error().message().empty());
    return;
  }
  for (const ManifestItem& item : *items) {
    ZORB_FUZZ_CHECK(item.hasAttachments || item.attachments.empty());
    for (const ManifestAttachment& a : item.attachments) {
      ZORB_FUZZ_CHECK(!a.type.empty());
      ZORB_FUZZ_CHECK(a.image.rgba.size() == static_cast<std::size_t>(a.image.width) * a.image.height * 4);
    }
  }
}

}  // namespace
}  // namespace zorb::sharehost

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::sharehost::readManifest(zorb::fuzz::textOf(data, size));
  return 0;
}
