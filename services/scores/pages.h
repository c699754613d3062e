#pragma once

// The service's HTML pages, plain and without scripts.

#include <string>
#include <string_view>
#include <vector>

#include "store.h"

namespace coilix::scores {

// Text made safe to stand anywhere in HTML, attributes included.
std::string html_escape(std::string_view text);

std::string index_page();
std::string level_page(int level, const std::vector<RankedEntry>& board);
std::string submission_page(const SubmissionStatus& status);

// "m:ss" of a game's length.
std::string game_length(std::int64_t game_ms);

}  // namespace coilix::scores
