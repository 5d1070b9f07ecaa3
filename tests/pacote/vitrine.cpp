// Shows, on the X server of DISPLAY, how the desktop presents the installed
// program: the menu entry as a launcher (icon, name, comment) with its
// details, and the icon at every size shipped. Then it takes a picture of the
// whole screen into SAIDA.png and prints the media type the desktop's MIME
// database gives to the media file.
//
//   vitrine_pacote RAIZ SAIDA.png [MIDIA.zib]
//
// RAIZ is the unpacked package; XDG_DATA_DIRS should name RAIZ/usr/share so
// that the MIME database compiled there is the one read.

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// The keys of the [Desktop Entry] group, as written (no locale handling).
QList<QPair<QString, QString>> leEntrada(const QString &caminho)
{
    QList<QPair<QString, QString>> r;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &linha : linhas) {
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0)
            r.append({linha.left(igual), linha.mid(igual + 1)});
    }
    return r;
}

QString valor(const QList<QPair<QString, QString>> &entrada, const QString &chave)
{
    for (const auto &par : entrada) {
        if (par.first == chave)
            return par.second;
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: vitrine_pacote RAIZ SAIDA.png [MIDIA.zib]\n");
        return 2;
    }
    const QString raiz = args.at(1);
    const QString saida = args.at(2);
    const QString share = raiz + QStringLiteral("/usr/share");
    const auto entrada = leEntrada(share + QStringLiteral("/applications/quorvel.desktop"));
    if (entrada.isEmpty()) {
        std::fprintf(stderr, "entrada de menu não encontrada\n");
        return 1;
    }

    QWidget tela;
    tela.setWindowTitle(QStringLiteral("Quorvel - entrada de menu e ícone"));
    tela.setStyleSheet(QStringLiteral("QWidget { background: #f4f4f4; }"));
    auto *coluna = new QVBoxLayout(&tela);

    // The launcher as a menu shows it.
    auto *lancador = new QWidget;
    lancador->setStyleSheet(QStringLiteral("QWidget { background: #ffffff; } QLabel { color: #202020; }"));
    auto *linhaLancador = new QHBoxLayout(lancador);
    auto *icone = new QLabel;
    icone->setPixmap(QPixmap(share + QStringLiteral("/icons/hicolor/48x48/apps/") + valor(entrada, QStringLiteral("Icon"))
                             + QStringLiteral(".png")));
    linhaLancador->addWidget(icone);
    auto *textos = new QLabel(QStringLiteral("<b style='font-size:14pt'>%1</b><br>%2<br><i>%3</i>")
                                  .arg(valor(entrada, QStringLiteral("Name")).toHtmlEscaped(),
                                       valor(entrada, QStringLiteral("GenericName")).toHtmlEscaped(),
                                       valor(entrada, QStringLiteral("Comment")).toHtmlEscaped()));
    linhaLancador->addWidget(textos, 1);
    coluna->addWidget(lancador);

    // The entry's details.
    auto *detalhes = new QGridLayout;
    int linha = 0;
    for (const char *chave : {"Exec", "Categories", "MimeType", "Icon", "Keywords"}) {
        detalhes->addWidget(new QLabel(QString::fromLatin1(chave) + QLatin1Char(':')), linha, 0);
        detalhes->addWidget(new QLabel(valor(entrada, QString::fromLatin1(chave))), linha, 1);
        ++linha;
    }
    QString tipoMidia;
    if (args.size() > 3) {
        tipoMidia = QMimeDatabase().mimeTypeForFile(args.at(3)).name();
        detalhes->addWidget(new QLabel(QStringLiteral("Tipo de %1:").arg(args.at(3).section(QLatin1Char('/'), -1))),
                            linha, 0);
        detalhes->addWidget(new QLabel(tipoMidia), linha, 1);
    }
    coluna->addLayout(detalhes);

    // The icon at every size.
    auto *tamanhos = new QHBoxLayout;
    for (int t : {16, 32, 48, 128, 256}) {
        auto *rotulo = new QLabel;
        rotulo->setPixmap(QPixmap(share + QStringLiteral("/icons/hicolor/%1x%1/apps/quorvel.png").arg(t)));
        rotulo->setAlignment(Qt::AlignBottom);
        tamanhos->addWidget(rotulo, 0, Qt::AlignBottom);
    }
    tamanhos->addStretch();
    coluna->addLayout(tamanhos);

    tela.move(0, 0);
    tela.show();
    // Until the server has mapped and exposed the window (bounded).
    for (int i = 0; i < 400 && !(tela.windowHandle() && tela.windowHandle()->isExposed()); ++i)
        app.processEvents(QEventLoop::AllEvents, 25);
    tela.repaint();
    for (int i = 0; i < 10; ++i)
        app.processEvents(QEventLoop::AllEvents, 10);

    const QPixmap foto = tela.screen()->grabWindow(0);
    if (foto.isNull() || !foto.save(saida, "PNG")) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(saida));
        return 1;
    }
    if (!tipoMidia.isEmpty()) {
        QTextStream(stdout) << "tipo: " << tipoMidia << Qt::endl;
    }
    return 0;
}
