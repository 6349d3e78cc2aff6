// The main page: the project tree, the engine list, the search and detail
// fields, the buttons and the results list, laid out in quarters of the
// width. Every control's object name is its control id.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <array>

#include "gui/engine_list_model.h"
#include "gui/project_tree_model.h"
#include "gui/results_model.h"

namespace gui {

// Control ids of the main page.
enum PageControl : int {
    kProjectTree = 1628,
    kEngineList = 1508,
    kTitleField = 1509,
    kNameField = 1041,
    kUrlField = 1428,
    kSourceField = 1429,
    kSizeField = 1112,
    kSearchButton = 1678,
    kSpiderButton = 1433,
    kPlayButton = 1537,
    kBuyButton = 1588,
    kResultsList = 1739,
};

class MainPage : public QWidget {
    Q_OBJECT

  public:
    explicit MainPage(QWidget* parent = nullptr);

    // After start-up: the profiles, the search text and the tree's first node.
    void fill();
    // "Cancel" while a job runs, else "Search", enabled when there is a
    // search text.
    void show_search_button(bool running);
    void refresh_engines() { engines_.refresh(); }
    // Chooses the node in the tree: its children fill the results list.
    void choose_folder(project::ProjectNode* node);

    ProjectTreeModel& tree_model() { return tree_; }
    ResultsModel& results_model() { return results_; }
    project::ProjectNode* selected() const { return selected_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Field {
        QLabel* label;
        QLineEdit* edit;
    };
    Field add_field(int id, const char* text);
    QPushButton* add_button(int id, const char* text);
    void tree_chosen(const QModelIndex& index);
    void row_chosen(const QModelIndex& index);
    void show_details();
    void title_edited(const QString& text);
    void search_clicked();
    void lay_out();

    ProjectTreeModel tree_;
    ResultsModel results_;
    EngineListModel engines_;
    QTreeView* tree_view_;
    QListView* engine_view_;
    QTreeView* results_view_;
    std::array<Field, 5> fields_{};          // Title, Name, URL, Source, Size
    std::array<QPushButton*, 4> buttons_{};  // Search, Spider, Play It, Buy It
    project::ProjectNode* selected_ = nullptr;
    bool running_ = false;
};

}  // namespace gui
