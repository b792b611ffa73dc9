// The development backend's uploaded files, in memory: what the chat
// service's upload procedure received, kept under a new file id with its
// owner, so the web server can hand the bytes back under the file's key
// ("files/<id>") to the same user only.
//
// File names are kept as their last path component only: a name from a
// client never names a folder.
//
// Threading: every method may be called from any thread (one lock).
//
//   FileStore files;
//   auto stored = files.add("user-1", "notes.txt", "text/plain", "hello");
//   files.file(stored.id);   // the bytes again, with owner, name and type
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::devbackend {

class FileStore {
 public:
  struct File {
    std::string id;
    std::string owner;
    std::string name;
    std::string mimeType;
    std::string content;
  };

  // Stores a file under a new id ("file-<n>").
  File add(const std::string& owner, std::string_view name, const std::string& mimeType, std::string content);
  std::optional<File> file(const std::string& id) const;

  // The key clients download a file by: "files/<id>".
  static std::string keyOf(const std::string& id) { return "files/" + id; }
  // The id in a request path "/files/<id>"; none for any other path.
  static std::optional<std::string> idFromPath(std::string_view path);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  long next_ = 1;
};

// The part of a client's file name after its last "/" or "\"; "" for a name
// that is only a folder, "." or "..".
std::string lastNameComponent(std::string_view name);

}  // namespace zorb::devbackend
