/*
 * Builds the scripted extras of a reply and draws the pictures those extras link to. Cue words
 * found in the turn's text choose which chunks are appended to the stream, and image chunks carry
 * URLs whose path alone encodes reply id, image index and progress. When such a URL is requested,
 * the path is parsed back and the picture is drawn from a hash of its name, so nothing needs
 * storing between reply and request. The name format is therefore shared by the URL builder, the
 * parser and the routes, and must change in all of them together. The only shared state is a
 * mutex-guarded cache of drawn pictures.
 */
#include "tools/devbackend/reply_media.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"
#include "tools/devbackend/favicon_route.h"
#include "zorb_api/chat_enums.pb.h"
#include "zorb_api/chat_extras.pb.h"

namespace zorb::devbackend {

namespace {

using Chunk = zorb_api::AddResponseResponse;
using Pixel = ui::PixelBuffer::Pixel;

// The last image of a set is always the moderated one, so 2 gives one visible picture and one
// withheld. With 1, no picture would be left.
constexpr int kImageCount = 2;
// Each value ends up in a picture URL, and parseGeneratedName accepts only 0 to 99 there; a 100
// here would give links that answer 404.
constexpr int kPartialProgress[] = {20, 45, 70};
constexpr int kGeneratedSide = 512;
constexpr int kProfileSide = 96;

// Only the prompt is lowered, so `word` must be given in lower case or it never matches. It
// matches inside longer words too.
bool mentions(const std::string& prompt, const char* word) {
  std::string lower = prompt;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// The returned reference lasts only until the next addChunk on the same vector, which may
// reallocate; finish filling one chunk before adding another.
Chunk& addChunk(std::vector<Chunk>& out, const Turn& turn) {
  out.emplace_back();
  out.back().set_response_id(turn.modelResponseId);
  return out.back();
}

// The id leaves out the progress, so the partial frames and the final frame of one image share it.
std::string imageID(const Turn& turn, int index) { return "img-" + turn.modelResponseId + "-" + std::to_string(index); }

// Order matters: count, dimensions, partial frames, final frames. `seq` runs on across both images
// and both loops: three progress steps for two images take 0 to 5, and the finals take 6 and 7.
void generatedImages(std::vector<Chunk>& out, const Turn& turn) {
  addChunk(out, turn).mutable_image_attachment_info()->set_image_attachment_count(kImageCount);
  auto* dimensions = addChunk(out, turn).mutable_image_dimensions();
  dimensions->set_width(1024);
  dimensions->set_height(1024);
  int seq = 0;
  for (int progress : kPartialProgress) {
    for (int i = 0; i < kImageCount; ++i) {
      auto* image = addChunk(out, turn).mutable_streaming_image_generation_response();
      image->set_image_id(imageID(turn, i));
      image->set_image_index(i);
      image->set_seq(seq++);
      image->set_progress(progress);
      image->set_image_url(generatedImageURL(turn.mediaBaseURL, turn.modelResponseId, i, progress));
    }
  }
  for (int i = 0; i < kImageCount; ++i) {
    auto* image = addChunk(out, turn).mutable_streaming_image_generation_response();
    image->set_image_id(imageID(turn, i));
    image->set_image_index(i);
    image->set_seq(seq++);
    image->set_progress(100);
    // The last image is withheld by moderation: no picture, only the flag.
    if (i == kImageCount - 1) {
      image->set_moderated(true);
    } else {
      image->set_image_url(generatedImageURL(turn.mediaBaseURL, turn.modelResponseId, i));
    }
  }
}

// One image that never finishes: announced, streamed to 45 %, and the reply
// ends without its final picture.
void unfinishedImage(std::vector<Chunk>& out, const Turn& turn) {
  addChunk(out, turn).mutable_image_attachment_info()->set_image_attachment_count(1);
  int seq = 0;
  for (int progress : {20, 45}) {
    auto* image = addChunk(out, turn).mutable_streaming_image_generation_response();
    image->set_image_id(imageID(turn, 0));
    image->set_image_index(0);
    image->set_seq(seq++);
    image->set_progress(progress);
    image->set_image_url(generatedImageURL(turn.mediaBaseURL, turn.modelResponseId, 0, progress));
  }
}

// Posts are stamped one hour apart, the first being the oldest. The two posts by "ada" share one
// profile picture URL, which the "/profiles/" route serves.
void mediaPosts(std::vector<Chunk>& out, const Turn& turn) {
  struct Entry {
    const char* username;
    const char* name;
    const char* text;
    const char* id;
  };
  const Entry entries[] = {{"ada", "Ada", "Notes on the analytical engine.", "7"},
                           {"charles", "Charles", "The difference engine, revisited.", "8"},
                           {"ada", "Ada", "A reply on the engine's notation.", "9"}};
  auto* results = addChunk(out, turn).mutable_vane_search_results();
  std::int64_t seconds = 1741064767;  // 2025-03-04T05:06:07Z
  for (const Entry& e : entries) {
    auto* post = results->add_results();
    post->set_username(e.username);
    post->set_name(e.name);
    post->set_text(e.text);
    post->set_post_id(e.id);
    post->mutable_create_time()->set_seconds(seconds);
    seconds += 3600;
    post->set_profile_image_url(turn.mediaBaseURL + "/profiles/" + e.username + "_normal.png");
  }
}

// Chunks with the same step id belong to one step: header and summary form step 1, decision and
// summary step 2. The decision's token is itself JSON text.
void researchItems(std::vector<Chunk>& out, const Turn& turn) {
  auto step = [&](const char* tag, int stepID, const std::string& token) {
    Chunk& c = addChunk(out, turn);
    c.set_message_tag(tag);
    c.set_message_step_id(stepID);
    c.set_token(token);
  };
  step("header", 1, "Searching the web");
  step("summary", 1, "- Looked up the main passes\n- Compared two guides");
  step("decision", 2, R"({"action":"brave_search","action_input":{"query":"alpine passes"}})");
  step("summary", 2, "- Read the opening dates");
}

// Sends the layout first, then reports of two interleaved agents, with the agent number as the
// message text. Each agent's percentage only rises (agent 0: 10, 40, 80; agent 1: 30, 60), and
// neither reaches 100, so the state stays pending throughout.
void brontalProgress(std::vector<Chunk>& out, const Turn& turn) {
  addChunk(out, turn).mutable_ui_layout()->set_reasoning_ui_layout(zorb_api::BRONTAL);
  const std::pair<int, float> reports[] = {{0, 10}, {1, 30}, {0, 40}, {1, 60}, {0, 80}};
  for (const auto& [agent, percentage] : reports) {
    auto* report = addChunk(out, turn).mutable_progress_report();
    report->set_category(zorb_api::BRONTAL_ROLLOUT);
    report->set_state(zorb_api::PROGRESS_REPORT_STATUS_PENDING);
    report->set_message(std::to_string(agent));
    report->set_percentage(percentage);
  }
}

// With no earlier conversations the chunk is still sent, carrying an empty reference list.
void memoryReferences(std::vector<Chunk>& out, const Turn& turn) {
  auto* refs = addChunk(out, turn).mutable_memory_references();
  for (const auto& [id, title] : turn.earlierConversations) {
    auto* r = refs->add_references();
    r->set_conversation_id(id);
    r->set_summary("You talked about " + title + ".");
  }
}

void survey(std::vector<Chunk>& out, const Turn& turn) {
  auto* s = addChunk(out, turn).mutable_survey();
  s->set_survey_title("How was this answer?");
  s->set_statsig_survey_name("reply_quality");
  auto* likert = s->add_elements()->mutable_likert();
  likert->set_id("quality");
  likert->add_labels("Poor");
  likert->add_labels("Great");
  for (const char* label : {"1", "2", "3", "4", "5"}) {
    auto* value = likert->add_values();
    value->set_value_id(label);
    value->set_label(label);
  }
  auto* text = s->add_elements()->mutable_text_box();
  text->set_id("comment");
  text->set_placeholder("Anything else?");
  text->set_size(zorb_api::TEXT_BOX_SIZE_MD);
}

// 64-bit FNV-1a. Unlike std::hash, its result is fixed across runs and standard libraries, so a
// name keeps its colours. Bytes are read as unsigned; a sign-extended one would disturb the upper
// bits of the hash.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Clamping comes before the cast, because a value outside 0 to 255 would otherwise wrap to an
// unrelated shade.
std::uint8_t colorChannel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// A picture of rings in colours of `seed`; a partial one is the same picture
// veiled in grey blocks that shrink as `progress` rises, as a generator's
// previews sharpen.
std::string generatedPicture(std::string_view seed, std::optional<int> progress) {
  // The three lowest bytes of the hash become the base red, green and blue.
  const std::uint64_t h = hashOf(seed);
  const double r = static_cast<double>(h & 0xff), g = static_cast<double>((h >> 8) & 0xff),
               b = static_cast<double>((h >> 16) & 0xff);
  const int side = kGeneratedSide;
  // Block side in pixels: progress 20 gives 80 / 4 = 20, 45 gives 13, 70 gives 7. The floor of 2
  // keeps 99 from giving 0, which would divide by zero below. A final picture uses 1, so each
  // pixel samples itself.
  const int block = progress ? std::max(2, (100 - *progress) / 4) : 1;
  ui::PixelBuffer pixels(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Partial pictures sample the centre of their block.
      const int sx = x / block * block + block / 2, sy = y / block * block + block / 2;
      // Coordinates run from about -0.5 to 0.5 with the origin at the centre. A block cut off by
      // the edge may sample slightly outside that range, which the formula tolerates.
      const double u = (sx + 0.5) / side - 0.5, v = (sy + 0.5) / side - 0.5;
      const double ring = 0.5 + 0.5 * std::cos(std::hypot(u, v) * 40);
      // Brightness falls from 1.0 at the top edge to 0.55 at the bottom.
      const double shade = 0.55 + 0.45 * (0.5 - v);
      Pixel px{colorChannel((r * ring + 255 * (1 - ring) * 0.3) * shade), colorChannel((g * ring + 60 * (1 - ring)) * shade),
               colorChannel((b * (1 - ring) + 200 * ring * 0.5) * shade), 255};
      if (progress) {
        // Blends towards mid grey: at progress 20 the veil is 0.8, so a channel of 200 becomes 200
        // * 0.2 + 128 * 0.8, rounded to 142. Alpha is left alone.
        const double veil = 1 - *progress / 100.0;
        for (int k = 0; k < 3; ++k) px[k] = colorChannel(px[k] * (1 - veil) + 128 * veil);
      }
      pixels.set(x, y, px);
    }
  }
  auto bytes = ui::encodePng(pixels);
  // A failed encoding becomes an empty string, which replyMediaPicture treats as no picture.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// "<id>-<n>" or "<id>-<n>-p<progress>" (progress 0 to 99): the seed and the progress.
std::optional<std::pair<std::string, std::optional<int>>> parseGeneratedName(std::string_view name) {
  std::optional<int> progress;
  // A "-p" that belongs to the id does no harm: in "x-part-0" the text after it is not a number,
  // so the name stays whole. "abc-1-p100" is out of range, keeps its suffix, and then fails the
  // index check below.
  if (auto dash = name.rfind("-p"); dash != std::string_view::npos) {
    int value = -1;
    const std::string_view digits = name.substr(dash + 2);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc{} && end == digits.data() + digits.size() && !digits.empty() && value >= 0 && value < 100) {
      progress = value;
      name = name.substr(0, dash);
    }
  }
  const auto dash = name.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return std::nullopt;
  const std::string_view index = name.substr(dash + 1);
  if (!std::all_of(index.begin(), index.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  // The seed keeps the index, "abc-1" for "abc-1-p45", so images of one reply differ while the
  // partial and final versions of one image share their rings.
  return std::pair{std::string(name), progress};
}

// Rejects empty names and anything with a slash, a dot or other punctuation, so a name is always a
// single path component.
bool isPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
}

// Expects a path without its leading slash. The prefix lengths 10, 9 and 7 below are those of
// "generated/", "profiles/" and "_normal". "profiles/ada_normal.png" and "profiles/ada.png" give
// the same picture.
std::optional<std::string> drawReplyPicture(const std::string& path) {
  constexpr std::string_view kSuffix = ".png";
  if (!path.ends_with(kSuffix)) return std::nullopt;
  std::string_view name(path);
  name.remove_suffix(kSuffix.size());
  if (name.starts_with("generated/")) {
    name.remove_prefix(10);
    if (!isPlainName(name)) return std::nullopt;
    auto parsed = parseGeneratedName(name);
    if (!parsed) return std::nullopt;
    return generatedPicture(parsed->first, parsed->second);
  }
  if (name.starts_with("profiles/")) {
    name.remove_prefix(9);
    if (name.ends_with("_normal")) name.remove_suffix(7);
    if (!isPlainName(name)) return std::nullopt;
    return faviconPng(std::string(name), kProfileSide);
  }
  return std::nullopt;
}

}  // namespace

std::vector<Chunk> replyMediaChunks(const Turn& turn) {
  std::vector<Chunk> out;
  // The two image cues exclude each other, the full set winning: both number `seq` from 0 and use
  // the same id for image 0, so their frames would clash in one reply. The other cues add up, in
  // this order.
  if (mentions(turn.cue(), "drawimages")) {
    generatedImages(out, turn);
  } else if (mentions(turn.cue(), "halfdrawn")) {
    unfinishedImage(out, turn);
  }
  if (mentions(turn.cue(), "postpics")) mediaPosts(out, turn);
  if (mentions(turn.cue(), "researchsteps")) researchItems(out, turn);
  if (mentions(turn.cue(), "brontalbar")) brontalProgress(out, turn);
  if (mentions(turn.cue(), "memoryrefs")) memoryReferences(out, turn);
  return out;
}

std::vector<Chunk> replyClosingChunks(const Turn& turn) {
  std::vector<Chunk> out;
  if (mentions(turn.cue(), "surveyform")) survey(out, turn);
  return out;
}

// Adds to the response the same progress-free URLs that the final stream frames carried. An
// unfinished image leaves nothing here.
void addReplyMedia(const Turn& turn, zorb_api::Response& response) {
  if (!mentions(turn.cue(), "drawimages")) return;
  // The moderated image has no picture to keep.
  for (int i = 0; i + 1 < kImageCount; ++i) {
    response.add_generated_image_urls(generatedImageURL(turn.mediaBaseURL, turn.modelResponseId, i));
  }
}

// Counterpart of parseGeneratedName: reply "r1", index 0 and progress 45 give
// "/generated/r1-0-p45.png" after the base, and no progress gives "/generated/r1-0.png".
std::string generatedImageURL(const std::string& base, const std::string& responseId, int index,
                              std::optional<int> progress) {
  std::string url = base + "/generated/" + responseId + "-" + std::to_string(index);
  if (progress) url += "-p" + std::to_string(*progress);
  return url + ".png";
}

std::optional<std::string> replyMediaPicture(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> drawn;
  // Held while drawing as well, so simultaneous requests for one picture draw it once, at the
  // price of other requests waiting.
  std::lock_guard lock(mutex);
  if (auto it = drawn.find(path); it != drawn.end()) return it->second;
  auto bytes = drawReplyPicture(path);
  // Failures are not cached; a bad path is parsed again each time.
  if (!bytes || bytes->empty()) return std::nullopt;
  // A long run asks for few distinct pictures; the cache is cleared when it grows anyway.
  if (drawn.size() > 256) drawn.clear();
  drawn.emplace(path, *bytes);
  return bytes;
}

std::optional<std::string> generatedImageResponseId(std::string_view path) {
  constexpr std::string_view kFolder = "generated/", kSuffix = ".png";
  if (!path.starts_with(kFolder) || !path.ends_with(kSuffix)) return std::nullopt;
  // The subtraction cannot underflow: the prefix ends in a slash, so prefix and suffix cannot
  // overlap in a path that has both.
  const std::string_view name = path.substr(kFolder.size(), path.size() - kFolder.size() - kSuffix.size());
  if (!isPlainName(name)) return std::nullopt;
  auto parsed = parseGeneratedName(name);
  if (!parsed) return std::nullopt;
  // Cuts the index off the seed at the last dash, so ids may contain dashes: "a-b-0" gives "a-b".
  // parseGeneratedName has already ensured that this dash exists.
  return parsed->first.substr(0, parsed->first.rfind('-'));
}

// Points a picture URL at another reply while keeping base, index and progress: with "new",
// ".../generated/old-1.png" becomes ".../generated/new-1.png". Returns nothing for a URL that is
// not a generated picture or an id that is not a plain name.
std::optional<std::string> generatedImageURLOfReply(std::string_view url, const std::string& responseId) {
  constexpr std::string_view kFolder = "/generated/";
  const auto folder = url.rfind(kFolder);
  if (folder == std::string_view::npos) return std::nullopt;
  const std::string_view path = url.substr(folder + 1);
  const auto from = generatedImageResponseId(path);
  if (!from || !isPlainName(responseId)) return std::nullopt;
  // What follows the reply id: "-<index>[-p<progress>].png".
  const std::string_view rest = path.substr(kFolder.size() - 1 + from->size());
  return std::string(url.substr(0, folder)) + std::string(kFolder) + responseId + std::string(rest);
}

// `access` receives the reply id from the path and returns the id whose pictures to show, or
// nothing to refuse with 403. An empty `access` skips the check. The handler keeps its own copy,
// since it runs after this call returns.
void serveReplyMedia(DevWebServer& web, PictureAccess access) {
  web.route("/generated/", [access](const DevWebServer::Request& request) -> DevWebServer::Response {
    std::string path = request.path.substr(1);
    const auto responseId = generatedImageResponseId(path);
    if (!responseId) return {404, "text/plain", "not found"};
    if (access) {
      const auto origin = access(request, *responseId);
      if (!origin || !isPlainName(*origin)) return {403, "text/plain", "forbidden"};
      // A copied reply shows the pictures of the reply it was copied from.
      path = "generated/" + *origin + path.substr(std::string_view("generated/").size() + responseId->size());
    }
    auto bytes = replyMediaPicture(path);
    if (!bytes) return {404, "text/plain", "not found"};
    // Private: a shared cache must not hand one user's picture to another.
    return {200, "image/png", std::move(*bytes), {{"Cache-Control", "private, max-age=86400"}}};
  });
  // These pictures depend only on the name in the path, so `access` is not consulted and the
  // response is not marked private.
  web.route("/profiles/", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    auto bytes = replyMediaPicture(request.path.substr(1));
    if (!bytes) return {404, "text/plain", "not found"};
    return {200, "image/png", std::move(*bytes), {{"Cache-Control", "max-age=86400"}}};
  });
}

}  // namespace zorb::devbackend
