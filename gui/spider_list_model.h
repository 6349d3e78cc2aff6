// The spider's link list and file list as Qt models, followed through the
// lists' observers. Entries appended at the end are shown once per loop
// turn, so a crawl of thousands of pages costs its views one insert per
// turn; any other change shows the pending rows first.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <vector>

#include "gui/append_batch.h"
#include "project/spider_lists.h"

namespace gui {

class SpiderListModel : public QAbstractTableModel, public project::ListObserver {
    Q_OBJECT

  public:
    enum class Kind { kLinks, kFiles };
    // Columns of the link list: " ", "#", "URL", "Date".
    enum LinkColumn { kLinkState = 0, kLinkFiles, kLinkUrl, kLinkDate, kLinkColumns };
    // Columns of the file list: " ", "Title:", "Size:", "URL:", "Source:".
    enum FileColumn { kFileState = 0, kFileTitle, kFileSize, kFileUrl, kFileSource, kFileColumns };

    SpiderListModel(Kind kind, QObject* parent = nullptr);
    ~SpiderListModel() override;

    Kind kind() const { return kind_; }
    project::SpiderList& list() const { return list_; }
    // The entry's node of the row; null when the views do not know the row.
    project::ProjectNode* node(const QModelIndex& index) const;
    // Every node the views know of, in row order.
    std::vector<project::ProjectNode*> nodes() const;
    // Shows the list as it is now, dropping what was pending.
    void reload();
    // Tells the views of the rows appended since the last turn.
    void flush();

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void about_to_insert(const project::SpiderList& list, int first, int last) override;
    void insert_done(const project::SpiderList& list, int first, int last) override;
    void about_to_remove(const project::SpiderList& list, int first, int last) override;
    void remove_done(const project::SpiderList& list, int first, int last) override;
    void change_done(const project::SpiderList& list, int first, int last) override;
    void about_to_reset(const project::SpiderList& list) override;
    void reset_done(const project::SpiderList& list) override;

  private:
    int held() const { return static_cast<int>(list_.size()); }

    Kind kind_;
    project::SpiderList& list_;
    AppendBatch batch_;
    QTimer flush_timer_;
    enum class Open { kNone, kInsert, kRemove };
    Open open_ = Open::kNone;
};

}  // namespace gui
