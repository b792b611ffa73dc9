// LoadingDots: what a reply shows while it waits for its first content: three
// dots pulsing in a wave from left to right and, once the wait has lasted
// the configured delay, a shimmering one-line label saying what the reply
// is doing ("Uploading...", "Reading attachments..." or the configured
// still-loading text). Showing the label records
// "chat_message_show_still_loading" (feature flags and telemetry only).
// The wait belongs to the view's appearance: going away cancels it and each
// appearance waits the full delay again; a shown label stays and follows
// the newest state of the reply.
//
// The delay and the label come from the parameter store "conversation"
// ("message_show_still_loading_delay", default 4 seconds, a negative value
// counts as 0; "still_loading_label", default "Processing...").
//
// Declarative node; main loop (the wait runs on the chat view model's
// loop). Needs ReplyServices in the environment.
//
//   Node dots = LoadingDots(reply, false, 22).accessibilityLabel("Loading");
#pragma once

#include <cstdint>
#include <string>

#include "app/models/message.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node LoadingDots(const models::Message& message, bool showStillLoading, double verticalSpacing);

// The label for the reply's state.
std::string stillLoadingText(const models::Message::State& state, const std::string& stillLoadingLabel);

// The configured wait in seconds, never negative.
std::int64_t stillLoadingDelay(const featureflags::ParameterStore& conversation);
std::string stillLoadingLabel(const featureflags::ParameterStore& conversation);

// Opacity of dot `index` (0 to 2), `elapsed` seconds after the dots came on
// screen: from 0.3 up to 1 and back each second, each dot 0.2 s behind the
// one before.
double loadingDotOpacity(double elapsed, int index);

// ShimmerTextLabel: a half-opaque italic callout label, the text shown as
// given. Inserted, it sweeps in from its leading edge: a mask moves over it
// on the window's timeline, driven by a critically damped spring with a
// response of 1.9 s, and rests with its trailing part faded to two thirds.
// Removed, it fades out.
ui::Node ShimmerTextLabel(std::string text);

// `content` masked by a gradient of white, white and clear running from the
// unit point (-isActive, 0.5) to (2 * isActive, 0.5): hidden at 0, opaque up
// to the middle and fading towards the trailing edge at 1.
ui::Node ShimmerInModifier(ui::Node content, double isActive);

// The sweep's progress `elapsed` seconds after the label came on screen.
double shimmerInProgress(double elapsed);

}  // namespace zorb::conversation::reply
