/*
 * Builds the addresses for Play It and Buy It from a node's url, source and order reference. An
 * order reference counts as an order number when strtol reads a nonzero value from its leading
 * digits. Both commands then share maker_order_page, which joins the settings home address to
 * order.html.
 */
#include "app/order_pages.h"

#include <cstdlib>

#include "project/settings_tables.h"

namespace app {

namespace {

// An order reference that is a number other than 0 (its leading digits).
long order_number(const std::string& order) {
    // strtol stops at the first non-digit, so "42abc" gives 42, while "abc" or an empty text gives
    // 0.
    return std::strtol(order.c_str(), nullptr, 10);
}

std::string text_of(const project::TextSetting& s) {
    return project::has_text(s) ? *s : std::string();
}

}  // namespace

std::string maker_order_page(long number) {
    std::string home = text_of(project::product_settings().url_home);
    if (home.empty()) return {};
    if (home.back() != '/') home += '/';
    return home + "order.html?item=" + std::to_string(number);
}

std::vector<Opening> play_it(const project::ProjectNode& n) {
    std::vector<Opening> open{{n.url, false}};
    std::string order;
    if (const long number = order_number(n.order); number != 0) {
        order = maker_order_page(number);
    } else if (!n.source.empty()) {
        order = n.source;
    } else {
        order = n.order;
    }
    if (!order.empty()) open.push_back({order, true});
    return open;
}

std::string buy_it(const project::ProjectNode& n) {
    if (const long number = order_number(n.order); number != 0) return maker_order_page(number);
    if (n.order.empty()) return {};
    if (n.order.rfind("http:", 0) == 0) return n.order;
    std::string base = text_of(project::preferences().buy_base_address);
    if (base.empty()) base = text_of(project::product_settings().url_buy2);
    return base + n.order;
}

}  // namespace app
