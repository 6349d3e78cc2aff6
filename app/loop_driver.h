// The process's message loop as a front end with a loop of its own drives
// it: watch the descriptor, wake at the next deadline, then run one turn
// that waits for nothing.
#pragma once

namespace app {

// Becomes readable when sockets or host lookups need attention.
int loop_descriptor();
// Milliseconds until the loop has work without the descriptor (a timer, a
// lookup's deadline, a queued message: 0); -1 when nothing is due.
int loop_next_timeout_ms();
// Collects what is ready and dispatches what is queued, without waiting.
void loop_turn();

}  // namespace app
