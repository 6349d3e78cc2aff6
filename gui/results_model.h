// The results list as a Qt model: the children of one node of the project
// tree (the folder chosen in the tree), five columns, followed through the
// tree's observer. Appends are shown once per loop turn.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>

#include "gui/append_batch.h"
#include "project/project_node.h"

namespace gui {

class ResultsModel : public QAbstractTableModel, public project::TreeObserver {
    Q_OBJECT

  public:
    enum Column { kState = 0, kTitle, kSize, kUrl, kSource, kColumns };

    explicit ResultsModel(QObject* parent = nullptr);
    ~ResultsModel() override;

    // The node whose children are listed; null: none.
    void show_children_of(project::ProjectNode* folder);
    project::ProjectNode* folder() const { return folder_; }
    project::ProjectNode* node(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void flush();

    void about_to_insert(project::ProjectNode* parent, int first, int last) override;
    void insert_done(project::ProjectNode* parent, int first, int last) override;
    void about_to_remove(project::ProjectNode* parent, int first, int last) override;
    void remove_done(project::ProjectNode* parent, int first, int last) override;
    void about_to_move(project::ProjectNode* parent, int first, int last,
                       project::ProjectNode* to_parent, int to_row) override;
    void move_done(project::ProjectNode* parent, int first, int last,
                   project::ProjectNode* to_parent, int to_row) override;
    void change_done(project::ProjectNode* parent, int first, int last) override;
    void about_to_reset() override;
    void reset_done() override;

  private:
    int held() const;

    project::ProjectNode* folder_ = nullptr;
    AppendBatch batch_;
    QTimer flush_timer_;
    // What the pending "done" of an announced operation ends.
    enum class Open { kNone, kInsert, kRemove, kMove, kReset };
    Open open_ = Open::kNone;
};

}  // namespace gui
