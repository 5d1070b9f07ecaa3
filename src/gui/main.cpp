#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QLabel janela(QStringLiteral("Quorvel"));
    janela.show();
    return app.exec();
}
