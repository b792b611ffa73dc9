// GeneratedContentManager: the images generated in the chat and whether
// their gallery is shown. Owned by the main view model; lives on the main
// loop.
#pragma once

#include <vector>

#include "app/models/generated_image.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::shell {

struct GeneratedContentManager {
  runtime::CurrentValueSubject<std::vector<models::GeneratedImage>> imageGenerations{{}};
  runtime::CurrentValueSubject<bool> showImageGallery{false};
};

}  // namespace zorb::shell
