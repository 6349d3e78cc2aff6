// Links come from any page on the web and addresses from users. The input is
// a base address, a newline, and a link found on that base page.
#include <cstdint>
#include <string_view>

#include "net/link_url.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void exercise(const net::LinkUrl& url) {
    int32_t length = url.address().Length();
    check(url.host().Length() <= length);
    check(url.directory().Length() <= length);
    check(url.extension().Length() <= length);
    check(url.file_name().Length() <= length);
    url.has_anchor();
    url.scheme();
    net::link_type type = url.classify();
    check(type >= net::kLinkOther && type <= net::kLinkEmail);
    // The stream form gives back what was written.
    core::t_string stream;
    url.write(stream);
    net::LinkUrl back;
    back.read(stream);
    check(back == url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\n');
    std::string_view base_text = input.substr(0, cut);
    std::string_view link_text = cut == std::string_view::npos ? input : input.substr(cut + 1);

    net::LinkUrl base(base_text);
    net::LinkUrl link(link_text);
    exercise(base);
    exercise(link);
    core::t_string resolved = link.resolve(base);
    net::LinkUrl absolute(resolved.View());
    exercise(absolute);
    // A query survives resolving unchanged, unless the joined text spells a
    // POST, which is kept whole.
    if (!resolved.Empty() && !link.query().Empty() &&
        link.address().View().find('#') == std::string_view::npos &&
        resolved.View().find("/POST ") == std::string_view::npos) {
        check(absolute.query() == link.query());
    }
    net::url_complete(link_text);
    return 0;
}
