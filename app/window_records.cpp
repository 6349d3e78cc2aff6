/*
 * Gives the front end references into the preferences for the window placements, the Help menu
 * addresses from the product settings, and the genre table's names.
 */
#include "app/window_records.h"

#include "project/genres.h"
#include "project/settings_tables.h"

namespace app {

project::WindowPlacement& main_placement() {
    return project::preferences().main_placement;
}

project::WindowPlacement& spider_placement() {
    return project::preferences().spider_placement;
}

std::string web_page(WebPage page) {
    const project::ProductSettings& s = project::product_settings();
    const project::TextSetting* address = nullptr;
    switch (page) {
        case WebPage::kFormats:
            address = &s.url_formats;
            break;
        case WebPage::kEngines:
            address = &s.url_engines;
            break;
        case WebPage::kFaq:
            address = &s.url_faq;
            break;
        case WebPage::kSupport:
            address = &s.url_support;
            break;
        case WebPage::kHome:
            address = &s.url_home;
            break;
    }
    // A page whose setting holds no text, or a value outside the switch, gives an empty string.
    return address != nullptr && project::has_text(*address) ? **address : std::string();
}

std::vector<std::string> genre_names() {
    std::vector<std::string> names;
    // Names keep the genre table's own order.
    for (const project::Genre& g : project::genre_table()) names.push_back(g.name);
    return names;
}

}  // namespace app
