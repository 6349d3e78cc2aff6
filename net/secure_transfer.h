// The client's transfers of https:// addresses: libcurl's multi interface
// driven by the process's message loop (its sockets watched as the loop
// watches ours, its timer a timer of the loop), so that nothing blocks and
// no thread is started. A connection that runs here is transfer owned: it
// has no socket of ours, the watchdog leaves it alone, and it completes
// through http_complete when libcurl ends it.
#pragma once

#include "net/client_settings.h"
#include "net/http_client.h"

namespace platform {
class MessageLoop;
}

namespace net::secure {

// Names the certificate authorities' file that https transfers trust
// instead of the system's; the test suite points it at a test authority.
inline constexpr const char* kCaFileVariable = "DRAVONEL_CA_FILE";

void init(platform::MessageLoop* loop);
void shutdown();

// Starts the transfer of the connection's address (its `request`, which
// says whether it is one for this service) with the client's settings;
// false (with an error text sent) when it cannot start.
bool start(HttpConnection* c, const ClientSettings& client_settings);

// Ends the connection's transfer without completing it (cancel, removal).
void stop(HttpConnection* c);

}  // namespace net::secure
