// Rows appended to one parent, not yet shown: a model hears of each append
// as it happens but tells its views once per loop turn, so thousands of
// results arriving in one turn cost one insert in the view. Any other change
// shows the pending rows first, while the data still agrees with the count
// the views know.
#pragma once

#include <QTimer>

namespace gui {

struct AppendBatch {
    const void* parent = nullptr;  // whose children are pending
    int shown = 0;                 // rows of that parent the views know
    int pending = 0;               // rows after them, not told yet

    bool active() const { return pending > 0; }
    // Rows the views know of under parent, given how many it holds.
    int visible(const void* of, int held) const { return active() && of == parent ? shown : held; }
};

}  // namespace gui
