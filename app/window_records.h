// What the front end's windows keep between runs and read at start: the
// placements of the main and spider windows in the preferences, the web
// pages of the Help menu, and the genres for the genre box.
#pragma once

#include <string>
#include <vector>

#include "project/window_placement.h"

namespace app {

// The preferences d_main and d_spider.
project::WindowPlacement& main_placement();
project::WindowPlacement& spider_placement();

// The addresses of settings.dat behind the Help menu and Upgrade; empty
// when settings.dat names none.
enum class WebPage { kFormats, kEngines, kFaq, kSupport, kHome };
std::string web_page(WebPage page);

// The genre names in table order ("All Genres" last once start-up ran).
std::vector<std::string> genre_names();

}  // namespace app
