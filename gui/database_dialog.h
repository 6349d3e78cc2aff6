// Database Maintenance (303, 304): the files database's size and maximum,
// a progress bar, the picture, OK, Cancel and Help. 303 tells that the
// maximum has been exceeded (the start-up check opens it); 304 is opened by
// Compact Database on the Preferences' Database page. OK compacts the
// database once when it is larger than the maximum; the compaction runs a
// few records per loop turn so the window keeps painting.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>

#include "app/files_maintenance.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace gui {

enum DatabaseDialogId : int {
    kMaintenanceExceeded = 303,
    kMaintenanceCompact = 304,
    kMaintenanceSize = 1713,
    kMaintenanceMaximum = 1708,
    kMaintenanceProgress = 1715,
    kMaintenancePicture = 1758,
    kMaintenanceOk = 1714,
    kMaintenanceCancel = 1257,
    kMaintenanceHelp = 1441,
    kMaintenanceMessage = 2031,  // why a compaction failed
};

class DatabaseDialog : public QDialog {
    Q_OBJECT

  public:
    // template_id: 303 or 304; maximum: the bytes its field shows first.
    DatabaseDialog(QWidget* owner, int template_id, int64_t maximum);

    bool compacting() const { return compacting_; }
    void accept() override;
    void reject() override;

  signals:
    // A compaction ended; failed: the store is as it was.
    void compaction_ended(bool failed);

  private:
    void compact_some();
    void finish_compaction();
    void show_size();

    QLabel* size_;
    QLineEdit* maximum_;
    QProgressBar* progress_;
    QLabel* message_;
    QPushButton* ok_ = nullptr;
    QTimer steps_;
    app::FilesCompaction compaction_;
    bool compacting_ = false;
    bool compacted_ = false;
    bool close_after_ = false;
};

// The dialog opened by the start-up check: modal over the owner, returning
// at once; it deletes itself when closed.
void open_database_maintenance(QWidget* owner);

}  // namespace gui
