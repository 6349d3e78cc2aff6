// Preferences (4336): the section tree (1774) on the left, the pages of the
// chosen section in the page area (1785) on the right, OK, Cancel and Help.
// Each page is filled from the preferences when the dialog opens; OK reads
// every page through app/preferences_form.h, Cancel reads none.
#pragma once

#include <QDialog>
#include <array>

#include "app/preferences_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace gui {

enum PreferencesId : int {
    kPreferencesDialog = 4336,
    kSettingsPage = 4310,
    kOptionsPage = 4311,
    kProxyPage = 4335,
    kFirewallPage = 4318,
    kSoundPage = 4337,
    kDatabasePage = 4325,
    kSectionTree = 1774,
    kPageArea = 1785,
};

// The sections of the tree, in its order.
enum class PreferencesSection { kSettings, kOptions, kProxyFirewall, kDatabase };

class PreferencesDialog : public QDialog {
    Q_OBJECT

  public:
    explicit PreferencesDialog(QWidget* owner);

    // Shows the pages of the section, as choosing it in the tree does.
    void show_section(PreferencesSection section);
    // The page of that template id.
    QWidget* page(int template_id) const;

    void accept() override;

  private:
    QWidget* build_settings_page();
    QWidget* build_options_page();
    QWidget* build_proxy_page();
    QWidget* build_firewall_page();
    QWidget* build_sound_page();
    QWidget* build_database_page();
    void fill(const app::PreferencesForm& form);
    app::PreferencesForm read() const;
    void update_enabling();
    void event_chosen(int row);
    void browse_sound();
    // Compact Database: the maintenance dialog with the page's maximum,
    // then the page shows the size and maximum as they are afterwards.
    void compact_database();
    void apply_tab_order();
    void fit_section();

    QTreeWidget* sections_;
    QTabWidget* pages_;
    std::array<QWidget*, 6> page_widgets_{};
    std::array<QPushButton*, 3> buttons_{};  // OK, Cancel, Help
    // Settings
    QComboBox* browser_ = nullptr;
    QLineEdit* connections_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QLineEdit* agent_ = nullptr;
    // Options
    QRadioButton* existing_window_ = nullptr;
    QRadioButton* new_window_ = nullptr;
    // Proxy Server Settings
    QLineEdit* proxy_server_ = nullptr;
    QLineEdit* proxy_port_ = nullptr;
    QLineEdit* proxy_user_ = nullptr;
    QLineEdit* proxy_password_ = nullptr;
    QCheckBox* disable_caching_ = nullptr;
    // Firewall Type
    QButtonGroup* firewall_type_ = nullptr;
    QLineEdit* firewall_host_ = nullptr;
    QLineEdit* firewall_port_ = nullptr;
    QLineEdit* firewall_user_ = nullptr;
    QLineEdit* firewall_password_ = nullptr;
    // Sound
    QListWidget* events_ = nullptr;
    QComboBox* sound_ = nullptr;
    std::array<std::string, app::kSoundEvents> sounds_;
    // Database Settings
    QLabel* database_size_ = nullptr;
    QLineEdit* database_maximum_ = nullptr;
    QCheckBox* auto_delete_ = nullptr;
};

// Opens the dialog modally over the owner.
void show_preferences(QWidget* owner);

}  // namespace gui
