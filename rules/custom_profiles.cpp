#include <ctime>

#include "core/text_file.h"
#include "platform/notifier.h"
#include "rules/engine_profile.h"

namespace rules {

bool save_custom_profiles() {
    core::AtomicFile file(kCustomFile);
    if (!file.is_open()) {
        platform::show_message("Error", "W101: File Write Error: custom.dat");
        return false;
    }
    file.printf("TIME=%li\n", static_cast<long>(std::time(nullptr)));
    if (custom_file_switches().trace_on) file.printf("#SEARCHLOG_ON\n");
    if (custom_file_switches().text_dump_on) file.printf("#SEARCHLOG_DUMPTEXT\n");
    for (const auto& p : profile_list()) {
        if (p->origin != kOriginCustom) continue;
        file.printf("NAME=%s\n", p->name.Text());
        file.printf("REQ=%s\n", p->request.Text());
        file.printf("HOME=%s\n", p->home.Text());
        file.printf("RULES=%s\n", p->rules.Text());
    }
    if (!file.commit()) {
        platform::show_message("Error", "W101: File Write Error: custom.dat");
        return false;
    }
    return true;
}

}  // namespace rules
