#include "platform/foundation/json_document.h"

#include <cmath>
#include <vector>

#include "platform/foundation/coding_error.h"

namespace zorb::foundation {
namespace {

// Builds the tree like nlohmann's own DOM parser and records number texts.
class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DocumentBuilder(JsonDocument& doc) : doc_(doc) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(number_integer_t v) { return add(v); }
  bool number_unsigned(number_unsigned_t v) { return add(v); }
  bool number_float(number_float_t v, const string_t& text) {
    // A number beyond a double's range would otherwise read as infinity.
    if (!std::isfinite(v)) return fail("number out of range: " + text);
    if (Json(v).dump() != text) doc_.numberLexemes[pointerOfNextValue()] = text;
    return add(v);
  }
  bool string(string_t& v) { return add(std::move(v)); }
  bool binary(binary_t&) { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    frames_.back().key = k;
    element_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    return fail(ex.what());
  }

  const std::string& error() const { return error_; }

 private:
  struct Frame {
    std::string key;  // current key when the container is an object
  };

  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  std::string pointerOfNextValue() const {
    std::string pointer;
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const Json& c = *stack_[i];
      if (c.is_array()) {
        // The innermost array gets a new element; outer ones hold the open one last.
        const std::size_t index = i + 1 == stack_.size() ? c.size() : c.size() - 1;
        appendJsonPointerToken(pointer, std::to_string(index));
      } else {
        appendJsonPointerToken(pointer, frames_[i].key);
      }
    }
    return pointer;
  }

  template <class V>
  Json* place(V&& v) {
    if (stack_.empty()) {
      doc_.value = Json(std::forward<V>(v));
      return &doc_.value;
    }
    Json* top = stack_.back();
    if (top->is_array()) {
      top->push_back(Json(std::forward<V>(v)));
      return &top->back();
    }
    *element_ = Json(std::forward<V>(v));
    return element_;
  }

  template <class V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }

  bool open(Json container) {
    if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) return fail("JSON nesting is too deep");
    stack_.push_back(place(std::move(container)));
    frames_.emplace_back();
    return true;
  }

  bool close() {
    stack_.pop_back();
    frames_.pop_back();
    return true;
  }

  JsonDocument& doc_;
  std::vector<Json*> stack_;
  std::vector<Frame> frames_;
  Json* element_ = nullptr;
  std::string error_;
};

}  // namespace

void appendJsonPointerToken(std::string& pointer, std::string_view token) {
  pointer += '/';
  for (char c : token) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer += c;
    }
  }
}

Result<JsonDocument> parseJson(std::string_view text) {
  JsonDocument doc;
  DocumentBuilder builder(doc);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& ex) {
    // The builder reports errors itself; this covers allocation failure and the like.
    return CodingError{CodingErrorKind::kDataCorrupted, {},
                       std::string("The given data was not valid JSON. ") + ex.what()}
        .toError();
  }
  if (!ok) {
    return CodingError{CodingErrorKind::kDataCorrupted, {},
                       "The given data was not valid JSON. " + builder.error()}
        .toError();
  }
  return doc;
}

}  // namespace zorb::foundation
