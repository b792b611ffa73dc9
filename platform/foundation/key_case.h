// Key conversions between snake_case and camelCase for JSON records.
//
// fromSnakeCase: each word after an underscore gets an upper-case first letter
// and the rest in lower case; underscores between words go; underscores at the
// very start or end stay; a key without inner underscores is unchanged
// ("user_id" -> "userId", "_private_key_" -> "_privateKey_", "URL" -> "URL").
// toSnakeCase: a word starts at each upper-case letter that follows a
// lower-case letter or digit, and at the last upper-case letter of a run
// followed by a lower-case one; words are joined by "_" and lower-cased
// ("userID" -> "user_id", "myURLValue" -> "my_url_value").
// ASCII letters only are case-mapped. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace zorb::foundation {

std::string keyFromSnakeCase(std::string_view key);
std::string keyToSnakeCase(std::string_view key);

}  // namespace zorb::foundation
