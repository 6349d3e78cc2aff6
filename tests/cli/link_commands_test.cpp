#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/log.h"
#include "tests/cli/run_cli.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"

namespace {

namespace fs = std::filesystem;
using test_support::FixtureServer;
using test_support::read_file;
using test_support::write_file;

// spider, verify, refresh and download from the command line, against a
// site on 127.0.0.1.
class LinkCommandsTest : public test_support::CliHomeTest {
  protected:
    void page(const std::string& path, const std::string& body) {
        server_.route(path, FixtureServer::answer(200, body, "Content-Type: text/html\r\n"));
    }

    // A project whose Search folder holds the nodes ("type|name|path" each).
    void project_with(const std::vector<std::string>& nodes) {
        std::string text;
        for (const std::string& n : nodes) {
            const std::size_t a = n.find('|');
            const std::size_t b = n.find('|', a + 1);
            const std::string path = n.substr(b + 1);
            text += "N" + n.substr(0, a) + "=" + n.substr(a + 1, b - a - 1) +
                    "\nU=" + (path.rfind("http", 0) == 0 ? path : server_.url(path)) +
                    "\nT=" + n.substr(0, a) + "\n";
        }
        write_file("home/links.mws", text);
        ASSERT_EQ(run({"project", "open", "links"}).status, 0);
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        std::sort(out.begin(), out.end());
        return out;
    }

    FixtureServer server_;
};

TEST_F(LinkCommandsTest, SpiderPrintsFilesAndPageLinks) {
    page("/index.html", "<a href=/a.html>Page A</a><a href=/one.mp3>One</a>");
    page("/a.html", "<a href=/two.wav>Two</a><a href=/b.html>B</a>");
    page("/b.html", "<a href=/three.mid>Three</a>");
    Result r =
        run({"spider", server_.url("/index.html"), "--depth", "1", "--limit", "domain", "--links"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "@\tB\t" + server_.url("/b.html"), "@\tPage A\t" + server_.url("/a.html"),
                  "one.mp3\t" + server_.url("/one.mp3") + "\t" + server_.url("/index.html"),
                  "two.wav\t" + server_.url("/two.wav") + "\t" + server_.url("/a.html")}));
    // The fields went into the project, which was saved.
    EXPECT_NE(read_file("home/default.mws").find("CURL=" + server_.url("/index.html")),
              std::string::npos);
    EXPECT_NE(read_file("home/default.mws").find("DEPTH=1\n"), std::string::npos);

    Result json = run({"--json", "spider", server_.url("/b.html"), "--keywords", "rock OR jazz"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"name\":\"three.mid\",\"url\":\"" + server_.url("/three.mid") +
                            "\",\"source\":\"" + server_.url("/b.html") + "\"}\n");
    EXPECT_NE(read_file("home/default.mws").find("KEYWORDS=rock,jazz\n"), std::string::npos);
}

// The limits of config.ini reach the crawl: a page over maxpage (in
// kilobytes) is not harvested and is kept out; one that takes longer than
// maxtime (in seconds) fails, though it never stops sending.
TEST_F(LinkCommandsTest, SpiderKeepsToTheConfiguredPageSizeAndTime) {
    write_file("home/config.ini", "maxpage=1\nmaxtime=1\n");
    page("/index.html", "<a href=/big.html>Big</a><a href=/slow.html>Slow</a>");
    page("/big.html", "<a href=/hidden.mp3>Hidden</a>" + std::string(2000, ' '));
    // Thirty seconds of drops, then a whole page, were it waited for.
    server_.route("/slow.html",
                  test_support::Route{{"HTTP/1.0 200 OK\r\n\r\n<a href=/late.mp3>L</a>"},
                                      test_support::Behaviour::Drip,
                                      100,
                                      300});
    Result r =
        run({"--log", "spider", server_.url("/index.html"), "--depth", "2", "--limit", "domain"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(read_file("home/Default.log")
                  .find("File Ignored, Too Large.\nLink<" + server_.url("/big.html") + ">"),
              std::string::npos);
    EXPECT_NE(read_file("home/config.ini").find("\nmaxpage=1\nmaxtime=1\n"), std::string::npos);
}

TEST_F(LinkCommandsTest, SpiderBadInput) {
    const std::vector<std::vector<std::string>> bad = {
        {"spider"},
        {"spider", "http://127.0.0.1:1/", "--limit", "world"},
        {"spider", "http://127.0.0.1:1/", "--depth", "-1"},
        {"spider", "http://127.0.0.1:1/", "--depth"},
        {"spider", "ftp://127.0.0.1/x"},
        {"spider", "http://127.0.0.1:1/", "--connections", "21"},
        {"spider", "http://127.0.0.1:1/", "http://127.0.0.1:2/"},
        {"verify", "No/Such/Folder"},
        {"download", "--dir"},
        {"refresh", "--frob"},
    };
    for (const auto& args : bad) {
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kExitUsage) << args.back();
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    Result unreachable = run({"spider", "http://127.0.0.1:1/index.html"});
    EXPECT_EQ(unreachable.status, cli::kExitFailed);
    EXPECT_NE(unreachable.err.find("could not be fetched"), std::string::npos);
}

TEST_F(LinkCommandsTest, VerifyPrintsAndSavesEachLinksStatus) {
    server_.route("/ok.mp3", FixtureServer::answer(200, ""));
    server_.route("/gone.mp3", FixtureServer::answer(404, ""));
    server_.route("/loop.mp3", FixtureServer::answer(302, "", "Location: /loop.mp3\r\n"));
    project_with({"0|Good|/ok.mp3", "0|Gone|/gone.mp3", "3|Loop|/loop.mp3", "1|Folder|/x",
                  "0|Refused|http://127.0.0.1:1/x.mp3"});
    Result r = run({"verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"Failed\tGone\t" + server_.url("/gone.mp3"),
                                                      "Failed\tRefused\thttp://127.0.0.1:1/x.mp3",
                                                      "Moved\tLoop\t" + server_.url("/loop.mp3"),
                                                      "OK\tGood\t" + server_.url("/ok.mp3")}));
    const std::string saved = read_file("home/links.mws");
    EXPECT_NE(saved.find("S=4\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("S=8\n"), std::string::npos) << saved;
}

TEST_F(LinkCommandsTest, RefreshCollectsThePagesFiles) {
    page("/list.html", "<a href=/a.mp3>Song A</a><a href=/other.html>x</a><a href=b.wav></a>");
    server_.route("/gone.html", FixtureServer::answer(404, ""));
    project_with({"3|List|/list.html", "3|Gone|/gone.html", "0|File|/a.mp3"});
    Result r = run({"refresh"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK\tList\t" + server_.url("/list.html") + "\n+\tSong A\t" +
                         server_.url("/a.mp3") + "\n+\tb.wav\t" + server_.url("/b.wav") +
                         "\nFailed\tGone\t" + server_.url("/gone.html") + "\n");
    Result tree = run({"tree"});
    EXPECT_NE(tree.out.find("    0\tSong A\t" + server_.url("/a.mp3")), std::string::npos)
        << tree.out;
}

TEST_F(LinkCommandsTest, DownloadWritesFilesIntoTheDirectory) {
    server_.route("/music/song.mp3", FixtureServer::answer(200, "SONG"));
    server_.route("/gone.mp3", FixtureServer::answer(404, "error page"));
    project_with({"0|Song|/music/song.mp3", "0|Gone|/gone.mp3", "3|Page|/music/"});
    Result r = run({"download", "--dir", "got"});
    EXPECT_EQ(r.status, cli::kExitFailed) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{"Failed\t\t" + server_.url("/gone.mp3"),
                                        "OK\tgot/song.mp3\t" + server_.url("/music/song.mp3")}));
    EXPECT_EQ(read_file("home/got/song.mp3"), "SONG");
    EXPECT_EQ(std::distance(fs::directory_iterator("home/got"), fs::directory_iterator()), 1);
    // Again: the name is taken, the next one is numbered.
    write_file("home/links.mws", "N0=Song\nU=" + server_.url("/music/song.mp3") + "\nT=0\n");
    ASSERT_EQ(run({"project", "open", "links"}).status, 0);
    Result again = run({"download", "--dir", "got"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "OK\tgot/song(2).mp3\t" + server_.url("/music/song.mp3") + "\n");
    // The default directory is Download in the data directory.
    EXPECT_EQ(run({"download"}).status, 0);
    EXPECT_EQ(read_file("home/Download/song.mp3"), "SONG");
}

}  // namespace
