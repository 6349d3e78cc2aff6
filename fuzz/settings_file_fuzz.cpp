// settings.dat and config.ini are user-editable; settings.dat may be packed.
#include <cstdint>
#include <string>

#include "fuzz/scratch_dir.h"
#include "project/settings_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_input("settings.dat", data, size);
    project::ProductSettings settings;
    project::read_settings_file("settings.dat", project::settings_table(settings), true);
    project::Preferences prefs;
    prefs.main_placement.splitters.resize(2);
    project::read_settings_file("settings.dat", project::config_table(prefs));
    // What is read must write back as lines again.
    std::string text = project::settings_text(project::config_table(prefs));
    if (!text.empty() && text.back() != '\n') __builtin_trap();
    return 0;
}
