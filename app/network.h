// The network client as the application starts it: on the process's message
// loop, with the user's agent text, watchdog period and proxy.
#pragma once

#include "net/http_client.h"

namespace app {

// Starts the client with the hook, the "agent" preference as user agent and
// the "timeout" preference as watchdog period, and hands it the proxy.
void start_network(net::NetEventHook hook);

// Hands the client the firewall page's proxy: type "ftype", host "fhost",
// port "fport", user "fuser", password "fpass". Start-up and a confirmed
// preferences dialog both use this one pair of host and port, the pair that
// adoption of the system proxy fills too. While that proxy is the system's,
// the hosts of the system's no_proxy list are reached without it.
void apply_proxy_preferences();

// One turn of the process's loop: waits at most timeout_ms (-1: until
// something comes), then handles what came.
void run_one_turn(int timeout_ms);

// Cancels every transfer and stops the client.
void stop_network();

}  // namespace app
