/*
 * Exposes the process's message loop to an outer loop: its descriptor, its next deadline and a
 * pump with a zero wait.
 */
#include "app/loop_driver.h"

#include "platform/message_loop.h"

namespace app {

int loop_descriptor() {
    return platform::MessageLoop::instance().pollable_fd();
}

int loop_next_timeout_ms() {
    return platform::MessageLoop::instance().next_timeout_ms();
}

void loop_turn() {
    platform::MessageLoop::instance().pump(0);
}

}  // namespace app
