/*
 * Implements the per-test data directory fixture and the whole-file helpers the tests use. SetUp
 * clears proxy and CA-file environment variables. It then creates a unique directory with mkdtemp
 * and makes it the working directory. TearDown moves back to the saved directory and deletes the
 * temporary one.
 */
#include "tests/support/data_dir_test.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/log.h"

namespace test_support {

namespace fs = std::filesystem;

void DataDirTest::SetUp() {
    // The machine's own proxy must not reach a test (start-up adopts it), nor
    // an authority file another test chose.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY", "DRAVONEL_CA_FILE"})
        ::unsetenv(name);
    // Saved so TearDown can leave the temporary directory before removing it.
    previous_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "dravonel-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    core::set_logging_off(false);
}

void DataDirTest::TearDown() {
    std::error_code ec;
    // The error_code overloads report failures in ec instead of throwing, and ec is not checked.
    fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& content) {
    // Binary mode writes "\r\n" bytes unchanged, and trunc replaces any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace test_support
