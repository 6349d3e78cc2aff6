// Which harvested links a crawl may follow: the scope modes of Start_Crawl
// and the key each takes from the start address. Scopes compare addresses
// part by part; an address that merely mentions the start (a share link to
// another host whose query names it, a host that begins with its name) is
// not in scope.
#pragma once

#include <cstdint>
#include <string>

#include "net/link_url.h"

namespace crawl {

// Scope modes of Start_Crawl; any other value imposes no scope.
inline constexpr int32_t kScopeStartOnly = 0;  // only the pages the owner adds
inline constexpr int32_t kScopeDirectory = 1;  // the start page's directory
inline constexpr int32_t kScopePath = 2;       // addresses under the start page's directory
inline constexpr int32_t kScopeDomain = 3;     // the start host and the hosts below it
inline constexpr int32_t kScopeNone = 4;

// Mode 0: the start text itself; mode 3: the start address's host; any
// other mode: its directory.
std::string scope_key(int32_t mode, const std::string& start_text);

// Directory: the link's directory is the key's (without regard to case).
// Path: the link is on the key's host (host names without regard to case,
// the same port) and its directory is the key's path or below it at a "/".
// Domain: the link's host is the key's host or one below it ("media." of
// it), on the same port. Whoever holds a name holds every name below it,
// so those are the same site; a host beside or above the start host (the
// bare parent of "www.", another name under the parent) is not counted,
// since nothing short of a list of public suffixes tells a site's parent
// from a registry shared by strangers. A numeric host has nothing below
// it.
bool link_in_scope(int32_t mode, const std::string& key, const net::LinkUrl& link);

}  // namespace crawl
