// Pages come from anywhere. A full walk the way harvesting does it: every
// token's text, the attributes of anchors, images and frames, and a look
// ahead from each anchor with a seek back to it.
#include <cstdint>
#include <string_view>

#include "html/html_tokenizer.h"
#include "html/tag_table.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view page(reinterpret_cast<const char*>(data), size);
    html::HtmlTokenizer tok(page);
    core::t_string text;
    core::t_string value;
    while (!tok.at_end()) {
        int32_t at = tok.position();
        tok.token_text(text);
        check(text.Length() > 0);
        for (const char* name : {"HREF", "SRC", "ALT", "href=", ""}) {
            if (tok.attribute(name, value)) check(value.Length() < text.Length());
        }
        if (tok.tag_id() == html::kTagA && !tok.is_closing()) {
            // Bounded look-ahead, so the walk stays linear on pages of anchors.
            for (int i = 0; i < 8 && !tok.at_end(); ++i) tok.next();
            check(tok.seek(at));
            core::t_string again;
            tok.token_text(again);
            check(again == text);
        }
        tok.next();
        check(tok.at_end() || tok.position() > at);
    }
    check(!tok.seek(tok.position()));
    return 0;
}
