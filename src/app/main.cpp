#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quillmoor 1.0"));
    label.show();
    return app.exec();
}
