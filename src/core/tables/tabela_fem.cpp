/*
 * Looks up FEM margins, builds the paths of the two TabFEM.bin copies, imports the FEM table from
 * pipe-separated text and loads it at start. The import reads the chosen file through leLinhas and
 * keeps the current rows as bytes. It then empties cdsTabelaFEM and fills it with
 * ImportaTextoPipeParaDataSet, which is given the users' copy as the file to write. Only after
 * that succeeds is the published copy written. When the import fails, the kept bytes are loaded
 * back, so the rows in use stay. CarregaTabelaFEMInicial tries the users' copy before the
 * published one and stops at the first that loads.
 */
#include "tables/tabela_fem.h"

#include "base/arquivo_tabela.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "tables/importacao_pipe.h"
#include "util/codificacao.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

TParametrosFEM RetornaParametrosFEM(const Tabela &fem, const QString &codigoNcm)
{
    TParametrosFEM r;
    const int iCodigo = fem.indiceCampo(QStringLiteral("CD_NCM"));
    const int iAplicar = fem.indiceCampo(QStringLiteral("FL_APLICAR"));
    const int iMargem = fem.indiceCampo(QStringLiteral("PC_MVA"));
    // When any of the three fields is missing, the lookup answers existe false and MVA 0 without
    // searching.
    if (iCodigo < 0 || iAplicar < 0 || iMargem < 0)
        return r;
    // The most specific prefix comes first: for "01012100" the prefixes tried are "01012100",
    // "01012", "0101" and "01". A code shorter than a length gives its whole text, so the same
    // prefix may be tried more than once.
    for (int tamanho : {8, 5, 4, 2}) {
        const QString prefixo = codigoNcm.left(tamanho).trimmed();
        const int linha = fem.procura({QStringLiteral("CD_NCM")}, {prefixo}, OpcaoLocalizacao::SemCaixa);
        if (linha < 0)
            continue;
        const Registro registro = fem.registro(linha);
        // Only the exact text "Sim" answers; a row found with any other value is passed over and
        // the next shorter prefix is tried.
        if (registro.texto(iAplicar) == QLatin1String("Sim")) {
            r.existe = true;
            r.MVA = registro.real(iMargem);
            return r;
        }
    }
    return r;
}

QString PastaTabelasAtualizaveis(const Pastas &pastas)
{
    return pastas.arquivo(QStringLiteral("Tabelas_Atualizáveis"));
}

QString ArquivoTabFEMPublicada(const Pastas &pastas)
{
    return PastaTabelasAtualizaveis(pastas) + QStringLiteral("/TabFEM.bin");
}

QString ArquivoTabFEMUsuarios(const Pastas &pastas)
{
    return pastas.DirUsuarios() + QStringLiteral("/TabFEM.bin");
}

namespace {

// A real FEM table has a few thousand rows (about 1 MB of text); a file of
// this size made of the shortest rows imports within about 400 MB.
constexpr qint64 kTamanhoMaximoTexto = qint64(16) << 20;

bool leLinhas(const QString &caminho, QStringList &linhas, QString &erro)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho)
               + QStringLiteral(": ") + DescricaoErroArquivo(arquivo);
        return false;
    }
    // The size is checked after opening but before readAll, so an oversized file is never loaded
    // into memory.
    if (arquivo.size() > kTamanhoMaximoTexto) {
        erro = QStringLiteral("O arquivo ") + QDir::toNativeSeparators(caminho)
               + QStringLiteral(" é grande demais para ser importado como tabela FEM (mais de 16 MiB).");
        return false;
    }
    // decodificaTexto reads the bytes as UTF-8 when they are valid UTF-8, otherwise as
    // Windows-1252, so both kinds of export import alike.
    linhas = divideLinhas(decodificaTexto(arquivo.readAll()));
    return true;
}

ResultadoOperacao garantePasta(const QString &arquivo)
{
    const QString pasta = QFileInfo(arquivo).absolutePath();
    // mkpath also returns true when the folder already exists.
    if (QDir().mkpath(pasta))
        return ResultadoOperacao::sucesso();
    return ResultadoOperacao::falha(QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(pasta));
}

} // namespace

ResultadoImportacaoFEM ImportaTabFEMbin(ModuloDados &dm, const Pastas &pastas, Interacao &interacao,
                                        const QString &arquivo)
{
    ResultadoImportacaoFEM r;
    // An empty `arquivo` opens the dialog, starting at the published copy; a given path skips the
    // dialog.
    const QString origem =
        arquivo.isEmpty() ? interacao.escolheArquivoParaAbrir(QStringLiteral("Tabela FEM"), ArquivoTabFEMPublicada(pastas),
                                                              QStringLiteral("Todos arquivos (*.*)"))
                          : arquivo;
    // The dialog was cancelled: escolhido stays false and the table is not touched.
    if (origem.isEmpty()) {
        interacao.status(QString());
        return r;
    }
    r.escolhido = true;

    QStringList linhas;
    if (!leLinhas(origem, linhas, r.erro)) {
        interacao.mensagem(r.erro, QString(), TipoMensagem::Erro);
        interacao.status(QString());
        return r;
    }

    Tabela &fem = dm.cdsTabelaFEM;
    // The rows in use stay in force when the new text cannot be imported.
    const QByteArray anterior = SerializaTabela(fem);
    // The table is emptied before the import so the text fills a table with no rows.
    fem.cancela();
    fem.esvazia();

    OpcoesImportacaoPipe op;
    op.destino = DestinoPipe::TabelaFEM;
    op.interacao = &interacao;
    op.arquivoStatus = QDir::toNativeSeparators(origem);
    op.tabelaEstoque = &dm.cdsDadosEstoque;
    const QString usuarios = ArquivoTabFEMUsuarios(pastas);
    op.arquivoGravacao = usuarios;
    const ResultadoImportacaoPipe ri = ImportaTextoPipeParaDataSet(linhas, fem, false, op);
    // The users' copy is listed as written only when the pipe import reports success.
    if (ri.ok)
        r.arquivosGravados << usuarios;
    // The count is taken here and taken again after a restore, so it always reflects what the
    // table holds on return.
    r.linhas = fem.quantidadeTotal();

    if (ri.ok) {
        const QString publicada = ArquivoTabFEMPublicada(pastas);
        // The published copy comes second. A failure to create its folder or write it leaves ok
        // false, while the users' copy stays listed in arquivosGravados.
        ResultadoOperacao gravada = garantePasta(publicada);
        if (gravada)
            gravada = GravaArquivoTabela(fem, publicada);
        if (gravada) {
            r.arquivosGravados << publicada;
            r.ok = true;
            interacao.mensagem(QStringLiteral("Concluído!"));
        } else {
            r.erro = gravada.erro;
            interacao.mensagem(r.erro, QString(), TipoMensagem::Erro);
        }
    } else {
        // The content counts as invalid when the importer names a failing line, or when it was
        // neither cancelled nor gave a message, which is the no-rows case.
        r.conteudoInvalido = ri.linhaErro > 0 || (!ri.cancelado && ri.erro.isEmpty());
        if (ri.cancelado)
            r.erro = QStringLiteral("Importação cancelada.");
        else if (!ri.erro.isEmpty())
            r.erro = ri.erro;
        else
            r.erro = QStringLiteral("Nenhum registro foi importado!");
        // Only an importer message is shown here; a cancel or an empty result sets r.erro without
        // a message box.
        if (!ri.erro.isEmpty())
            interacao.mensagem(ri.erro, QString(), TipoMensagem::Erro);
        // The result of the restore is discarded; the row count is read again from whatever the
        // table holds afterwards.
        static_cast<void>(DesserializaTabela(fem, anterior, QStringLiteral("cdsTabelaFEM")));
        r.linhas = fem.quantidadeTotal();
    }
    interacao.status(QString());
    return r;
}

ResultadoCargaFEM CarregaTabelaFEMInicial(ModuloDados &dm, const Pastas &pastas)
{
    ResultadoCargaFEM r;
    for (const QString &arquivo : {ArquivoTabFEMUsuarios(pastas), ArquivoTabFEMPublicada(pastas)}) {
        if (!QFileInfo(arquivo).isFile())
            continue;
        const ResultadoOperacao lida = LeArquivoTabela(dm.cdsTabelaFEM, arquivo);
        if (lida) {
            r.carregada = true;
            r.arquivo = arquivo;
            break;
        }
        // Only the first read failure is kept. A later good copy sets carregada but leaves that
        // text in erro.
        if (r.erro.isEmpty())
            r.erro = lida.erro;
    }
    return r;
}

} // namespace quorvel
