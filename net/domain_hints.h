// Signs that a piece of a link written without a scheme names a host.
#pragma once

#include <array>
#include <string_view>

namespace net {

// In the order they are tried.
inline constexpr std::array<std::string_view, 8> domain_hints = {".com", "www.", ".co",  ".org",
                                                                 ".net", ".edu", ".gov", ".biz"};

// True when a segment of a link holds one of the domain hints as whole
// labels, compared without regard to case: "www." at its start, the others
// followed by its end, a "." or a ":" (a port). So "example.co.uk" and
// "example.com:8080" are hosts, while "album.cover.jpg" and
// "x.company.html" are file names.
bool has_domain_hint(std::string_view segment);

}  // namespace net
