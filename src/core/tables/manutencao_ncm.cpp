/*
 * Loads, extends and saves the management copy of the NCM table, with every dialog going through
 * an Interacao. CriaTabelaManutencaoNcm defines the fields and a code index that ignores case.
 * CarregaTabelaManutencaoNcm calls it, fills the table from a download or from the installed file,
 * and returns the row count after loading. ImportaListaNcm reads a semicolon-separated text list,
 * builds a map from code prefix to description, and appends every eight-digit code that is missing
 * from both the NCM index and the table. GeraArquivoBinarioManutencaoNcm refuses to save when the
 * current count is below the count from loading; otherwise it writes the table to the installed
 * file path.
 */
#include "tables/manutencao_ncm.h"

#include "base/arquivo_tabela.h"
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "tables/busca_ncm.h"
#include "util/codificacao.h"
#include "util/fun_string.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace quorvel {

namespace {

// Passed to DefineCamposTabelaNcm as the DS_NCM size. It is larger than the 300 of
// TamanhoDescricaoNcm, which leaves room for descriptions joined from several groups.
constexpr int kTamanhoDescricaoManutencao = 500;
// Byte limit for list files. escolheLista rejects larger files by their size, and leLinhas still
// reads at most one byte more than this, so a file that grows after the check stays bounded.
constexpr qint64 kTamanhoMaximoLista = 10000000;
// The first line is compared after trimming and upper-casing, so " cd_ncm;ds_ncm " also matches.
const QString kCabecalhoLista = QStringLiteral("CD_NCM;DS_NCM");

// The lines of a text file, or nothing when it cannot be read.
bool leLinhas(const QString &caminho, QStringList &linhas)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    linhas = divideLinhas(decodificaTexto(f.read(kTamanhoMaximoLista + 1)));
    return true;
}

// Code of a list line: the digits of the part before the first ";".
QString codigoDaLinha(const QString &linha)
{
    const qsizetype p = linha.indexOf(QLatin1Char(';'));
    // A line without ";" is taken whole, so a line holding only a code still yields its digits.
    return RetornaSomenteDigitos(p < 0 ? linha : linha.left(p));
}

// Description of a list line: the text after the first ";" up to the next.
QString descricaoDaLinha(const QString &linha)
{
    const qsizetype p = linha.indexOf(QLatin1Char(';'));
    if (p < 0)
        return QString();
    const qsizetype q = linha.indexOf(QLatin1Char(';'), p + 1);
    // Examples: "0102;Bovinos;x" and "0102;Bovinos" both give "Bovinos", and "0102;" gives an
    // empty string.
    return q < 0 ? linha.mid(p + 1) : linha.mid(p + 1, q - p - 1);
}

} // namespace

void CriaTabelaManutencaoNcm(Tabela &tabela)
{
    // The loop at the end makes every field writable and visible, whatever DefineCamposTabelaNcm
    // left them as.
    DefineCamposTabelaNcm(tabela, kTamanhoDescricaoManutencao);
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("cdsTabelaNCMIndex1");
    indice.campos = QStringList{QStringLiteral("CD_NCM")};
    indice.semCaixa = true;
    tabela.adicionaIndice(indice);
    tabela.defineFiltroSemCaixa(true);
    for (const QString &nome : tabela.nomesCampos()) {
        tabela.defineSomenteLeitura(nome, false);
        tabela.defineVisivel(nome, true);
    }
}

int CarregaTabelaManutencaoNcm(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                               const FuncaoDownload &download, const QString &url)
{
    interacao.status(QStringLiteral("Carregando dados..."));
    CriaTabelaManutencaoNcm(tabela);
    const QString baixada = pastas.arquivo(QStringLiteral("TabNCM.bin"));
    // The && chain skips the download when there is no function or no url. A failed download, or a
    // downloaded file that CarregaArquivoTabelaNcm cannot load, falls through to the installed
    // file.
    bool carregada = download && !url.isEmpty() && download(url, baixada) &&
                     CarregaArquivoTabelaNcm(tabela, baixada);
    if (!carregada) {
        const QString instalada = CaminhoTabelaNcmInstalada(pastas);
        if (!QFileInfo::exists(instalada))
            interacao.mensagem(QStringLiteral("Dados não localizados!"), QString(), TipoMensagem::Aviso);
        else if (!(carregada = CarregaArquivoTabelaNcm(tabela, instalada).ok))
            interacao.mensagem(QStringLiteral("Não foi possível carregar a tabela de NCM!"), QString(),
                               TipoMensagem::Erro);
    }
    // This status is shown whether or not loading succeeded.
    interacao.status(QStringLiteral("Para importar de um arquivo-texto selecione a guia <Importar-NCM>"));
    if (!carregada)
        return -1;
    interacao.mensagem(QStringLiteral("Tabela NCM carregada!\n\nAdicione o códigos NCM faltosos, gere o arquivo "
                                      "TabNCM.bin.\n\nAcesse a opção de ajuda para orientações gerais sobre esta "
                                      "manutenção."));
    // This is the initial count that GeraArquivoBinarioManutencaoNcm later compares against.
    return tabela.quantidadeTotal();
}

namespace {

// Asks for the list file until one is a ".txt" of an acceptable size whose
// first line is the expected header; false when the user gives up.
bool escolheLista(Interacao &interacao, const QString &pastaInicial, QStringList &linhas)
{
    // Loops until a file passes every check or the dialog is cancelled, which gives an empty name.
    // Each rejection shows its own warning and then reopens the dialog.
    for (;;) {
        const QString arquivo = interacao.escolheArquivoParaAbrir(QStringLiteral("Importar de uma lista de NCM"),
                                                                  pastaInicial,
                                                                  QStringLiteral("Arquivos texto (*.txt)"));
        if (arquivo.isEmpty())
            return false;
        const QFileInfo info(arquivo);
        // The suffix is lower-cased, so "LISTA.TXT" passes. A name without a suffix yields "." and
        // is rejected.
        if (QStringLiteral(".") + info.suffix().toLower() != QLatin1String(".txt")) {
            interacao.mensagem(QStringLiteral("Arquivo deve ser do tipo texto (.txt)!"), QString(), TipoMensagem::Aviso);
            continue;
        }
        if (info.size() > kTamanhoMaximoLista) {
            interacao.mensagem(QStringLiteral("Tamanho do arquivo excede um tamanho aceitável para este propósito!"),
                               QString(), TipoMensagem::Aviso);
            continue;
        }
        linhas.clear();
        // linhas is cleared first, so lines from an earlier rejected file never remain when the
        // loop moves to a new file.
        if (!leLinhas(arquivo, linhas) || linhas.isEmpty() || linhas.first().trimmed().toUpper() != kCabecalhoLista) {
            interacao.mensagem(QStringLiteral("A primeira linha deve corresponder à expressão: CD_NCM;DS_NCM"),
                               QString(), TipoMensagem::Aviso);
            continue;
        }
        return true;
    }
}

// The group table: the first description of every code, whatever its length.
QHash<QString, QString> gruposDaLista(const QStringList &linhas)
{
    QHash<QString, QString> grupos;
    // Starts at 1 to skip the header line. The first description wins: with "01;A" and then
    // "01;B", group "01" maps to "A". Codes of any length are kept, so "01" and "0102" become
    // group entries.
    for (int i = 1; i < linhas.size(); ++i) {
        const QString &linha = linhas.at(i);
        if (linha.isEmpty())
            continue;
        const QString codigo = codigoDaLinha(linha);
        if (!codigo.isEmpty() && !grupos.contains(codigo))
            grupos.insert(codigo, descricaoDaLinha(linha));
    }
    return grupos;
}

// A code's description made of its groups' descriptions (prefixes of 2, 4,
// 5, 6, 7 and 8 characters), each once.
QString descricaoPelosGrupos(const QString &codigo, const QHash<QString, QString> &grupos)
{
    // Example: for "01022190" with "01" mapped to "Animais", "0102" to "Bovinos" and "01022190" to
    // "Outros", the result is "Animais Bovinos Outros". A prefix of 3 is never looked up. A group
    // text already found as a substring of the text built so far is skipped.
    static const int prefixos[] = {2, 4, 5, 6, 7, 8};
    QString descricao;
    for (const int tamanho : prefixos) {
        const auto g = grupos.constFind(codigo.left(tamanho));
        if (g == grupos.constEnd() || g->isEmpty() || descricao.contains(*g))
            continue;
        if (!descricao.isEmpty())
            descricao += QLatin1Char(' ');
        descricao += *g;
    }
    return descricao.trimmed();
}

} // namespace

ResultadoImportacaoListaNcm ImportaListaNcm(Interacao &interacao, Tabela &tabela, const IndiceNcm &tabelaNcm,
                                            const QString &pastaInicial)
{
    TarefaLonga tarefa(interacao);
    ResultadoImportacaoListaNcm r;
    // Declining here returns r with executada still false. Both questions default to No.
    if (!interacao.confirma(
            QStringLiteral("A importação requer um arquivo com a seguinte formatação:\n\n1. a primeira linha deve "
                           "conter os títulos das colunas Ex: CD_NCM;DS_NCM \n\n2. as inhas seguintes devem conter os "
                           "respectivos conteúdos Ex:01022190;Outros (Animais vivos da espécie bovina)\n\nDeseja "
                           "continuar?"),
            QStringLiteral("Importar de uma lista de NCM"), Botao::Nao))
        return r;

    // The "IndexCodigo" index is added and made current before a file is chosen, so it stays in
    // place even when the user cancels afterwards.
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("IndexCodigo");
    indice.campos = QStringList{QStringLiteral("CD_NCM")};
    tabela.adicionaIndice(indice);
    tabela.defineIndiceAtual(indice.nome);

    QStringList linhas;
    if (!escolheLista(interacao, pastaInicial, linhas))
        return r;
    if (!interacao.confirma(QStringLiteral("Confirmar importação?"), QStringLiteral("Importar NCM"), Botao::Nao))
        return r;
    // executada is set only after both confirmations. The caller can therefore tell an import that
    // ran, even with nothing imported, from one that was abandoned.
    r.executada = true;

    interacao.status(QStringLiteral("Preparando tabela de grupos de NCM..."));
    const QHash<QString, QString> grupos = gruposDaLista(linhas);

    interacao.status(QStringLiteral("Pesquisando códigos não cadastrados..."));
    // Starts with the codes already in the table, trimmed and upper-cased. Each imported code is
    // added as well, so a code repeated in the list is inserted only once.
    QSet<QString> naManutencao;
    const int iCodigo = tabela.indiceCampo(QStringLiteral("CD_NCM"));
    const int iDescricao = tabela.indiceCampo(QStringLiteral("DS_NCM"));
    for (int i = 0; i < tabela.quantidadeTotal(); ++i)
        naManutencao.insert(tabela.registroArmazenado(i).texto(iCodigo).trimmed().toUpper());

    // total leaves out the header, so progress runs from 1 to total.
    const qint64 total = linhas.size() - 1;
    for (int i = 1; i < linhas.size(); ++i) {
        interacao.progresso(i, total);
        // A cancel request takes effect only after the user confirms it. The loop then breaks, and
        // the closing message below still reports the counts so far.
        if (interacao.cancelamentoPedido() &&
            interacao.confirma(QStringLiteral("Confirma cancelamento?"), QStringLiteral("Interrupção de Tarefa"),
                               Botao::Nao)) {
            r.cancelada = true;
            break;
        }
        const QString &linha = linhas.at(i);
        const QString codigo = codigoDaLinha(linha);
        // Examples: "0102219;X" has 7 digits and is ignored. "01022190 Outros" has no ";" and is
        // also ignored. A blank line counts as ignored here, although gruposDaLista skips blank
        // lines silently.
        if (!linha.contains(QLatin1Char(';')) || codigo.size() != 8) {
            ++r.ignorados;
            continue;
        }
        // Codes already known in either place are skipped and counted neither as imported nor as
        // ignored.
        if (tabelaNcm.localiza(codigo) >= 0 || naManutencao.contains(codigo))
            continue;
        const QString descricao = descricaoPelosGrupos(codigo, grupos);
        // A code for which no prefix has a description is skipped and not counted.
        if (descricao.isEmpty())
            continue;
        tabela.acrescenta();
        tabela.defineTexto(iCodigo, codigo);
        tabela.defineTexto(iDescricao, descricao);
        // When posta fails, the pending row is cancelled and the code stays out of naManutencao,
        // so a later line with the same code tries again.
        if (!tabela.posta()) {
            tabela.cancela();
            continue;
        }
        naManutencao.insert(codigo);
        ++r.importados;
    }
    // Resets the progress bar and clears the status once the loop ends, whether it finished or was
    // cancelled.
    interacao.progresso(0, 0);
    interacao.status(QString());

    // The short message appears only when nothing was imported and no line was ignored.
    if (r.importados == 0 && r.ignorados == 0)
        interacao.mensagem(QStringLiteral("Importação concluída!\n\nNenhum registro importado. Acesse ajuda para mais "
                                          "informações de como fazer manutenção nesta tabela"));
    else
        interacao.mensagem(QStringLiteral("Importação concluída!\n\n") + QString::number(r.importados) +
                           QStringLiteral(" registros importados.") + QStringLiteral("\n") +
                           QString::number(r.ignorados) + QStringLiteral(" linhas ignoradas") +
                           QStringLiteral("\n\n") +
                           QStringLiteral("Para gerar o arquivo binário para disponibilizar aos usuários, clique em "
                                          "<Gerar arquivo binario>") +
                           QStringLiteral("\n\n") +
                           QStringLiteral("Acesse ajuda para mais informações de como fazer manutenção nesta tabela"));
    return r;
}

bool GeraArquivoBinarioManutencaoNcm(Interacao &interacao, Tabela &tabela, int quantidadeInicial,
                                     const Pastas &pastas, const ConfigIni &config, const QDate &hoje)
{
    // The filter is removed before the rows are counted and saved.
    tabela.removeFiltro();
    const int quantidade = tabela.quantidadeTotal();
    // Only a drop below the loaded count is refused. For example, 10,000 rows loaded and 9,998 now
    // is refused, while 10,000 or more goes on.
    if (quantidade < quantidadeInicial) {
        interacao.mensagem(QStringLiteral("Inconsistência detectada nesta tabela NCM!\n\nQuantidade atual de registros "
                                          "menor que a quantidade inicialmente carregada"),
                           QString(), TipoMensagem::Aviso);
        return false;
    }
    const QString titulo = QStringLiteral("Tabela NCM");
    // When DataTabNCM is before hoje, the plain question is asked. When it is today or later, the
    // warning quotes today's date and the current count. Both questions default to No.
    const bool sim =
        config.DataTabNCM() < hoje
            ? interacao.confirma(QStringLiteral("Confirma geração da Tabela de Códigos NCM?"), titulo, Botao::Nao)
            : interacao.confirma(QStringLiteral("Detectada uma atualização realizada na data de hoje (") +
                                     hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(")") +
                                     QStringLiteral("\n\n") + QStringLiteral("Quantidade atual de registros: ") +
                                     QString::number(quantidade) + QStringLiteral("\n\n") +
                                     QStringLiteral("Deseja acontinuar mesmo assim?"),
                                 titulo, Botao::Nao);
    if (!sim)
        return false;
    // Creates the DirBIN folder, and any missing parents, before writing, so a folder that is not
    // there yet does not make the save fail.
    QDir().mkpath(pastas.DirBIN());
    if (!GravaArquivoTabela(tabela, CaminhoTabelaNcmInstalada(pastas))) {
        interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar gerar o arquivo binário!"), QString(),
                           TipoMensagem::Erro);
        return false;
    }
    interacao.mensagem(QStringLiteral(
        "Arquivo binário gravado em \n\n(pasta do aplicativo)...\\Arquivos_BIN\\TabNCM.bin\n\n com sucesso.\n\n"
        "Para que todos os usuários acessem as atualizações realizadas nesta tabela NCM é necessario que o arquivo "
        "gerado <(pasta do aplicativo)\\Arquivos_BIN\\TabNCM.bin> seja copiado para o seguinte endereço da intranet: "
        ".../empresas/substituicao_tributaria/apuracao_estoque/files/\n\nUse a opção de <Ajuda> para obter as "
        "orientações sobre como disponibilizar esse arquivo para uso geral do aplicativo."));
    return true;
}

} // namespace quorvel
