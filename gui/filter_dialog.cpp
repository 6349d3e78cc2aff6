/*
 * Fills the Filter dialog from app::filter_form and writes it back through app::apply_filter_form
 * on OK. The form holds eight file type boxes in a two-column grid, an extensions field with a
 * button that opens the formats web page, and a non-wrapping ignore list. accept gathers the
 * controls into a FilterForm, stores it, and then posts the pending command so it runs after the
 * dialog has closed. Cancel uses QDialog's reject, and the command is destroyed with the dialog.
 */
#include "gui/filter_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/open_url.h"
#include "app/window_records.h"
#include "gui/dialog_parts.h"
#include "gui/texts.h"

namespace gui {

namespace {

constexpr int kOk = 1318;
constexpr int kCancel = 1257;
constexpr int kHelp = 1441;
// The minimum number of visible lines the ignore list is sized for.
constexpr int kIgnoreLines = 5;

// The box texts, in app::FilterType order.
constexpr std::array<const char*, app::kFilterTypes> kTypeNames = {
    "*.mp3 (MPEG Layer 3)",    "*.mp2 (MPEG layer 2)",  "*.mid (MIDI Files)",
    "*.wav (Wave Files)",      "*.wma (Windows Media)", "*.ra,*.rm  (Real Audio)",
    "*.ram (Real Audio Meta)", "*.m3u (Mpeg MIME type)"};

// The translated text of a control in this dialog.
QString control(const char* text) {
    return control_text_of(kFilterDialog, text);
}

}  // namespace

FilterDialog::FilterDialog(QWidget* owner, std::function<void()> pending)
    : QDialog(owner), pending_(std::move(pending)) {
    setObjectName(QString::number(kFilterDialog));
    setWindowTitle(control("Filter"));

    auto* types = new QGroupBox(control("File Types"), this);
    auto* grid = new QGridLayout(types);
    // Two columns, read across the rows.
    for (int i = 0; i < app::kFilterTypes; ++i) {
        // kTypeNames and kFilterBoxes share the app::FilterType order, so index i ties together
        // the box text, its id and form.types[i].
        types_[i] = named(new QCheckBox(control(kTypeNames[i]), types), kFilterBoxes[i]);
        // i / 2 gives the row and i % 2 the column: box 5 lands in row 2, column 1.
        grid->addWidget(types_[i], i / 2, i % 2);
    }

    // Made in the order of the form, which is the order Tab walks.
    extensions_ = add_line_edit(this, kOtherExtensions);
    auto* extensions_label = new QLabel(control("Other File Extensions:"), this);
    extensions_label->setBuddy(extensions_);
    extensions_->setPlaceholderText("*.ogg*.flac");
    QPushButton* formats = add_push_button(this, kFilterDialog, kFormatsButton, ">>");
    formats->setToolTip(text_of("The file formats, on the web"));
    connect(formats, &QPushButton::clicked, this,
            [] { app::open_url_or_report(app::web_page(app::WebPage::kFormats)); });
    auto* extensions_row = new QHBoxLayout;
    extensions_row->addWidget(extensions_, 1);
    extensions_row->addWidget(formats);

    ignore_ = named(new QPlainTextEdit(this), kIgnoreList);
    auto* ignore_label = new QLabel(control("Ignore List:"), this);
    ignore_label->setBuddy(ignore_);
    // Tab moves the focus instead of inserting a tab, so the tab order continues through the list.
    ignore_->setTabChangesFocus(true);
    ignore_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Five line spacings plus 12 pixels: a 16-pixel spacing gives a minimum of 92.
    ignore_->setMinimumHeight(ignore_->fontMetrics().lineSpacing() * kIgnoreLines + 12);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addWidget(extensions_label);
    layout->addLayout(extensions_row);
    layout->addWidget(ignore_label);
    layout->addWidget(ignore_, 1);
    const DialogButtons buttons =
        add_dialog_buttons(this, layout, kFilterDialog, kOk, kCancel, kHelp);
    connect(buttons.help, &QPushButton::clicked, this, [] { show_context_help(kFilterDialog); });

    // The controls start from the stored values, so Cancel leaves everything as it was.
    const app::FilterForm form = app::filter_form();
    for (int i = 0; i < app::kFilterTypes; ++i) types_[i]->setChecked(form.types[i]);
    extensions_->setText(QString::fromStdString(form.extensions));
    ignore_->setPlainText(QString::fromStdString(form.ignore));
}

void FilterDialog::accept() {
    app::FilterForm form;
    for (int i = 0; i < app::kFilterTypes; ++i) form.types[i] = types_[i]->isChecked();
    form.extensions = extensions_->text().toStdString();
    form.ignore = ignore_->toPlainText().toStdString();
    // Stored before the command is posted, so the command sees the new values.
    app::apply_filter_form(form);
    // Posted, so the command runs once the dialog has gone.
    if (pending_) {
        // Posted to the owner, or to the application object when there is none. If that context
        // object is destroyed before the timer fires, Qt drops the call. The lambda owns the moved
        // command, so the command outlives the dialog's deletion.
        QObject* owner = parentWidget();
        QTimer::singleShot(0, owner != nullptr ? owner : QCoreApplication::instance(),
                           [command = std::move(pending_)] { command(); });
    }
    QDialog::accept();
}

void ask_filter(QWidget* owner, std::function<void()> pending) {
    auto* dialog = new FilterDialog(owner, std::move(pending));
    // Deletes itself on close; open() returns immediately.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace gui
