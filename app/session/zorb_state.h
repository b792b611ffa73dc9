// ZorbState: the session state that decides the root screen: the sign-in
// screen (`login`), the main screen for an anonymous user (`authless`) or for
// a signed-in one (`authed`). The two context flags say why an anonymous
// session started: a shared-conversation link or content shared from another
// app arrived on the sign-in screen.
//
// Plain value; equality compares the kind and both flags.
//
//   model->zorbState.send(ZorbState::authless({.shownFromShareLink = true}));
#pragma once

#include <string>

namespace zorb::session {

struct ZorbStateContext {
  bool shownFromShareLink = false;
  bool loadShareContent = false;
  friend bool operator==(const ZorbStateContext&, const ZorbStateContext&) = default;
};

struct ZorbState {
  enum class Kind { authless, authed, login };
  Kind kind = Kind::login;
  ZorbStateContext context;

  static ZorbState authless(ZorbStateContext context = {}) { return {Kind::authless, context}; }
  static ZorbState authed(ZorbStateContext context = {}) { return {Kind::authed, context}; }
  static ZorbState login() { return {Kind::login, {}}; }

  friend bool operator==(const ZorbState&, const ZorbState&) = default;
};

}  // namespace zorb::session
