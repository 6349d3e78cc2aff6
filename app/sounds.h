// The program's event sounds: the system's sound folder, the sound of each
// event (kept in config.ini), playing a sound without waiting for it, and
// when each event plays.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/job_kind.h"

namespace app {

inline constexpr int kSoundEvents = 3;
enum class SoundEvent { kProgramStart, kProgramExit, kSubmitComplete };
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

// What starts the player on an existing sound file; tests put their own in
// place of the system's players (null: the system's again).
using SoundPlayer = std::function<bool(const std::string& path)>;
void install_sound_player(SoundPlayer player);

// The sound of each event (empty: none), stored with the preferences.
std::array<std::string, kSoundEvents> event_sounds();
void set_event_sounds(const std::array<std::string, kSoundEvents>& sounds);

// Plays the event's sound; an event without one plays nothing.
bool play_event_sound(SoundEvent event);
// A job that ended by itself plays SubmitComplete when it was a search or a
// spider crawl; a cancelled one, or any other job, plays nothing.
bool job_end_plays_sound(JobKind kind, JobOutcome outcome);

}  // namespace app
