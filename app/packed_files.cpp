/*
 * Reads the whole input, turns each bare LF into CR LF while leaving existing CR LF pairs alone,
 * and hands the result to the packed-file writer.
 */
#include "app/packed_files.h"

#include "core/text_file.h"
#include "project/packed_text_file.h"

namespace app {

PackResult pack_text_file(const std::string& in, const std::string& out) {
    std::string text;
    if (!core::read_whole_file(in, text)) return PackResult::kCannotRead;
    std::string lines;
    // Room for one added CR per sixteen bytes avoids most regrowth of the buffer.
    lines.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
        lines += text[i];
    }
    return project::write_packed_file(out, lines) ? PackResult::kPacked : PackResult::kCannotWrite;
}

}  // namespace app
