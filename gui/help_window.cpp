/*
 * Shows an RTF help file one topic at a time in a non-modal window and makes it follow the user's
 * context. HelpViewer holds the parsed file and creates its HelpWindow on first use; the window's
 * previous, next and link signals lead back to show_topic. While a file is open, the viewer
 * filters every application event: each menu is hooked for hovered actions when shown, and
 * activation, focus and clicks map the nearest object id to a topic. A static pointer lets any
 * dialog's Help button reach the viewer. Under an active modal dialog, the window is reparented so
 * it stays usable.
 */
#include "gui/help_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/about_text.h"
#include "app/help_index.h"
#include "app/help_map.h"
#include "app/interface_texts.h"
#include "app/open_url.h"
#include "app/rtf_text.h"

namespace gui {

namespace {

constexpr const char* kHelpFile = "help.rtf";
constexpr int kWidth = 560;
constexpr int kHeight = 560;
constexpr int kTextMargin = 12;

// A function-local static, so the pointer exists before any viewer. The constructor sets it, and
// only the viewer it still names clears it.
HelpViewer*& current_viewer() {
    static HelpViewer* viewer = nullptr;
    return viewer;
}

QString text_of(const char* text) {
    return QString::fromStdString(app::translated(text));
}

QPushButton* add_button(QBoxLayout* row, int id, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// "#12": a topic of the help file.
std::optional<int> topic_link(const QUrl& url) {
    const QString text = url.toString();
    // Needs "#" and at least one more character: "#12" gives 12, while "#" alone or "#x" give
    // nothing.
    if (!text.startsWith('#') || text.size() < 2) return std::nullopt;
    bool ok = false;
    const int n = text.mid(1).toInt(&ok);
    // Numbers outside 0 to app::kHelpSlots - 1 are not topics, and link_pressed hands them to
    // open_url_or_report.
    if (!ok || n < 0 || n >= app::kHelpSlots) return std::nullopt;
    return n;
}

}  // namespace

int object_id(const QObject* object) {
    if (object == nullptr) return 0;
    const QString name = object->objectName();
    if (name.isEmpty()) return 0;
    // Takes the digits after the last underscore, or the whole name when it has none:
    // "search_1678" and "1678" give 1678, while "search" and "0" give 0.
    const qsizetype underscore = name.lastIndexOf('_');
    const QString digits = underscore < 0 ? name : name.mid(underscore + 1);
    bool ok = false;
    const int id = digits.toInt(&ok);
    return ok && id > 0 ? id : 0;
}

HelpWindow::HelpWindow(QWidget* owner)
    : QDialog(owner, Qt::Window),
      caption_(new QLabel(this)),
      text_(new QTextBrowser(this)),
      previous_(nullptr),
      next_(nullptr) {
    setObjectName(QString::number(app::kHelpWindow));
    setWindowTitle(text_of("Help"));
    setModal(false);
    resize(kWidth, kHeight);

    caption_->setObjectName(QString::number(app::kHelpCaption));
    caption_->setText(QString::fromStdString(app::product_texts().product));
    QFont small = caption_->font();
    // The caption is drawn at 85% of the default point size, in the placeholder colour.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption_->setFont(small);
    caption_->setForegroundRole(QPalette::PlaceholderText);

    text_->setObjectName(QString::number(app::kHelpText));
    // The browser follows no links itself; each click arrives through anchorClicked and is
    // re-emitted as link_pressed.
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    text_->document()->setDocumentMargin(kTextMargin);
    connect(text_, &QTextBrowser::anchorClicked, this, &HelpWindow::link_pressed);

    auto* buttons = new QHBoxLayout;
    previous_ = add_button(buttons, app::kHelpPrevious, "<<");
    next_ = add_button(buttons, app::kHelpNext, ">>");
    buttons->addStretch(1);
    QPushButton* close = add_button(buttons, app::kHelpClose, text_of("Close"));
    connect(previous_, &QPushButton::clicked, this, &HelpWindow::previous_pressed);
    connect(next_, &QPushButton::clicked, this, &HelpWindow::next_pressed);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
}

void HelpWindow::show_document(const QString& html, bool has_previous, bool has_next) {
    text_->setHtml(html);
    previous_->setEnabled(has_previous);
    next_->setEnabled(has_next);
}

HelpViewer::HelpViewer(QWidget* owner) : QObject(owner), owner_(owner) {
    help_ = app::open_help_file(kHelpFile);
    // Set even without a help file, so Help buttons find a viewer whose show_topic returns false.
    current_viewer() = this;
    // Context help watches every window, but only while the help is open.
    if (help_) qApp->installEventFilter(this);
}

HelpViewer::~HelpViewer() {
    if (help_) qApp->removeEventFilter(this);
    // Cleared only when it still names this viewer.
    if (current_viewer() == this) current_viewer() = nullptr;
}

HelpViewer* HelpViewer::instance() {
    return current_viewer();
}

bool HelpViewer::is_open() const {
    return window_ != nullptr && window_->isVisible();
}

bool HelpViewer::show_topic(int n) {
    if (!help_) return false;
    const std::optional<std::string> doc =
        app::help_topic_document(*help_, n, app::product_texts().product);
    // An unknown topic returns before the window is created or changed.
    if (!doc) return false;
    if (window_ == nullptr) {
        // QPointer nulls window_ if the window is destroyed, for instance together with its owner,
        // and the next call creates a new one.
        window_ = new HelpWindow(owner_);  // owned by its owner window
        connect(window_, &HelpWindow::previous_pressed, this, [this] {
            // Previous stops at topic 1. Next relies on show_topic returning false past the last
            // listed topic.
            if (topic_ > 1) show_topic(topic_ - 1);
        });
        connect(window_, &HelpWindow::next_pressed, this, [this] { show_topic(topic_ + 1); });
        connect(window_, &HelpWindow::link_pressed, this, &HelpViewer::link_pressed);
    }
    // Reparents before the new document is shown, so the window appears under any active modal
    // dialog.
    keep_usable();
    topic_ = n;
    window_->show_document(QString::fromStdString(app::rtf_to_html(*doc)), n > 1,
                           app::help_topic_listed(*help_, n + 1));
    if (!window_->isVisible()) window_->show();
    return true;
}

void HelpViewer::keep_usable() {
    // A modal dialog blocks every window but its own: while one is open the
    // help window goes with it, and comes back to its owner when it closes.
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Nothing to do when there is no modal dialog, when the modal widget is the help window, or
    // when the window is already under that dialog.
    if (modal == nullptr || modal == window_ || window_->parentWidget() == modal) return;
    const QRect place = window_->geometry();
    // setParent resets the window flags and hides the widget, so the flags are passed back in and
    // the geometry is restored.
    window_->setParent(modal, window_->windowFlags());
    window_->setGeometry(place);
    // A single-shot connection, so each modal dialog hands the window back once and the connection
    // then drops.
    connect(
        modal, &QDialog::finished, this,
        [this] {
            if (window_ == nullptr) return;
            // Hidden with the dialog, not closed by the user: it stays open.
            const bool open = !window_->isHidden();
            const QRect last = window_->geometry();
            window_->setParent(owner_, window_->windowFlags());
            window_->setGeometry(last);
            // setParent hid the window, so it is shown again only if it was open before.
            if (open) window_->show();
        },
        Qt::SingleShotConnection);
}

void HelpViewer::help_for(int key) {
    // Raising and activating are skipped when no topic could be shown.
    if (!show_topic(app::help_topic_for(key))) return;
    window_->raise();
    window_->activateWindow();
}

void HelpViewer::help_for_window(const QWidget* widget) {
    // Walks from the widget's top-level window up through the windows that own it, and asks for
    // help on the first one with a mapped topic, or on key 0 when none has one.
    for (const QWidget* w = widget != nullptr ? widget->window() : nullptr; w != nullptr;
         w = w->parentWidget()) {
        if (app::mapped_help_topic(object_id(w)) != 0) {
            help_for(object_id(w));
            return;
        }
    }
    help_for(0);
}

void HelpViewer::link_pressed(const QUrl& url) {
    if (std::optional<int> topic = topic_link(url)) {
        show_topic(*topic);
        return;
    }
    app::open_url_or_report(url.toString().toStdString());
}

void HelpViewer::follow(const QWidget* widget) {
    // What happens in the help window itself is no context.
    if (window_ != nullptr && widget->window() == window_) return;
    // The nearest control or window with a topic of its own.
    for (const QObject* o = widget; o != nullptr; o = o->parent()) {
        const int topic = app::mapped_help_topic(object_id(o));
        if (topic == 0) continue;
        // When the topic is already shown, the document is not reloaded.
        if (topic != topic_) show_topic(topic);
        return;
    }
}

void HelpViewer::follow_menu(QMenu* menu) {
    // UniqueConnection keeps a menu that is shown many times from calling action_hovered once per
    // showing.
    connect(menu, &QMenu::hovered, this, &HelpViewer::action_hovered, Qt::UniqueConnection);
}

void HelpViewer::action_hovered(QAction* action) {
    // Hovering only follows while the window is visible; it never opens help.
    if (!is_open()) return;
    const int topic = app::mapped_help_topic(object_id(action));
    if (topic != 0 && topic != topic_) show_topic(topic);
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(watched)) follow_menu(menu);
            break;
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            // Only while help is visible, and only for widgets, since follow walks widget parents
            // and windows.
            if (is_open() && watched->isWidgetType()) follow(static_cast<QWidget*>(watched));
            break;
        default:
            break;
    }
    // Never consumes the event, so the watched object still receives it.
    return QObject::eventFilter(watched, event);
}

}  // namespace gui
