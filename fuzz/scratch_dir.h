// Fuzz targets that go through files work in a private directory of their
// own, removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// Makes the directory and enters it, once per process.
inline void enter_scratch_dir() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    char dir[] = "/tmp/dravonel-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
    static std::string made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
}

// Writes the bytes as the named file of the scratch directory.
inline void write_input(const char* name, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace fuzz
