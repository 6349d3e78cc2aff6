#include <ostream>
#include <string>

#include "cli/commands.h"
#include "core/text_file.h"
#include "project/packed_text_file.h"

namespace cli {

int run_pack(Invocation& call) {
    if (call.args.size() != 2) {
        call.err << "dravonel: usage: pack IN OUT\n";
        return kExitUsage;
    }
    std::string text;
    if (!core::read_whole_file(call.args[0], text)) {
        call.err << "dravonel: cannot read '" << call.args[0] << "'\n";
        return kExitUsage;
    }
    // Packed texts are split into lines at CR: lines that end in a bare LF,
    // as text editors here write them, get their CR.
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
        lines += text[i];
    }
    if (!project::write_packed_file(call.args[1], lines)) {
        call.err << "dravonel: cannot write '" << call.args[1] << "'\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
