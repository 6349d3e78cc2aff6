// The addresses behind Play It and Buy It: the file itself, and the page
// where it is ordered, from the node's order reference (B).
#pragma once

#include <string>
#include <vector>

#include "project/project_node.h"

namespace app {

// The maker's order page for an order number: the page "order.html" with
// the number as its item, on the home address of settings.dat. Empty when
// settings.dat names no home.
std::string maker_order_page(long number);

struct Opening {
    std::string address;
    bool new_window = false;
};

// Play It: the file's url, then in a new window its order page: the
// maker's for an order number, else its source, else the order text.
std::vector<Opening> play_it(const project::ProjectNode& node);

// Buy It: the maker's page for an order number; an order text beginning
// "http:" as it is; any other on the buy base address (the preference
// buy2, else URL_BUY2). Empty when there is no order reference.
std::string buy_it(const project::ProjectNode& node);

}  // namespace app
