// The yardstick for start-up: a Qt Widgets program that shows one label and nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Пустое окно"));
    label.setWindowTitle(QStringLiteral("bench_bare_window"));
    label.resize(320, 120);
    label.show();
    return app.exec();
}
