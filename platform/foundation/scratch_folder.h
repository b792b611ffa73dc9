// A fresh folder of its own under the system's temporary folder, removed with
// what is in it when the object goes: for tools and tests that write files
// only while they run.
//
// Example:
//   foundation::ScratchFolder scratch("zorb-settings");
//   auto opened = foundation::UserDefaults::open(scratch / "settings.json");
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zorb::foundation {

class ScratchFolder {
 public:
  // Named `prefix` and six random characters; the path is empty when the
  // folder cannot be made.
  explicit ScratchFolder(std::string_view prefix = "zorb") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zorb::foundation
