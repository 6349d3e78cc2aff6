/*
 * Reads rule lines into SearchRule records and converts stage and condition names to their values
 * and back. add_rule appends a fresh record to the one process-wide table and lets parse_rule fill
 * it. Each check in parse_rule goes through rule_check, which logs an ERROR entry on failure, and
 * parsing stops at the first failure. Both name tables are indexed by enum value, so their order
 * must follow the Stage and Condition enums.
 */
#include "rules/search_rule.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <string>

#include "core/log.h"
#include "html/form_encoding.h"

namespace rules {

namespace {

// Six names for the six stages, so kNoStage (6) falls outside the table and stage_name gives ""
// for it.
constexpr std::array<const char*, 6> kStageNames = {"eFollow",  "eExtract", "eIgnore",
                                                    "eGotHttp", "eStart",   "eEnd"};

// Twenty-two names in Condition order; kNoCondition (22) is one past the end.
constexpr std::array<const char*, 22> kConditionNames = {
    "eTextPrecedes",   "eTextAfter",      "eLinkIfContains", "eLinkRedir",     "eNameEquals",
    "eNameContains",   "eNameFromParent", "ePLinkUrl",       "ePLinkContains", "eTableDepth",
    "eBulletList",     "eIsType",         "eIsLink",         "eGotLink",       "eExternal",
    "eFileNameToName", "eIdentifyImage",  "eRequest",        "eRequestPart",   "eIsTraverseDepth",
    "eTrue",           "eFalse"};

}  // namespace

const char* stage_name(int32_t stage) {
    return stage >= 0 && stage < static_cast<int32_t>(kStageNames.size()) ? kStageNames[stage] : "";
}

const char* condition_name(int32_t condition) {
    return condition >= 0 && condition < static_cast<int32_t>(kConditionNames.size())
               ? kConditionNames[condition]
               : "";
}

int32_t stage_from_name(const char* name) {
    if (name == nullptr) return kNoStage;
    for (std::size_t i = 0; i < kStageNames.size(); ++i) {
        if (strcasecmp(name, kStageNames[i]) == 0) return static_cast<int32_t>(i);
    }
    return kNoStage;
}

int32_t condition_from_name(const char* name) {
    if (name == nullptr) return kNoCondition;
    for (std::size_t i = 0; i < kConditionNames.size(); ++i) {
        if (strcasecmp(name, kConditionNames[i]) == 0) return static_cast<int32_t>(i);
    }
    return kNoCondition;
}

std::vector<SearchRule>& rule_table() {
    static std::vector<SearchRule> table;
    return table;
}

void release_rule_table() {
    std::vector<SearchRule> empty;
    // Swapping with an empty vector frees the storage as well, which clear() would keep.
    rule_table().swap(empty);
}

bool rule_check(bool ok, const char* first, const char* second) {
    if (!ok) {
        core::log_to_file(kRuleLogFile, "\n\nERROR: %s%s\n\n", first != nullptr ? first : "",
                          second != nullptr ? second : "");
    }
    return ok;
}

bool parse_rule(SearchRule& record, const core::t_string& profile_name,
                const core::t_string& rule_text, bool joined) {
    // These are set before any check, so a record that fails still holds its text, engine and join
    // flag.
    record.rule_text = rule_text;
    record.and_next = joined;
    record.condition = kNoCondition;
    record.stage = kNoStage;
    record.engine = profile_name;

    // The rule as written; texts with an embedded 0 end there, as every
    // text of the system does.
    const std::string text(rule_text.Text());
    const std::size_t length = text.size();

    std::size_t i = text.find(':');
    if (i == std::string::npos) i = length;
    const std::string stage_text = text.substr(0, i);
    record.stage = stage_from_name(stage_text.c_str());
    if (!rule_check(record.stage != kNoStage, stage_text.c_str(), ".Unknown stage.")) return false;
    if (!rule_check(i < length, "Unexpected end of line.", "")) return false;

    std::size_t k = i + 1;
    // "!" swaps the results to 0 when true and 1 when false; without it the record keeps the
    // values it had.
    if (k < length && text[k] == '!') {
        record.result_if_true = 0;
        record.result_if_false = 1;
        ++k;
    }
    // Only one hex digit is read: "eFollow:12:..." takes level 1 and then fails on "2" at the next
    // check.
    if (k < length && html::hex_digit_value(text[k]) >= 0) {
        record.level = html::hex_digit_value(text[k]);
        ++k;
    }
    if (!rule_check(k < length && text[k] == ':', ": expected.", "")) return false;

    ++k;
    std::size_t j = text.find('[', k);
    if (j == std::string::npos) j = length;
    if (!rule_check(j < length, "Unexpected end of line.", "")) return false;

    const std::string condition_text = text.substr(k, j - k);
    record.condition = condition_from_name(condition_text.c_str());
    if (!rule_check(record.condition != kNoCondition, condition_text.c_str(), ". Unknown Rule.")) {
        return false;
    }

    std::size_t m = text.find(']', j + 1);
    if (m == std::string::npos) m = length;
    const std::string after = m < length ? text.substr(m + 1) : std::string();
    // Tracing "eFollow:!3:eNameContains[mp3]": stage 0, results swapped, level 3, condition 5, "]"
    // at index 28 of 29 characters, so this check passes and the parameter is "mp3". The first "]"
    // must end the line, so a parameter cannot hold "]", and a missing "]" fails here too.
    if (!rule_check(m + 1 == length, "Found extra data at end:", after.c_str())) return false;

    record.parameter.Assign(std::string_view(text).substr(j + 1, m - j - 1));
    return true;
}

int add_rule(const core::t_string& profile_name, const core::t_string& rule_text, bool joined) {
    std::vector<SearchRule>& table = rule_table();
    // The record is added before parsing and kept on failure, so the indices of later rules still
    // count it.
    table.emplace_back();
    if (!parse_rule(table.back(), profile_name, rule_text, joined)) return -1;
    return static_cast<int>(table.size()) - 1;
}

}  // namespace rules
