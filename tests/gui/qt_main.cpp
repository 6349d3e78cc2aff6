// The test programs of the desktop front end: one QApplication on the
// offscreen platform for every test, and the model tester's complaints
// turned into test failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>

namespace {

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool from_tester =
        context.category != nullptr && std::strcmp(context.category, "qt.modeltest") == 0;
    if (from_tester && type != QtDebugMsg && type != QtInfoMsg) {
        ADD_FAILURE() << "model tester: " << text.toStdString();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a fixed font set, texts of the screenshots depend on the machine.
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    qInstallMessageHandler(on_qt_message);
    return RUN_ALL_TESTS();
}
