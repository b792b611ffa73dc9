/*
 * Plays the assistant's side of one turn without a model: words found in the turn's text decide
 * what the reply contains. The same builders run twice per turn, once to cut the reply into a
 * stream of chunks and once to fill the complete response that ends that stream, so the two carry
 * the same text, thinking and sources. Tags in the text refer to cards by id, and citation marks
 * refer to sources by number, so those literals have to change together. Apart from the clock
 * there is no shared state here; everything comes from the turn passed in.
 */
#include "tools/devbackend/scripted_assistant.h"
#include "tools/devbackend/artifact_pages.h"

#include <google/protobuf/util/time_util.h>

#include <algorithm>
#include <cctype>

#include "tools/devbackend/finance_cards.h"
#include "tools/devbackend/reply_media.h"
#include "tools/devbackend/research_trace_replies.h"
#include "tools/devbackend/weather_cards.h"
#include "tools/devbackend/sports_cards.h"
#include "tools/devbackend/steering_script.h"

namespace zorb::devbackend {

namespace {

using google::protobuf::util::TimeUtil;

// Reads the wall clock on each call, so two responses built for one turn carry their own, possibly
// different, times.
google::protobuf::Timestamp scriptedNow() {
  return TimeUtil::NanosecondsToTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
}

// Matches substrings, not whole words: "cite" is found in "excited", and "code" in "decoder". Only
// the prompt is lowered, so the words passed in must be lower case already or they can never
// match. The lambda takes an unsigned char because std::tolower is undefined for negative values,
// which the bytes of UTF-8 text can be where char is signed.
bool mentionsAny(const std::string& prompt, std::initializer_list<const char*> words) {
  std::string lower = prompt;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(words.begin(), words.end(),
                     [&](const char* w) { return lower.find(w) != std::string::npos; });
}

// Used both for the streamed thinking tokens and for the thinking trace of the finished response,
// so that joining the former gives the latter.
const char* kThinking =
    "The user wants a clear answer. I will outline the parts first, then write them out.";

// The position in the table gives the citation id, "1" then "2", and the marks [x1] and [x2] in
// replyText count on that order. A new site belongs at the end, or the existing marks point at
// other pages.
std::vector<zorb_api::WebSearchResult> sources() {
  std::vector<zorb_api::WebSearchResult> out;
  const char* sites[][3] = {{"https://example.com/guide", "A Practical Guide", "example.com"},
                            {"https://example.org/notes", "Field Notes", "example.org"}};
  int n = 1;
  for (auto& s : sites) {
    zorb_api::WebSearchResult r;
    r.set_url(s[0]);
    r.set_title(s[1]);
    r.set_site_name(s[2]);
    r.set_preview("A short preview of the page.");
    r.set_citation_id(std::to_string(n++));
    out.push_back(r);
  }
  return out;
}

// Splits text into tokens of one word each, keeping the spaces and line breaks.
std::vector<std::string> tokens(const std::string& text) {
  // Joining the tokens gives back the text exactly. "a b\n\nc" becomes "a ", "b\n", "\n" and "c":
  // a separator ends its token, and a second one in a row is a token of its own. Empty text gives
  // no tokens.
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    current.push_back(c);
    if (c == ' ' || c == '\n') {
      out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// The answer cards a prompt's reply carries, as JSON text. Their pictures
// are on the web server at `pictureBase` (card_pictures.h); paths on it when
// the base is empty.
std::vector<std::string> cardsFor(const std::string& prompt, const std::string& pictureBase) {
  // With an empty base a portrait's address becomes "/pictures/people/ada.png". The base is
  // spliced into JSON text unescaped, so it must not contain a quote or a backslash.
  const std::string pictures = pictureBase + "/pictures/";
  std::vector<std::string> cards;
  // The ids cite-1 and cite-2 are the ones the inline citation tags in replyText name. One card
  // points to an ordinary page, the other to a post. The word "citations" does not contain "cite",
  // so it brings these cards without the numbered sources.
  if (mentionsAny(prompt, {"citations"})) {
    cards.push_back(R"({"id":"cite-1","cardType":"citation_card","url":"https://www.example.com/guide"})");
    cards.push_back(R"({"id":"cite-2","cardType":"citation_card","url":"https://vane.example/ada/status/7"})");
  }
  if (mentionsAny(prompt, {"posts"})) {
    cards.push_back(R"({"id":"posts-1","cardType":"vane_posts_card","query":"engines","vaneposts":[)"
                    R"({"username":"ada","name":"Ada","text":"Notes on the analytical engine.","createTime":"2025-03-04T05:06:07Z",)"
                    R"("profileImageUrl":")" + pictures + R"(people/ada.png","postId":"7"},)"
                    R"({"username":"charles","name":"Charles","text":"The difference engine, revisited.",)"
                    R"("createTime":"2025-03-05T08:00:00Z","profileImageUrl":")" + pictures + R"(people/charles.png","postId":"8"}]})");
  }
  if (mentionsAny(prompt, {"users"})) {
    cards.push_back(R"({"id":"users-1","cardType":"vane_users_card","vaneusers":[)"
                    R"({"id":"1","name":"Ada Lovelace","username":"ada","verified":true,"verified_type":"blue",)"
                    R"("profile_image_url":")" + pictures + R"(people/ada.png","profile_banner_url":")" + pictures +
                    R"(banners/harbour.png"},)"
                    R"({"id":"2","name":"Charles Babbage","username":"charles","verified":false,)"
                    R"("profile_image_url":")" + pictures + R"(people/charles.png","profile_banner_url":")" + pictures +
                    R"(banners/museum.png"}]})");
  }
  // The trigger is a single joined word, so a prompt that merely speaks of places does not bring
  // the card. The entries differ in what they leave out: the first has a rating, a price level and
  // a closing time, the second just a name and coordinates, and the third is closed and gives its
  // next opening time instead.
  if (mentionsAny(prompt, {"placescard"})) {
    cards.push_back(R"({"id":"places-1","cardType":"places_card","created_at":"2025-03-04T05:06:07.123456Z","locs":[)"
                    R"({"id":"p1","display_name":{"text":"Cafe Zorb"},"rating":4.5,"price_level":"PRICE_LEVEL_MODERATE",)"
                    R"("coordinates":{"latitude":48.85,"longitude":2.35},"opening_hours":{"open_now":true,)"
                    R"("next_close_time":"2025-03-04T20:00:00Z"}},)"
                    R"({"id":"p2","display_name":{"text":"Bakery"},"coordinates":{"latitude":48.86,"longitude":2.34}},)"
                    // A place without coordinates (no pin, its row opens nothing)
                    // and one without an id, with photos.
                    R"({"id":"p3","display_name":{"text":"Harbour Museum"},"formatted_address":"1 Quay Street",)"
                    R"("opening_hours":{"open_now":false,"next_open_time":"2025-03-05T09:00:00Z"}},)"
                    R"({"display_name":{"text":"Lighthouse"},"rating":4.8,"user_ratings_total":212,)"
                    R"("coordinates":{"latitude":48.84,"longitude":2.37},"photos":[{"name":"lighthouse",)"
                    R"("width_px":640,"height_px":480,"photo_uri":")" + pictures + R"(lighthouse.png"}]}]})");
  }
  if (mentionsAny(prompt, {"imagescard"})) {
    // Builds one image entry from a file stem: "harbour" gives harbour-small.png as the thumbnail
    // and harbour.png as the original, always declared as 640 by 480. Name and title go into the
    // JSON unescaped, so they must be plain text.
    auto image = [&pictures](const std::string& name, const std::string& title) {
      return R"({"thumbnail":")" + pictures + name + R"(-small.png","source":"Example","title":")" + title +
             R"(","link":"https://www.example.com/)" + name + R"(","original":")" + pictures + name +
             R"(.png","original_width":640,"original_height":480})";
    };
    // One image (a single tile), several (a strip) and none.
    cards.push_back(R"({"id":"images-1","cardType":"images_card","query":"lighthouses","chunk_div":"d1",)"
                    R"("header":"Lighthouses","num_items_to_render":1,"images":[)" +
                    image("lighthouse", "A lighthouse") + "]}");
    // num_items_to_render equals the length of the image list in each of the three cards: 1, 3 and
    // 0.
    cards.push_back(R"({"id":"images-strip","cardType":"images_card","query":"harbours","chunk_div":"d2",)"
                    R"("header":"Harbours","num_items_to_render":3,"images":[)" +
                    image("harbour", "A harbour") + "," + image("cafe", "A cafe") + "," + image("park", "A park") + "]}");
    cards.push_back(R"({"id":"images-none","cardType":"images_card","query":"nothing","chunk_div":"d3",)"
                    R"("header":"Nothing","num_items_to_render":0,"images":[]})");
  }
  // The weather cards are given the current time, read anew on each call. scriptReply reaches this
  // function twice, directly and through modelResponseOf, so the two calls may pass different
  // times.
  for (std::string& card : weatherCardsFor(prompt, std::chrono::system_clock::now())) cards.push_back(std::move(card));
  for (std::string& card : financeCardsFor(prompt)) cards.push_back(std::move(card));
  if (mentionsAny(prompt, {"badcard"})) {
    // A citation without its address: the app drops this card alone.
    cards.push_back(R"({"id":"bad-1","cardType":"citation_card"})");
  }
  for (std::string& card : sportsCardsFor(prompt, pictureBase)) cards.push_back(std::move(card));
  return cards;
}

}  // namespace

// Each section is tested on its own and appended in the order of the code, not of the prompt:
// "code and a table" gives the table first, then the code. The sections end in a blank line so
// that the Markdown of the next one starts a new block.
std::string replyText(const std::string& prompt) {
  std::string text;
  if (mentionsAny(prompt, {"table"})) {
    text += "Here is a comparison:\n\n| Language | Typing | Year |\n|---|---|---|\n"
            "| C++ | static | 1985 |\n| Python | dynamic | 1991 |\n| Rust | static | 2015 |\n\n";
  }
  if (mentionsAny(prompt, {"code"})) {
    text += "A small example:\n\n```cpp\n#include <iostream>\n\nint main() {\n"
            "  std::cout << \"hello\\n\";\n}\n```\n\nAnd the same in Python:\n\n"
            "```python\nprint(\"hello\")\n```\n\n";
  }
  if (mentionsAny(prompt, {"latex", "math"})) {
    // Display mathematics between lines of double dollars, as the app
    // recognises it.
    text += "The energy is $E = mc^2$, and the Gaussian integral is\n\n"
            "$$\n\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi}\n$$\n\n";
  }
  // The numbers in the marks are the citation ids that sources() hands out, so they may not go
  // above the number of sites listed there.
  if (mentionsAny(prompt, {"cite", "sources"})) {
    // Citation marks as the model writes them: "x" and the number of the
    // source, which the app draws as numbered pills.
    text += "Two sources agree on this [x1][x2]. The guide adds more detail [x1].\n\n";
  }
  if (mentionsAny(prompt, {"citations"})) {
    // Each tag's card_id and card_type must repeat the id and cardType of a card from cardsFor,
    // since the tag itself carries no address.
    text += "The guide explains the steps<zorb:render card_id=\"cite-1\" card_type=\"citation_card\" "
            "type=\"render_inline_citation\"><argument name=\"citation_id\">1</argument></zorb:render> and a post "
            "agrees<zorb:render card_id=\"cite-2\" card_type=\"citation_card\" type=\"render_inline_citation\">"
            "<argument name=\"citation_id\">2</argument></zorb:render>.\n\n";
  }
  if (mentionsAny(prompt, {"posts"})) {
    text += "What people are saying:\n\n<zorb:richcontent id=\"posts-1\" type=\"vane_posts_card\"></zorb:richcontent>\n\n";
  }
  if (mentionsAny(prompt, {"users"})) {
    text += "Accounts to follow:\n\n<zorb:richcontent id=\"users-1\" type=\"vane_users_card\"></zorb:richcontent>\n\n";
  }
  if (mentionsAny(prompt, {"quote"})) {
    text += "As the guide puts it:\n\n> Measure twice, cut once.\n> A plan saves more time than it costs.\n\n";
  }
  if (mentionsAny(prompt, {"chart"})) {
    text += "Sales by quarter:\n\n```chartjs\n{\"type\": \"bar\", \"data\": {\"labels\": [\"Q1\", \"Q2\", \"Q3\"], "
            "\"datasets\": [{\"label\": \"Sales\", \"data\": [12, 19, 7]}]}}\n```\n\n";
  }
  if (mentionsAny(prompt, {"task", "remind"})) {
    text += "I can set that up as a task:\n\n```ordatask\n{\"name\": \"Morning walk\", \"prompt\": \"Remind me to walk "
            "before work\", \"cadence\": \"weekday\", \"time_of_day\": \"07:30\"}\n```\n\n";
  }
  // The opening tag, the twelve days and the closing tag form one element, so anything added
  // between them becomes part of the document, while text after the closing tag belongs to the
  // reply again.
  if (mentionsAny(prompt, {"artifact", "document"})) {
    text += "Here are your notes:\n\n<ordaArtifact artifact_id=\"notes-1\" artifact_version_id=\"v1\" title=\"Trip notes\" "
            "contentType=\"text/markdown\">\n# Trip notes\n\n";
    for (int day = 1; day <= 12; ++day) {
      text += "## Day " + std::to_string(day) + "\n\n- Morning: a walk through the old town\n"
              "- Afternoon: the museum and a long lunch\n    - book the tickets ahead\n\n";
    }
    text += "</ordaArtifact>\n\nTell me what to change.\n\n";
  }
  if (mentionsAny(prompt, {"mixed"})) {
    // About 30 KB of everything a reply may hold, for the content view.
    for (int i = 1; text.size() < 30 * 1024; ++i) {
      // The loop is bounded by the size of the whole text, not by a number of parts: it stops
      // after the first part that takes it to 30720 bytes or more. Sections added earlier count
      // towards that, so a prompt that also asks for a table gets slightly less filler.
      const std::string n = std::to_string(i);
      text += "## Part " + n + "\n\nSome **bold** words, some *italic* ones and `code`, then a [link](https://example.com/" +
              n + ") in a sentence long enough to wrap over a few lines of the transcript.\n\n"
              "1. First point\n2. Second point\n   - a detail\n\n> A quoted remark number " + n + ".\n\n"
              "| Item | Count |\n|---|---|\n| apples | " + n + " |\n| pears | " + std::to_string(i * 3) + " |\n\n"
              "```python\ndef part_" + n + "(x):\n    return x * " + n + "\n```\n\n";
    }
  }
  if (mentionsAny(prompt, {"long"})) {
    // A blank line after every fifth sentence turns the 200 sentences into 40 blocks of five.
    for (int i = 1; i <= 200; ++i) {
      text += "Paragraph " + std::to_string(i) +
              " goes on about the topic at some length, so that the reply is very long. ";
      if (i % 5 == 0) text += "\n\n";
    }
  }
  text += artifactKeywordText(prompt);
  // The greeting is used only if no section and no artifact keyword produced text, so this test
  // has to follow them all. Trimming comes last and also covers the greeting: an empty prompt
  // gives "Hello! You said:" without its final space.
  if (text.empty()) text = "Hello! You said: " + prompt;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

zorb_api::Response userResponseOf(const Turn& turn) {
  zorb_api::Response r;
  r.set_response_id(turn.userResponseId);
  r.set_message(turn.prompt);
  r.set_sender("human");
  r.set_query(turn.prompt);
  *r.mutable_create_time() = scriptedNow();
  // An empty parent id leaves the field untouched, so a turn without a parent is not given one.
  if (!turn.parentResponseId.empty()) r.set_parent_response_id(turn.parentResponseId);
  r.set_model(turn.model);
  // Ids and metadata are two parallel lists filled in step: entry i of one describes entry i of
  // the other.
  for (const auto& f : turn.files) {
    r.add_file_attachments(f.file_metadata_id());
    *r.add_file_attachments_metadata() = f;
  }
  return r;
}

// Builds the complete reply, whose parent is the user response of the same turn. The text goes by
// turn.prompt, but thinking, cards and sources go by turn.cue(), so a word must be in both for a
// card tag to come with its card.
zorb_api::Response modelResponseOf(const Turn& turn, bool partial) {
  zorb_api::Response r;
  r.set_response_id(turn.modelResponseId);
  r.set_message(replyText(turn.prompt));
  // The note follows the trimmed text directly, with no separator, just as scriptReply sends it
  // after the last text token.
  if (!turn.requestNote.empty()) r.set_message(r.message() + turn.requestNote);
  r.set_sender("assistant");
  r.set_query(turn.prompt);
  r.set_parent_response_id(turn.userResponseId);
  r.set_partial(partial);
  r.set_model(turn.model);
  *r.mutable_create_time() = scriptedNow();
  if (mentionsAny(turn.cue(), {"think"})) r.set_thinking_trace(kThinking);
  addReplyMedia(turn, r);
  for (const std::string& card : cardsFor(turn.cue(), turn.mediaBaseURL)) r.add_card_attachments_json(card);
  if (mentionsAny(turn.cue(), {"cite", "sources"})) {
    // The same two sources are listed as found and as cited, so every search result also counts as
    // cited.
    for (auto& s : sources()) *r.add_web_search_results() = s;
    for (auto& s : sources()) *r.add_cited_web_search_results() = s;
  }
  return r;
}

// The order of the chunks is the script: the user's response first, then layout, thinking,
// sources, cards, media and research trace, then the text with its note, suggestions and closing
// chunks, and the complete response last. Sources and cards thus arrive before the text that
// refers to them.
std::vector<zorb_api::AddResponseResponse> scriptReply(const Turn& turn) {
  std::vector<zorb_api::AddResponseResponse> out;
  // The reference points into the vector and is invalid once another chunk is added, because the
  // vector may then move its elements. Finish filling one chunk before asking for the next.
  auto chunk = [&](const std::string& responseId) -> zorb_api::AddResponseResponse& {
    out.emplace_back();
    out.back().set_response_id(responseId);
    return out.back();
  };
  *chunk(turn.userResponseId).mutable_user_response() = userResponseOf(turn);
  // An effort already set on the turn wins; otherwise the cue decides. If neither gives a layout,
  // no such chunk is sent.
  if (auto layout = turn.effort ? turn.effort : effortDecision(turn.cue())) {
    *chunk(turn.modelResponseId).mutable_ui_layout() = *layout;
  }
  if (mentionsAny(turn.cue(), {"think"})) {
    for (auto& t : tokens(kThinking)) {
      auto& c = chunk(turn.modelResponseId);
      c.set_token(t);
      // The flag is what tells these tokens from the answer's, as both use the same token field
      // and response id.
      c.set_is_thinking(true);
    }
  }
  if (mentionsAny(turn.cue(), {"cite", "sources"})) {
    auto& c = chunk(turn.modelResponseId);
    for (auto& s : sources()) *c.mutable_web_search_results()->add_results() = s;
  }
  for (const std::string& card : cardsFor(turn.cue(), turn.mediaBaseURL)) {
    chunk(turn.modelResponseId).mutable_card_attachment()->set_json_data(card);
  }
  for (auto& c : replyMediaChunks(turn)) out.push_back(std::move(c));
  for (auto& c : researchTraceChunks(turn)) out.push_back(std::move(c));
  // One chunk per word: the reply to "hi" is sent as "Hello! ", "You ", "said: " and "hi". Joined,
  // and followed by the note, the tokens equal the message of the final response.
  for (auto& t : tokens(replyText(turn.prompt))) chunk(turn.modelResponseId).set_token(t);
  if (!turn.requestNote.empty()) chunk(turn.modelResponseId).set_token(turn.requestNote);
  if (mentionsAny(turn.cue(), {"suggest"})) {
    // All suggestions share one chunk: the three fixed labels first, then whatever
    // addReaskSuggestions adds to the same list.
    auto& c = chunk(turn.modelResponseId);
    for (const char* label : {"Tell me more", "Give an example", "Summarise it"}) {
      c.mutable_follow_up_suggestions()->add_suggestions()->set_label(label);
    }
    addReaskSuggestions(*c.mutable_follow_up_suggestions());
  }
  // Closing chunks have to go in before the complete response, which is marked as not partial and
  // ends the list.
  for (auto& c : replyClosingChunks(turn)) out.push_back(std::move(c));
  *chunk(turn.modelResponseId).mutable_model_response() = modelResponseOf(turn, false);
  return out;
}

}  // namespace zorb::devbackend
