#include "platform/notifier.h"

#include <cstdio>

namespace platform {

namespace {
ConsoleNotifier console_notifier;
Notifier* current = &console_notifier;
}  // namespace

void ConsoleNotifier::show(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
                 text != nullptr ? text : "");
}

Notifier& notifier() {
    return *current;
}

void set_notifier(Notifier* n) {
    current = n != nullptr ? n : &console_notifier;
}

void show_message(const char* caption, const char* text) {
    current->show(caption, text);
}

}  // namespace platform
