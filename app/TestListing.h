#pragma once
// "-list": every test's keys (key, condition, log text, HUD text) and its
// built-in benchmark sets with their scenario lines, as text or JSON, read from
// the test list and the key tables alone (no window, no GL).

#include <string>

std::string testListingText();
std::string testListingJson();
