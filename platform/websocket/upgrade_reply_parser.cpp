#include "platform/websocket/upgrade_reply_parser.h"

#include <llhttp.h>

namespace zorb::websocket {

struct UpgradeReplyParser::Parser {
  llhttp_t http;
  llhttp_settings_t settings;
};

struct ParserCallbacks {
  static UpgradeReplyParser& owner(llhttp_t* http) { return *static_cast<UpgradeReplyParser*>(http->data); }

  static void flushHeader(UpgradeReplyParser& p) {
    if (!p.inValue_ && p.field_.empty()) return;
    p.headers_.emplace_back(std::move(p.field_), std::move(p.value_));
    p.field_.clear();
    p.value_.clear();
    p.inValue_ = false;
  }

  static int onHeaderField(llhttp_t* http, const char* at, std::size_t length) {
    auto& p = owner(http);
    if (p.inValue_) flushHeader(p);
    p.field_.append(at, length);
    return 0;
  }

  static int onHeaderValue(llhttp_t* http, const char* at, std::size_t length) {
    auto& p = owner(http);
    p.inValue_ = true;
    p.value_.append(at, length);
    return 0;
  }

  static int onHeadersComplete(llhttp_t* http) {
    auto& p = owner(http);
    flushHeader(p);
    p.status_ = llhttp_get_status_code(http);
    p.state_ = UpgradeReplyParser::State::complete;
    // Stop here: what follows belongs to the websocket or to a body we ignore.
    return HPE_PAUSED;
  }
};

UpgradeReplyParser::UpgradeReplyParser() : parser_(std::make_unique<Parser>()) {
  llhttp_settings_init(&parser_->settings);
  parser_->settings.on_header_field = &ParserCallbacks::onHeaderField;
  parser_->settings.on_header_value = &ParserCallbacks::onHeaderValue;
  parser_->settings.on_headers_complete = &ParserCallbacks::onHeadersComplete;
  llhttp_init(&parser_->http, HTTP_RESPONSE, &parser_->settings);
  parser_->http.data = this;
}

UpgradeReplyParser::~UpgradeReplyParser() = default;

UpgradeReplyParser::State UpgradeReplyParser::feed(std::string_view bytes) {
  received_.append(bytes);
  if (state_ != State::incomplete || bytes.empty()) return state_;
  const llhttp_errno_t result = llhttp_execute(&parser_->http, bytes.data(), bytes.size());
  if (state_ == State::complete) return state_;
  if (result != HPE_OK) {
    state_ = State::invalid;
    const char* reason = llhttp_get_error_reason(&parser_->http);
    failure_ = reason != nullptr && *reason != '\0' ? reason : llhttp_errno_name(result);
    return state_;
  }
  if (received_.size() > kMaxHeadSize) {
    state_ = State::invalid;
    failure_ = "reply head larger than 64 KiB";
  }
  return state_;
}

UpgradeReplyParser::State UpgradeReplyParser::finish() {
  if (state_ == State::incomplete) {
    state_ = State::invalid;
    failure_ = received_.empty() ? "the connection closed without a reply" : "the reply ended before its headers did";
  }
  return state_;
}

}  // namespace zorb::websocket
