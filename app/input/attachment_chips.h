// AttachmentChips: the rules of the attachment chips above the input row:
// which tile a chip shows for its attachment, its size (square, or twice as
// wide when marked), the corner radius concentric with the bar, the removal
// of an attachment (every attachment with its id; the last one ends image
// editing) and the error a chip keeps once the asset store reports one.
//
// Pure functions, except `remove`, which writes the composition.
//
//   auto tile = AttachmentChips::tile(attachment);   // Tile::image
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/models/asset.h"
#include "app/models/message_attachment.h"

namespace zorb::input {

struct AttachmentChips {
  enum class Tile { image, file, fileName, cameraTemplate, photosTemplate, filesTemplate, missingType };

  static Tile tile(const models::MessageAttachment& attachment);
  // Side of a chip (its height; its width unless widened), scaled.
  static double length(double textScale) { return 110 * textScale; }
  static double width(const models::MessageAttachment& a, double textScale) {
    return (a.isExpandedHorizontally ? 2 : 1) * length(textScale);
  }
  // The bar's radius (28) less the row's padding (10, scaled).
  static double cornerRadius(double textScale) { return 28 - 10 * textScale; }

  static void remove(CompositionManager& composer, const std::string& localID);

  // The error the chip shows after `assets`: the first asset of the
  // attachment with an error, else the error it already showed.
  static std::optional<Error> error(const std::vector<models::Asset>& assets, const std::string& localID,
                                    std::optional<Error> shown);

  // The error card's symbol and message: the attachment store's own errors
  // ("exclamationmark.shield" for a private attachment, "cloud" otherwise,
  // with their description); moderated content (triangle) and full storage
  // (cloud) with their sentences; anything else with a triangle and the
  // error's readable text.
  struct Badge {
    std::string symbol;
    std::string message;
    friend bool operator==(const Badge&, const Badge&) = default;
  };
  static Badge badge(const Error& error);
};

}  // namespace zorb::input
