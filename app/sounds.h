// The program's event sounds: the system's sound folder, the sound of each
// event for the run, and playing a sound without waiting for it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace app {

inline constexpr int kSoundEvents = 3;
// "ProgramStart", "ProgramExit", "SubmitComplete": events 1 to 3.
extern const std::array<const char*, kSoundEvents> kSoundEventNames;

// The system's sound directory: the freedesktop sound theme's folder
// ("sounds/freedesktop/stereo" under $XDG_DATA_DIRS); empty when none.
std::string sound_directory();
// The names of the sound files there (".wav", and the theme's ".oga"),
// sorted.
std::vector<std::string> sound_files();

// The file a sound name plays: a name with a "/" as it is, any other from
// the sound directory. Empty for an empty name.
std::string sound_path(const std::string& name);

// Starts a player on the sound and returns at once. A missing file, or no
// player on the system, plays nothing (no default sound): false.
bool play_sound(const std::string& name);

// The sound of each event, kept for the run (empty: none).
const std::array<std::string, kSoundEvents>& event_sounds();
void set_event_sounds(const std::array<std::string, kSoundEvents>& sounds);

}  // namespace app
