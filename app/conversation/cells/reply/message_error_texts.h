// The texts a failed reply shows for its error, and whether the error says
// the device is offline. Remote failures reach a reply as errors of the
// "rpc" domain (code and server message) or the "connection" domain (code
// and the short description made when the connection failed); anything
// else carries its own description as its message.
//
// Pure functions; any thread.
//
//   errorDisplayMessage(Error("rpc", "Slow down", 8));  // "resourceExhausted: Slow down"
#pragma once

#include <string>

#include "platform/runtime/result.h"

namespace zorb::conversation {

// A short line naming the failure: "Connection Failed." for an unknown
// remote failure; the code's name and the server's message for other
// remote failures; the description otherwise.
std::string errorDisplayMessage(const Error& error);
// The line for the user: for a remote failure with a message, the RPC
// error's user-facing sentence (the server's words up to a "[WKE" tag, a known
// kind's sentence, or a fixed sentence for a reply the client could not
// decode); the message or the description otherwise.
std::string errorReadableDescription(const Error& error);
// A remote failure whose code is unavailable.
bool isUnavailableConnectError(const Error& error);

}  // namespace zorb::conversation
