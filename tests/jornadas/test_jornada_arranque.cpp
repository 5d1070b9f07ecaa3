// Start-up on a slow site: the checks of the main window's activation
// (connection, version document, published NCM table) must never hold the
// window; their results still arrive and are applied in order.
#include "gtest_qt.h"
#include "jornada.h"
#include "servidor_http.h"

#include "base/config_ini.h"
#include "base/pastas.h"
#include "online/enderecos.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::Controle;
using quorvel::teste::Jornada;
using quorvel::teste::RespostaHttp;
using quorvel::teste::ServidorHttp;

namespace {

const QString CaminhoDocumento =
    QStringLiteral("/empresas/substituicao_tributaria/apuracao_estoque/files/parametros_Apuracoes_ST.txt");
const QString CaminhoTabela =
    QStringLiteral("/empresas/substituicao_tributaria/apuracao_estoque/files/TabNCM.bin");
const QString TituloAtualizacao = QStringLiteral("Atualização de versão");

// Points the program's site at `base` in the data folder's CONFIG.ini.
void apontaSite(Jornada &j, const QString &base)
{
    QDir().mkpath(j.pastaDados());
    ConfigIni config{Pastas(j.pastaDados())};
    EnderecosOnline enderecos = EnderecosOnline::padrao();
    enderecos.site = base;
    GravaEnderecosOnline(enderecos, [&](const QString &secao, const QString &chave, const QString &valor) {
        config.gravaTexto(secao, chave, valor);
    });
}

QString textoDaMensagem(Jornada &j)
{
    const auto m = j.acha(QStringLiteral("qt_msgbox_label"));
    return m ? m->texto() : QString();
}

// The button `texto` of the window titled `titulo` (two modal windows, each
// with its own OK, may be up at once).
Controle botaoDaJanela(Jornada &j, const QString &titulo, const QString &texto)
{
    std::optional<Controle> achado;
    j.esperaQue([&] {
        for (const QJsonValue &jv : j.tela().value(QStringLiteral("janelas")).toArray()) {
            const QJsonObject janela = jv.toObject();
            if (janela.value(QStringLiteral("titulo")).toString() != titulo)
                continue;
            for (const QJsonValue &wv : janela.value(QStringLiteral("widgets")).toArray()) {
                const QJsonObject w = wv.toObject();
                if (w.value(QStringLiteral("classe")).toString() == QLatin1String("QPushButton")
                    && w.value(QStringLiteral("texto")).toString().remove(QLatin1Char('&')) == texto) {
                    achado = Controle{w, titulo};
                    return true;
                }
            }
        }
        return false;
    }, QStringLiteral("o botão \"%1\" da janela \"%2\"").arg(texto, titulo));
    return *achado;
}

} // namespace

// The site trickles the version document (one byte every 25 ms, a few
// seconds in all, within its deadline). While it comes, the window takes real
// input: the About window opens from the menu bar. The document's arrival is
// not held up by that window: the offer of the new version is asked while it
// is still open (a check waiting inside a nested event loop could only go on
// once the window opened above it was closed), naming the folder the
// installer would be saved in; "Não" ends the program after its message.
TEST(JornadaArranque, SiteLentoNaoPrendeAJanelaEAVersaoChegaDepois)
{
    ServidorHttp servidor;
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><parametros><quorvel>"
        "<arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao><versaoAtual>9.9.9.9</versaoAtual>"
        "<exibirMsgPre>N</exibirMsgPre><permitirVersaoAnterior>N</permitirVersaoAnterior>"
        "</quorvel></parametros>";
    servidor.define(CaminhoDocumento, RespostaHttp::gotejada(documento, 25));

    Jornada j;
    apontaSite(j, servidor.base());
    j.inicia();

    // The connection check came back and is shown; the document is still on
    // its way.
    j.esperaTexto(QStringLiteral("Disponível"));
    j.esperaQue([&] { return servidor.contagem(CaminhoDocumento) == 1; }, QStringLiteral("o pedido do documento"));
    j.confere(!j.achaJanela(TituloAtualizacao), QStringLiteral("a versão ainda não chegou"));

    // Real input, acted on while the check is pending: the About window.
    j.clica(j.esperaMenu(QStringLiteral("&Sobre")));
    j.esperaJanela(QStringLiteral("Sobre o programa"));
    j.confere(!j.achaJanela(TituloAtualizacao) && !j.acha(QStringLiteral("qt_msgbox_label")),
              QStringLiteral("a janela Sobre aberta antes de o documento chegar"));

    // The result arrives and is applied while the user is still in that
    // window: the offer of the new version.
    j.esperaQue([&] { return textoDaMensagem(j).startsWith(QStringLiteral("Senhor usuário,")); },
                QStringLiteral("a pergunta de atualização com a janela Sobre aberta"));
    j.confere(j.achaJanela(QStringLiteral("Sobre o programa")).has_value(),
              QStringLiteral("a janela Sobre ainda aberta"));
    const QString pergunta = textoDaMensagem(j);
    const QString pasta = QDir::toNativeSeparators(QDir(j.pastaDados()).filePath(QStringLiteral("Atualizacoes")));
    j.confere(pergunta.contains(QStringLiteral("favor instalar pelo arquivo <instalador_quorvel.exe> "
                                               "disponível na pasta <")
                                + pasta + QDir::separator() + QStringLiteral("versao-")),
              QStringLiteral("a pergunta nomeia a pasta do instalador: ") + pergunta);
    const QString nomePasta = pergunta.section(QStringLiteral("disponível na pasta <"), 1).section(QLatin1Char('>'), 0, 0);
    j.confere(QFileInfo(nomePasta).isDir(), QStringLiteral("a pasta nomeada existe: ") + nomePasta);
    j.confere(servidor.contagem(CaminhoDocumento) == 1, QStringLiteral("um só pedido do documento"));

    j.clica(botaoDaJanela(j, TituloAtualizacao, QStringLiteral("Não")));
    j.esperaQue([&] { return textoDaMensagem(j).startsWith(QStringLiteral("A atualização da versão é necessária")); },
                QStringLiteral("o aviso da recusa"));
    j.clica(botaoDaJanela(j, TituloAtualizacao, QStringLiteral("OK")));
    j.esperaQue([&] { return !j.acha(QStringLiteral("qt_msgbox_label")); }, QStringLiteral("o aviso fechado"));
    // The program ends once the About window, still open, is closed too.
    if (j.rodando() && j.achaJanela(QStringLiteral("Sobre o programa")))
        j.clica(botaoDaJanela(j, QStringLiteral("Sobre o programa"), QStringLiteral("OK")));
    EXPECT_EQ(j.esperaFim(), 0);
    EXPECT_EQ(servidor.contagem(CaminhoDocumento), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(j.pastaDados()).filePath(QStringLiteral("Atualizacoes"))))
        << "the folder named in the question goes with the refusal";
}
