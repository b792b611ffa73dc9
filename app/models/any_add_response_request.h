// AnyAddResponseRequest: what a sent user message keeps of its send request
// so that it can be retried: the tool overrides and the message text.
//
// Plain value; equal when both fields are equal.
//
//   message.sentAddResponseRequest = AnyAddResponseRequest{overrides, "Hi"};
#pragma once

#include <string>

#include "app/models/tool_overrides.h"

namespace zorb::models {

struct AnyAddResponseRequest {
  ToolOverrides toolOverrides;
  std::string message;

  friend bool operator==(const AnyAddResponseRequest&, const AnyAddResponseRequest&) = default;
};

}  // namespace zorb::models
