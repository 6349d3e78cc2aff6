/*
 * Holds the steps both halves of the client share: forwarding loop messages, error events, opening
 * and closing a connection's socket and output file, and ending an attempt, including one that
 * runs past its pace limits.
 */
#include "net/client_core.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace net {

void ClientWindow::on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) {
    http_on_message(id, wparam, lparam);
}

void error_text(HttpConnection* c, const char* message) {
    char text[100];
    std::snprintf(text, sizeof text, " %s", message);
    emit(NE_ERROR_TEXT, c, 0, text);
}

int open_socket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

void close_output(HttpConnection* c) {
    if (c->output_file >= 0) ::close(c->output_file);
    c->output_file = -1;
}

void close_socket(HttpConnection* c) {
    Client& cl = client();
    if (c->state == CS_RESOLVING) {
        if (c->lookup_handle != 0 && cl.loop != nullptr) cl.loop->cancel_lookup(c->lookup_handle);
        c->lookup_handle = 0;
    }
    if (c->socket >= 0) {
        // Notifications stop before the descriptor is closed, so the loop is never left watching a
        // number the system may hand out again.
        if (cl.loop != nullptr) cl.loop->async_select(c->socket, nullptr, 0, 0);
        ::close(c->socket);
        c->socket = -1;
    }
}

void finish(HttpConnection* c) {
    close_socket(c);
    close_output(c);
    // The completing flag keeps a finish called during completion from entering http_complete
    // twice.
    if (!c->completing) http_complete(c);
}

bool end_if_overdue(HttpConnection* c) {
    const PaceRules& rules = client().settings.pace;
    const bool download = !c->output_file_name.empty();
    const PaceVerdict verdict = pace_check(c->pace, rules, download, PaceClock::now());
    if (verdict == PaceVerdict::Fine) return false;
    error_text(c, pace_failure_text(verdict, rules).c_str());
    c->flags |= HF_TIMEOUT | HF_FAILED;
    c->overdue = true;
    finish(c);
    return true;
}

}  // namespace net
