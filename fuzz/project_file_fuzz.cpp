// Project and favourite files are the user's own and travel between users.
#include <cstdint>
#include <string>

#include "fuzz/scratch_dir.h"
#include "project/project_file.h"
#include "project/spider_lists.h"

namespace {

void read_file_under_root(const char* name) {
    project::clear_tree();
    project::insert_search_root();
    project::reset_project_parameters(std::nullopt);
    core::LineReader reader(name, project::kProjectLine);
    project::read_records(reader, project::search_root());
}

void add_text(std::string& out, const std::string& text) {
    out += std::to_string(text.size()) + ":" + text;
}

// Everything a save writes of the nodes under the search root and of the
// search parameters, each text with its length so that no two differ alike.
std::string saved_state() {
    std::string out;
    project::walk(project::search_root()->children, [&](const project::ProjectNode& n, int depth) {
        out += "\n" + std::to_string(depth);
        for (const std::string* text : {&n.name, &n.url, &n.source, &n.order, &n.date}) {
            add_text(out, *text);
        }
        // Reading a status marks it not verified again, so a node that had
        // no "S=" line gains the mark with the one its save writes.
        const int status = n.status | project::kStatusNotVerified;
        for (const long long v : {static_cast<long long>(status), static_cast<long long>(n.type),
                                  static_cast<long long>(n.genre), static_cast<long long>(n.id),
                                  static_cast<long long>(n.size), static_cast<long long>(n.value_v),
                                  static_cast<long long>(n.value_0)}) {
            out += " " + std::to_string(v);
        }
        out += n.has_children != 0 || !n.children.empty() ? " C" : " -";
    });
    const project::ProjectParameters& p = project::project_parameters();
    for (const auto* text : {&p.curl, &p.crawl, &p.extract, &p.keywords, &p.ignore, &p.more}) {
        out += "\n";
        if (text->has_value()) add_text(out, **text);
    }
    // A depth of 0 is not written, and reads back as the default.
    out += "\n" + std::to_string(p.depth == 0 ? project::ProjectParameters{}.depth : p.depth);
    for (const int32_t v :
         {p.new_only, p.limit, p.mp3, p.mp2, p.m3u, p.wav, p.mid, p.voc, p.ram, p.ra}) {
        out += " " + std::to_string(v);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_input("fuzz.mws", data, size);
    project::clear_list(project::link_list());
    project::clear_list(project::file_list());
    read_file_under_root("fuzz.mws");
    // Whatever was read under the search root writes back and reads back
    // the same (top-level nodes go to favorite.dat instead).
    project::project_file_name() = "again.mws";
    if (!project::save_project_files()) __builtin_trap();
    const std::string before = saved_state();
    read_file_under_root("again.mws");
    if (saved_state() != before) __builtin_trap();
    project::clear_tree();
    return 0;
}
