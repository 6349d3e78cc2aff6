// When the event sounds play, heard through a player the test puts in
// place of the system's: SubmitComplete when a search or a spider crawl
// ends by itself, nothing for a cancelled job or any other kind; the
// sounds' assignments go to config.ini and come back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/sounds.h"
#include "project/project_file.h"
#include "project/setting_entry.h"
#include "tests/app/job_test.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::Route;

// Only a search, a spider or a marked spider that completes plays a sound; a cancelled job or one
// that started nothing stays silent for every kind.
TEST(EventSounds, OnlyASearchOrSpiderEndingByItselfPlaysSubmitComplete) {
    using app::JobKind;
    using app::JobOutcome;
    for (const JobKind kind :
         {JobKind::kSearch, JobKind::kSpider, JobKind::kSpiderMarked, JobKind::kVerify,
          JobKind::kRefresh, JobKind::kDownload, JobKind::kQueueFresh, JobKind::kVerifyFiles,
          JobKind::kDownloadFiles, JobKind::kQuiet}) {
        const bool crawl =
            kind == JobKind::kSearch || kind == JobKind::kSpider || kind == JobKind::kSpiderMarked;
        // The job number only labels the failing kind in the assertion messages.
        const int n = app::job_number(kind);
        EXPECT_EQ(app::job_end_plays_sound(kind, JobOutcome::kCompleted), crawl) << n;
        EXPECT_FALSE(app::job_end_plays_sound(kind, JobOutcome::kCancelled)) << n;
        EXPECT_FALSE(app::job_end_plays_sound(kind, JobOutcome::kNothingStarted)) << n;
    }
}

class EventSoundsTest : public test_support::JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // Each test starts from reset project parameters and then sets the crawl's start address
        // through curl.
        project::reset_project_parameters(std::nullopt);
        for (const char* name : {"start.wav", "exit.wav", "done.wav"}) {
            test_support::write_file(name, "RIFF");
        }
        // The array's order is the order of the SoundEvent values: program start, program exit,
        // submit complete.
        app::set_event_sounds({dir() + "/start.wav", dir() + "/exit.wav", dir() + "/done.wav"});
        app::install_sound_player([this](const std::string& path) {
            // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path
            // is kept.
            played.push_back(path.substr(path.rfind('/') + 1));
            return true;
        });
        server_.route("/index.html", FixtureServer::answer(200, "<html>no links</html>",
                                                           "Content-Type: text/html\r\n"));
        server_.route("/a.mp3", FixtureServer::answer(200, "ID3", "Content-Type: audio/mpeg\r\n"));
    }
    void TearDown() override {
        // The player captures this fixture, so it is removed before the fixture goes away;
        // otherwise a later sound would write into a destroyed vector.
        app::install_sound_player(nullptr);
        JobTest::TearDown();
    }

    std::vector<std::string> played;
};

// Three jobs in turn: a spider that finishes plays done.wav, a spider cancelled while its page
// never answers plays nothing, and a completed download plays nothing.
TEST_F(EventSoundsTest, ACrawlThatFinishesPlaysItsSoundAndACancelledOneDoesNot) {
    project::project_parameters().curl = server_.url("/index.html");
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    ASSERT_TRUE(wait_for_job());
    EXPECT_EQ(played, std::vector<std::string>{"done.wav"});

    played.clear();
    // This page never answers, so the job is still running when cancel is pressed and cannot
    // complete on its own first.
    server_.route("/stall.html", Route{{""}, Behaviour::NeverAnswer});
    project::project_parameters().curl = server_.url("/stall.html");
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    app::cancel_pressed();
    ASSERT_TRUE(wait_for_job());
    EXPECT_TRUE(played.empty());

    // A download that completes is no search: silent.
    auto node = std::make_unique<project::ProjectNode>();
    node->type = project::kFileLink;
    node->name = "a";
    node->url = server_.url("/a.mp3");
    project::ProjectNode* n = project::append_node(project::search_root(), std::move(node));
    app::JobRequest download = app::job_request(app::JobKind::kDownload, {n}, {n});
    download.directory = "dl";
    ASSERT_TRUE(app::start_job(download));
    ASSERT_TRUE(wait_for_job());
    // The last ended job's outcome is checked, so the silence comes from the job's kind and not
    // from a failed download.
    EXPECT_EQ(front_.ended.back().second, app::JobOutcome::kCompleted);
    EXPECT_TRUE(played.empty());
}

// The first call still uses the fixture's start.wav. An empty assignment and a file that does not
// exist both return false and never reach the player, so only two names are heard.
TEST_F(EventSoundsTest, AnEventWithoutASoundOrWithAMissingFilePlaysNothing) {
    EXPECT_TRUE(app::play_event_sound(app::SoundEvent::kProgramStart));
    app::set_event_sounds({"", dir() + "/gone.wav", dir() + "/done.wav"});
    EXPECT_FALSE(app::play_event_sound(app::SoundEvent::kProgramStart));
    EXPECT_FALSE(app::play_event_sound(app::SoundEvent::kProgramExit));
    EXPECT_TRUE(app::play_event_sound(app::SoundEvent::kSubmitComplete));
    EXPECT_EQ(played, (std::vector<std::string>{"start.wav", "done.wav"}));
}

// An empty assignment writes no key at all. Clearing preferences() empties event_sounds(), which
// shows the sounds are read from the preferences, and reading config.ini back restores all three,
// with exit still empty.
TEST_F(EventSoundsTest, AssignmentsAreKeptInConfigIniAndAnEmptyOneLeavesItsKeyOut) {
    app::set_event_sounds({"bell.oga", "", "/sounds/done.wav"});
    ASSERT_GE(project::write_settings_file(project::kConfigFile,
                                           project::config_table(project::preferences())),
              0);
    const std::string config = test_support::read_file(project::kConfigFile);
    EXPECT_NE(config.find("sndstart=bell.oga\n"), std::string::npos) << config;
    EXPECT_EQ(config.find("sndexit="), std::string::npos) << config;
    EXPECT_NE(config.find("sndsubmit=/sounds/done.wav\n"), std::string::npos) << config;
    project::preferences() = {};
    EXPECT_EQ(app::event_sounds(), (std::array<std::string, app::kSoundEvents>{}));
    project::read_settings_file(project::kConfigFile,
                                project::config_table(project::preferences()));
    EXPECT_EQ(app::event_sounds(),
              (std::array<std::string, app::kSoundEvents>{"bell.oga", "", "/sounds/done.wav"}));
}

}  // namespace
