#include "html/markup_text.h"

#include <cstring>
#include <string>

#include "core/text.h"
#include "html/entities.h"

namespace html {

char* text_strip_tags(char* text) {
    if (text == nullptr) return nullptr;
    char* read = text;
    char* write = text;
    while (*read != 0) {
        if (*read != '<') {
            *write++ = *read++;
            continue;
        }
        const char* close = core::text_find_unquoted(read, '>');
        if (close == nullptr) {
            // The rest stays as it is; memmove since it may overlap.
            std::size_t rest = std::strlen(read);
            std::memmove(write, read, rest);
            write += rest;
            break;
        }
        *write++ = ' ';
        read += (close - read) + 1;
    }
    *write = 0;
    return entity_decode(text);
}

core::t_string& text_strip_tags(core::t_string& text) {
    if (text.Data() == nullptr) return text;
    std::string plain(text.View());
    text_strip_tags(plain.data());
    text.Assign(plain.c_str());
    return text;
}

}  // namespace html
