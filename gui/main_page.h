// The main page: the project tree, the engine list, the search and detail
// fields, the buttons and the results list, laid out in quarters of the
// width. Every control's object name is its control id, every command's
// its command id. The page's commands act on the list that has (or last
// had) the keyboard focus.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <array>
#include <vector>

#include "app/job_kind.h"
#include "app/tree_edit.h"
#include "gui/engine_list_model.h"
#include "gui/project_tree_model.h"
#include "gui/results_model.h"
#include "gui/results_sort_model.h"
#include "gui/results_view.h"

namespace gui {

// Control ids of the main page.
enum PageControl : int {
    kProjectTree = 1628,
    kEngineList = 1508,
    kTitleField = 1509,
    kArtistField = 1444,
    kNameField = 1041,
    kUrlField = 1428,
    kSourceField = 1429,
    kSizeField = 1112,
    kSearchButton = 1678,
    kSpiderButton = 1433,
    kPlayButton = 1537,
    kBuyButton = 1588,
    kGenreBox = 1621,
    kResultsList = 1739,
};

// The context menus.
enum ContextMenu : int { kTreeMenu = 200, kEngineMenu = 204, kResultsMenu = 205 };

class MainPage : public QWidget {
    Q_OBJECT

  public:
    enum class Focus { kOther, kTree, kResults, kEngines };

    explicit MainPage(QWidget* parent = nullptr);

    // After start-up: the profiles, the genres, the search text and the
    // tree's first node.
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
    project::ProjectNode* tree_current() const;
    Focus focus() const { return focus_; }
    // The selected rows of the results list, in the list's order.
    std::vector<project::ProjectNode*> chosen_rows() const;
    bool has_chosen_rows() const;
    // The context menu open now; null when none.
    QMenu* open_menu() const { return menu_; }

    // Commands: of the menu bar and the toolbar (on the focused list), of
    // the context menus and of the keys.
    void new_folder();
    void new_file();
    void new_url(bool on_item);
    void copy(Focus on);
    void paste(Focus on);
    void remove(Focus on);
    void link_job(app::JobKind kind, Focus on);
    void verify_all();
    void select_all(Focus on);
    void open(const project::ProjectNode* node, bool source);
    void play_it();
    void buy_it();

  signals:
    // The selection, the focus or the chosen rows changed: commands that
    // follow them are enabled again.
    void commands_changed();
    // The Spider button: the spider window opens.
    void spider_wanted();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Field {
        QLabel* label;
        QLineEdit* edit;
    };
    Field add_field(int id, const char* text);
    QPushButton* add_button(int id, const char* text);
    QAction* add_key(QWidget* view, int id, const QKeySequence& key, void (MainPage::*run)(Focus),
                     Focus on);
    void set_up_tree();
    void set_up_results();
    void set_up_fields();
    void tree_chosen(const QModelIndex& index);
    void row_chosen(const QModelIndex& index);
    void select_node(project::ProjectNode* node);
    void show_details();
    void show_buttons();
    void detail_edited(std::size_t field, const QString& text);
    void search_edited();
    void search_clicked();
    void focus_moved(QWidget* now);
    void lay_out();
    // A node made by a command: chosen in the tree, its name open for
    // editing when it has one to give.
    void show_new(project::ProjectNode* node, bool edit_name);

    // The context menus (context_menus.cpp).
    void tree_menu(const QPoint& at);
    void results_menu(const QPoint& at);
    void engine_menu(const QPoint& at);
    QMenu* start_menu(int id);
    void show_menu(const QPoint& global);

    ProjectTreeModel tree_;
    ResultsModel results_;
    ResultsSortModel sorted_;
    EngineListModel engines_;
    QTreeView* tree_view_;
    QListView* engine_view_;
    ResultsView* results_view_;
    QComboBox* genre_box_;
    std::array<Field, 6> fields_{};          // Title, Artist, Name, URL, Source, Size
    std::array<QPushButton*, 4> buttons_{};  // Search, Spider, Play It, Buy It
    project::ProjectNode* selected_ = nullptr;
    app::UrlBaseline chosen_url_;  // the selected node's url and status when chosen
    Focus focus_ = Focus::kOther;
    QPointer<QMenu> menu_;
    bool running_ = false;
    bool filling_ = false;  // the program itself writes the fields
};

}  // namespace gui
