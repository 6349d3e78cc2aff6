#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/text_file.h"
#include "platform/notifier.h"
#include "rules/engine_profile.h"

namespace rules {

namespace {

constexpr std::string_view kRulesKey = "RULES=";
// Room for the key, a closing zero byte and the line feed in a piece.
constexpr std::size_t kRulesLine = kProfileLinePiece - kRulesKey.size() - 2;

// The reader drops these at the end of a line.
bool trimmed_at_end(char c) {
    return c == ' ' || c == '\r';
}

// A value that ends in a character the reader would drop is closed with a
// zero byte: every reader ends the text there, and the line end is no
// longer blank.
void write_line(core::AtomicFile& file, std::string_view key, std::string_view value) {
    std::string line(key);
    line += value;
    if (!value.empty() && trimmed_at_end(value.back())) line += '\0';
    line += '\n';
    file.write(line);
}

// Where the first of the RULES= lines of a text ends: after a "," or "+" in
// the second half of a piece when there is one, else as late as a piece
// allows; never after a character the reader would drop, so a line may
// outgrow the piece (the reader takes it whole) only when the text leaves
// no other place.
std::size_t rules_cut(std::string_view text) {
    if (text.size() <= kRulesLine) return text.size();
    const std::size_t separator = text.substr(0, kRulesLine).find_last_of(",+");
    if (separator != std::string_view::npos && separator >= kRulesLine / 2) return separator + 1;
    for (std::size_t cut = kRulesLine; cut > 0; --cut) {
        if (!trimmed_at_end(text[cut - 1])) return cut;
    }
    for (std::size_t cut = kRulesLine + 1; cut < text.size(); ++cut) {
        if (!trimmed_at_end(text[cut - 1])) return cut;
    }
    return text.size();
}

// The reader joins the values of RULES= lines with nothing between, and
// the file's "#undef_all" keeps macros from changing them.
void write_rules(core::AtomicFile& file, std::string_view text) {
    while (!text.empty()) {
        const std::size_t cut = rules_cut(text);
        write_line(file, kRulesKey, text.substr(0, cut));
        text.remove_prefix(cut);
    }
}

void write_section(core::AtomicFile& file, const EngineProfile& p, const core::t_string& rules,
                   bool request, bool home) {
    write_line(file, "NAME=", p.name.View());
    if (request) write_line(file, "REQ=", p.request.View());
    if (home) write_line(file, "HOME=", p.home.View());
    write_rules(file, rules.View());
}

}  // namespace

bool save_custom_profiles() {
    if (custom_file_skipped()) return false;
    core::AtomicFile file(kCustomFile);
    if (!file.is_open()) {
        platform::show_message("Error", "W101: File Write Error: custom.dat");
        return false;
    }
    file.printf("TIME=%li\n", static_cast<long>(std::time(nullptr)));
    file.printf("%s\n", kUndefineAll);
    if (custom_file_switches().trace_on) file.printf("#SEARCHLOG_ON\n");
    if (custom_file_switches().text_dump_on) file.printf("#SEARCHLOG_DUMPTEXT\n");
    // The sections in the order they were read: the rule table is filled
    // in that order, and a "REQ=" or "HOME=" of the profile's own (the last
    // value given wins) is written only where custom.dat had one, so a
    // shipped profile's later addresses are not overridden by copies.
    std::unordered_set<const EngineProfile*> written;
    for (const CustomSection& s : custom_sections()) {
        write_section(file, *s.profile, s.rules, s.sets_request, s.sets_home);
        written.insert(s.profile);
    }
    for (const auto& p : profile_list()) {
        if (p->origin == kOriginCustom && written.count(p.get()) == 0)
            write_section(file, *p, p->rules, true, true);
    }
    if (!file.commit()) {
        platform::show_message("Error", "W101: File Write Error: custom.dat");
        return false;
    }
    return true;
}

}  // namespace rules
