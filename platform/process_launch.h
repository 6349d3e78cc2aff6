// Starting other programs: a browser or a player started detached (the
// program never waits for it and leaves no zombie behind), a helper whose
// short output is wanted, and the search of PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The full path of an executable program: a name with a "/" as it is,
// any other looked up in $PATH. Nothing when there is none.
std::optional<std::string> find_program(const std::string& name);

// Starts argv[0] (found as find_program finds it) with the arguments in a
// session of its own, with no input and no inherited descriptors, and
// returns at once. False when the program could not be started; a program
// that starts and fails later is its own affair.
bool start_detached(const std::vector<std::string>& argv);

// Runs the program and returns what it wrote on its standard output (at most
// max_bytes), or nothing when it could not be started, did not end
// successfully, or took longer than timeout_ms (then it is killed).
std::optional<std::string> run_for_output(const std::vector<std::string>& argv, int timeout_ms,
                                          std::size_t max_bytes = 4096);

}  // namespace platform
