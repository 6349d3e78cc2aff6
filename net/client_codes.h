// The client's codes as owners and front ends see them: the method and
// outcome bits of a connection, and the codes of its event hook.
#pragma once

#include <cstdint>

namespace net {

// Method and outcome bits.
inline constexpr uint16_t HF_HEAD = 0x0001;
inline constexpr uint16_t HF_CANCELLED = 0x0002;
inline constexpr uint16_t HF_OK = 0x0004;
inline constexpr uint16_t HF_FAILED = 0x0008;
inline constexpr uint16_t HF_MOVED = 0x0020;
inline constexpr uint16_t HF_NOHOST = 0x0100;
inline constexpr uint16_t HF_TIMEOUT = 0x0400;

// Event hook codes.
inline constexpr int NE_TICK = 0;
inline constexpr int NE_PROGRESS = 1;
inline constexpr int NE_ERROR_TEXT = 3;
inline constexpr int NE_ALL_DONE = 4;
inline constexpr int NE_FATAL_TEXT = 5;
inline constexpr int NE_REQUEST_SENT = 8;
inline constexpr int NE_SOCKET_ERROR = 9;
inline constexpr int NE_CLOSING = 10;
inline constexpr int NE_CONNECTING = 11;
inline constexpr int NE_RESOLVING = 13;
inline constexpr int NE_RESOLVED = 14;

}  // namespace net
