/*
 * Finds or creates the core that will speak a reply and wraps it in a new player. A request first
 * fades out the current player, then looks for a finished WAV core, then for a running stream, and
 * otherwise opens a new stream whose reader task feeds audio into the core. When the core hands
 * over its full data, the stream entry gives way to a WAV entry under the same id. Callbacks that
 * may run after the manager is gone check the shared alive_ flag before touching it.
 */
#include "app/voice/readaloud/text_to_speech_manager.h"

#include "api/backend/backend_error.h"
#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend_protocol.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::voice {

namespace {

// The format assumed for the streamed audio and written into the WAV header: one channel of 2-byte
// samples at 24000 a second, or 48000 bytes a second.
constexpr std::uint32_t kSampleRate = 24000;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;

// Writes the lowest byte first whatever the host's byte order, so 40 becomes the bytes 40, 0, 0,
// 0.
void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// Pulls the reply's audio into the core until the stream ends or fails.
runtime::Task<void> consumeReadResponse(std::shared_ptr<backend::ZorbBackendProtocol> backend, std::string responseID,
                                        std::weak_ptr<TextToSpeechStreamingCore> weakCore) {
  auto opened = co_await backend->replies().readResponseTracked(responseID);
  if (!opened.ok()) {
    if (auto core = weakCore.lock()) core->teardown(Error("read_response", backend::readableDescription(opened.error())));
    co_return;
  }
  std::shared_ptr<backend::ReadAloudAudio> stream = opened.value();
  for (;;) {
    auto pulled = co_await stream->next();
    // The core is locked anew after each wait and released before the next, so the reader does not
    // keep a dropped core alive; it ends at the first chunk that finds the core gone.
    auto core = weakCore.lock();
    if (!core) co_return;
    // An empty result is the normal end of the stream; a result holding an error, handled below,
    // tears the core down instead.
    if (!pulled) {
      core->finishStream();
      co_return;
    }
    if (!pulled->ok()) {
      core->teardown(Error("read_response", backend::readableDescription(pulled->error())));
      co_return;
    }
    core->appendAudio(pulled->value());
  }
}

}  // namespace

template <class Core>
std::shared_ptr<Core> TextToSpeechManager::Cache<Core>::find(const std::string& id) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == id) {
      // Moving the entry to the front marks it as most recently used. splice relinks the list
      // node, so nothing is copied.
      entries.splice(entries.begin(), entries, it);
      return entries.front().second;
    }
  }
  return nullptr;
}

template <class Core>
void TextToSpeechManager::Cache<Core>::put(const std::string& id, std::shared_ptr<Core> core) {
  // Removing first keeps one entry per id. A sixth id then pushes out the least recently used one,
  // which loses only the cache's reference; a player that holds the core keeps it alive.
  remove(id);
  entries.emplace_front(id, std::move(core));
  while (entries.size() > kCacheLimit) entries.pop_back();
}

template <class Core>
void TextToSpeechManager::Cache<Core>::remove(const std::string& id) {
  entries.remove_if([&](const auto& entry) { return entry.first == id; });
}

TextToSpeechManager::TextToSpeechManager(runtime::MainLoop& mainLoop, Services services)
    : loop_(mainLoop), services_(std::move(services)) {}

TextToSpeechManager::~TextToSpeechManager() { alive_->store(false); }

// Unlike find, this lookup leaves the order alone, so asking does not protect an entry from being
// pushed out.
bool TextToSpeechManager::hasStreamCore(const std::string& id) const {
  loop_.assertCurrent();
  for (const auto& entry : streamCoreCache_.entries) {
    if (entry.first == id) return true;
  }
  return false;
}

bool TextToSpeechManager::hasWAVCore(const std::string& id) const {
  loop_.assertCurrent();
  for (const auto& entry : wavCoreCache_.entries) {
    if (entry.first == id) return true;
  }
  return false;
}

void TextToSpeechManager::detachCurrent() {
  auto current = currentPlayer.value();
  if (!current || !current->core()) return;
  auto core = current->core();
  // The callback holds the player, so it survives until the fade is over even when a new current
  // player has replaced it. Disconnecting earlier would release the core before its pause is done.
  core->pause([current] { current->disconnect(); });
}

void TextToSpeechManager::publish(const std::shared_ptr<TextToSpeechCore>& core, const std::string& responseID,
                                  PlayerCompletion done) {
  auto player = std::make_shared<TextToSpeechPlayer>(loop_, responseID, services_.defaults);
  // The core and speed are set before the player is published, so observers of currentPlayer and
  // the completion receive one that is ready to use.
  attach(core, *player);
  currentPlayer.send(player);
  if (done) done(player);
}

void TextToSpeechManager::player(const std::string& responseID, PlayerCompletion done) {
  loop_.assertCurrent();
  detachCurrent();
  // The complete file is preferred to a stream for the same reply.
  std::shared_ptr<TextToSpeechCore> cached = wavCoreCache_.find(responseID);
  if (!cached) cached = streamCoreCache_.find(responseID);
  if (cached) {
    // A cached core is faded out and rewound before its new player gets it.
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    // The callback holds the core, so it stays alive through the fade even if the cache drops it.
    // If the manager is gone by then, nothing is published and the completion is not called.
    cached->pause([this, alive, cached, responseID, done = std::move(done)]() mutable {
      auto token = alive.lock();
      if (!token || !token->load()) return;
      cached->seek(0);
      publish(cached, responseID, std::move(done));
    });
    return;
  }
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  TextToSpeechStreamingCore::Services coreServices{services_.makeAudioEngine, services_.audioSession};
  auto created = std::make_shared<TextToSpeechStreamingCore>(
      loop_, coreServices, kSampleRate, kChannels, kBitsPerSample,
      [this, alive, responseID](std::optional<std::string> data) {
        // Posting to the loop lets the core's own call return first, since handleFullData drops
        // the cache's reference to that core.
        loop_.async([this, alive, responseID, data = std::move(data)]() mutable {
          auto token = alive.lock();
          if (token && token->load()) handleFullData(responseID, std::move(data));
        });
      });
  streamCoreCache_.put(responseID, created);
  readResponse(responseID, created);
  publish(created, responseID, std::move(done));
}

void TextToSpeechManager::attach(const std::shared_ptr<TextToSpeechCore>& core, TextToSpeechPlayer& player) {
  // The core comes first, because setSpeed passes the rate on to whatever core is attached. A
  // missing or unknown stored speed counts as 1x.
  player.attach(core);
  std::string raw = "1x";
  if (services_.defaults) raw = services_.defaults->string(TextToSpeechPlayer::kSpeedKey).value_or("1x");
  player.setSpeed(TextToSpeechPlayer::speedFromRawValue(raw).value_or(TextToSpeechPlayer::Speed::x1));
}

void TextToSpeechManager::readResponse(const std::string& responseID,
                                       const std::shared_ptr<TextToSpeechStreamingCore>& core) {
  // Handles of finished readers are dropped here, so the list does not grow with each request.
  std::erase_if(readers_, [](const auto& handle) { return handle.isDone(); });
  if (!services_.backend) {
    core->teardown(Error("read_response", "no backend"));
    return;
  }
  readers_.push_back(runtime::spawn(loop_, consumeReadResponse(services_.backend, responseID, core)));
}

void TextToSpeechManager::handleFullData(const std::string& responseID, std::optional<std::string> data) {
  // The stream entry goes even when there is no data, so the next request for the reply opens a
  // new stream instead of reusing this core.
  streamCoreCache_.remove(responseID);
  if (!data) return;
  const std::string wav = makeWAVData(*data, kSampleRate, kChannels, kBitsPerSample);
  TextToSpeechWAVCore::Services coreServices{services_.makeAudioEngine, services_.audioSession};
  auto core = TextToSpeechWAVCore::make(
      loop_, coreServices, std::span(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size()));
  // If no WAV core could be made, nothing is cached and a later request streams again.
  if (core) wavCoreCache_.put(responseID, std::move(core));
}

void TextToSpeechManager::closeCurrentPlayer() {
  loop_.assertCurrent();
  auto current = currentPlayer.value();
  if (!current) return;
  if (auto core = current->core()) core->pause();
  current->disconnect();
  // disconnect has already released the core, so close only shuts the bar here.
  current->close();
  currentPlayer.send(nullptr);
}

// Builds a 44-byte header followed by the samples. The size fields hold 32 bits, so the audio must
// stay below 4 GiB.
std::string TextToSpeechManager::makeWAVData(const std::string& pcm, std::uint32_t sampleRate, std::uint16_t channels,
                                             std::uint16_t bitsPerSample) {
  const auto count = static_cast<std::uint32_t>(pcm.size());
  const std::uint32_t pad = count % 2;
  // Rounds up to whole bytes: 16 bits give 2, and 12 bits would give 2 as well.
  const std::uint16_t bytesPerSample = static_cast<std::uint16_t>((bitsPerSample + 7) / 8);
  std::string out;
  out.reserve(count + pad + 44);
  out += "RIFF";
  // This size leaves out the first 8 bytes of the file but counts the pad byte, while the data
  // size below leaves the pad out. For 3 bytes of audio they are 40 and 3, in a file of 48 bytes.
  putU32(out, count + pad + 36);
  out += "WAVE";
  out += "fmt ";
  // The format block is 16 bytes long, and format 1 means uncompressed PCM.
  putU32(out, 16);
  putU16(out, 1);
  putU16(out, channels);
  putU32(out, sampleRate);
  putU32(out, channels * bytesPerSample * sampleRate);
  putU16(out, static_cast<std::uint16_t>(channels * bytesPerSample));
  putU16(out, bitsPerSample);
  out += "data";
  putU32(out, count);
  out += pcm;
  if (pad) out.push_back('\0');
  return out;
}

}  // namespace zorb::voice
