#include "app/sounds.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/process_launch.h"

namespace app {

const std::array<const char*, kSoundEvents> kSoundEventNames = {"ProgramStart", "ProgramExit",
                                                                "SubmitComplete"};

namespace {

std::array<std::string, kSoundEvents>& sounds() {
    static std::array<std::string, kSoundEvents> assigned;
    return assigned;
}

// Players of the common sound servers, in the order they are tried: each
// takes the file as its one argument and plays it to the end by itself.
constexpr std::array<const char*, 3> kPlayers = {"pw-play", "paplay", "aplay"};

}  // namespace

std::string sound_directory() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dirs != nullptr && *dirs != '\0' ? dirs
                                                             : "/usr/local/share:/usr/share");
    std::error_code error;
    for (std::string dir; std::getline(list, dir, ':');) {
        if (dir.empty()) continue;
        const std::filesystem::path folder =
            std::filesystem::path(dir) / "sounds/freedesktop/stereo";
        if (std::filesystem::is_directory(folder, error)) return folder.string();
    }
    return {};
}

std::vector<std::string> sound_files() {
    std::vector<std::string> names;
    const std::string dir = sound_directory();
    if (dir.empty()) return names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".wav" || ext == ".oga") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string sound_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    const std::string dir = sound_directory();
    return dir.empty() ? name : dir + "/" + name;
}

bool play_sound(const std::string& name) {
    const std::string path = sound_path(name);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    for (const char* player : kPlayers) {
        if (platform::find_program(player) && platform::start_detached({player, path})) return true;
    }
    return false;
}

const std::array<std::string, kSoundEvents>& event_sounds() {
    return sounds();
}

void set_event_sounds(const std::array<std::string, kSoundEvents>& assigned) {
    sounds() = assigned;
}

}  // namespace app
