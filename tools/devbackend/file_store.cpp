/*
 * Keeps uploaded files in a map under counted ids, and reduces client names and request paths to
 * the plain strings used with it.
 */
#include "tools/devbackend/file_store.h"

namespace zorb::devbackend {

std::string lastNameComponent(std::string_view name) {
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (name == "." || name == "..") return {};
  return std::string(name);
}

FileStore::File FileStore::add(const std::string& owner, std::string_view name, const std::string& mimeType,
                               std::string content) {
  std::lock_guard lock(mutex_);
  // The counter advances under the lock, so uploads at the same moment get different ids.
  File file{"file-" + std::to_string(next_++), owner, lastNameComponent(name), mimeType, std::move(content)};
  files_[file.id] = file;
  return file;
}

std::optional<FileStore::File> FileStore::file(const std::string& id) const {
  std::lock_guard lock(mutex_);
  if (auto it = files_.find(id); it != files_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> FileStore::idFromPath(std::string_view path) {
  constexpr std::string_view prefix = "/files/";
  if (!path.starts_with(prefix)) return std::nullopt;
  path.remove_prefix(prefix.size());
  // "/files/file-1" gives "file-1"; "/files/" and "/files/a/b" give none, so an id is one path
  // component.
  if (path.empty() || path.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

}  // namespace zorb::devbackend
