// The desktop program's views over big data, on the offscreen platform:
// the time to show a folder of 100,000 file links (results list and tree),
// the longest gap between two event-loop turns while 10,000 results arrive
// under the Search root (in small groups, as pages bring them, and all in
// one turn), and the heap the models and views take per node.
//
//   build/bin/gui_bench [--nodes N] [--results N] [--group N]
#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/loop_meter.h"
#include "gui/main_page.h"
#include "project/project_node.h"

namespace {

std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::unique_ptr<project::ProjectNode> file_link(int i) {
    auto n = std::make_unique<project::ProjectNode>();
    n->name = "Song number " + std::to_string(i);
    n->url = "http://127.0.0.1/music/artist" + std::to_string(i % 977) + "/song" +
             std::to_string(i) + ".mp3";
    n->source = "http://127.0.0.1/album" + std::to_string(i % 977) + ".html";
    n->status = static_cast<uint16_t>(0x80 | (i % 3 == 0 ? 0x4 : 0));
    return n;
}

// A folder of count file links, built outside the tree and then put in it
// with one insert.
project::ProjectNode* big_folder(int count) {
    auto folder = std::make_unique<project::ProjectNode>();
    folder->name = "Big";
    folder->type = project::kFolder;
    for (int i = 0; i < count; ++i) {
        auto n = file_link(i);
        n->parent = folder.get();
        n->row = i;
        folder->children.push_back(std::move(n));
    }
    return project::append_node(nullptr, std::move(folder));
}

void settle(QWidget& w) {
    QCoreApplication::processEvents();
    w.repaint();
}

// Longest time between two turns of the event loop while feed runs from it
// once per turn until it returns false; in milliseconds.
template <typename Feed>
double longest_gap(QWidget& shown, Feed feed) {
    bool done = false;
    bench::LoopMeter meter([&] {
        if (!done) done = !feed();
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        shown.repaint();  // a turn ends with the window drawn, as on screen
        meter.mark();
    }
    return meter.longest_ms();
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int nodes = bench::arg(argc, argv, "--nodes", 100000);
    const int results = bench::arg(argc, argv, "--results", 10000);
    const int group = std::max(1, bench::arg(argc, argv, "--group", 50));
    QApplication application(argc, argv);

    project::clear_tree();
    project::ProjectNode* root = project::insert_search_root();
    const std::size_t before_nodes = heap_in_use();
    project::ProjectNode* folder = big_folder(nodes);
    const std::size_t node_bytes = heap_in_use() - before_nodes;

    const std::size_t before_views = heap_in_use();
    gui::MainPage page;
    page.resize(1280, 800);
    page.show();
    page.choose_folder(root);
    settle(page);
    const std::size_t views_empty = heap_in_use();

    QElapsedTimer shown;
    shown.start();
    page.choose_folder(folder);
    settle(page);
    const double show_ms = static_cast<double>(shown.nsecsElapsed()) / 1e6;
    const std::size_t views_full = heap_in_use();

    auto* results_view = page.findChild<QTreeView*>(QString::number(gui::kResultsList));
    QElapsedTimer sorting;
    sorting.start();
    results_view->header()->setSortIndicator(1, Qt::AscendingOrder);
    settle(page);
    const double sort_ms = static_cast<double>(sorting.nsecsElapsed()) / 1e6;
    results_view->header()->setSortIndicator(-1, Qt::AscendingOrder);

    // Results arriving under the Search root while the list shows it.
    page.choose_folder(root);
    settle(page);
    int sent = 0;
    const double grouped_gap = longest_gap(page, [&] {
        for (int i = 0; i < group && sent < results; ++i) {
            project::append_node(root, file_link(sent++));
        }
        return sent < results;
    });
    project::remove_children(root);
    settle(page);
    sent = 0;
    const double one_turn_gap = longest_gap(page, [&] {
        while (sent < results) project::append_node(root, file_link(sent++));
        return false;
    });

    std::printf("show a folder of %d file links:       %8.1f ms (target under 100 ms)\n", nodes,
                show_ms);
    std::printf("  sorted by Title:                      %8.1f ms\n", sort_ms);
    std::printf("longest loop gap, %d results in groups of %d: %6.1f ms (target 50 ms)\n", results,
                group, grouped_gap);
    std::printf("longest loop gap, %d results in one turn: %8.1f ms\n", results, one_turn_gap);
    std::printf("heap of the nodes themselves:           %8.1f bytes per node\n",
                static_cast<double>(node_bytes) / nodes);
    std::printf("heap of models and views, folder shown:  %8.1f bytes per node\n",
                static_cast<double>(views_full - views_empty) / nodes);
    std::printf("  (page with its models, empty: %zu KB)\n", (views_empty - before_views) / 1024);
    project::clear_tree();
    return 0;
}
