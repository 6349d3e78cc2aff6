// Page text and queries come from anywhere: character references, form
// escapes and markup stripping must stay inside the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "html/entities.h"
#include "html/form_encoding.h"
#include "html/markup_text.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The in-place calls take a char pointer and their results are measured up to the first zero,
    // so the text stops at the input's first zero byte.
    std::string_view text = input.substr(0, input.find('\0'));

    // Decoding and stripping work in place and must only shrink the text, so each result is
    // checked against the text's length.
    std::string entities(text);
    html::entity_decode(entities.data());
    check(std::string_view(entities.c_str()).size() <= text.size());

    for (auto place : {html::ReferencePlace::kText, html::ReferencePlace::kAttribute}) {
        check(html::reference_decoded(text, place).size() <= text.size());
    }

    std::string markup(text);
    html::text_strip_tags(markup.data());
    check(std::string_view(markup.c_str()).size() <= text.size());

    check(html::url_decoded(input).size() <= input.size());
    // Encoding, then decoding, must give back exactly the text.
    check(html::url_decoded(html::url_encoded(text)) == text);

    // The same steps on a core::t_string, checked only for running through.
    core::t_string query(text);
    html::url_decode(query);
    html::url_encode(query);
    html::entity_decode(query);
    return 0;
}
