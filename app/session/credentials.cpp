#include "app/session/credentials.h"

#include "platform/foundation/json_coding.h"

namespace zorb::session {

using foundation::CodingErrorKind;
using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

AuthedCredentials AuthedCredentials::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AuthedCredentials c;
  c.sessionCookie = d.require<std::string>("sessionCookie");
  c.sessionID = d.optional<std::string>("sessionID");
  c.signInMethod = d.optional<std::string>("signInMethod");
  return c;
}

void AuthedCredentials::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("sessionCookie", sessionCookie);
  e.setIfPresent("sessionID", sessionID);
  e.setIfPresent("signInMethod", signInMethod);
}

AuthlessCredentials AuthlessCredentials::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AuthlessCredentials c;
  c.anonUserID = d.require<std::string>("anonUserID");
  c.challenge = d.require<std::string>("challenge");
  c.signature = d.require<std::string>("signature");
  return c;
}

void AuthlessCredentials::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("anonUserID", anonUserID);
  e.set("challenge", challenge);
  e.set("signature", signature);
}

std::vector<std::pair<std::string, std::string>> Credentials::headerPairs() const {
  if (const auto* a = authedCredentials()) {
    return {{"cookie", "sso=" + a->sessionCookie + "; sso-rw=" + a->sessionCookie}};
  }
  const auto& c = std::get<AuthlessCredentials>(value_);
  return {{"x-anonuserid", c.anonUserID}, {"x-challenge", c.challenge}, {"x-signature", c.signature}};
}

std::map<std::string, std::string> Credentials::headers() const {
  std::map<std::string, std::string> out;
  for (auto& [name, value] : headerPairs()) out.emplace(std::move(name), std::move(value));
  return out;
}

Credentials Credentials::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  const auto keys = d.keys();
  if (d.failed()) return Credentials(AuthedCredentials{});
  if (keys.size() != 1 || (keys[0] != "authed" && keys[0] != "authless")) {
    decoder.fail(CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one.");
    return Credentials(AuthedCredentials{});
  }
  KeyedDecoder payload = d.nested(keys[0]);
  if (keys[0] == "authed") return authed(payload.require<AuthedCredentials>("_0"));
  return authless(payload.require<AuthlessCredentials>("_0"));
}

void Credentials::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  KeyedEncoder payload(e, isAuthed() ? "authed" : "authless");
  if (const auto* a = authedCredentials()) {
    payload.set("_0", *a);
  } else {
    payload.set("_0", std::get<AuthlessCredentials>(value_));
  }
}

}  // namespace zorb::session
