/*
 * Turns pipe-separated NCM text into NCM rows and publishes them as
 * Tabelas_Atualizáveis/TabNCM.bin. GeraTabelaNcmDeTextoPipe lets the user pick the file, decodes
 * and splits it, and passes the lines to ImportaTextoPipeNcm. It then fills a separate Tabela only
 * to serialize it and check its size. The caller's table is filled and the file written only after
 * that check. Each failure after the choice goes through one lambda that clears the status and
 * shows the same error message.
 */
#include "tables/tabela_ncm_texto.h"

#include "base/arquivo_tabela.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "registry/identificadores.h"
#include "tables/arquivo_tabela_ncm.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

// The real nomenclature as text is about 3 MB; 8 MiB of the shortest rows
// imports within 600 MB.
constexpr qint64 kTamanhoMaximoTexto = qint64(8) << 20;

// Says which NCM row member a text column feeds; Ignorado keeps the column positions for names
// that are not NCM fields.
enum class CampoTexto { Ignorado, Codigo, Cest, Descricao, Fem };

CampoTexto campoDoNome(const QString &nome)
{
    // Names match after trimming and upper-casing, so " cd_ncm " counts as CD_NCM.
    const QString n = nome.trimmed().toUpper();
    if (n == QLatin1String("CD_NCM"))
        return CampoTexto::Codigo;
    if (n == QLatin1String("CD_CEST"))
        return CampoTexto::Cest;
    if (n == QLatin1String("DS_NCM"))
        return CampoTexto::Descricao;
    if (n == QLatin1String("FL_FEM"))
        return CampoTexto::Fem;
    return CampoTexto::Ignorado;
}

} // namespace

ResultadoOperacao ImportaTextoPipeNcm(const QStringList &linhas, LinhasNcm &saida)
{
    saida.clear();
    // No lines at all is success with no rows; the caller decides what an empty result means.
    if (linhas.isEmpty())
        return ResultadoOperacao::sucesso();
    std::vector<CampoTexto> campos;
    for (const QString &nome : linhas.first().split(QLatin1Char('|')))
        campos.push_back(campoDoNome(nome));

    for (int i = 1; i < linhas.size(); ++i) {
        const QString &linha = linhas.at(i);
        // Lines under 5 characters, blank ones included, are skipped but still counted in the line
        // numbers of messages.
        if (linha.size() < 5)
            continue;
        const QStringList valores = linha.split(QLatin1Char('|'));
        LinhaNcm l;
        // Only columns present in both the header and the line are read: extra values are ignored
        // and missing ones leave the member empty.
        const int n = static_cast<int>(std::min<qsizetype>(valores.size(), static_cast<qsizetype>(campos.size())));
        for (int c = 0; c < n; ++c) {
            const QString &v = valores.at(c);
            switch (campos[static_cast<size_t>(c)]) {
            case CampoTexto::Codigo: {
                const QString digitos = TiraMascara(v).trimmed();
                bool ok = false;
                // toLongLong accepts a sign, so a negative value is rejected here too; an empty
                // code fails to parse.
                const qlonglong numero = digitos.toLongLong(&ok);
                if (!ok || numero < 0) {
                    // A bad code clears the rows read so far, so the caller never gets a partial
                    // result.
                    saida.clear();
                    return ResultadoOperacao::falha(
                        QStringLiteral("'%1' não é um código NCM válido (linha %2)").arg(v).arg(i + 1));
                }
                // Zeros pad at the left to TamanhoCodigoNcm: 123 becomes "00000123". The width is
                // only a minimum, so a longer number stays whole and is caught below.
                l.codigo = QStringLiteral("%1").arg(numero, TamanhoCodigoNcm, 10, QLatin1Char('0'));
                if (l.codigo.size() > TamanhoCodigoNcm) {
                    saida.clear();
                    return ResultadoOperacao::falha(
                        QStringLiteral("'%1' tem mais de 8 dígitos (linha %2)").arg(v).arg(i + 1));
                }
                break;
            }
            case CampoTexto::Descricao:
                // Every hyphen is removed, whether a level dash or one inside the text.
                l.descricao = QString(v).remove(QLatin1Char('-'));
                break;
            case CampoTexto::Cest:
                l.cest = v;
                break;
            case CampoTexto::Fem:
                l.fem = v;
                break;
            case CampoTexto::Ignorado:
                break;
            }
        }
        saida.push_back(std::move(l));
    }
    return ResultadoOperacao::sucesso();
}

QString CaminhoTabelaNcmAtualizavel(const Pastas &pastas)
{
    return pastas.arquivo(QStringLiteral("Tabelas_Atualizáveis/TabNCM.bin"));
}

bool GeraTabelaNcmDeTextoPipe(Interacao &interacao, Tabela &tabela, const Pastas &pastas)
{
    const QString arquivo = interacao.escolheArquivoParaAbrir(
        QStringLiteral("Gera Tabela NCM - TabNCM.bin"), pastas.DirCorrente(),
        QStringLiteral("Arquivos texto (*.txt);;Todos os arquivos (*.*)"));
    if (arquivo.isEmpty()) {
        interacao.status(QString());
        return false;
    }
    // The table is emptied as soon as a file is chosen, so it stays empty after any later error.
    tabela.removeFiltro();
    tabela.esvazia();

    const auto erro = [&interacao]() {
        interacao.status(QString());
        interacao.mensagem(QStringLiteral("Errro detectado!"), QString(), TipoMensagem::Erro);
        return false;
    };
    QFile f(arquivo);
    // An unreadable file and one over 8 MiB fail the same way, before anything is read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTamanhoMaximoTexto)
        return erro();
    const QStringList linhas = divideLinhas(decodificaTexto(f.readAll()));
    f.close();

    interacao.status(QStringLiteral("Importando dados do arquivo ") + QFileInfo(arquivo).fileName() +
                     QStringLiteral("..."));
    LinhasNcm importadas;
    // A bad code ends with the generic message; the importer's own text is not shown.
    if (!ImportaTextoPipeNcm(linhas, importadas))
        return erro();
    interacao.status(QString());
    // An empty result writes nothing, so the published table is never replaced by an empty one.
    if (importadas.empty()) {
        interacao.mensagem(QStringLiteral("Nenhum registro foi importado!"));
        return false;
    }
    // A table file larger than every NCM reader accepts is never written:
    // it would replace the published table with one nobody can load.
    Tabela gravada;
    // The throwaway table lets the size be checked before the caller's table is filled; these same
    // bytes are the ones saved.
    DefineCamposTabelaNcm(gravada);
    PreencheTabelaNcm(gravada, importadas);
    const QByteArray bytes = SerializaTabela(gravada);
    if (bytes.size() > TamanhoMaximoArquivoTabelaNcm)
        return erro();
    PreencheTabelaNcm(tabela, importadas);

    const QString destino = CaminhoTabelaNcmAtualizavel(pastas);
    // The mkpath result is not checked; a folder that cannot be made shows up as a failed write.
    QDir().mkpath(QFileInfo(destino).path());
    if (!gravaArquivoSeguro(destino, bytes))
        return erro();
    interacao.mensagem(QStringLiteral("Concluído!"));
    return true;
}

} // namespace quorvel
