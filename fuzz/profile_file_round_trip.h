// custom.dat is rewritten at every close, so what it is rewritten with must
// read back as what was read: the same profiles in the same order (name,
// request, home, rules text, origin, selection), the same rule table and
// the same trace switches; and a second rewrite must write the same file.
// Shared by the profile file fuzz target and the profile tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_rule.h"

namespace fuzz {

// Printable, so that a difference can be shown.
inline std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

// What a load gave, one line per profile and rule.
inline std::vector<std::string> loaded_profiles() {
    std::vector<std::string> lines;
    lines.push_back(std::string("trace ") + (rules::trace_on() ? "on" : "off") + ", dump " +
                    (rules::text_dump_on() ? "on" : "off"));
    for (const auto& p : rules::profile_list()) {
        lines.push_back("profile <" + shown(p->name.View()) + "> req <" + shown(p->request.View()) +
                        "> home <" + shown(p->home.View()) + "> rules <" + shown(p->rules.View()) +
                        "> origin " + std::to_string(p->origin) + (p->selected ? " selected" : ""));
    }
    for (const rules::SearchRule& r : rules::rule_table()) {
        lines.push_back("rule <" + shown(r.engine.View()) + "> <" + shown(r.rule_text.View()) +
                        "> " + std::to_string(r.stage) + ":" + std::to_string(r.level) + ":" +
                        std::to_string(r.condition) + "[" + shown(r.parameter.View()) + "] " +
                        std::to_string(r.result_if_true) + (r.and_next ? " and" : ""));
    }
    return lines;
}

inline void forget_profiles() {
    rules::release_profiles();
    rules::release_rule_table();
    rules::set_trace_on(false);
    rules::set_text_dump_on(false);
}

// The rewritten custom.dat without its "TIME=" line.
inline std::string saved_custom_file() {
    std::string bytes;
    core::read_whole_file(rules::kCustomFile, bytes);
    return bytes.substr(bytes.find('\n') + 1);
}

// With engines.dat and custom.dat in the working directory: loads them,
// saves custom.dat, loads again and saves again. Empty when everything
// agreed; otherwise the first difference. Leaves no profiles loaded.
inline std::string profile_round_trip_difference(const std::string& selection) {
    forget_profiles();
    rules::load_engine_profiles(selection);
    const std::vector<std::string> before = loaded_profiles();
    std::string difference;
    if (rules::save_custom_profiles()) {
        const std::string first_save = saved_custom_file();
        forget_profiles();
        rules::load_engine_profiles(selection);
        const std::vector<std::string> after = loaded_profiles();
        for (std::size_t i = 0; difference.empty() && i < std::max(before.size(), after.size());
             ++i) {
            const std::string b = i < before.size() ? before[i] : "(nothing)";
            const std::string a = i < after.size() ? after[i] : "(nothing)";
            if (a != b)
                difference.append("read first:  ").append(b).append("\nread saved:  ").append(a);
        }
        if (difference.empty() && rules::save_custom_profiles() &&
            saved_custom_file() != first_save) {
            difference.append("saved again: ").append(shown(saved_custom_file()));
            difference.append("\nsaved first: ").append(shown(first_save));
        }
    }
    forget_profiles();
    return difference;
}

}  // namespace fuzz
