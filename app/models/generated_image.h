// GeneratedImage: one image generated for a reply, with its URL once there is
// one, its progress and whether it was withheld by moderation.
//
// Plain value; identity `id`. Equality and hashing over all five fields (an
// absent optional never equals or hashes like a present one; a not-a-number
// progress makes an image unequal to its own copy).
//
//   GeneratedImage image{.id = uuid, .url = "https://..."};
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/hasher.h"

namespace zorb::models {

struct GeneratedImage {
  std::string id;
  std::optional<std::string> url;
  std::optional<double> progress;
  bool moderated = false;
  std::optional<std::int64_t> index;

  friend bool operator==(const GeneratedImage&, const GeneratedImage&) = default;
  void hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(url);
    h.combine(progress);
    h.combine(moderated);
    h.combine(index);
  }
};

}  // namespace zorb::models
