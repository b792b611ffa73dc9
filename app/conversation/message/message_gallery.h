// Sample states of the declarative transcript's user rows and of the
// banners, for the render review and the picture tests: the plain, image
// generation and placeholder bubbles, a prompt with two versions, the
// attachment arrangements with loading and error tiles, the select-text
// sheet, and the traffic, update and voice-quality banners. Each sample
// mounts its view the way the transcript's row does, without a store.
//
// Declarative nodes; built on the main loop.
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::conversation::message {

ui::Node userMessagesScreen();
ui::Node userAttachmentsScreen();
ui::Node selectTextScreen();
ui::Node messageBannersScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> messageSampleScreens();

}  // namespace zorb::conversation::message
