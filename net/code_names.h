// The names of the client's codes (net/client_codes.h), for front ends that
// show them.
#pragma once

#include <cstdint>
#include <string>

namespace net {

// "HF_HEAD|HF_OK": the set bits by name in the order of their values; "0"
// when none is set.
std::string flag_names(uint16_t flags);

// "NE_PROGRESS" for 1; "NE_<code>" for a code without a name.
std::string event_name(int code);

}  // namespace net
