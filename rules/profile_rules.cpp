/*
 * Splits a profile's rules text into pieces at "," or "+" outside square brackets and adds each
 * piece to the rule table through add_rule, writing every step to the creation trace. A piece that
 * ends in "+" is joined to the next one in an AND chain, and every member of a chain must share
 * the first member's level and stage.
 */
#include <string>

#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_rule.h"

namespace rules {

void create_profile_rules(const core::t_string& name, const core::t_string& text) {
    trace_creation_header(name.Text());
    const std::string all(text.Text());
    const std::size_t length = all.size();

    std::size_t start = 0;
    // depth is never reset, so an unclosed "[" turns the rest of the text into one piece, and an
    // extra "]" leaves depth negative, where separators still split.
    int depth = 0;  // carried from piece to piece
    int chain = 0;
    int32_t chain_level = 0;
    int32_t chain_stage = 0;
    while (start < length) {
        std::size_t end = start;
        for (; end < length; ++end) {
            char c = all[end];
            if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if ((c == ',' || c == '+') && depth <= 0) {
                break;
            }
        }
        const bool joined = end < length && all[end] == '+';
        if (joined) ++chain;
        const std::string piece = all.substr(start, end - start);
        trace_creation_piece(piece.c_str(), joined);

        int index = add_rule(name, core::t_string(std::string_view(piece)), joined);
        // A rule that cannot be created stops the whole text, but the rules already added stay in
        // the table.
        if (index < 0) {
            trace_creation_failed();
            return;
        }
        if (chain != 0) {
            const SearchRule& rule = rule_table()[static_cast<std::size_t>(index)];
            // Only the first joined member sets the chain's level and stage. For "a+b,c", a sets
            // them and b must match them; b is not joined, so chain drops to 0 and c is not
            // checked.
            if (chain == 1 && joined) {
                chain_level = rule.level;
                chain_stage = rule.stage;
            }
            if (rule.level != chain_level || rule.stage != chain_stage) {
                trace_creation_and_mismatch();
                return;
            }
            if (!joined) chain = 0;  // the closing member of the chain
        }
        start = end + 1;
    }
    trace_creation_ok();
}

}  // namespace rules
