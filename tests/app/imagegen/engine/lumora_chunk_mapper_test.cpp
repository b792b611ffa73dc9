/*
 * Feeds raw JSON frames to the chunk mapper and checks the events that come back, together with
 * the lines it logs and prints on the way. One frame can give no event, one or two, and a frame
 * that does not parse or lacks a required field gives none instead of failing. Frames are written
 * out as text, so decoding and mapping are tested together. A small recorder stands in for both
 * output channels, which lets the tests check that prompts, error messages and media data stay out
 * of them.
 */
#include "app/imagegen/engine/lumora_chunk_mapper.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_encoder.h"

#include <string>
#include <vector>

namespace zorb::imagegen {
namespace {

using Event = LumoraOutputEvent;

// Collects what the mapper writes, with log and console lines apart. The sink's callbacks point
// back at this object, so it must outlive the mapper and must not be moved while in use; the tests
// declare it first for that reason.
struct Lines {
  std::vector<std::string> logged;
  std::vector<std::string> printed;
  FeedLog sink() {
    return FeedLog{.log = [this](std::string_view m, telemetry::LogLevel) { logged.emplace_back(m); },
                   .print = [this](std::string_view m) { printed.emplace_back(m); }};
  }
  // Joins both channels so that one search covers whatever the mapper put out.
  std::string all() const {
    std::string text;
    for (const auto& l : logged) text += l + "\n";
    for (const auto& l : printed) text += l + "\n";
    return text;
  }
};

// The case names of the events, in order.
std::vector<std::string> kinds(const std::vector<Event>& events) {
  // Looked up by the index of the event's variant, so the order here must follow the order of its
  // alternatives. A new alternative needs its name at the same position, or later kinds are
  // reported under the wrong name.
  static const char* names[] = {"updatePercentage", "receivePrompt",  "jobStarted",        "jobEnded",
                                "error",            "serverError",    "image",             "rejectedUtterance",
                                "receiveVoiceUtterance", "receiveVideo", "receiveAudio", "updateVideoProgress",
                                "started",          "reconnecting",   "disconnected"};
  std::vector<std::string> out;
  for (const auto& e : events) out.emplace_back(names[e.value.index()]);
  return out;
}

TEST(LumoraChunkMapperTest, FramesMapToEventsByKind) {
  // Each row gives a frame and the event kinds it must produce, in order; an empty list means the
  // frame is dropped. Progress of 100 yields two events, the percentage and the end of the job,
  // while 40 yields only the first. For speech a missing asr_accepted passes the transcript on,
  // false rejects it and true gives nothing.
  static const struct {
    const char* frame;
    std::vector<std::string> events;
  } cases[] = {
      {R"({"type":"json","section_id":1,"job_id":"j","percentage_complete":100})", {"updatePercentage", "jobEnded"}},
      {R"({"type":"json","section_id":1,"job_id":"j","current_status":"complete"})", {"jobEnded"}},
      {R"({"type":"json","section_id":1,"job_id":"j","percentage_complete":40})", {"updatePercentage"}},
      {R"({"type":"json","section_id":1,"job_id":"j","prompt":"p","current_status":"start_stage"})", {"jobStarted"}},
      {R"({"type":"json","section_id":1,"prompt":"p","is_alteration":false,"input_type":"voice","request_id":"r"})",
       {"receivePrompt"}},
      {R"({"type":"json","section_id":1,"prompt":"p","is_alteration":false,"input_type":"text"})", {}},
      {R"({"type":"json","section_id":1,"prompt":"p","is_alteration":true,"input_type":"text","request_id":"r"})", {}},
      // Without a section only the moderated picture, video progress and speech.
      {R"({"type":"json","job_id":"j","percentage_complete":100,"prompt":"p","current_status":"start_stage"})", {}},
      {R"({"type":"json","request_id":"r","job_id":"j","section_id":2,"order":1,"moderated":true})", {"image"}},
      {R"({"type":"json","input_type":"video","percentage_complete":30,"image_reference":"i","job_id":"j"})",
       {"updateVideoProgress"}},
      {R"({"type":"json","asr_transcript":"hi"})", {"receiveVoiceUtterance"}},
      {R"({"type":"json","asr_transcript":"hi","asr_accepted":false})", {"rejectedUtterance"}},
      {R"({"type":"json","asr_transcript":"hi","asr_accepted":true})", {}},
      {R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":0,"blob":"AAEC"})", {"image"}},
      {R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":0,"blob":"not base64!"})", {}},
      {R"({"type":"image","section_id":1,"job_id":"j","order":0,"blob":"AAEC"})", {}},
      {R"({"type":"video","job_id":"j","image_reference":"i","blob":"AAEC"})", {"receiveVideo"}},
      {R"({"type":"video","job_id":"j","blob":"AAEC"})", {}},
      {R"({"type":"audio","job_id":"j","order":2,"blob":"AAEC","url":"u"})", {"receiveAudio"}},
      {R"({"type":"audio","job_id":"j","blob":"AAEC"})", {}},
      {R"({"type":"error","err_code":"rate_limit","err_msg":"slow down","job_id":"j"})", {"serverError"}},
      {R"({"type":"error","err_code":"rate_limit"})", {}},
      // Not chunks, or out of range: dropped.
      {R"({"type":"json",)", {}},
      {R"({"job_id":"j"})", {}},
      {R"({"type":"gif"})", {}},
      {R"({"type":"json","section_id":"1","job_id":"j","current_status":"complete"})", {}},
      {R"({"type":"json","section_id":-1,"job_id":"j","current_status":"complete"})", {}},
      {R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":99999999999,"blob":"AAEC"})", {}},
      {R"({"type":"json","section_id":1,"job_id":"j","percentage_complete":1e400})", {}},
  };
  // A new mapper for each row, so that no frame can influence the next; the frame is printed on
  // failure because the rows have no names.
  for (const auto& c : cases) {
    Lines lines;
    LumoraChunkMapper mapper(lines.sink());
    EXPECT_EQ(kinds(mapper.events(c.frame)), c.events) << c.frame;
  }
}

TEST(LumoraChunkMapperTest, PayloadsCarryTheChunksValues) {
  Lines lines;
  LumoraChunkMapper mapper(lines.sink());
  auto image = mapper.events(
      R"({"type":"image","section_id":3,"job_id":"j","grid_index":2,"order":5,"blob":"AAEC","request_id":"r",)"
      R"("url":"https://a/x.png","percentage_complete":50})");
  ASSERT_EQ(image.size(), 1u);
  // The length is given because the data begins with a zero byte, where a plain literal would end.
  // Grid index and order differ on purpose, 2 and 5, so that swapping them would be noticed.
  EXPECT_EQ(image[0].get<Event::Image>()->info,
            (LumoraImageInfo{.imageData = std::string("\x00\x01\x02", 3), .index = 2, .jobId = "j", .sectionId = 3,
                             .order = 5, .requestId = "r", .imageURL = "https://a/x.png", .progress = 50}));

  auto video = mapper.events(R"({"type":"video","job_id":"j","image_reference":"i","blob":"AAEC","mode":"m"})");
  ASSERT_EQ(video.size(), 1u);
  // The two fields expected as nullopt show that absent values stay absent and do not become empty
  // strings.
  EXPECT_EQ(*video[0].get<Event::ReceiveVideo>(),
            (Event::ReceiveVideo{std::string("\x00\x01\x02", 3), "i", std::nullopt, "j", "m", std::nullopt}));

  auto prompt = mapper.events(
      R"({"type":"json","section_id":1,"job_id":"j","prompt":"a fox","current_status":"start_stage","flags":{"x":"1"},)"
      R"("is_image_edit":true,"confirmation":"ok","is_alteration":false,"input_type":"voice","request_id":"r"})");
  // One frame that both starts a job and carries a spoken prompt gives two events, with the job's
  // start first.
  ASSERT_EQ(kinds(prompt), (std::vector<std::string>{"jobStarted", "receivePrompt"}));
  const auto& started = *prompt[0].get<Event::JobStarted>();
  EXPECT_EQ(started.prompt.prompt, "a fox");
  EXPECT_EQ(started.prompt.confirmation, "ok");
  // Asserted before use, since the properties are optional and are dereferenced next.
  ASSERT_TRUE(started.prompt.properties);
  EXPECT_EQ(started.prompt.properties->flags.at("x"), "1");
  EXPECT_TRUE(started.prompt.properties->isImageEdit);
  EXPECT_TRUE(prompt[1].get<Event::ReceivePrompt>()->fromVoice);

  auto plain = mapper.events(R"({"type":"json","section_id":1,"job_id":"j","prompt":"p","current_status":"start_stage"})");
  // Without flags or an image edit mark in the frame there are no properties at all, rather than a
  // set of defaults.
  EXPECT_FALSE(plain[0].get<Event::JobStarted>()->prompt.properties);
}

TEST(LumoraChunkMapperTest, EventsOfOneChunkShareTheGeneratedRequestID) {
  Lines lines;
  LumoraChunkMapper mapper(lines.sink());
  auto events = mapper.events(R"({"type":"json","section_id":1,"job_id":"j","percentage_complete":100})");
  ASSERT_EQ(events.size(), 2u);
  // The frame carries no request_id, so the mapper has to make one up. Both events must get the
  // same one, or a receiver could not tell that they belong together.
  const auto& id = events[0].get<Event::UpdatePercentage>()->requestId;
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(events[1].get<Event::JobEnded>()->requestId, id);
}

TEST(LumoraChunkMapperTest, ConsoleLinesForUndecodableMedia) {
  Lines lines;
  LumoraChunkMapper mapper(lines.sink());
  // "%%" is not valid base64, so the picture is lost and exactly one console line says so.
  mapper.events(R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":0,"blob":"%%"})");
  EXPECT_EQ(lines.printed, std::vector<std::string>{"Failed to decode blob into image data"});
  lines.printed.clear();
  // The same broken blob but no section: the frame is dropped for that reason and nothing is
  // printed about its data.
  mapper.events(R"({"type":"image","job_id":"j","grid_index":0,"order":0,"blob":"%%"})");
  EXPECT_TRUE(lines.printed.empty());
  // Neither order nor blob is present; the missing order is printed as -1.
  mapper.events(R"({"type":"audio","job_id":"j","url":"u"})");
  EXPECT_EQ(lines.printed, std::vector<std::string>{"Missing Lumora audio data. j, -1, u"});
  lines.printed.clear();
  mapper.events("{oops");
  ASSERT_EQ(lines.printed.size(), 1u);
  // Searching backwards from position 0 is a starts-with test. What follows the prefix is the
  // parser's own wording and is left open.
  EXPECT_EQ(lines.printed[0].rfind("Error decoding Lumora JSON: ", 0), 0u);
}

TEST(LumoraChunkMapperTest, LogsNeverCarryFramesOrUserText) {
  Lines lines;
  LumoraChunkMapper mapper(lines.sink());
  const std::string secret = "my private prompt about my neighbour";
  // The text is placed in the prompt and in the transcript, and below in an error message, so that
  // each way into the logs is tried.
  mapper.events(R"({"type":"json","section_id":1,"job_id":"j","prompt":")" + secret +
                R"(","current_status":"start_stage","asr_transcript":")" + secret + R"("})");
  mapper.events(R"({"type":"error","err_code":"moderated","err_msg":"refused: )" + secret + R"("})");
  // 2000 characters is a multiple of four, hence valid base64, so this frame takes the path of a
  // decodable picture.
  mapper.events(R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":0,"blob":")" +
                std::string(2000, 'A') + R"("})");
  const std::string all = lines.all();
  EXPECT_EQ(all.find(secret), std::string::npos) << all;
  // A run of sixteen is enough to catch a shortened piece of the blob as well as the whole.
  EXPECT_EQ(all.find("AAAAAAAAAAAAAAAA"), std::string::npos) << all;
  // Silence would pass the two checks above, so these confirm that the error code and the blob's
  // length are still logged.
  EXPECT_NE(all.find("Lumora error: error err_code=moderated"), std::string::npos) << all;
  EXPECT_NE(all.find("blob_length=2000"), std::string::npos) << all;
}

TEST(LumoraChunkMapperTest, ChunksEncodeWithTheirPresentKeys) {
  auto chunk = LumoraChunk::fromJson(R"({"type":"audio","job_id":"j","order":1})");
  ASSERT_TRUE(chunk.ok());
  auto json = foundation::JsonEncoder().encode(*chunk);
  ASSERT_TRUE(json.ok());
  // Compared as text: keys the chunk did not have must be left out, not written as null, and the
  // order of the keys counts too.
  EXPECT_EQ(*json, R"({"type":"audio","job_id":"j","order":1})");
}

}  // namespace
}  // namespace zorb::imagegen
