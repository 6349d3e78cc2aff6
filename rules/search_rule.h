// The rule language: one rule is STAGE ":" ["!"] [LEVEL] ":" CONDITION "[" PARAMETER "]".
// Every rule of every profile lives in one table, in creation order; a rule
// that fails to parse stays in it with the fields set before the failure.
#pragma once

#include <cstdint>
#include <vector>

#include "core/t_string.h"

namespace rules {

inline constexpr const char* kRuleLogFile = "SearchRules.log";

enum Stage : int32_t {
    eFollow = 0,
    eExtract = 1,
    eIgnore = 2,
    eGotHttp = 3,
    eStart = 4,
    eEnd = 5,
    kNoStage = 6,
};

enum Condition : int32_t {
    eTextPrecedes = 0,
    eTextAfter = 1,
    eLinkIfContains = 2,
    eLinkRedir = 3,
    eNameEquals = 4,
    eNameContains = 5,
    eNameFromParent = 6,
    ePLinkUrl = 7,
    ePLinkContains = 8,
    eTableDepth = 9,
    eBulletList = 10,
    eIsType = 11,
    eIsLink = 12,
    eGotLink = 13,
    eExternal = 14,
    eFileNameToName = 15,
    eIdentifyImage = 16,
    eRequest = 17,
    eRequestPart = 18,
    eIsTraverseDepth = 19,
    eTrue = 20,
    eFalse = 21,
    kNoCondition = 22,
};

struct SearchRule {
    int32_t condition = kNoCondition;
    int32_t stage = kNoStage;
    int32_t level = 0;
    uint8_t result_if_true = 1;
    uint8_t result_if_false = 0;
    core::t_string engine;
    core::t_string parameter;
    core::t_string working_parameter;
    core::t_string rule_text;
    bool and_next = false;
};

// Names as written in rules texts (and in the trace), indexed by value.
const char* stage_name(int32_t stage);          // "" for kNoStage or out of range
const char* condition_name(int32_t condition);  // "" for kNoCondition or out of range

// Value of a stage or condition name, compared without regard to case;
// kNoStage / kNoCondition when none matches.
int32_t stage_from_name(const char* name);
int32_t condition_from_name(const char* name);

// The process-wide rule table.
std::vector<SearchRule>& rule_table();
void release_rule_table();

// Appends a record and parses text into it. The index of the record, or -1
// when the rule could not be parsed (the record stays in the table).
int add_rule(const core::t_string& profile_name, const core::t_string& rule_text, bool joined);

// Fills the record from the rule text; false at the first failed check, with
// one "ERROR:" entry in SearchRules.log.
bool parse_rule(SearchRule& record, const core::t_string& profile_name,
                const core::t_string& rule_text, bool joined);

// Returns ok; when ok is false appends "\n\nERROR: <first><second>\n\n" to
// SearchRules.log.
bool rule_check(bool ok, const char* first, const char* second);

}  // namespace rules
