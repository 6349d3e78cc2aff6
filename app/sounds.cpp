/*
 * Plays and assigns event sounds. Names are resolved against the first freedesktop stereo sound
 * folder found through XDG_DATA_DIRS, and play_sound hands an existing file to an installed player
 * or to the first command-line player that starts. Each event's sound name is kept in a preference
 * setting indexed in kSoundEventNames order, and job_end_plays_sound decides which finished jobs
 * make a sound.
 */
#include "app/sounds.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "platform/process_launch.h"
#include "project/settings_tables.h"

namespace app {

// Index i names the event whose setting is index i of sound_settings.
const std::array<const char*, kSoundEvents> kSoundEventNames = {"ProgramStart", "ProgramExit",
                                                                "SubmitComplete"};

namespace {

SoundPlayer& installed_player() {
    // Empty until install_sound_player sets it; play_sound checks it before trying external
    // players.
    static SoundPlayer player;
    return player;
}

std::array<project::TextSetting*, kSoundEvents> sound_settings() {
    project::Preferences& p = project::preferences();
    // This order fixes which event each index means for event_sounds and set_event_sounds.
    return {&p.sound_start, &p.sound_exit, &p.sound_submit};
}

// Players of the common sound servers, in the order they are tried: each
// takes the file as its one argument and plays it to the end by itself.
constexpr std::array<const char*, 3> kPlayers = {"pw-play", "paplay", "aplay"};

}  // namespace

std::string sound_directory() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty variable falls back to the spec defaults. For example,
    // "/opt/share::/usr/share" tries /opt/share, skips the empty entry, then tries /usr/share.
    std::istringstream list(dirs != nullptr && *dirs != '\0' ? dirs
                                                             : "/usr/local/share:/usr/share");
    // Passing error keeps is_directory from throwing; an unreadable entry just counts as no
    // folder.
    std::error_code error;
    for (std::string dir; std::getline(list, dir, ':');) {
        if (dir.empty()) continue;
        const std::filesystem::path folder =
            std::filesystem::path(dir) / "sounds/freedesktop/stereo";
        if (std::filesystem::is_directory(folder, error)) return folder.string();
    }
    // An empty result means no folder was found, and callers treat it that way.
    return {};
}

std::vector<std::string> sound_files() {
    std::vector<std::string> names;
    const std::string dir = sound_directory();
    if (dir.empty()) return names;
    std::error_code error;
    // With error passed, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string ext = entry.path().extension().string();
        // Only the exact extensions .wav and .oga match, and bare file names are kept.
        if (ext == ".wav" || ext == ".oga") names.push_back(entry.path().filename().string());
    }
    // Sorted because directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

std::string sound_path(const std::string& name) {
    // An empty name, or one with a slash, is returned as a path unchanged. For example, "bell.oga"
    // becomes <dir>/bell.oga, or stays bare when there is no folder.
    if (name.empty() || name.find('/') != std::string::npos) return name;
    const std::string dir = sound_directory();
    return dir.empty() ? name : dir + "/" + name;
}

bool play_sound(const std::string& name) {
    const std::string path = sound_path(name);
    std::error_code error;
    // Only an existing regular file is played; an installed player's result is returned as is.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    if (installed_player()) return installed_player()(path);
    for (const char* player : kPlayers) {
        // A player that is found but fails to start lets the next one be tried.
        if (platform::find_program(player) && platform::start_detached({player, path})) return true;
    }
    return false;
}

void install_sound_player(SoundPlayer player) {
    installed_player() = std::move(player);
}

std::array<std::string, kSoundEvents> event_sounds() {
    std::array<std::string, kSoundEvents> assigned;
    const auto settings = sound_settings();
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        // Unset settings read as empty strings, which play_sound rejects.
        assigned[i] = settings[i]->value_or(std::string());
    }
    return assigned;
}

void set_event_sounds(const std::array<std::string, kSoundEvents>& assigned) {
    const auto settings = sound_settings();
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        // An event without a sound leaves its key out of config.ini.
        if (assigned[i].empty()) {
            settings[i]->reset();
        } else {
            *settings[i] = assigned[i];
        }
    }
}

bool play_event_sound(SoundEvent event) {
    return play_sound(event_sounds()[static_cast<std::size_t>(event)]);
}

bool job_end_plays_sound(JobKind kind, JobOutcome outcome) {
    // Only completed search and spider jobs play a sound; any other outcome returns false.
    if (outcome != JobOutcome::kCompleted) return false;
    return kind == JobKind::kSearch || kind == JobKind::kSpider || kind == JobKind::kSpiderMarked;
}

}  // namespace app
