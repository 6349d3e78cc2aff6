#include "gui/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/about_text.h"
#include "app/help_map.h"
#include "app/interface_texts.h"
#include "app/open_url.h"
#include "app/rtf_text.h"
#include "gui/icons.h"

namespace gui {

namespace {

constexpr int kPictureSize = 112;
constexpr int kWidth = 600;
constexpr int kHeight = 320;

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner), text_(new QTextBrowser(this)) {
    setObjectName(QString::number(app::kAboutBox));
    const QString product = QString::fromStdString(app::product_texts().product);
    setWindowTitle(QString::fromStdString(app::translated("About")) + " " + product);
    resize(kWidth, kHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(app::kAboutPicture));
    picture->setPixmap(icon("about").pixmap(kPictureSize, kPictureSize));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setMinimumWidth(kPictureSize + 16);

    text_->setObjectName(QString::number(app::kAboutText));
    text_->setOpenLinks(false);
    text_->setFrameShape(QFrame::NoFrame);
    // The text sits on the dialog as printed matter, not as an input field.
    text_->viewport()->setAutoFillBackground(false);
    text_->setHtml(QString::fromStdString(app::rtf_to_html(app::about_document())));
    connect(text_, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { app::open_url_or_report(url.toString().toStdString()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
}

void show_about(QWidget* owner) {
    AboutBox box(owner);
    box.exec();
}

}  // namespace gui
