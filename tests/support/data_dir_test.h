// Each test runs in a fresh temporary directory that is its working
// directory, with logging switched on, so data files and logs of one test
// never meet those of another.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

class DataDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    std::string previous_;
};

// Whole content of a file; "" when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);

}  // namespace test_support

#include <utility>
#include <vector>

#include "platform/notifier.h"

namespace test_support {

// Collects message boxes instead of printing them, while it lives.
class CapturedMessages : public platform::Notifier {
  public:
    CapturedMessages() { platform::set_notifier(this); }
    ~CapturedMessages() override { platform::set_notifier(nullptr); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    void show(const char* caption, const char* text) override { shown.emplace_back(caption, text); }

    std::vector<std::pair<std::string, std::string>> shown;  // caption, text
};

}  // namespace test_support
