#include "platform/system_proxy.h"

#include <cstdlib>

namespace platform {

namespace {

std::string environment(const char* lower, const char* upper) {
    const char* v = std::getenv(lower);
    if (v == nullptr || *v == 0) v = std::getenv(upper);
    return v != nullptr ? v : "";
}

}  // namespace

std::optional<std::string> system_proxy_list() {
    std::string value = environment("http_proxy", "HTTP_PROXY");
    if (value.empty()) return std::nullopt;
    std::string scheme;
    std::size_t sep = value.find("://");
    if (sep != std::string::npos) {
        scheme = value.substr(0, sep);
        value.erase(0, sep + 3);
    }
    std::size_t slash = value.find('/');
    if (slash != std::string::npos) value.resize(slash);
    std::size_t at = value.rfind('@');
    if (at != std::string::npos) value.erase(0, at + 1);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!scheme.empty() && scheme != "http") return scheme + "=" + value;
    return value;
}

std::string system_proxy_bypass() {
    return environment("no_proxy", "NO_PROXY");
}

}  // namespace platform
