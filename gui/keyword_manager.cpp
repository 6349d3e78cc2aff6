/*
 * Builds a modal dialog with the keyword fields laid out as number and field pairs, three pairs to
 * a row, followed by one longer field for additional keywords. The constructor fills every field
 * from app::keyword_form(). On OK, accept copies every field back into a KeywordForm and hands it
 * to app::apply_keyword_form before closing. Clear only empties the widgets, so nothing is stored
 * until accept runs. Cancel or closing the dialog never reaches accept, so the stored list stays
 * as it was. manage_keywords runs the dialog on the stack and reports whether it ended with OK.
 */
#include "gui/keyword_manager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_parts.h"
#include "gui/texts.h"

namespace gui {

namespace {

constexpr int kOk = 1318;
constexpr int kCancel = 1257;
constexpr int kHelp = 1543;
constexpr int kColumns = 3;
constexpr int kFieldWidth = 150;

QString control(const char* text) {
    return control_text_of(kKeywordManager, text);
}

}  // namespace

KeywordManager::KeywordManager(QWidget* owner) : QDialog(owner) {
    setObjectName(QString::number(kKeywordManager));
    setWindowTitle(control("Keyword Manager"));

    auto* grid = new QGridLayout;
    for (int i = 0; i < app::kKeywordFields; ++i) {
        fields_[i] =
            add_line_edit(this, kFirstKeywordField + i, static_cast<int>(app::kKeywordFieldLength));
        fields_[i]->setMinimumWidth(kFieldWidth);
        auto* number = new QLabel(QString("%1.").arg(i + 1), this);
        number->setBuddy(fields_[i]);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Field i sits at row i/3, with its number in column 2*(i%3) and its field in the next
        // column; for example, index 7 gives row 2, label column 2 and field column 3.
        const int row = i / kColumns;
        const int column = i % kColumns * 2;
        grid->addWidget(number, row, column);
        grid->addWidget(fields_[i], row, column + 1);
    }
    additional_ =
        add_line_edit(this, kAdditionalKeywords, static_cast<int>(app::kAdditionalKeywordsLength));
    auto* additional_label = new QLabel(control("Additional Keywords:"), this);
    additional_label->setBuddy(additional_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(additional_label);
    layout->addWidget(additional_);
    layout->addSpacing(6);
    // The fields were made before the buttons, so Tab walks them in order
    // and then reaches Clear, OK, Cancel and Help.
    QPushButton* clear_button = add_push_button(this, kKeywordManager, kClearKeywords, "Clear");
    connect(clear_button, &QPushButton::clicked, this, &KeywordManager::clear);
    auto* row = new QHBoxLayout;
    row->addWidget(clear_button);
    layout->addLayout(row);
    const DialogButtons buttons =
        add_dialog_buttons(this, row, kKeywordManager, kOk, kCancel, kHelp);
    connect(buttons.help, &QPushButton::clicked, this, [] { show_context_help(kKeywordManager); });

    // The fields are filled only after every widget exists, so the dialog opens showing the stored
    // list.
    const app::KeywordForm form = app::keyword_form();
    for (int i = 0; i < app::kKeywordFields; ++i) {
        fields_[i]->setText(QString::fromStdString(form.fields[i]));
    }
    additional_->setText(QString::fromStdString(form.additional));
}

void KeywordManager::clear() {
    for (QLineEdit* f : fields_) f->clear();
    additional_->clear();
}

void KeywordManager::accept() {
    app::KeywordForm form;
    // Each field's text is converted to std::string unchanged; any length limit comes from the
    // line edits made by add_line_edit.
    for (int i = 0; i < app::kKeywordFields; ++i) form.fields[i] = fields_[i]->text().toStdString();
    form.additional = additional_->text().toStdString();
    app::apply_keyword_form(form);
    QDialog::accept();
}

bool manage_keywords(QWidget* owner) {
    KeywordManager dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace gui
