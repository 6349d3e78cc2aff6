// Message boxes. The engine never talks to a terminal or a window itself: it
// hands caption and text to the process's notifier, which the front end sets.
#pragma once

namespace platform {

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void show(const char* caption, const char* text) = 0;
};

// Writes "Caption: text" to stderr; the notifier in force until a front end
// installs its own.
class ConsoleNotifier : public Notifier {
  public:
    void show(const char* caption, const char* text) override;
};

// The notifier in force. Never null.
Notifier& notifier();

// Installs a notifier (nullptr restores the console one). The caller keeps it
// alive while it is installed.
void set_notifier(Notifier* n);

// Shortcut for notifier().show(caption, text).
void show_message(const char* caption, const char* text);

}  // namespace platform
