// The main window on a 1366 x 768 screen with only the fonts a bare Debian
// installation has (DejaVu and the X core fonts): the NCM search's notice
// and the media list's protocol number and generation time are readable
// where a person looks for them.
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"

#include "media/compressao.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <functional>

#include <gtest/gtest.h>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

namespace {

const QString Inscricao = QStringLiteral("1234567890179"); // typed data origin
const QString Protocolo = QStringLiteral("202400012345");   // of the sent media

// A fontconfig that sees only DejaVu and the X core fonts.
class FontesDeInstalacaoLimpa
{
public:
    FontesDeInstalacaoLimpa()
    {
        m_antes = qgetenv("FONTCONFIG_FILE");
        QFile f(m_pasta.arquivo(QStringLiteral("fonts.conf")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                   "<fontconfig>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                   "<dir>/usr/share/fonts/X11</dir>\n<cachedir>%1</cachedir>\n</fontconfig>\n")
                        .arg(m_pasta.arquivo(QStringLiteral("cache")))
                        .toUtf8());
        qputenv("FONTCONFIG_FILE", f.fileName().toLocal8Bit());
    }
    ~FontesDeInstalacaoLimpa()
    {
        if (m_antes.isNull())
            qunsetenv("FONTCONFIG_FILE");
        else
            qputenv("FONTCONFIG_FILE", m_antes);
    }

private:
    quorvel::teste::PastaTemporaria m_pasta;
    QByteArray m_antes;
};

// The NCM notice on screen without scrolling; the generation time and the
// protocol number of the media list whole once scrolled to.
void confereTelaDeNotebook()
{
    Jornada j;
    ASSERT_TRUE(QFile::copy(quorvel::teste::dadoDeTeste(QStringLiteral("empresas/Empresas.txt")),
                            j.arquivo(QStringLiteral("Empresas.txt"))));
    QFile::setPermissions(j.arquivo(QStringLiteral("Empresas.txt")), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(j.arquivo(QStringLiteral("Arquivos_ZIB")));
    for (const QString &midia : {QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231"),
                                 QStringLiteral("AE0012345678901_2413_RS004855.2015_MA022024")})
        quorvel::Comprimir(quorvel::teste::dadoDeTeste(QStringLiteral("view/") + midia + QStringLiteral(".xml")),
                           j.arquivo(QStringLiteral("Arquivos_ZIB/") + midia + QStringLiteral(".zib")));
    j.inicia();
    const QRect tela(0, 0, 1366, 768);

    // The NCM search of a typed company's direct entry.
    j.abreEmpresa(Inscricao);
    j.clica(j.esperaAba(QStringLiteral("Modo digitação direta")));
    j.clica(j.esperaAba(QStringLiteral("Tabela NCM")));
    j.espera(QStringLiteral("gradeNCM"));
    const Controle aviso = j.espera(QStringLiteral("stMensagens"));
    j.foto(QStringLiteral("tabela-ncm"));
    const QRect janela = j.espera(QStringLiteral("fPrincipal")).retangulo();
    j.confere(tela.contains(aviso.retangulo()) && janela.contains(aviso.retangulo()),
              QStringLiteral("o aviso da tabela NCM dentro da tela (aviso %1,%2 %3x%4; janela %5x%6)")
                  .arg(aviso.retangulo().x()).arg(aviso.retangulo().y())
                  .arg(aviso.retangulo().width()).arg(aviso.retangulo().height())
                  .arg(janela.width()).arg(janela.height()));

    // The media list: the sent media's generation time and protocol number
    // are shown whole in their own columns (reached with the horizontal
    // scroll bar when the columns before them fill the width).
    j.clica(j.esperaAba(QStringLiteral("Mídias geradas/transmitidas")));
    const Controle grade = j.espera(QStringLiteral("GradeMidias"));
    j.esperaCelulaComecando(QStringLiteral("GradeMidias"), QStringLiteral("AE0012345678901_2413"));
    j.foto(QStringLiteral("midias"));
    const QPoint setaDireita(grade.retangulo().right() - 8, grade.retangulo().bottom() - 8);
    const struct
    {
        const char *coluna;
        std::function<bool(const QString &)> aceita;
    } casos[] = {
        {"DT_GERACAO_XML", [](const QString &t) { return t.startsWith(QStringLiteral("10/03/2024")); }},
        {"Nr.Protocolo", [](const QString &t) { return t == Protocolo; }},
    };
    for (const auto &caso : casos) {
        auto inteira = [&] {
            auto c = j.achaCelula(QStringLiteral("GradeMidias"), caso.aceita);
            return c && c->dados.value(QStringLiteral("inteira")).toBool()
                   && c->dados.value(QStringLiteral("cabe")).toBool() && tela.contains(c->retangulo());
        };
        for (int i = 0; i < 80 && !inteira(); ++i)
            j.clica(setaDireita);
        j.foto(QString::fromLatin1(caso.coluna));
        j.confere(inteira(), QStringLiteral("a célula de %1 inteira e larga o bastante para o texto na lista de mídias").arg(QLatin1String(caso.coluna)));
    }
}

} // namespace

TEST(JornadaTelaNotebook, AvisoDaTabelaNcmEColunasDoProtocoloComFontesDeInstalacaoLimpa)
{
    FontesDeInstalacaoLimpa fontes;
    confereTelaDeNotebook();
}

TEST(JornadaTelaNotebook, AvisoDaTabelaNcmEColunasDoProtocoloComFontesDoSistema)
{
    confereTelaDeNotebook();
}
