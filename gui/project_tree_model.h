// The project tree as a Qt item model: the nodes of project::ProjectTree
// themselves, followed through its observer; one column, the node's name,
// editable in place. A node is dragged as its path of rows and dropped by
// the tree's own rule (the search root stays where it is).
#pragma once

#include <QAbstractItemModel>
#include <QTimer>

#include "gui/append_batch.h"
#include "project/project_node.h"

namespace gui {

class ProjectTreeModel : public QAbstractItemModel, public project::TreeObserver {
    Q_OBJECT

  public:
    explicit ProjectTreeModel(QObject* parent = nullptr);
    ~ProjectTreeModel() override;

    static project::ProjectNode* node(const QModelIndex& index);
    QModelIndex index_of(const project::ProjectNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // The node a drag carries; null when it names none.
    static project::ProjectNode* dragged_node(const QMimeData* data);

    // Shows the appended rows not shown yet (the end of a loop turn).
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
    AppendBatch batch_;
    QTimer flush_timer_;
    bool passing_insert_ = false;   // an insert told to the views as it comes
    bool moving_as_reset_ = false;  // a move told as a reset
};

}  // namespace gui
