#include "project/project_file.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/notifier.h"
#include "project/spider_lists.h"
#include "rules/engine_profile.h"

namespace project {

namespace {

int32_t leading_int(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool starts(const std::string& line, const char* key) {
    return line.rfind(key, 0) == 0;
}

std::string value_of(const std::string& line) {
    std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

void write_record(core::AtomicFile& f, const ProjectNode& n) {
    write_text_line(f, "N" + std::to_string(n.type), n.name);
    f.printf("S=%i\n", n.status);
    write_text_line(f, "U", n.url);
    write_text_line(f, "R", n.source);
    f.printf("Z=%li\n", static_cast<long>(n.size));
    write_text_line(f, "D", n.date);
    write_text_line(f, "B", n.order);
    f.printf("G=%i\n", n.genre);
    f.printf("C=%i\n", n.has_children != 0 || !n.children.empty() ? 1 : 0);
    f.printf("T=%i\n", n.type);
    f.printf("X=%i\n", n.id);
    if (n.value_v != 0) f.printf("V=%i\n", n.value_v);
    if (n.value_0 != 0) f.printf("0=%i\n", n.value_0);
}

void write_optional(core::AtomicFile& f, std::string_view key,
                    const std::optional<std::string>& text) {
    if (text) write_text_line(f, key, *text);
}

// Two spaces in a row stand for the CR LF of a line break.
std::string restore_line_breaks(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The ignore list is one line with each line break as two spaces; a list
// that this form cannot carry (other control characters, lone CR or LF,
// spaces beside a line break, a last line break) follows exactly.
void write_ignore(core::AtomicFile& f, const std::string& ignore) {
    std::string one_line = ignore;
    for (char& c : one_line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::string line = shown_line("IGNORE", one_line);
    f.write(line + "\n");
    if (restore_line_breaks(record_text({line, std::nullopt})) != ignore) {
        write_exact_lines(f, ignore);
    }
}

void write_parameters(core::AtomicFile& f, const ProjectParameters& p) {
    write_optional(f, "CURL", p.curl);
    write_optional(f, "CRAWL", p.crawl);
    write_optional(f, "EXTRACT", p.extract);
    write_optional(f, "KEYWORDS", p.keywords);
    if (p.depth != 0) f.printf("DEPTH=%i\n", p.depth);
    if (p.ignore) write_ignore(f, *p.ignore);
    write_optional(f, "MORE", p.more);
    f.printf("NEW=%i\nLIMIT=%i\n", p.new_only, p.limit);
    f.printf("MP3=%i\nMP2=%i\nM3U=%i\nWAV=%i\nMID=%i\nVOC=%i\nRAM=%i\nRA=%i\n", p.mp3, p.mp2, p.m3u,
             p.wav, p.mid, p.voc, p.ram, p.ra);
    for (const auto& profile : rules::profile_list()) {
        if (profile->selected) f.printf("E_POS=%i\n", profile->id);
    }
}

bool apply_parameter(const Record& record) {
    const std::string& line = record.line;
    ProjectParameters& p = project_parameters();
    struct Text {
        const char* key;
        std::optional<std::string>* value;
    };
    const Text texts[] = {{"CURL=", &p.curl},
                          {"CRAWL=", &p.crawl},
                          {"EXTRACT=", &p.extract},
                          {"KEYWORDS=", &p.keywords},
                          {"MORE=", &p.more}};
    for (const Text& t : texts) {
        if (starts(line, t.key)) {
            *t.value = record_text(record);
            return true;
        }
    }
    if (starts(line, "IGNORE=")) {
        p.ignore = record.exact ? *record.exact : restore_line_breaks(record_text(record));
        if (project_hooks().ignore_list != nullptr) project_hooks().ignore_list(*p.ignore);
        return true;
    }
    struct Number {
        const char* key;
        int32_t* value;
    };
    const Number numbers[] = {{"DEPTH=", &p.depth}, {"LIMIT=", &p.limit}, {"NEW=", &p.new_only},
                              {"MP3=", &p.mp3},     {"MP2=", &p.mp2},     {"M3U=", &p.m3u},
                              {"MID=", &p.mid},     {"WAV=", &p.wav},     {"VOC=", &p.voc},
                              {"RAM=", &p.ram},     {"RA=", &p.ra}};
    for (const Number& n : numbers) {
        if (starts(line, n.key)) {
            *n.value = leading_int(value_of(line));
            return true;
        }
    }
    if (starts(line, "E_POS=")) {
        int32_t id = leading_int(value_of(line));
        // Profiles of the engine files all carry number 0, so "E_POS=0" names
        // no profile in particular: selecting the first one would undo the
        // user's saved selection at every start.
        if (id == 0) return true;
        for (auto& profile : rules::profile_list()) {
            if (profile->id == id) {
                profile->selected = true;
                break;
            }
        }
        return true;
    }
    return false;
}

// "N<type>=name" (and the old "NODE1=name"). Every type the writer can
// write is read back, not only 0 to 3: a node of another type is kept as
// read and must survive the next save.
bool node_line(const std::string& line, int16_t& type) {
    if (starts(line, "NODE1=")) {
        type = 1;
        return true;
    }
    if (line.size() < 3 || line[0] != 'N') return false;
    std::size_t i = 1;
    if (line[i] == '-') ++i;
    std::size_t digits = i;
    while (i < line.size() && i < digits + 6 && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i >= line.size() || line[i] != '=') return false;
    long v = std::strtol(line.c_str() + 1, nullptr, 10);
    type = static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX));
    return true;
}

// One node key ("S", "U", ... but "T") of a record.
void set_node_field(ProjectNode& n, char key, const std::string& v) {
    switch (key) {
        case 'S':
            n.status = static_cast<uint16_t>(leading_int(v) | kStatusNotVerified);
            break;
        case 'U':
            n.url = v;
            break;
        case 'R':
            n.source = v;
            break;
        case 'G':
            n.genre = static_cast<int8_t>(leading_int(v));
            break;
        case 'C':
            n.has_children = static_cast<uint8_t>(leading_int(v));
            break;
        case 'B':
            n.order = v;
            break;
        case 'D':
            n.date = v;
            break;
        case 'Z':
            n.size = leading_int(v);
            break;
        case 'X':
            n.id = leading_int(v);
            break;
        case 'V':
            n.value_v = leading_int(v);
            break;
        case '0':
            n.value_0 = leading_int(v);
            break;
        default:
            break;
    }
}

// One level of the reader: its parent and the node being read.
struct Level {
    ProjectNode* parent;
    std::unique_ptr<ProjectNode> pending;  // read but not inserted yet (no "T=" so far)
    ProjectNode* current = nullptr;
};

// A field of the node being read: before its "T=" line the node is the
// reader's alone; after it, views see the node and hear of the change.
void set_field(Level& level, const std::function<void(ProjectNode&)>& set) {
    if (level.pending != nullptr) {
        set(*level.current);
    } else {
        change_node(level.current, set);
    }
}

}  // namespace

ProjectParameters& project_parameters() {
    static ProjectParameters p;
    return p;
}

void reset_project_parameters(const std::optional<std::string>& default_keywords) {
    project_parameters() = {};
    project_parameters().keywords = default_keywords;
}

std::string& project_file_name() {
    static std::string name;
    return name;
}

ProjectHooks& project_hooks() {
    static ProjectHooks hooks;
    return hooks;
}

void write_nodes(core::AtomicFile& file, const std::vector<std::unique_ptr<ProjectNode>>& level,
                 std::size_t first) {
    struct Frame {
        const std::vector<std::unique_ptr<ProjectNode>>* nodes;
        std::size_t next;
    };
    std::vector<Frame> stack{{&level, first}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.nodes->size()) {
            stack.pop_back();
            if (!stack.empty()) file.printf("#EOB\n");
            continue;
        }
        const ProjectNode& n = *(*f.nodes)[f.next++];
        write_record(file, n);
        if (!n.children.empty()) {
            file.printf("#BRANCH\n");
            stack.push_back({&n.children, 0});
        }
    }
}

bool save_project_files() {
    ProjectTree& tree = project_tree();
    {
        core::AtomicFile favorites(kFavoritesFile);
        if (favorites.is_open()) {
            favorites.printf("TIME=%li\n", static_cast<long>(std::time(nullptr)));
            if (tree.top.size() > 1) write_nodes(favorites, tree.top, 1);
        }
        if (!favorites.commit()) {
            platform::show_message("Error", "S101: File Write Error: favorite.dat");
            return false;
        }
    }
    if (project_file_name().empty()) return false;
    {
        core::AtomicFile file(project_file_name());
        if (file.is_open()) {
            file.printf("TIME=%li\n", static_cast<long>(std::time(nullptr)));
            ProjectNode* root = search_root();
            if (root != nullptr) write_nodes(file, root->children, 0);
            write_parameters(file, project_parameters());
        }
        if (!file.commit()) {
            platform::show_message("Error", "S1012: File Write Error");
            return false;
        }
    }
    rules::save_custom_profiles();
    return true;
}

void read_records(core::LineReader& file, ProjectNode* parent) {
    std::vector<Level> levels;
    levels.push_back({parent, nullptr, nullptr});
    int skipping = 0;  // depth of a branch skipped for being too deep
    RecordReader records(file);
    Record record;
    const std::string& line = record.line;
    while (records.next(record)) {
        if (skipping > 0) {
            if (starts(line, "#BRANCH")) ++skipping;
            if (starts(line, "#EOB")) --skipping;
            continue;
        }
        Level& level = levels.back();
        if (!line.empty() && (line[0] == '*' || line[0] == '@')) {
            if (std::optional<ResultLine> r = parse_result_line(line.substr(1))) {
                auto entry = std::make_unique<SpiderEntry>();
                fill_node(entry->node, *r);
                add_entry(line[0] == '*' ? file_list() : link_list(), std::move(entry), false);
            }
        } else if (starts(line, "#EOB")) {
            if (levels.size() == 1) break;  // the end of the top level ends the file
            levels.pop_back();
        } else if (starts(line, "#BRANCH")) {
            if (static_cast<int>(levels.size()) > kMaxNesting) {
                skipping = 1;
                continue;
            }
            // Children of a node not yet inserted stay with it until it is,
            // and views hear of them with it.
            levels.push_back({level.current, nullptr, nullptr});
        } else if (int16_t type = 0; node_line(line, type)) {
            level.pending = std::make_unique<ProjectNode>();
            level.current = level.pending.get();
            level.current->name = record_text(record);
            level.current->type = type;
        } else if (level.current != nullptr && line.size() >= 2 && line[1] == '=' &&
                   std::string("SURGCBDZTXV0").find(line[0]) != std::string::npos) {
            const std::string v = record_text(record);
            if (line[0] == 'T') {
                const auto type = static_cast<int16_t>(leading_int(v));
                set_field(level, [type](ProjectNode& n) { n.type = type; });
                if (level.pending != nullptr) append_node(level.parent, std::move(level.pending));
            } else {
                set_field(level, [&](ProjectNode& n) { set_node_field(n, line[0], v); });
            }
        } else {
            apply_parameter(record);
        }
    }
    if (project_hooks().media_types != nullptr) project_hooks().media_types(project_parameters());
}

bool load_project() {
    if (project_file_name().empty() || search_root() == nullptr) return false;
    core::LineReader file(project_file_name().c_str(), kProjectLine);
    if (!file.is_open()) return false;
    clear_list(link_list());
    clear_list(file_list());
    read_records(file, search_root());
    return true;
}

void load_project_files() {
    clear_tree();
    insert_search_root();
    if (project_hooks().title_changed != nullptr) project_hooks().title_changed();
    {
        core::LineReader favorites(kFavoritesFile, kProjectLine);
        if (favorites.is_open()) read_records(favorites, nullptr);
    }
    load_project();
}

}  // namespace project
