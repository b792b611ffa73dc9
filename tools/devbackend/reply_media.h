// The scripted assistant's replies that carry media and side records, chosen
// by keywords in the prompt (any letter case), and the web server's routes of
// the pictures they name:
// - "drawimages": two generated images, announced with their count and
//   aspect ratio, streamed as partial pictures at rising progress (20, 45,
//   70), then the first finished at 100 with its final picture and the second
//   moderated (no picture);
// - "halfdrawn" (without "drawimages"): one image streamed to 45 % that the
//   reply leaves unfinished;
// - "postpics": three Vane posts from two people, with profile pictures;
// - "researchsteps": research items: a header, summary lines and a web-search
//   decision in two steps;
// - "brontalbar": the multi-agent layout with the progress of two agents;
// - "surveyform": a survey after the answer (a scale and a free text);
// - "memoryrefs": the asker's own conversations the answer drew on
//   (Turn::earlierConversations), so the memory procedures find them.
//
// Pictures live under "/generated/" ("<reply id>-<n>.png" final, with
// "-p<progress>" before ".png" for a partial one; 512 x 512; for the owner of
// the reply only, when an access check is given) and
// "/profiles/" ("<username>.png" or "<username>_normal.png", 96 x 96), on the
// web server given as `mediaBaseURL` (relative to the server when empty).
//
// Pure, apart from the routes; any thread. Route handlers run on the web
// server's thread.
//
//   for (auto& c : replyMediaChunks(turn)) send(c);
//   serveReplyMedia(web);  // web.baseURL() + "/generated/r1-0.png"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

// The chunks streamed before the answer's text: images, posts, research
// items, agent progress and memory references, in that order.
std::vector<zorb_api::AddResponseResponse> replyMediaChunks(const Turn& turn);
// The chunks streamed after the answer's text: the survey.
std::vector<zorb_api::AddResponseResponse> replyClosingChunks(const Turn& turn);

// Writes what the stored reply keeps of them: the finished images' addresses.
void addReplyMedia(const Turn& turn, zorb_api::Response& response);

// The address of generated image `index` of the reply `responseId`: the
// final picture, or a partial one at `progress` percent.
std::string generatedImageURL(const std::string& base, const std::string& responseId, int index,
                              std::optional<int> progress = std::nullopt);

// The PNG bytes at `path` below "/generated/" or "/profiles/" (the folder
// included: "generated/r1-0.png"); none for any other name.
std::optional<std::string> replyMediaPicture(const std::string& path);

// The reply whose generated picture `path` names ("generated/r1-0.png":
// "r1"); none for any other name.
std::optional<std::string> generatedImageResponseId(std::string_view path);

// `url`, an address of a generated picture of some reply, as the address of
// the same picture (index, progress) of reply `responseId` on the same
// server; none for any other address.
std::optional<std::string> generatedImageURLOfReply(std::string_view url, const std::string& responseId);

// The reply whose pictures the request sees under the addresses of reply
// `responseId` (itself, or the reply a copy was made from); none refuses them.
using PictureAccess =
    std::function<std::optional<std::string>(const DevWebServer::Request&, const std::string& responseId)>;

// Routes "/generated/" and "/profiles/": 200 with image/png, 404 for other
// names; 403 for a generated picture `access` (when given) refuses.
void serveReplyMedia(DevWebServer& web, PictureAccess access = {});

}  // namespace zorb::devbackend
