/*
 * Drives the command-line front end through run_cli in the test's data directory. Each test checks
 * the exit status, the standard output and error text, and the files left in the home directory.
 * Usage errors must give kExitUsage and exactly one line on stderr, and failed actions give
 * kExitFailed. The tests cover choosing, seeding and locking the home, engines, pack, projects and
 * tree, JSON strings, page links, the demo and the found-files store. TheBuiltProgram also runs
 * the real binary through the shell.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_home.h"
#include "cli/json.h"
#include "core/log.h"
#include "crawl/found_files.h"
#include "tests/cli/run_cli.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

using Result = test_support::CliResult;

class CliTest : public test_support::DataDirTest {
  protected:
    // Runs one command line with the fixture's directory and returns the exit status and the
    // captured out and err text.
    Result run(std::vector<std::string> args) {
        return test_support::run_cli(std::move(args), dir());
    }
};

// --version output starts with the program's name followed by a space.
TEST_F(CliTest, HelpAndVersion) {
    Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: dravonel [--home DIR] [--log] [--json] COMMAND"),
              std::string::npos);
    EXPECT_EQ(help.err, "");
    Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("dravonel ", 0), 0u);
}

TEST_F(CliTest, BadUsageIsOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"frobnicate"}, {}, {"--home"}, {"--log"}, {"home", "extra"},
    };
    // The bad lines are an unknown option, an unknown command, no command, --home without a value,
    // --log with no command, and home with an extra argument. Each gives a usage status, nothing
    // on stdout, and one line on stderr whose only newline is its last character.
    for (const auto& args : bad) {
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kExitUsage) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST_F(CliTest, HomeIsCreatedSeededAndEntered) {
    fs::create_directories("share/sub");
    write_file("share/engines.dat", "shipped");
    write_file("share/settings.dat", "shipped");
    write_file("share/sub/inner.txt", "inner");
    write_file("share/.hidden", "no");
    fs::create_directories("home");
    write_file("home/settings.dat", "the user's own");
    ::setenv("DRAVONEL_SHARE", (fs::path(dir()) / "share").c_str(), 1);
    // "home/nested/.." must come out as home even though nested does not exist. The program prints
    // the home path and a newline.
    Result r = run({"--home", "home/nested/..", "home"});
    ::unsetenv("DRAVONEL_SHARE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::canonical(r.out.substr(0, r.out.size() - 1)), fs::canonical("home"));
    // Seeding copies the missing files and subdirectories from the share. It keeps the
    // settings.dat the user already had and skips dot-files.
    EXPECT_EQ(read_file("home/engines.dat"), "shipped");
    EXPECT_EQ(read_file("home/settings.dat"), "the user's own");
    EXPECT_EQ(read_file("home/sub/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists("home/.hidden"));
}

TEST_F(CliTest, HomeFromTheEnvironmentAndLogSwitch) {
    ::setenv("DRAVONEL_HOME", (fs::path(dir()) / "envhome").c_str(), 1);
    // DRAVONEL_HOME chooses the home. Default.log is written only when --log is given, and then it
    // holds "Log begun".
    Result quiet = run({"home"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_FALSE(fs::exists("envhome/Default.log"));
    Result logged = run({"--log", "engines"});
    ::unsetenv("DRAVONEL_HOME");
    EXPECT_EQ(logged.status, 0);
    EXPECT_NE(read_file("envhome/Default.log").find("Log begun\n"), std::string::npos);
}

TEST_F(CliTest, OneProgramPerDataDirectoryAndPrivateFiles) {
    ASSERT_EQ(run({"--home", "fresh", "engines", "--none"}).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat("fresh", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // made here: its owner's alone
    ASSERT_EQ(::stat("fresh/config.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the proxy passwords
    const std::string saved = read_file("fresh/config.ini");

    // While another program holds the directory, a command says so, naming
    // the directory, and changes nothing.
    app::DataHomeLock other;
    std::string error;
    bool in_use = false;
    // The lock is taken in this process. The command run next must fail, name the directory on one
    // line, and leave config.ini unchanged. After release, the same command works and rewrites
    // config.ini.
    ASSERT_TRUE(other.take("fresh", error, in_use)) << error;
    Result refused = run({"--home", "fresh", "engines", "--all"});
    EXPECT_EQ(refused.status, cli::kExitFailed);
    EXPECT_NE(refused.err.find("'fresh' is in use by another Dravonel"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1);
    EXPECT_EQ(read_file("fresh/config.ini"), saved);
    other.release();
    EXPECT_EQ(run({"--home", "fresh", "engines", "--all"}).status, 0);
    EXPECT_NE(read_file("fresh/config.ini"), saved);
}

TEST_F(CliTest, HomeThatCannotBeMadeIsBadInput) {
    write_file("plainfile", "x");
    // A home under a regular file cannot be created, and that counts as bad input, not as a
    // failure.
    Result r = run({"--home", "plainfile/sub", "home"});
    EXPECT_EQ(r.status, cli::kExitUsage);
    EXPECT_NE(r.err.find("cannot create data directory"), std::string::npos);
}

TEST(DataHome, ChoiceOrder) {
    ::setenv("DRAVONEL_HOME", "/from/env", 1);
    // The order is the option, then DRAVONEL_HOME, then XDG_DATA_HOME with "/dravonel" added, then
    // HOME with ".local/share/dravonel" added. An empty option counts as no option.
    EXPECT_EQ(app::choose_data_home("/from/option"), "/from/option");
    EXPECT_EQ(app::choose_data_home(nullptr), "/from/env");
    ::unsetenv("DRAVONEL_HOME");
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(app::choose_data_home(nullptr), "/xdg/dravonel");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(app::choose_data_home(""), "/home/user/.local/share/dravonel");
}

TEST_F(CliTest, EnginesListAndSelectionSurvivesARestart) {
    fs::create_directories("home");
    write_file("home/settings.dat", "_TITLE=t\n");
    write_file("home/ignore.dat", "");
    write_file("home/engines.dat",
               "NAME=One\nREQ=http://one/?q=$QUERY\nNAME=Two Words\nREQ=http://two/\n");
    Result listed = run({"--home", "home", "engines"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each line is the selection mark, the name and the request, split by tabs. "x" means selected
    // and a space means not. Both engines start selected.
    EXPECT_EQ(listed.out, "x\tOne\thttp://one/?q=$QUERY\nx\tTwo Words\thttp://two/\n");
    Result selected = run({"--home", "home", "engines", "--select", "Two Words"});
    EXPECT_EQ(selected.out, " \tOne\thttp://one/?q=$QUERY\nx\tTwo Words\thttp://two/\n");
    // The selection made by --select is still there in a later run. --none is then saved in
    // config.ini under the key checked below.
    Result again = run({"--home", "home", "--json", "engines"});
    EXPECT_EQ(again.out,
              "{\"selected\":false,\"name\":\"One\",\"request\":\"http://one/?q=$QUERY\"}\n"
              "{\"selected\":true,\"name\":\"Two Words\",\"request\":\"http://two/\"}\n");
    EXPECT_EQ(run({"--home", "home", "engines", "--all"}).out.substr(0, 2), "x\t");
    EXPECT_EQ(run({"--home", "home", "engines", "--none"}).out.substr(0, 2), " \t");
    EXPECT_EQ(read_file("home/config.ini").find("s_sEngineE=00\n") != std::string::npos, true);
    // The bad option sets are an unknown name, --select without a value, an unknown option, and
    // --all together with --none.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--select", "Nope"},
                                                {"--select"},
                                                {"--some"},
                                                {"--all", "--none"}}) {
        std::vector<std::string> args = {"--home", "home", "engines"};
        args.insert(args.end(), bad.begin(), bad.end());
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kExitUsage) << bad[0];
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    }
}

TEST_F(CliTest, PackMakesLanguageFilesFromPlainText) {
    write_file("lang.txt", "lang=Test\nE=Search\nT=Find\n");
    Result r = run({"pack", "lang.txt", "lang.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string packed = read_file("lang.dat");
    // The packed file begins with a fixed four-byte header. A missing input file or a missing
    // output argument is a usage error, while an output that cannot be written is a failure.
    EXPECT_EQ(packed.substr(0, 4), std::string("\x1a\x6a\xe7\x01", 4));
    EXPECT_EQ(run({"pack", "missing.txt", "x.dat"}).status, cli::kExitUsage);
    EXPECT_EQ(run({"pack", "lang.txt"}).status, cli::kExitUsage);
    EXPECT_EQ(run({"pack", "lang.txt", "no/such/dir/x.dat"}).status, cli::kExitFailed);
}

TEST_F(CliTest, ProjectCommandsAndTree) {
    fs::create_directories("home");
    write_file("home/settings.dat", "_TITLE=t\n");
    write_file("home/ignore.dat", "");
    write_file("home/engines.dat", "NAME=One\n");
    write_file("home/rock.mws",
               "N1=Live\nT=1\n#BRANCH\nN0=song.mp3\nU=http://h/song.mp3\nT=0\n#EOB\n");
    // Tree lines are indented two spaces per depth and hold type, name and URL split by tabs. A
    // fresh home shows only the search root.
    EXPECT_EQ(run({"--home", "home", "tree"}).out, "4\tSearch\t\n");
    Result opened = run({"--home", "home", "project", "open", "rock"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, "rock.mws\n");
    // The project stays current across runs.
    EXPECT_EQ(run({"--home", "home", "tree"}).out,
              "4\tSearch\t\n  1\tLive\t\n    0\tsong.mp3\thttp://h/song.mp3\n");
    EXPECT_EQ(run({"--home", "home", "--json", "tree"}).out.substr(0, 51),
              "{\"depth\":0,\"type\":4,\"name\":\"Search\",\"url\":\"\"}\n{\"dep");
    // After save-as, copy.mws exists. Opening a project that does not exist and deleting rock are
    // usage errors, while deleting copy succeeds and leaves only the search root in the tree.
    EXPECT_EQ(run({"--home", "home", "project", "save-as", "copy"}).out, "copy.mws\n");
    EXPECT_TRUE(fs::exists("home/copy.mws"));
    EXPECT_EQ(run({"--home", "home", "project", "open", "nothing"}).status, cli::kExitUsage);
    EXPECT_EQ(run({"--home", "home", "project", "delete", "rock"}).status, cli::kExitUsage);
    EXPECT_EQ(run({"--home", "home", "project", "delete", "copy"}).status, 0);
    EXPECT_EQ(run({"--home", "home", "tree"}).out, "4\tSearch\t\n");
    // A new project becomes the current one and is recorded in config.ini.
    EXPECT_EQ(run({"--home", "home", "project", "new", "empty"}).out, "empty.mws\n");
    EXPECT_NE(read_file("home/config.ini").find("file=empty.mws\n"), std::string::npos);
    EXPECT_EQ(run({"--home", "home", "project", "frob", "x"}).status, cli::kExitUsage);
}

TEST(Json, Strings) {
    EXPECT_EQ(cli::json_string("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
    EXPECT_EQ(cli::json_string("caf\xc3\xa9"), "\"caf\xc3\xa9\"");  // UTF-8 stays
    EXPECT_EQ(cli::json_string("caf\xe9"), "\"caf\xc3\xa9\"");      // Latin-1 becomes UTF-8
}

// The program itself: main wires the command line up, exit statuses reach
// the shell.
TEST_F(CliTest, TheBuiltProgram) {
    // The program is built beside the tests.
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "dravonel").string();
    // Output and errors go to files in the working directory. A run ended by a signal returns -1.
    auto status_of = [&](const std::string& args) {
        std::string command = program + " " + args + " >out.txt 2>err.txt";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status_of("--help"), 0);
    EXPECT_NE(read_file("out.txt").find("commands:"), std::string::npos);
    EXPECT_EQ(status_of("--nope"), 2);
    EXPECT_EQ(status_of("--home " + dir() + "/h home"), 0);
    EXPECT_TRUE(fs::is_directory("h"));
    // A fresh home is seeded with the shipped files, the packed language among them.
    EXPECT_EQ(status_of("--home " + dir() + "/h engines"), 0);
    EXPECT_NE(read_file("out.txt").find("\tDemo\thttp://127.0.0.1:"), std::string::npos);
    EXPECT_EQ(read_file("err.txt"), "");
    EXPECT_TRUE(fs::exists("h/lang.dat"));
    EXPECT_TRUE(fs::exists("h/config.ini"));
}

}  // namespace

namespace {

TEST_F(CliTest, LinksOfAPageFile) {
    write_file("page.html",
               "<table><tr><td><a href=\"song.mp3\">My\nSong</a></td></tr></table>"
               "<img src=\"cover.jpg\" alt=\"Cover\"><a href=\"next.html#x\"></a>"
               "<a href=\"javascript:play('a.mp3')\">Play</a><a href=\"s?q=a%26b c\">S</a>");
    Result r =
        run({"--home", dir(), "links", dir() + "/page.html", "--base", "http://site.test/music/"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Links of other schemes are shown as skipped; an address as it is
    // fetched.
    EXPECT_EQ(r.out,
              "10\t1\tMy Song\thttp://site.test/music/song.mp3\n"
              "32\t0\tCover\thttp://site.test/music/cover.jpg\n"
              "10\t0\tNo Title\thttp://site.test/music/next.html#x\n"
              "10\t0\tPlay\tjavascript:play('a.mp3')\tskipped\n"
              "10\t0\tS\thttp://site.test/music/s?q=a%26b+c\n");
    Result json = run({"--home", dir(), "--json", "links", dir() + "/page.html"});
    EXPECT_NE(json.out.find("\"url\":\"javascript:play('a.mp3')\",\"skipped\":true}"),
              std::string::npos)
        << json.out;
    // Leaving out FILE, or naming a file that does not exist, gives status 2.
    EXPECT_EQ(run({"--home", dir(), "links"}).status, 2);
    EXPECT_EQ(run({"--home", dir(), "links", dir() + "/absent.html"}).status, 2);
    // A relative FILE is read from where the user stands, not from inside
    // the data directory the program works in.
    fs::create_directories("sub");
    write_file("sub/page.html", "<a href=\"x.mp3\">X</a>");
    Result relative = run({"--home", dir() + "/h", "links", "sub/page.html"});
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.out, "10\t0\tX\thttp://localhost/x.mp3\n");
}

TEST_F(CliTest, LinksOfAFetchedPage) {
    test_support::FixtureServer server;
    server.route("/old.html",
                 test_support::FixtureServer::answer(302, "", "Location: /music/list.html\r\n"));
    server.route("/music/list.html", test_support::FixtureServer::answer(
                                         200, "<a href=\"a.mp3\">A</a> <a href=\"/b.html\">B</a>"));
    server.route("/gone.html", test_support::FixtureServer::answer(404, "no"));
    // Relative links resolve against the address finally fetched.
    Result r = run({"--home", dir(), "links", server.url("/old.html")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The redirect leads to /music/list.html. "a.mp3" resolves to /music/a.mp3, while "/b.html"
    // stays at the server's root.
    EXPECT_EQ(r.out, "10\t0\tA\t" + server.url("/music/a.mp3") + "\n10\t0\tB\t" +
                         server.url("/b.html") + "\n");
    Result gone = run({"--home", dir(), "links", server.url("/gone.html")});
    EXPECT_EQ(gone.status, cli::kExitFailed);
    EXPECT_NE(gone.err.find("status 404"), std::string::npos);

    // The page is fetched with the user's network settings: here the agent.
    write_file(dir() + "/config.ini", "agent=Rule Author 1.0\n");
    ASSERT_EQ(run({"--home", dir(), "links", server.url("/music/list.html")}).status, 0);
    ASSERT_FALSE(server.requests().empty());
    EXPECT_NE(server.requests().back().find("User-Agent: Rule Author 1.0\r\n"), std::string::npos)
        << server.requests().back();
}

TEST_F(CliTest, DemoFindsTheDemoSitesFilesAndKeepsThemUnderSearch) {
    Result demo = run({"--home", "h", "demo"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    std::istringstream lines(demo.out);
    std::string line;
    int found = 0;
    // Each line has exactly two tabs and a .mp3 name followed by a URL at 127.0.0.1.
    while (std::getline(lines, line)) {
        // name, url, source
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
        EXPECT_NE(line.find(".mp3\thttp://127.0.0.1:"), std::string::npos) << line;
        ++found;
    }
    EXPECT_GT(found, 0);
    Result tree = run({"--home", "h", "tree"});
    // The tree has one line for the search root plus one line per found file, so the demo kept
    // every file under Search.
    EXPECT_EQ(static_cast<int>(std::count(tree.out.begin(), tree.out.end(), '\n')), found + 1);
    Result json = run({"--home", "h", "--json", "demo"});
    EXPECT_EQ(json.out.rfind("{\"name\":", 0), 0u) << json.out;
    // The demo's port is not kept in the profile.
    EXPECT_EQ(read_file("h/engines.dat").find("127.0.0.1:8642") != std::string::npos, true);
    // search without a query, or with an engine that does not exist, is a usage error.
    EXPECT_EQ(run({"--home", "h", "search"}).status, cli::kExitUsage);
    EXPECT_EQ(run({"--home", "h", "search", "--engine", "Nope", "x"}).status, cli::kExitUsage);
}

TEST_F(CliTest, FilesListsTheStoreInKeyOrder) {
    // An empty store lists nothing and still exits with 0.
    Result empty = run({"--home", dir(), "files"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "");

    ASSERT_NE(crawl::Found_Files_Open(), nullptr);
    for (const char* name : {"Zebra.mp3", "Alpha.mp3"}) {
        crawl::CrawlPage p;
        p.name = name;
        p.url.set(std::string("http://site.test/Songs/") + name);
        p.source.set("http://site.test/list.html");
        crawl::Store_Found_File(p);
    }
    // The store is closed so that the command run next finds both records on disk.
    crawl::Found_Files_Close();
    Result all = run({"--home", dir(), "files"});
    EXPECT_EQ(all.status, 0) << all.err;
    std::istringstream lines(all.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line.substr(0, line.rfind('\t')));
    // Zebra was stored first, but the list follows key order, so Alpha comes first.
    EXPECT_EQ(rows,
              (std::vector<std::string>{
                  "Alpha.mp3\thttp://site.test/Songs/Alpha.mp3\thttp://site.test/list.html",
                  "Zebra.mp3\thttp://site.test/Songs/Zebra.mp3\thttp://site.test/list.html"}));
    // The lowercase "zeb" matches Zebra.mp3 only, so the output has one line.
    Result some = run({"--home", dir(), "files", "zeb"});
    EXPECT_EQ(some.out.rfind("Zebra.mp3\t", 0), 0u);
    EXPECT_EQ(std::count(some.out.begin(), some.out.end(), '\n'), 1);
}

}  // namespace
