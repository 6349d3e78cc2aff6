/*
 * Builds the Preferences dialog. Six pages are made once, and a section tree on the left chooses
 * which one or two of them stand as tabs in the page area. The fields are filled from
 * app::preferences_form and read back into a form that is applied when OK is pressed. Proxy and
 * firewall fields are enabled as the server text, firewall type and host change. Each sound
 * event's file is kept in sounds_, while one combo box shows the sound of the chosen event.
 */
#include "gui/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/entered_values.h"
#include "app/files_maintenance.h"
#include "gui/database_dialog.h"
#include "gui/dialog_parts.h"
#include "gui/texts.h"

namespace gui {

namespace {

enum ControlId : int {
    kOk = 1,
    kCancel = 2,
    kHelp = 1441,
    kBrowser = 1425,
    kConnections = 1439,
    kTimeout = 1138,
    kAgent = 1131,
    kExistingWindow = 1189,
    kNewWindow = 1776,
    kProxyServer = 1862,
    kProxyPort = 1863,
    kProxyUser = 1864,
    kProxyPassword = 1865,
    kDisableCaching = 1564,
    kDirect = 1974,
    kHttp = 1975,
    kSocks4 = 1976,
    kSocks5 = 1977,
    kFirewallHost = 1973,
    kFirewallPort = 1972,
    kFirewallUser = 1970,
    kFirewallPassword = 1971,
    kEvents = 1838,
    kSoundBox = 1842,
    kPlay = 1537,
    kBrowse = 1145,
    kDatabaseSize = 1713,
    kDatabaseMaximum = 1708,
    kAutoDelete = 1436,
    kCompact = 1714,
};

constexpr int kNumberWidth = 90;
constexpr int kTreeWidth = 130;
// Room around a page inside the page area.
constexpr int kPageMargin = 24;

// Each entry's position in kPages is also its page's position in page_widgets_, so the constructor
// must build the pages in this same order.
struct PageName {
    int id;
    const char* text;
};
// The pages in their order, with the names their tabs show.
constexpr std::array<PageName, 6> kPages = {{{kSettingsPage, "Settings"},
                                             {kOptionsPage, "Options"},
                                             {kProxyPage, "Proxy Server Settings"},
                                             {kFirewallPage, "Firewall Type"},
                                             {kSoundPage, "Sound"},
                                             {kDatabasePage, "Database Settings"}}};

// The tree's items are added in kSections order, so an item's row is the PreferencesSection value
// that show_section receives. A 0 entry leaves that section with one page.
struct Section {
    const char* name;
    std::array<int, 2> pages;  // template ids; 0: none
};
constexpr std::array<Section, 4> kSections = {{{"Settings", {kSettingsPage, 0}},
                                               {"Options", {kOptionsPage, kSoundPage}},
                                               {"Proxy/Firewall", {kProxyPage, kFirewallPage}},
                                               {"Database", {kDatabasePage, 0}}}};

// Help reads a page's object name back as its template id to choose which help to show.
QWidget* new_page(int id) {
    auto* page = named(new QWidget, id);
    return page;
}

QLineEdit* number_field(QWidget* page, int id) {
    QLineEdit* edit = add_line_edit(page, id);
    edit->setMaximumWidth(kNumberWidth);
    return edit;
}

QLineEdit* password_field(QWidget* page, int id) {
    QLineEdit* edit = add_line_edit(page, id);
    // Typed characters are masked on screen, but read() still returns the real text.
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Converters between the app's std::string values and Qt's QString, used throughout fill and read.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

std::string text(const QString& s) {
    return s.toStdString();
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* owner)
    : QDialog(owner),
      sections_(named(new QTreeWidget(this), kSectionTree)),
      pages_(named(new QTabWidget(this), kPageArea)) {
    setObjectName(QString::number(kPreferencesDialog));
    setWindowTitle(control_text_of(kPreferencesDialog, "Preferences"));

    // Gives the tree a flat list look: no header, no expand marks and a fixed width.
    sections_->setHeaderHidden(true);
    sections_->setRootIsDecorated(false);
    sections_->setFixedWidth(kTreeWidth);
    for (const Section& s : kSections) {
        sections_->addTopLevelItem(
            new QTreeWidgetItem(QStringList(control_text_of(kPreferencesDialog, s.name))));
    }

    // Built in kPages order, because page() and show_section find a page by its index here.
    page_widgets_ = {build_settings_page(), build_options_page(), build_proxy_page(),
                     build_firewall_page(), build_sound_page(),   build_database_page()};
    // A page outside the page area stays hidden, not drawn over the dialog.
    for (QWidget* p : page_widgets_) {
        p->setParent(this);
        p->hide();
    }

    auto* body = new QHBoxLayout;
    body->addWidget(sections_);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    // The dialog takes the size its section needs, whenever that changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const DialogButtons buttons =
        add_dialog_buttons(this, layout, kPreferencesDialog, kOk, kCancel, kHelp);
    // Kept for apply_tab_order, which puts the buttons last in the focus chain.
    buttons_ = {buttons.ok, buttons.cancel, buttons.help};
    // Help explains the page in front.
    connect(buttons.help, &QPushButton::clicked, this, [this] {
        const QWidget* shown = pages_->currentWidget();
        // With no page in front, the dialog's own help is shown.
        show_context_help(shown != nullptr ? shown->objectName().toInt() : kPreferencesDialog);
    });

    connect(sections_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) {
            show_section(static_cast<PreferencesSection>(sections_->indexOfTopLevelItem(item)));
        }
    });
    fill(app::preferences_form());
    // Setting the first item fires the tree's signal, which shows the Settings section. The call
    // after it builds the same tabs again directly.
    sections_->setCurrentItem(sections_->topLevelItem(0));
    show_section(PreferencesSection::kSettings);
    // Every page's width counts, so the dialog keeps its width from section
    // to section; the height follows the section shown (show_section).
    int width = 0;
    for (QWidget* p : page_widgets_) width = std::max(width, p->sizeHint().width());
    // Example: pages 300, 340 and 280 wide give the page area a minimum width of 364.
    pages_->setMinimumWidth(width + kPageMargin);
    // Ignored vertically, so the tree never makes the dialog taller than the section's pages need.
    sections_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    fit_section();
}

void PreferencesDialog::fit_section() {
    // The page area is as tall as the section's tallest page: no page is
    // left with an empty lower half.
    int height = 0;
    // Only the pages now in the tab area count. Example: pages 200 and 260 tall with a 25-pixel
    // tab bar give 260 + 25 + 24 = 309.
    for (int i = 0; i < pages_->count(); ++i) {
        height = std::max(height, pages_->widget(i)->sizeHint().height());
    }
    pages_->setFixedHeight(height + pages_->tabBar()->sizeHint().height() + kPageMargin);
}

// Returns null for an id that no page has.
QWidget* PreferencesDialog::page(int template_id) const {
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        if (kPages[i].id == template_id) return page_widgets_[i];
    }
    return nullptr;
}

void PreferencesDialog::show_section(PreferencesSection section) {
    // Indexes kSections by the section value, so the value must name one of its four entries.
    const Section& s = kSections[static_cast<std::size_t>(section)];
    if (sections_->currentItem() != sections_->topLevelItem(static_cast<int>(section))) {
        sections_->setCurrentItem(sections_->topLevelItem(static_cast<int>(section)));
        return;  // the tree's signal comes back here
    }
    while (pages_->count() > 0) pages_->removeTab(0);
    for (int id : s.pages) {
        if (id == 0) continue;
        // Searches by id, so a section's tabs come in the order its entry lists them.
        for (std::size_t i = 0; i < kPages.size(); ++i) {
            if (kPages[i].id == id) {
                pages_->addTab(page_widgets_[i], control_text_of(id, kPages[i].text));
            }
        }
    }
    // The tab order is set again each time, because adding tabs changes the focus chain. The
    // height then follows the new pages.
    apply_tab_order();
    fit_section();
}

void PreferencesDialog::apply_tab_order() {
    // Moving a page into the page area puts its fields at the end of the
    // focus chain; Tab must go tree, page tabs, fields, then the buttons.
    std::vector<QWidget*> chain = {sections_, pages_};
    for (QWidget* page : page_widgets_) {
        // Fields of every page go into the chain, shown or not, but only direct children of the
        // page that accept Tab focus.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(w);
        }
    }
    for (QPushButton* b : buttons_) {
        if (b != nullptr) chain.push_back(b);
    }
    // Links each widget to the next: the tree, the tabs, the fields, then OK, Cancel and Help.
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

QWidget* PreferencesDialog::build_settings_page() {
    QWidget* page = new_page(kSettingsPage);
    browser_ = named(new QComboBox(page), kBrowser);
    browser_->setEditable(true);
    // Typed text stays in the edit field and is not added to the list of choices.
    browser_->setInsertPolicy(QComboBox::NoInsert);
    browser_->setMinimumContentsLength(28);
    connections_ = number_field(page, kConnections);
    timeout_ = number_field(page, kTimeout);
    agent_ = add_line_edit(page, kAgent);

    auto* form = new QFormLayout(page);
    form->addRow(control_text_of(kSettingsPage, "Browser:"), browser_);
    form->addRow(control_text_of(kSettingsPage, "Concurrent connections:"), connections_);
    // Puts the timeout field beside its unit label; the stretch keeps both at the left.
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(timeout_);
    timeout->addWidget(new QLabel(control_text_of(kSettingsPage, "ms"), page));
    timeout->addStretch(1);
    form->addRow(control_text_of(kSettingsPage, "Connection Timeout:"), timeout);
    form->addRow(control_text_of(kSettingsPage, "User Agent:"), agent_);
    // The user agent travels with the page but is not shown on it.
    form->setRowVisible(agent_, false);
    return page;
}

QWidget* PreferencesDialog::build_options_page() {
    QWidget* page = new_page(kOptionsPage);
    // Both radio buttons have the page as parent, so Qt keeps at most one of them checked; fill
    // checks one.
    existing_window_ = named(
        new QRadioButton(control_text_of(kOptionsPage, "Open in Existing Browser Window"), page),
        kExistingWindow);
    new_window_ =
        named(new QRadioButton(control_text_of(kOptionsPage, "Open in New Browser Window"), page),
              kNewWindow);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(existing_window_);
    layout->addWidget(new_window_);
    layout->addStretch(1);
    return page;
}

QWidget* PreferencesDialog::build_proxy_page() {
    QWidget* page = new_page(kProxyPage);
    proxy_server_ = add_line_edit(page, kProxyServer);
    proxy_port_ = number_field(page, kProxyPort);
    proxy_user_ = add_line_edit(page, kProxyUser);
    proxy_password_ = password_field(page, kProxyPassword);
    disable_caching_ =
        named(new QCheckBox(control_text_of(kProxyPage, "Disable Caching"), page), kDisableCaching);
    auto* form = new QFormLayout(page);
    form->addRow(control_text_of(kProxyPage, "Server:"), proxy_server_);
    form->addRow(control_text_of(kProxyPage, "Port:"), proxy_port_);
    form->addRow(control_text_of(kProxyPage, "Username:"), proxy_user_);
    form->addRow(control_text_of(kProxyPage, "Password:"), proxy_password_);
    form->addRow(disable_caching_);
    // Port, user and password are enabled or disabled again whenever the server text changes.
    connect(proxy_server_, &QLineEdit::textChanged, this, &PreferencesDialog::update_enabling);
    return page;
}

QWidget* PreferencesDialog::build_firewall_page() {
    QWidget* page = new_page(kFirewallPage);
    firewall_type_ = new QButtonGroup(page);
    auto* types = new QVBoxLayout;
    // This order gives the buttons the group ids 0 to 3, and fill and read use the firewall type
    // as that id.
    const std::pair<int, const char*> kinds[] = {{kDirect, "Direct Connection"},
                                                 {kHttp, "TCP/IP"},
                                                 {kSocks4, "Socks4"},
                                                 {kSocks5, "Socks5"}};
    int number = 0;
    for (const auto& [id, name] : kinds) {
        auto* b = named(new QRadioButton(control_text_of(kFirewallPage, name), page), id);
        firewall_type_->addButton(b, number++);
        types->addWidget(b);
    }
    firewall_host_ = add_line_edit(page, kFirewallHost);
    firewall_port_ = number_field(page, kFirewallPort);
    firewall_user_ = add_line_edit(page, kFirewallUser);
    firewall_password_ = password_field(page, kFirewallPassword);
    auto* form = new QFormLayout;
    form->addRow(control_text_of(kFirewallPage, "Host:"), firewall_host_);
    form->addRow(control_text_of(kFirewallPage, "Port:"), firewall_port_);
    form->addRow(control_text_of(kFirewallPage, "Username:"), firewall_user_);
    form->addRow(control_text_of(kFirewallPage, "Password:"), firewall_password_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(types);
    layout->addLayout(form);
    layout->addStretch(1);
    // A change of type or of host recomputes which firewall fields can be used.
    connect(firewall_type_, &QButtonGroup::idToggled, this, &PreferencesDialog::update_enabling);
    connect(firewall_host_, &QLineEdit::textChanged, this, &PreferencesDialog::update_enabling);
    return page;
}

QWidget* PreferencesDialog::build_sound_page() {
    QWidget* page = new_page(kSoundPage);
    events_ = named(new QListWidget(page), kEvents);
    for (const char* name : app::kSoundEventNames) events_->addItem(QString::fromUtf8(name));
    // Room for the three events and no more: the page stays as tall as the
    // others.
    events_->setFixedHeight(events_->sizeHintForRow(0) * (app::kSoundEvents + 1) +
                            2 * events_->frameWidth());
    sound_ = named(new QComboBox(page), kSoundBox);
    sound_->setEditable(true);
    sound_->setInsertPolicy(QComboBox::NoInsert);
    // The choices are the sound files the app lists; any other path can be typed or chosen with
    // Browse.
    for (const std::string& name : app::sound_files()) sound_->addItem(text(name));
    QPushButton* play = add_push_button(page, kSoundPage, kPlay, "Play");
    QPushButton* browse = add_push_button(page, kSoundPage, kBrowse, "Browse");

    auto* label = new QLabel(control_text_of(kSoundPage, "Assign Sound to Event:"), page);
    label->setBuddy(events_);
    auto* row = new QHBoxLayout;
    row->addWidget(sound_, 1);
    row->addWidget(play);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(events_, 1);
    layout->addLayout(row);

    connect(events_, &QListWidget::currentRowChanged, this, &PreferencesDialog::event_chosen);
    // Typing or choosing a sound stores it for the event now chosen. Without a valid event row,
    // nothing is stored.
    connect(sound_, &QComboBox::currentTextChanged, this, [this](const QString& chosen) {
        const int row = events_->currentRow();
        if (row >= 0 && row < app::kSoundEvents) sounds_[row] = text(chosen);
    });
    connect(browse, &QPushButton::clicked, this, &PreferencesDialog::browse_sound);
    connect(play, &QPushButton::clicked, this,
            [this] { app::play_sound(text(sound_->currentText())); });
    return page;
}

QWidget* PreferencesDialog::build_database_page() {
    QWidget* page = new_page(kDatabasePage);
    // A label only: the size comes from the database, not from the form.
    database_size_ = named(new QLabel(page), kDatabaseSize);
    database_maximum_ = number_field(page, kDatabaseMaximum);
    auto_delete_ =
        named(new QCheckBox(control_text_of(kDatabasePage, "Auto Delete Invalid Links"), page),
              kAutoDelete);
    QPushButton* compact = add_push_button(page, kDatabasePage, kCompact, "Compact Database");
    connect(compact, &QPushButton::clicked, this, &PreferencesDialog::compact_database);
    auto* maximum = new QHBoxLayout;
    maximum->addWidget(database_maximum_);
    maximum->addWidget(new QLabel(control_text_of(kDatabasePage, "MB"), page));
    maximum->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(control_text_of(kDatabasePage, "Files Database Size:"), database_size_);
    form->addRow(control_text_of(kDatabasePage, "Maximum:"), maximum);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(auto_delete_);
    layout->addWidget(compact, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

void PreferencesDialog::compact_database() {
    // The maximum is taken from the field as it stands, including edits that are not yet saved.
    const int64_t maximum = app::maximum_bytes(text(database_maximum_->text()));
    DatabaseDialog maintenance(this, kMaintenanceCompact, maximum);
    maintenance.exec();
    // After the maintenance dialog closes, the size and the maximum are read again from the
    // database, replacing whatever the maximum field held.
    database_size_->setText(text(app::megabytes_text(app::files_database_size())));
    database_maximum_->setText(text(app::megabytes_field(app::files_database_maximum())));
}

void PreferencesDialog::fill(const app::PreferencesForm& f) {
    // The choices come from the app; the saved browser is then set as the edit text even if it is
    // not among them.
    for (const std::string& b : app::browser_choices(f.browser)) browser_->addItem(text(b));
    browser_->setEditText(text(f.browser));
    connections_->setText(text(f.connections));
    timeout_->setText(text(f.timeout));
    agent_->setText(text(f.agent));
    (f.new_window ? new_window_ : existing_window_)->setChecked(true);
    proxy_server_->setText(text(f.proxy_server));
    proxy_port_->setText(text(f.proxy_port));
    proxy_user_->setText(text(f.proxy_user));
    proxy_password_->setText(text(f.proxy_password));
    disable_caching_->setChecked(f.disable_caching);
    firewall_type_->button(f.firewall_type)->setChecked(true);
    firewall_host_->setText(text(f.firewall_host));
    firewall_port_->setText(text(f.firewall_port));
    firewall_user_->setText(text(f.firewall_user));
    firewall_password_->setText(text(f.firewall_password));
    // sounds_ must be set before the row changes, because setCurrentRow(0) runs event_chosen,
    // which shows sounds_[0].
    sounds_ = f.sounds;
    events_->setCurrentRow(0);
    database_size_->setText(text(app::megabytes_text(app::files_database_size())));
    database_maximum_->setText(text(f.files_maximum));
    auto_delete_->setChecked(f.auto_delete);
    // Signals fired during filling ran update_enabling while some fields were still unset; this
    // final call sees them all.
    update_enabling();
}

app::PreferencesForm PreferencesDialog::read() const {
    app::PreferencesForm f;
    f.browser = text(browser_->currentText());
    f.connections = text(connections_->text());
    f.timeout = text(timeout_->text());
    f.agent = text(agent_->text());
    f.new_window = new_window_->isChecked();
    f.proxy_server = text(proxy_server_->text());
    f.proxy_port = text(proxy_port_->text());
    f.proxy_user = text(proxy_user_->text());
    f.proxy_password = text(proxy_password_->text());
    f.disable_caching = disable_caching_->isChecked();
    // With no button checked the group gives -1, which is stored as 0, the first type.
    f.firewall_type = std::max(firewall_type_->checkedId(), 0);
    f.firewall_host = text(firewall_host_->text());
    f.firewall_port = text(firewall_port_->text());
    f.firewall_user = text(firewall_user_->text());
    f.firewall_password = text(firewall_password_->text());
    // The sounds come from sounds_, so the files set for every event are kept, not only the one
    // shown.
    f.sounds = sounds_;
    f.files_maximum = text(database_maximum_->text());
    f.auto_delete = auto_delete_->isChecked();
    return f;
}

void PreferencesDialog::update_enabling() {
    const bool proxy = app::proxy_details_enabled(text(proxy_server_->text()));
    for (QLineEdit* e : {proxy_port_, proxy_user_, proxy_password_}) e->setEnabled(proxy);
    const int type = std::max(firewall_type_->checkedId(), 0);
    const bool firewall = app::firewall_details_enabled(type);
    for (QLineEdit* e : {firewall_host_, firewall_user_, firewall_password_}) {
        e->setEnabled(firewall);
    }
    // Whether the firewall port can be used depends on both the type and the host text.
    firewall_port_->setEnabled(app::firewall_port_enabled(type, text(firewall_host_->text())));
}

void PreferencesDialog::event_chosen(int row) {
    if (row < 0 || row >= app::kSoundEvents) return;
    // Blocks sound_'s signals, so showing the event's file does not run the combo's handler that
    // writes into sounds_.
    const QSignalBlocker quiet(sound_);
    sound_->setEditText(text(sounds_[row]));
}

void PreferencesDialog::browse_sound() {
    // The row is read before the dialog opens, so the file goes to the event that was chosen when
    // Browse was pressed.
    const int row = events_->currentRow();
    const QString chosen = QFileDialog::getOpenFileName(
        this, control_text_of(kSoundPage, "Open Sound File"), text(app::sound_directory()),
        control_text_of(kSoundPage, "Wave File (*.wav)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    // A cancelled dialog, or no event chosen, stores nothing.
    if (chosen.isEmpty() || row < 0 || row >= app::kSoundEvents) return;
    sounds_[row] = text(chosen);
    sound_->setEditText(chosen);
}

void PreferencesDialog::accept() {
    // The form is applied before the dialog closes. reject is not overridden, so Cancel applies
    // nothing.
    app::apply_preferences_form(read());
    QDialog::accept();
}

void show_preferences(QWidget* owner) {
    // Modal: the dialog lives on the stack and is destroyed when exec returns.
    PreferencesDialog dialog(owner);
    dialog.exec();
}

}  // namespace gui
