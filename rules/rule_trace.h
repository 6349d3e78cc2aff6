// SearchRules.log: the creation report of every profile's rules, the text
// dumps of the context conditions and one entry per stage decision. All of
// it goes through the log and its off switch.
#pragma once

namespace rules {

// Switches set by "#SEARCHLOG_ON" and "#SEARCHLOG_DUMPTEXT" in the profile
// files; never cleared during a run.
bool trace_on();
bool text_dump_on();
void set_trace_on(bool on);
void set_text_dump_on(bool on);

// Once at start, before the profile files are read: unless the log is to be
// kept, logging is switched off; then the file is emptied (which an off
// switch leaves undone).
void setup_rule_engine(bool keep_log);

// Creation report -----------------------------------------------------------
void trace_creation_header(const char* profile_name);
void trace_creation_piece(const char* piece, bool joined);
void trace_creation_ok();
void trace_creation_failed();
void trace_creation_and_mismatch();

// The context text a text condition looked at (when text dump is on).
void trace_text_dump(const char* text);

// One stage decision (when trace is on):
//   Depth<depth> Name<name> Url<url>
//   <Accepted|Rejected> by <stage> at depth <last_level>
//   ***************
//   <trace_text>***************
// `accepted` is the answer of the stage; for eIgnore the verdict is reversed
// (an ignored link is "Rejected").
void trace_stage_entry(int stage, bool accepted, int depth, const char* name, const char* url,
                       int last_level, const char* trace_text);

}  // namespace rules
