/*
 * Builds closures that edit a message when they are applied, not when the builder is called. Every
 * builder ends in plain or announcing, which wrap the edit and set whether it announces the
 * message. Inputs are captured by value and copied into the message, so a change does not depend
 * on the caller's objects and keeps its inputs after running. The changes share state through the
 * message: appendThinking and mergeResearchStep open the thinking interval that setText closes,
 * and mergeResearchStep creates the research items to which the two filing changes add results, so
 * it has to run before them.
 */
#include "app/models/message_changes.h"

#include <algorithm>

#include "app/models/decision_json.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::models::MessageChanges {

namespace {

// The announcer is accepted and ignored, so both kinds of change have the same call signature.
MessageChange plain(std::function<void(Message&)> operation) {
  return MessageChange{[op = std::move(operation)](Message& m, const MessageAnnouncer&) { op(m); },
                       false};
}

MessageChange announcing(std::function<void(Message&)> operation) {
  return MessageChange{[op = std::move(operation)](Message& m, const MessageAnnouncer& announce) {
                         // The edit runs first, so the announcer receives the message with its new
                         // values.
                         op(m);
                         announce(m);
                       },
                       true};
}

// Research results go to the step only under these tags.
bool routesToStep(const ChunkRouting& routing) {
  // Callers dereference messageStepID once this function returns true, so this test must stay. A
  // tag that does not parse equals neither value below, and such results go to the message's own
  // list.
  if (!routing.messageStepID) return false;
  auto tag = PlumbexItem::parseMessageTag(routing.messageTag.value_or(""));
  return tag == PlumbexItem::MessageTag::raw_function_result ||
         tag == PlumbexItem::MessageTag::summary;
}

}  // namespace

MessageChange setLoadingState(Message::State::LoadingState loading) {
  return plain([loading](Message& m) { m.state = Message::State::loading(loading); });
}

// The new state is stored first, then images are flagged, then onFailed runs, so the callback sees
// both updates. The error pointer refers to the captured state rather than to m.state, so it stays
// valid even if onFailed replaces the message's state.
MessageChange setState(Message::State state, std::function<void(Message&)> onFailed) {
  return plain([state = std::move(state), onFailed = std::move(onFailed)](Message& m) {
    m.state = state;
    const Error* error = state.error();
    if (!error) return;
    // The match is a case-sensitive search anywhere in the text: "Error: Content Moderated" flags
    // the images, "content moderated" does not.
    if (error->message().find("Content Moderated") != std::string::npos) {
      for (auto& image : m.generatedImages) image.moderated = true;
    }
    if (onFailed) onFailed(m);
  });
}

// An absent id clears the stored one.
MessageChange setResponseID(std::optional<std::string> responseID) {
  return plain([id = std::move(responseID)](Message& m) { m.responseID = id; });
}

MessageChange setParentResponseID(std::optional<std::string> parentResponseID) {
  return plain([id = std::move(parentResponseID)](Message& m) { m.parentResponseID = id; });
}

MessageChange setResponseIDFromRecord(std::string responseID, std::function<void()> removeWaiting) {
  return plain([id = std::move(responseID), removeWaiting = std::move(removeWaiting)](Message& m) {
    // This test must come before the assignment below, which would make the id always present.
    // Once an id is set, applying the change again does not call removeWaiting.
    if (!m.responseID && removeWaiting) removeWaiting();
    m.responseID = id;
  });
}

MessageChange markReasoningUnified() {
  return plain([](Message& m) { m.isReasoningUnified = true; });
}
MessageChange markBrontal() {
  return plain([](Message& m) { m.isBrontal = true; });
}
MessageChange markFunctionCallModel() {
  return plain([](Message& m) { m.isFunctionCallModel = true; });
}
MessageChange markPartial() {
  return plain([](Message& m) { m.isPartial = true; });
}
// Overwrites any earlier stamp, so applying it for a later token would move the date.
MessageChange stampFirstToken(Date now) {
  return plain([now](Message& m) { m.firstTokenAppearDate = now; });
}
MessageChange setAspectRatio(double ratio) {
  return plain([ratio](Message& m) { m.imageGenerationTargetAspectRatio = ratio; });
}
// The ratio is width over height: 1600 by 900 gives about 1.78.
MessageChange setAspectRatio(double width, double height) {
  return setAspectRatio(width / height);
}
MessageChange setCards(std::vector<ZorbCard> cards) {
  return plain([cards = std::move(cards)](Message& m) { m.zorbCards = cards; });
}
MessageChange clearSurvey() {
  return plain([](Message& m) { m.survey.reset(); });
}
MessageChange setSurvey(std::optional<Survey> survey) {
  return plain([survey = std::move(survey)](Message& m) { m.survey = survey; });
}
// Replaces the whole list; absent suggestions empty it rather than leaving the old ones.
MessageChange setFollowUpSuggestions(std::optional<std::vector<FollowUpSuggestion>> suggestions) {
  return plain([s = std::move(suggestions)](Message& m) {
    m.followUpSuggestions = s.value_or(std::vector<FollowUpSuggestion>{});
  });
}

MessageChange setBrontalProgress(std::int64_t index, double percentage) {
  return plain([index, percentage](Message& m) {
    // The index is a key, not a position in the list. With one entry of index 2, setting index 5
    // appends a second entry, and setting index 2 again updates the first in place.
    for (auto& entry : m.brontalProgress) {
      if (entry.index == index) {
        entry.percentage = percentage;
        return;
      }
    }
    m.brontalProgress.push_back(BrontalProgress{index, percentage});
  });
}

MessageChange setMediaTypes(std::optional<std::vector<std::string>> mediaTypes) {
  return announcing([types = std::move(mediaTypes)](Message& m) {
    m.mediaTypes = types.value_or(std::vector<std::string>{});
  });
}

MessageChange setModel(std::optional<std::string> modelName) {
  return announcing([name = std::move(modelName)](Message& m) { m.model = name.value_or(""); });
}

MessageChange setMemoryReferences(std::optional<std::vector<MemoryReferenceRaw>> references) {
  return plain([refs = std::move(references)](Message& m) {
    m.memoryReferences = refs.value_or(std::vector<MemoryReferenceRaw>{});
  });
}

// Both fields are written on every application. A missing layout resets them to 0 and "", and a
// layout with only an effort still clears the steering id.
MessageChange setEffort(std::optional<UILayout> layout) {
  return plain([layout = std::move(layout)](Message& m) {
    m.effort = layout ? layout->effort.value_or(0) : 0;
    m.modelSteeringId = layout ? layout->steeringModelID.value_or("") : "";
  });
}

// An absent token still adds an entry, an empty string.
MessageChange appendToolUseCard(std::optional<std::string> token) {
  return plain([token = std::move(token)](Message& m) { m.toolUseCards.push_back(token.value_or("")); });
}

MessageChange appendThinking(std::optional<std::string> token, Date now) {
  return plain([token = std::move(token), now](Message& m) {
    const std::string text = token.value_or("");
    // The presence of thinkingMessage, not its length, marks that thinking has begun. An absent
    // first token therefore stamps the dates and stores "", and later tokens append without moving
    // them.
    if (m.thinkingMessage) {
      *m.thinkingMessage += text;
      return;
    }
    m.thinkingFirstTokenAppearDate = now;
    m.thinkingStartTime = now;
    m.thinkingMessage = text;
  });
}

MessageChange recordSentRequest(std::optional<ToolOverrides> toolOverrides, std::string message) {
  return plain([overrides = std::move(toolOverrides), text = std::move(message)](Message& m) {
    m.sentAddResponseRequest = AnyAddResponseRequest{overrides.value_or(ToolOverrides{}), text};
  });
}

MessageChange setText(std::string text, Date now) {
  return plain([text = std::move(text), now](Message& m) {
    m.message = text;
    // Only the first text after thinking began sets the end: with a start at 10 and texts at 14
    // and 20, the end stays 14. Without a start no end is written.
    if (m.thinkingStartTime && !m.thinkingEndTime) m.thinkingEndTime = now;
  });
}

// Rebuilds the thinking text from its trimmed, non-empty lines. With n = 1 and the lines "a", "",
// " b ", "c", two lines are kept and the result is "a\nb\n" followed by the acknowledgement.
MessageChange acknowledgeGuidance(std::int64_t n) {
  return plain([n](Message& m) {
    if (!m.thinkingMessage) return;
    // A negative count keeps no line rather than failing.
    const std::size_t keep = n < 0 ? 0 : static_cast<std::size_t>(n) + 1;
    std::string kept;
    std::size_t taken = 0;
    const std::string& thinking = *m.thinkingMessage;
    std::size_t start = 0;
    while (start <= thinking.size() && taken < keep) {
      std::size_t end = thinking.find('\n', start);
      if (end == std::string::npos) end = thinking.size();
      std::string line =
          trimmedWhitespaceAndNewlines(std::string_view(thinking).substr(start, end - start));
      if (!line.empty()) {
        if (taken > 0) kept += "\n";
        kept += line;
        ++taken;
      }
      // After the last line, end equals the text size, so start passes it and the loop ends.
      start = end + 1;
    }
    m.thinkingMessage = kept + "\n" + "Ok, I've implemented your guidance.\n";
  });
}

// The function must not be empty: calling an empty std::function throws, and that would happen
// when the change is applied, not here.
MessageChange custom(std::function<void(Message&)> operation) { return plain(std::move(operation)); }

MessageChange mergeResearchStep(ResearchChunk chunk, Date now, ModelLogger log) {
  return plain([chunk = std::move(chunk), now, log = std::move(log)](Message& m) {
    using Tag = PlumbexItem::MessageTag;
    // This date doubles as the flag that the first item exists, which back() below relies on. Code
    // that sets the date must also add an item.
    if (!m.plumbexItemsFirstTokenAppearDate) {
      m.plumbexItemsFirstTokenAppearDate = now;
      m.plumbexItems.push_back(PlumbexItem::make());
    }
    if (!m.thinkingStartTime) m.thinkingStartTime = now;
    // Streaming treats a missing or unknown tag as assistant text.
    const Tag tag = PlumbexItem::parseMessageTag(chunk.messageTag.value_or("")).value_or(Tag::assistant);
    const std::string token = chunk.token.value_or("");
    const std::int32_t stepID = chunk.messageStepID.value_or(0);
    PlumbexItem& last = m.plumbexItems.back();
    switch (tag) {
      case Tag::header:
        // A blank header neither fills nor starts an item.
        if (isBlank(token)) break;
        // The opening item has no header yet, so the first header fills it and each later one
        // starts a new item. After headers "A" and "B" there are two items, and summaries that
        // follow go to "B".
        if (last.header.empty()) {
          last.header = token;
        } else {
          PlumbexItem item = PlumbexItem::make();
          item.header = token;
          // Growing the vector may move its elements and leave `last` dangling, so nothing after
          // this line may use it.
          m.plumbexItems.push_back(std::move(item));
        }
        break;
      case Tag::summary: last.addSummary(stepID, token); break;
      case Tag::decision: {
        auto decision = foundation::JsonDecoder().decode<PlumbexItem::Decision>(token);
        if (decision) {
          last.addDecision(stepID, std::move(*decision));
        } else if (log) {
          log(kLogError, "Couldn't make Decision: " + decision.error().message());
        }
        break;
      }
      // Other tags, assistant included, add no content here, though the stamps and first item
      // above are already in place.
      default: break;
    }
  });
}

MessageChange filePostsResult(ChunkRouting routing, std::vector<Post> posts) {
  return plain([routing = std::move(routing), posts = std::move(posts)](Message& m) {
    // Filing on a card does not end the routing: the same posts also go to the step or to the
    // message's list. The card result fills only its posts slot, and the web variant below only
    // its web slot.
    if (routing.toolUsageCardID) {
      m.toolUsageResults.push_back(ToolUsageResult{*routing.toolUsageCardID, std::nullopt, posts});
    }
    if (routesToStep(routing)) {
      // With no research item to hold them, step results are not moved to the message's list.
      if (!m.plumbexItems.empty()) m.plumbexItems.back().appendPostResults(*routing.messageStepID, posts);
      return;
    }
    m.vanePosts.insert(m.vanePosts.end(), posts.begin(), posts.end());
  });
}

MessageChange fileWebResults(ChunkRouting routing, std::vector<WebSearchResult> results) {
  return plain([routing = std::move(routing), results = std::move(results)](Message& m) {
    if (routing.toolUsageCardID) {
      m.toolUsageResults.push_back(
          ToolUsageResult{*routing.toolUsageCardID, results, std::nullopt});
    }
    // As with posts, the step and the message's list exclude each other, while a card entry is
    // made in addition to either.
    if (routesToStep(routing)) {
      if (!m.plumbexItems.empty()) {
        m.plumbexItems.back().appendWebSearchResults(*routing.messageStepID, results);
      }
      return;
    }
    m.webResults.insert(m.webResults.end(), results.begin(), results.end());
  });
}

}  // namespace zorb::models::MessageChanges
