// The toolbar's feature-flag values of the development setup, in the flag
// client's values-file layout: the preset list ("presets_config", the six
// usual presets and a photos template), the typeahead configuration
// ("ios_typeaheads_config", asking the backend's suggestions procedure or
// the web host's "/suggestions"), the typeahead gates on for every message,
// follow-ups in the toolbar rather than in the reply, the backend's model
// list, the model lists of the flags behind it ("authed_zorb_models",
// "authless_zorb_models"), the companion preset tile, voice follow-ups that
// play themselves and the camera canvas below the chat.
//
// Threading: any thread.
//
//   auto values = developmentFlagValues(web.baseURL());
//   addToolbarFlagValues(values);
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace zorb::devbackend {

// The values; `typeaheadProvider` is "zorb" (the backend) or "bing" (the
// web host).
nlohmann::json toolbarFlagValues(std::string_view typeaheadProvider = "zorb");

// Adds the typeahead gate ("brave_autocomplete_enabled", on) and
// configuration ("ios_typeaheads_config") when `values` does not name them:
// the typeahead row of the app's chat, asking the backend's suggestions.
void addTypeaheadFlagValues(nlohmann::json& values, std::string_view typeaheadProvider = "zorb");

// Adds every toolbar gate and config that `values` does not name yet.
void addToolbarFlagValues(nlohmann::json& values, std::string_view typeaheadProvider = "zorb");

}  // namespace zorb::devbackend
