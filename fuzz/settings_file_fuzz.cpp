// settings.dat and config.ini are user-editable; settings.dat may be packed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "project/settings_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = false;
    if (!entered) {
        char dir[] = "/tmp/dravonel-fuzz-XXXXXX";
        if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
        static std::string made = dir;
        std::atexit([] { std::filesystem::remove_all(made); });
        entered = true;
    }
    std::FILE* f = std::fopen("settings.dat", "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    project::ProductSettings settings;
    project::read_settings_file("settings.dat", project::settings_table(settings), true);
    project::Preferences prefs;
    prefs.d_main.splitters.resize(2);
    project::read_settings_file("settings.dat", project::config_table(prefs));
    // What is read must write back as lines again.
    std::string text = project::settings_text(project::config_table(prefs));
    if (!text.empty() && text.back() != '\n') __builtin_trap();
    return 0;
}
