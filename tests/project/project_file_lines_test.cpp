// Texts of web pages in the project files: whatever bytes a name, address or
// search parameter holds, and however long it is, a save and a load give it
// back, and no piece of it is ever read as a key of its own.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "project/project_file.h"
#include "project/spider_lists.h"
#include "tests/support/data_dir_test.h"

namespace {

using namespace std::string_literals;
using project::ProjectNode;
using project::ProjectParameters;
using test_support::read_file;
using test_support::write_file;

// Every saved field of a node, and its depth.
struct Flat {
    std::array<std::string, 5> texts;  // name, url, source, order, date
    std::array<long long, 9> numbers;  // depth, status, type, genre, id, size, V, 0, C
};
constexpr std::array<const char*, 5> kTextNames = {"name", "url", "source", "order", "date"};
constexpr std::array<const char*, 9> kNumberNames = {"depth", "status", "type", "genre", "id",
                                                     "size",  "V",      "0",    "C"};

std::vector<Flat> flatten() {
    std::vector<Flat> out;
    project::walk(project::project_tree().top, [&](const ProjectNode& n, int depth) {
        out.push_back({{n.name, n.url, n.source, n.order, n.date},
                       {depth, n.status, n.type, n.genre, n.id, n.size, n.value_v, n.value_0,
                        n.has_children}});
    });
    return out;
}

// Texts may be hundreds of kilobytes: a difference is told by its place.
std::string difference(const std::vector<Flat>& want, const std::vector<Flat>& got) {
    if (want.size() != got.size()) {
        return std::to_string(got.size()) + " nodes, not " + std::to_string(want.size());
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
        for (std::size_t f = 0; f < kTextNames.size(); ++f) {
            const std::string& a = want[i].texts[f];
            const std::string& b = got[i].texts[f];
            if (a != b) {
                return "node " + std::to_string(i) + " " + kTextNames[f] + ": " +
                       std::to_string(b.size()) + " bytes, not " + std::to_string(a.size());
            }
        }
        for (std::size_t f = 0; f < kNumberNames.size(); ++f) {
            if (want[i].numbers[f] != got[i].numbers[f]) {
                return "node " + std::to_string(i) + " " + kNumberNames[f] + ": " +
                       std::to_string(got[i].numbers[f]) + ", not " +
                       std::to_string(want[i].numbers[f]);
            }
        }
    }
    return "";
}

std::vector<std::optional<std::string>> fields_of(const ProjectParameters& p) {
    auto n = [](int32_t v) { return std::optional<std::string>(std::to_string(v)); };
    return {p.curl,   p.crawl,       p.extract,  p.keywords, n(p.depth), p.ignore,
            p.more,   n(p.new_only), n(p.limit), n(p.mp3),   n(p.mp2),   n(p.m3u),
            n(p.wav), n(p.mid),      n(p.voc),   n(p.ram),   n(p.ra)};
}

std::string difference(const ProjectParameters& want, const ProjectParameters& got) {
    const auto a = fields_of(want);
    const auto b = fields_of(got);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return "search parameter " + std::to_string(i);
    }
    return "";
}

// Texts as a hostile page makes them: every byte value, line breaks, keys
// of the file, escapes, lengths from none to a few hundred kilobytes and
// around the reader's line (short ones only with kinds of 60 or fewer).
std::string random_text(std::mt19937& rng, unsigned kinds) {
    static const std::string kTokens[] = {"\n",  "\r\n", "\r",   " ",         "  ",  "%",
                                          "%0A", "+=",   "#EOB", "#BRANCH\n", "N0=", "T=",
                                          "\0"s, "\x7f", "\t",   "\xff"};
    const unsigned kind = rng() % kinds;
    std::size_t length = 0;
    if (kind < 60) {
        length = rng() % 40;
    } else if (kind < 85) {
        length = rng() % 3000;
    } else if (kind < 97) {
        length = project::kProjectLine - 40 + rng() % 80;
    } else {
        length = 100000 + rng() % 200000;
    }
    std::string out;
    while (out.size() < length) {
        const unsigned r = rng() % 10;
        if (r < 5) {
            out += static_cast<char>('a' + rng() % 26);
        } else if (r < 8) {
            out += static_cast<char>(rng() % 256);
        } else {
            out += kTokens[rng() % std::size(kTokens)];
        }
    }
    out.resize(length);
    return out;
}

std::unique_ptr<ProjectNode> random_node(std::mt19937& rng, unsigned kinds = 100) {
    static const int16_t kTypes[] = {project::kFileLink, project::kFolder, project::kUrlLink, 7, -2,
                                     INT16_MAX,          INT16_MIN};
    auto n = std::make_unique<ProjectNode>();
    n->name = random_text(rng, kinds);
    n->url = random_text(rng, kinds);
    n->source = random_text(rng, kinds);
    n->order = random_text(rng, kinds);
    n->date = random_text(rng, kinds);
    n->type = kTypes[rng() % std::size(kTypes)];
    n->status = static_cast<uint16_t>(rng());
    n->genre = static_cast<int8_t>(rng());
    n->id = static_cast<int32_t>(rng());
    n->size = static_cast<int32_t>(rng());
    n->value_v = rng() % 2 == 0 ? 0 : static_cast<int32_t>(rng());
    n->value_0 = rng() % 2 == 0 ? 0 : static_cast<int32_t>(rng());
    n->has_children = static_cast<uint8_t>(rng() % 2);
    return n;
}

std::optional<std::string> maybe_text(std::mt19937& rng) {
    if (rng() % 4 == 0) return std::nullopt;
    return random_text(rng, 100);
}

class ProjectFileLinesTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        project::clear_tree();
        project::insert_search_root();
        project::reset_project_parameters(std::nullopt);
        project::project_file_name() = "test.mws";
    }
    void TearDown() override {
        project::clear_tree();
        project::project_file_name().clear();
        DataDirTest::TearDown();
    }

    // What a reload must give: the tree as it is, but every node under the
    // search root has the not-verified bit, and one with children says so.
    static std::vector<Flat> expected_tree() {
        std::vector<Flat> want = flatten();
        std::size_t i = 0;
        project::walk(project::project_tree().top, [&](const ProjectNode& n, int) {
            if (i > 0) {
                want[i].numbers[1] |= project::kStatusNotVerified;
                if (!n.children.empty()) want[i].numbers[8] = 1;
            }
            ++i;
        });
        return want;
    }

    static void reload() {
        project::reset_project_parameters(std::nullopt);
        project::load_project_files();
    }

    // A tree of random nodes in the search root and in favourite folders,
    // with a chain under each as deep as the files read, and random search
    // parameters.
    static void build_random_project(std::mt19937& rng) {
        std::vector<ProjectNode*> parents = {project::search_root()};
        const unsigned count = 20 + rng() % 40;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned pick = rng() % (parents.size() + 1);
            ProjectNode* parent = pick < parents.size() ? parents[pick] : nullptr;
            parents.push_back(project::append_node(parent, random_node(rng)));
        }
        ProjectNode* favourite = project::append_node(nullptr, random_node(rng));
        ProjectNode* under_root = project::search_root();
        for (int depth = 0; depth < project::kMaxNesting; ++depth) {
            favourite = project::append_node(favourite, random_node(rng, 60));
            under_root = project::append_node(under_root, random_node(rng, 60));
        }
        project::append_node(under_root, random_node(rng, 60));  // the search root is one deeper

        ProjectParameters& p = project::project_parameters();
        p.curl = maybe_text(rng);
        p.crawl = maybe_text(rng);
        p.extract = maybe_text(rng);
        p.keywords = maybe_text(rng);
        p.ignore = maybe_text(rng);
        p.more = maybe_text(rng);
        p.depth = static_cast<int32_t>(1 + rng() % 20);  // a depth of 0 is not written
        p.new_only = static_cast<int32_t>(rng() % 2);
        p.limit = static_cast<int32_t>(rng() % 5);
        for (int32_t* flag : {&p.mp3, &p.mp2, &p.m3u, &p.wav, &p.mid, &p.voc, &p.ram, &p.ra}) {
            *flag = static_cast<int32_t>(rng() % 2);
        }
    }
};

TEST_F(ProjectFileLinesTest, GeneratedProjectsReadBackTheSame) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        project::clear_tree();
        project::insert_search_root();
        std::mt19937 rng(seed);
        build_random_project(rng);
        const std::vector<Flat> want = expected_tree();
        const ProjectParameters want_parameters = project::project_parameters();
        ASSERT_TRUE(project::save_project_files());
        reload();
        EXPECT_EQ(difference(want, flatten()), "");
        EXPECT_EQ(difference(want_parameters, project::project_parameters()), "");
    }
}

// Each text in every text field of a node with a sibling after it, of a
// favourite folder, and in the search parameters. Written as they are,
// these ended the file early, added nodes or changed parameters.
TEST_F(ProjectFileLinesTest, HostileTextsReadBackWhole) {
    const std::string hostile[] = {
        "evil\n#EOB\nN0=injected\nT=0",
        "x\r\n#EOB\r\n",
        std::string(20044, 'x') + "#EOB\nKEYWORDS=changed",  // a piece of the line is "#EOB"
        std::string(300000, 'y') + "\r\nDEPTH=9",
        "nul\0in the middle"s,
        "trailing spaces  ",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 20));
        project::clear_tree();
        project::insert_search_root();
        project::reset_project_parameters(std::nullopt);
        auto folder = std::make_unique<ProjectNode>();
        folder->type = project::kFolder;
        folder->name = "Folder";
        ProjectNode* parent = project::append_node(project::search_root(), std::move(folder));
        auto n = std::make_unique<ProjectNode>();
        n->name = n->url = n->source = n->order = n->date = text;
        project::append_node(parent, std::move(n));
        auto after = std::make_unique<ProjectNode>();
        after->name = "after";
        project::append_node(project::search_root(), std::move(after));
        auto favourite = std::make_unique<ProjectNode>();
        favourite->type = project::kFolder;
        favourite->name = text;
        project::append_node(nullptr, std::move(favourite));
        ProjectParameters& p = project::project_parameters();
        p.curl = p.crawl = p.extract = p.keywords = p.more = text;
        p.ignore = text + "\r\nsecond line";
        p.depth = 3;
        const std::vector<Flat> want = expected_tree();
        const ProjectParameters want_parameters = p;
        ASSERT_TRUE(project::save_project_files());
        reload();
        EXPECT_EQ(difference(want, flatten()), "");
        EXPECT_EQ(difference(want_parameters, project::project_parameters()), "");
    }
}

// A reader that skips the "+=" lines as unknown keys, as earlier versions
// do, still finds every node and parameter: its texts are the start of the
// real ones, with spaces for control characters.
TEST_F(ProjectFileLinesTest, ReadersWithoutExactLinesLoseNothingButText) {
    std::mt19937 rng(4);
    build_random_project(rng);
    const std::vector<Flat> want = expected_tree();
    const ProjectParameters want_parameters = project::project_parameters();
    ASSERT_TRUE(project::save_project_files());
    for (const char* name : {"test.mws", project::kFavoritesFile}) {
        const std::string bytes = read_file(name);
        std::string kept;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find('\n', start) + 1;
            if (bytes.compare(start, 2, "+=") != 0) kept += bytes.substr(start, end - start);
            start = end;
        }
        ASSERT_NE(kept, bytes);
        write_file(name, kept);
    }
    reload();
    const std::vector<Flat> got = flatten();
    ASSERT_EQ(got.size(), want.size());
    auto shown = [](std::string text) {
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        }
        return text;
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].numbers, want[i].numbers) << i;
        for (std::size_t f = 0; f < kTextNames.size(); ++f) {
            EXPECT_EQ(shown(want[i].texts[f]).rfind(got[i].texts[f], 0), 0u) << i << kTextNames[f];
        }
    }
    const ProjectParameters& p = project::project_parameters();
    EXPECT_EQ(p.depth, want_parameters.depth);
    EXPECT_EQ(p.limit, want_parameters.limit);
    EXPECT_EQ(p.ra, want_parameters.ra);
    EXPECT_EQ(p.keywords.has_value(), want_parameters.keywords.has_value());
}

// A file of earlier versions with a line longer than the reader's pieces:
// the line reads as one, and what follows it is still read.
TEST_F(ProjectFileLinesTest, OverLongLinesOfEarlierFilesReadWhole) {
    const std::string name = std::string(20044, 'x') + "#EOB";
    write_file("test.mws", "TIME=1\nN1=" + name +
                               "\nS=0\nU=\nR=\nZ=0\nD=\nB=\nG=0\nC=1\nT=1\nX=5\n"
                               "#BRANCH\nN0=child\nT=0\n#EOB\n"
                               "N0=after\nT=0\nKEYWORDS=kept\n");
    reload();
    const std::vector<Flat> got = flatten();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[1].texts[0] == name);
    EXPECT_EQ(got[2].texts[0], "child");
    EXPECT_EQ(got[3].texts[0], "after");
    EXPECT_EQ(project::project_parameters().keywords, "kept");
}

}  // namespace
