// The spider window crawling a site on the offscreen platform: the wall
// time of the crawl and the longest gap between two turns of the event
// loop while the link and file lists fill (each turn ends with the window
// drawn, as on screen). Compare with `dravonel spider` on the same site
// (bench/spider_speed.py --gui runs both on the shared benchmark site).
//
//   build/bin/gui_spider_bench --home DIR --url URL [--depth N] [--limit N]
//                              [--connections N] [--per-host N] [--no-robots]
//                              [--no-repaint]
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/job_control.h"
#include "app/spider_owner.h"
#include "app/status.h"
#include "bench/loop_meter.h"
#include "gui/session.h"
#include "gui/spider_window.h"

using bench::arg;
using bench::flag;
using bench::text_arg;

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = text_arg(argc, argv, "--home", "");
    const std::string url = text_arg(argc, argv, "--url", "");
    if (home.empty() || url.empty()) {
        std::fputs(
            "usage: gui_spider_bench --home DIR --url URL [--depth N] [--limit N]\n"
            "       [--connections N] [--per-host N] [--no-robots]\n",
            stderr);
        return 2;
    }
    QApplication application(argc, argv);
    gui::Session session;
    if (session.open({home, false, false}, [](const std::string& caption, const std::string& t) {
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), t.c_str());
        }) != gui::kExitOk) {
        return 1;
    }
    gui::MainWindow& main = *session.window();
    main.open_spider_window();
    gui::SpiderWindow& w = *main.spider_window();
    w.showNormal();
    w.resize(1100, 700);
    w.findChild<QLineEdit*>(QString::number(gui::kStartUrlField))
        ->setText(QString::fromStdString(url));
    w.findChild<QSpinBox*>(QString::number(gui::kDepthField))
        ->setValue(arg(argc, argv, "--depth", 2));
    w.findChild<QRadioButton*>(
         QString::number(gui::kFirstLimitButton + arg(argc, argv, "--limit", 3)))
        ->setChecked(true);
    QCoreApplication::processEvents();

    // What Start does after the Filter dialog's OK, with the transfers of
    // the command line's options.
    app::clear_spider_lists();
    app::apply_spider_fields(w.read_fields());
    app::JobRequest request = app::job_request(app::JobKind::kSpider);
    request.connections = arg(argc, argv, "--connections", 0);
    request.per_host = arg(argc, argv, "--per-host", 0);
    if (flag(argc, argv, "--no-robots")) request.robots = 0;

    bool ended = false;
    QObject::connect(&main, &gui::MainWindow::job_ended_signal, [&ended](int) { ended = true; });
    QElapsedTimer clock;
    clock.start();
    if (!app::start_job(request)) ended = true;
    bench::LoopMeter meter;
    // Without it the window is drawn when Qt's own update requests come,
    // as on screen.
    const bool repaint = !flag(argc, argv, "--no-repaint");
    int turns = 0;
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (repaint) w.repaint();
        meter.mark();
        ++turns;
    }
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QCoreApplication::processEvents();
    const app::SearchCounters& c = app::search_counters();
    std::printf(
        "spider window: %.2f s wall, %lld pages visited, %lld files found, %d link rows, "
        "%d file rows\n",
        wall, static_cast<long long>(c.visited), static_cast<long long>(c.files),
        w.links().rowCount({}), w.files().rowCount({}));
    std::printf("longest loop gap: %.1f ms over %d turns (target 50 ms)\n", meter.longest_ms(),
                turns);
    main.close();
    return 0;
}
