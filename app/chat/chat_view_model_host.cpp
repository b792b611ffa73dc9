#include "app/chat/chat_view_model_host.h"

#include <cstdio>

#include "platform/foundation/json_document.h"

namespace zorb::chat {

void ChatViewModelHost::print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

runtime::Task<Result<std::vector<std::string>>> ChatViewModelHost::fileAttachmentIDs(
    std::vector<models::MessageAttachment> attachments) {
  if (attachments.empty()) co_return std::vector<std::string>{};
  co_return Error("chat", "There is no attachment store to upload the attachments.");
}

std::int64_t parameterInt(ChatViewModelHost& host, const std::string& store, const std::string& key,
                          std::int64_t fallback) {
  auto value = host.parameter(store, key);
  if (!value || !value->is_number_integer()) return fallback;
  return value->get<std::int64_t>();
}

std::string parameterString(ChatViewModelHost& host, const std::string& store, const std::string& key,
                            const std::string& fallback) {
  auto value = host.parameter(store, key);
  if (!value || !value->is_string()) return fallback;
  return value->get<std::string>();
}

bool parameterBool(ChatViewModelHost& host, const std::string& store, const std::string& key, bool fallback) {
  auto value = host.parameter(store, key);
  if (!value || !value->is_boolean()) return fallback;
  return value->get<bool>();
}

}  // namespace zorb::chat
