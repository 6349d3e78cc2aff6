// Rule texts come from profile files that users write and share.
#include <cstdint>
#include <string>

#include "core/log.h"
#include "rules/search_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::set_logging_off(true);
    std::string text(reinterpret_cast<const char*>(data), size);
    rules::SearchRule rule;
    bool ok = rules::parse_rule(rule, "Fuzz", core::t_string(std::string_view(text)), false);
    if (ok && (rule.stage >= rules::kNoStage || rule.condition >= rules::kNoCondition))
        __builtin_trap();
    if (rule.level < 0 || rule.level > 15) __builtin_trap();
    return 0;
}
