// LocalAudio: one generated sound-track slot of a video in the viewer: its
// slot id ("0" to "3") and the downloaded file, absent until it arrives.
// Plain value; equal when ids and files are equal.
//
//   LocalAudio track{"0", "file:///tmp/media/a.m4a"};
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorb::imagegen {

struct LocalAudio {
  std::string id;
  std::optional<std::string> localAudioURL;  // a file URL or a plain path

  bool operator==(const LocalAudio&) const = default;
};

// The file a file URL ("file:///a/b") or plain path names.
std::filesystem::path localFilePath(const std::string& url);

}  // namespace zorb::imagegen
