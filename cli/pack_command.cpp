/*
 * Implements `pack IN OUT`, which hands both paths to app::pack_text_file and maps the result to
 * an exit code. An unreadable input is a usage error, while an unwritable output is a failure.
 */
#include <ostream>
#include <string>

#include "app/packed_files.h"
#include "cli/commands.h"

namespace cli {

int run_pack(Invocation& call) {
    if (call.args.size() != 2) {
        call.err << "dravonel: usage: pack IN OUT\n";
        return kExitUsage;
    }
    switch (app::pack_text_file(call.args[0], call.args[1])) {
        case app::PackResult::kCannotRead:
            call.err << "dravonel: cannot read '" << call.args[0] << "'\n";
            return kExitUsage;
        case app::PackResult::kCannotWrite:
            call.err << "dravonel: cannot write '" << call.args[1] << "'\n";
            return kExitFailed;
        case app::PackResult::kPacked:
            break;
    }
    return kExitOk;
}

}  // namespace cli
