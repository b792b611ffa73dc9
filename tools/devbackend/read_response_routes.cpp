#include "tools/devbackend/read_response_routes.h"

#include <algorithm>
#include <cmath>

#include "tools/devbackend/call_plan.h"
#include "tools/devbackend/speech_engines.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

namespace {

constexpr int kRate = 24000;
constexpr std::size_t kChunkBytes = kRate / 10 * 2;  // 100 ms

struct StoredReply {
  std::string text;
  // The prompt it answers (the conversation's last human message before it).
  std::string prompt;
};

std::optional<StoredReply> storedReply(const ChatStore& chats, const std::string& user, const std::string& id) {
  for (const auto& conversation : chats.conversations(user, "")) {
    std::string prompt;
    for (const auto& response : chats.responses(user, conversation.conversation_id())) {
      if (response.sender() == "human") {
        prompt = response.message();
      } else if (response.response_id() == id) {
        return StoredReply{response.message(), prompt};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

void addReadResponseRoutes(CallRouter& router, ChatStore& chats, CallerResolver who) {
  ChatStore* store = &chats;
  router.route<zorb_api::ReadResponseRequest>(
      "/zorb_api.Chat/ReadResponse",
      forCaller<zorb_api::ReadResponseRequest>(who, [store](const zorb_api::ReadResponseRequest& request,
                                                            const std::string& user) {
        auto text = storedReply(*store, user, request.response_id());
        if (!text) return CallPlan::failure(grpc::StatusCode::NOT_FOUND, "response not found");
        auto speech = synthesizeSpeech(text->text, kRate);
        if (!speech) return CallPlan::failure(grpc::StatusCode::INTERNAL, speech.error().message());
        std::string pcm(speech->samples.size() * 2, '\0');
        for (std::size_t i = 0; i < speech->samples.size(); ++i) {
          const auto v = static_cast<std::int16_t>(std::lround(std::clamp(speech->samples[i], -1.0f, 1.0f) * 32767.0f));
          pcm[2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
          pcm[2 * i + 1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
        }
        CallPlan plan;
        plan.interval = std::chrono::milliseconds(100);
        for (std::size_t at = 0; at < pcm.size(); at += kChunkBytes) {
          zorb_api::ReadResponseResponse chunk;
          chunk.set_audio_chunk(pcm.substr(at, kChunkBytes));
          plan.messages.push_back(chunk.SerializeAsString());
        }
        // "[read-aloud:<fault>]" in the prompt: its reply's reading goes wrong so.
        if (auto fault = faultTextInPrompt(text->prompt, "read-aloud")) plan.fault = parseFault(*fault);
        return plan;
      }));
}

}  // namespace zorb::devbackend
