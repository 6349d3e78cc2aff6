/*
 * Keeps the two trace switches and writes the rule log. The log holds the creation report of each
 * profile's rules text and, while tracing is on, one entry per stage applied to a link. The text
 * dump is written only while its own switch is on. or_empty puts an empty text in place of any
 * null text before it reaches a format.
 */
#include "rules/rule_trace.h"

#include "core/log.h"
#include "rules/search_rule.h"

namespace rules {

namespace {

bool trace_switch = false;
bool dump_switch = false;

const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

bool trace_on() {
    return trace_switch;
}
bool text_dump_on() {
    return dump_switch;
}
void set_trace_on(bool on) {
    trace_switch = on;
}
void set_text_dump_on(bool on) {
    dump_switch = on;
}

void setup_rule_engine(bool keep_log) {
    // Logging is turned off only when the log is not kept, but the rule log file is emptied either
    // way.
    if (!keep_log) core::set_logging_off(true);
    core::log_empty_file(kRuleLogFile);
}

void trace_creation_header(const char* profile_name) {
    core::log_to_file(kRuleLogFile, "=======================\nProcessing rules for: %s\n",
                      or_empty(profile_name));
}

void trace_creation_piece(const char* piece, bool joined) {
    // A joined piece is followed by "+" on the same line, so an AND chain shows as one line, as it
    // stood in the rules text.
    core::log_to_file(kRuleLogFile, "%s%s", or_empty(piece), joined ? "+" : "\n");
}

void trace_creation_ok() {
    core::log_to_file(kRuleLogFile, "OK.\n=======================\n\n");
}

void trace_creation_failed() {
    core::log_to_file(kRuleLogFile, "Creation FAILED.\n=======================\n\n");
}

void trace_creation_and_mismatch() {
    core::log_to_file(
        kRuleLogFile,
        "ERROR: Rules that use AND must share Depth and stage.\n=======================\n\n");
}

void trace_text_dump(const char* text) {
    if (!dump_switch) return;
    core::log_to_file(
        kRuleLogFile,
        "###########Pre Text START ##########\n%s\n########### Pre Text END ##########\n",
        or_empty(text));
}

void trace_stage_entry(int stage, bool accepted, int depth, const char* name, const char* url,
                       int last_level, const char* trace_text) {
    if (!trace_switch) return;
    // For the eIgnore stage the answer is inverted for display: a passing ignore stage is shown as
    // "Rejected", and a failing one as "Accepted".
    bool shown_accepted = stage == eIgnore ? !accepted : accepted;
    core::log_to_file(
        kRuleLogFile,
        "Depth<%d> Name<%s> Url<%s>\n%s by %s at depth %d\n***************\n%s***************\n",
        depth, or_empty(name), or_empty(url), shown_accepted ? "Accepted" : "Rejected",
        stage_name(stage), last_level, or_empty(trace_text));
}

}  // namespace rules
