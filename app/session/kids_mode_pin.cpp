#include "app/session/kids_mode_pin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"

namespace zorb::session {

namespace {

constexpr std::string_view kKdfName = "pbkdf2-sha256";
// Bounds on a stored count, so a tampered item cannot stall the app.
constexpr int kMaxIterations = 10'000'000;

bool derive(std::string_view pin, const foundation::Data& salt, int iterations, std::array<unsigned char, 32>& out) {
  return PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

std::string stringField(const foundation::Json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // The lengths are not secret; the contents are compared without early exit.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Result<std::string> makeKidsModePinVerifier(std::string_view pin, int iterations) {
  if (iterations < 1 || iterations > kMaxIterations) return Error("pin", "bad iteration count");
  foundation::Data salt(16);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return Error("pin", "the secure random generator failed");
  }
  std::array<unsigned char, 32> hash{};
  if (!derive(pin, salt, iterations, hash)) return Error("pin", "key derivation failed");
  foundation::Json json{{"kdf", kKdfName},
                        {"iterations", iterations},
                        {"salt", foundation::base64Encode(salt)},
                        {"hash", foundation::base64Encode({hash.data(), hash.size()})}};
  OPENSSL_cleanse(hash.data(), hash.size());
  return json.dump();
}

PinMatch kidsModePinMatches(std::string_view pin, std::string_view stored) {
  foundation::Json json = foundation::Json::parse(stored, nullptr, /*allow_exceptions=*/false);
  const bool isVerifier = json.is_object() && stringField(json, "kdf") == kKdfName;
  if (!isVerifier) return equalInConstantTime(pin, stored) ? PinMatch::yesStoredInTheClear : PinMatch::no;

  auto count = json.find("iterations");
  const std::int64_t iterations = count != json.end() && count->is_number_integer() ? count->get<std::int64_t>() : 0;
  const auto salt = foundation::base64Decode(stringField(json, "salt"));
  const auto hash = foundation::base64Decode(stringField(json, "hash"));
  if (iterations < 1 || iterations > kMaxIterations || !salt || !hash || hash->size() != 32) return PinMatch::no;
  std::array<unsigned char, 32> derived{};
  if (!derive(pin, *salt, static_cast<int>(iterations), derived)) return PinMatch::no;
  const bool same = CRYPTO_memcmp(derived.data(), hash->data(), derived.size()) == 0;
  OPENSSL_cleanse(derived.data(), derived.size());
  return same ? PinMatch::yes : PinMatch::no;
}

}  // namespace zorb::session
