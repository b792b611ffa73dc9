/*
 * Vets a dynamic config value before it is decoded and words the diagnostics for both stages. The
 * reader template in the header first calls checkedDynamicConfigValue, which classifies the value
 * and either passes it on or logs it, then decodes, and calls reportDecodingFailure if that fails.
 * Both report through the sinks, which fall back to the app log and standard error.
 */
#include "app/companions/config/dynamic_config_record.h"

#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "app/telemetry/app_log.h"

namespace zorb::companions {
namespace {

// What keeps a value from being carried as JSON text.
enum class Shape { carriable, tooDeep, notCarriable };

// Walks the value without recursion, so a deeply nested value cannot
// exhaust the stack before it is refused.
Shape shapeOf(const nlohmann::json& root) {
  // The root counts as level 1 and only arrays and objects are measured: 64 nested arrays pass, a
  // number inside the innermost is fine, and a 65th array is refused.
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&root, 1}};
  bool nonFinite = false;
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    // Noted, not returned at once, so the walk goes on and excess depth still wins; printedForm
    // relies on that to avoid dumping a value that is too deep. The check is explicit because
    // dump() writes non-finite numbers as null without failing.
    if (value->is_number_float() && !std::isfinite(value->get<double>())) nonFinite = true;
    if (value->is_structured()) {
      if (depth > kMaxDynamicConfigDepth) return Shape::tooDeep;
      for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
    }
  }
  if (nonFinite) return Shape::notCarriable;
  try {
    (void)root.dump();  // refuses text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    return Shape::notCarriable;
  }
  return Shape::carriable;
}

std::string printedForm(const nlohmann::json& value, Shape shape) {
  if (shape == Shape::tooDeep) return "<nested deeper than " + std::to_string(kMaxDynamicConfigDepth) + " levels>";
  try {
    // Text that is not UTF-8 gets replacement characters here instead of throwing, so a refused
    // value can still be shown.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception&) {
    return "<unprintable>";
  }
}

}  // namespace

DynamicConfigMessages DynamicConfigMessages::forRemoteConfiguration(std::string_view typeName) {
  const std::string tag = "[" + std::string(typeName) + "]";
  return {tag + " Invalid JSON object: ", tag + "  ❌ error decoding dynamic config: ",
          tag + " Could not decode dynamic config: "};
}

DynamicConfigMessages DynamicConfigMessages::forRecord(std::string_view typeName) {
  return {"Invalid " + std::string(typeName) + " JSON object: ", "❌ error decoding dynamic config: ",
          "Could not decode dynamic config: "};
}

void DiagnosticSinks::logLine(std::string_view message, foundation::LogLevel level) const {
  if (log) {
    log(message, level);
  } else {
    telemetry::logMessage(message, level);
  }
}

void DiagnosticSinks::printLine(std::string_view line) const {
  if (print) {
    print(line);
  } else {
    std::cerr << line << '\n';
  }
}

namespace detail {

const nlohmann::json* checkedDynamicConfigValue(const nlohmann::json& value, const DynamicConfigMessages& messages,
                                                const DiagnosticSinks& sinks) {
  const Shape shape = shapeOf(value);
  // The pointer refers to the caller's own value and is valid only as long as that is. A null or
  // an array is carriable but is still refused here.
  if (value.is_object() && shape == Shape::carriable) return &value;
  sinks.logLine(messages.invalidObject + printedForm(value, shape), foundation::LogLevel::error);
  return nullptr;
}

void reportDecodingFailure(const Error& error, const DynamicConfigMessages& messages, const DiagnosticSinks& sinks) {
  sinks.printLine(messages.decodingPrinted + error.message());
  sinks.logLine(messages.decodingLogged + error.message(), foundation::LogLevel::error);
}

}  // namespace detail
}  // namespace zorb::companions
