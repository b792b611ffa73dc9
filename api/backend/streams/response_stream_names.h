// The names of the turn's response streams, for headers that pass them
// around by pointer: adding a response, reconnecting to one in progress and
// reading one aloud.
// The stream itself is in response_stream.h.
#pragma once

namespace zorb_api {
class AddResponseRequest;
class AddResponseResponse;
class ReconnectResponseRequest;
class ReadResponseRequest;
class ReadResponseResponse;
}  // namespace zorb_api

namespace zorb::backend {

template <class Req, class Resp>
class ResponseStream;

using AddResponseStream = ResponseStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>;
using ReconnectStream = ResponseStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>;
using ReadResponseStream = ResponseStream<zorb_api::ReadResponseRequest, zorb_api::ReadResponseResponse>;

}  // namespace zorb::backend
