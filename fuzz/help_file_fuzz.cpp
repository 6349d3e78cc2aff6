// help.rtf and help.idx are files a user can edit or damage: the index is
// built from any text, and topics are read through a fitting index and
// through one made of the same bytes.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/help_index.h"
#include "app/help_topic.h"
#include "app/rtf_text.h"
#include "fuzz/scratch_dir.h"

namespace {

void read_topics(app::HelpFile& help) {
    for (int n = 0; n < 40; ++n) {
        std::optional<std::string> doc = app::help_topic_document(help, n, "P");
        if (!doc) continue;
        if (doc->compare(0, help.header.size(), help.header) != 0 || doc->back() != '}') {
            __builtin_trap();
        }
        app::rtf_to_html(*doc);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_input("help.rtf", data, size);
    std::remove("help.idx");
    std::optional<app::HelpFile> help = app::open_help_file("help.rtf");
    if (!help) __builtin_trap();
    read_topics(*help);
    // The same bytes as a damaged index: rebuilt once, then read again.
    fuzz::write_input("help.idx", data, size);
    help = app::open_help_file("help.rtf");
    if (!help) __builtin_trap();
    read_topics(*help);
    return 0;
}
