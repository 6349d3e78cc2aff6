// A desktop session on the test's own data directory, as a user meets it:
// message boxes collected instead of shown, questions answered by the
// test, controls found by their ids.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "gui/filter_dialog.h"
#include "gui/session.h"
#include "tests/support/data_dir_test.h"

namespace gui_test {

using Messages = std::vector<std::pair<std::string, std::string>>;

// Generous: the demo site answers at once; this only ends a hung test.
constexpr int kJobWatchdogMs = 60000;

class SessionTest : public test_support::DataDirTest {
  protected:
    std::string home() const { return dir() + "/home"; }

    int open(gui::Session& session, bool demo = false) {
        const int status = session.open(
            {home(), demo, false}, [this](const std::string& caption, const std::string& text) {
                messages.emplace_back(caption, text);
            });
        if (session.window() != nullptr) {
            session.window()->question_sink = [this](const std::string& question) {
                questions.push_back(question);
                return answer;
            };
        }
        return status;
    }

    template <typename T>
    static T* control(gui::Session& s, int id) {
        T* found = s.window()->findChild<T*>(QString::number(id));
        EXPECT_NE(found, nullptr) << "no control " << id;
        return found;
    }

    static std::vector<std::string> titles(const QAbstractItemModel& model,
                                           const QModelIndex& parent, int column) {
        std::vector<std::string> names;
        for (int r = 0; r < model.rowCount(parent); ++r) {
            names.push_back(model.index(r, column, parent).data().toString().toStdString());
        }
        return names;
    }

    // The Filter dialog the Search button opened; null when none is open.
    static gui::FilterDialog* open_filter(gui::Session& s) {
        for (gui::FilterDialog* f : s.window()->findChildren<gui::FilterDialog*>()) {
            if (f->isVisible()) return f;
        }
        return nullptr;
    }

    // Presses Search and OK in the Filter dialog it opens; the search has
    // started when this returns.
    static void press_search(gui::Session& s) {
        QTest::mouseClick(control<QPushButton>(s, gui::kSearchButton), Qt::LeftButton);
        gui::FilterDialog* filter = open_filter(s);
        ASSERT_NE(filter, nullptr) << "Search opened no Filter dialog";
        QTest::mouseClick(filter->findChild<QPushButton*>("1318"), Qt::LeftButton);
        // The search is the command the dialog posted.
        QCoreApplication::processEvents();
    }

    // Presses Search and runs the loop until the job has ended.
    static void search(gui::Session& s) {
        QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
        auto* button = control<QPushButton>(s, gui::kSearchButton);
        ASSERT_TRUE(button->isEnabled());
        press_search(s);
        EXPECT_EQ(button->text(), "Cancel");
        ASSERT_TRUE(ended.wait(kJobWatchdogMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(button->text(), "Search");
    }

    void write_home_file(const std::string& name, const std::string& content) {
        QDir().mkpath(QString::fromStdString(home()));
        test_support::write_file(home() + "/" + name, content);
    }

    Messages messages;
    std::vector<std::string> questions;
    bool answer = true;
};

}  // namespace gui_test
