/*
 * Turns the client's outcome bits and event codes into printable text. flag_names walks a fixed
 * table of bits, and event_name switches over the named codes, falling back to a numbered name.
 */
#include "net/code_names.h"

#include <utility>

#include "net/client_codes.h"

namespace net {

std::string flag_names(uint16_t flags) {
    // The order of this table, not a sort, sets the order of the joined names. A bit missing from
    // the table never shows, so flags holding only unlisted bits still give "0".
    static const std::pair<uint16_t, const char*> kNames[] = {
        {HF_HEAD, "HF_HEAD"},       {HF_CANCELLED, "HF_CANCELLED"}, {HF_OK, "HF_OK"},
        {HF_FAILED, "HF_FAILED"},   {HF_MOVED, "HF_MOVED"},         {HF_NOHOST, "HF_NOHOST"},
        {HF_TIMEOUT, "HF_TIMEOUT"},
    };
    std::string out;
    for (auto [bit, name] : kNames) {
        if ((flags & bit) == 0) continue;
        if (!out.empty()) out += '|';
        out += name;
    }
    // An empty result means no listed bit was set, and "0" keeps the text from being blank.
    return out.empty() ? "0" : out;
}

std::string event_name(int code) {
    switch (code) {
        case NE_TICK:
            return "NE_TICK";
        case NE_PROGRESS:
            return "NE_PROGRESS";
        case NE_ERROR_TEXT:
            return "NE_ERROR_TEXT";
        case NE_ALL_DONE:
            return "NE_ALL_DONE";
        case NE_FATAL_TEXT:
            return "NE_FATAL_TEXT";
        case NE_REQUEST_SENT:
            return "NE_REQUEST_SENT";
        case NE_SOCKET_ERROR:
            return "NE_SOCKET_ERROR";
        case NE_CLOSING:
            return "NE_CLOSING";
        case NE_CONNECTING:
            return "NE_CONNECTING";
        case NE_RESOLVING:
            return "NE_RESOLVING";
        case NE_RESOLVED:
            return "NE_RESOLVED";
        default:
            // std::to_string keeps a sign, so an unnamed code of -3 gives "NE_-3".
            return "NE_" + std::to_string(code);
    }
}

}  // namespace net
