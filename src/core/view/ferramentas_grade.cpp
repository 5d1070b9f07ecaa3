/*
 * Implements the grid pop-up tools over a Tabela: pipe-separated export, sort toggle, equality
 * filter, row count and column sum. Every message, confirmation and file choice goes through
 * Interacao, so nothing here opens a window itself. Restauracao is a scope guard used by the
 * export and the count: it disables the table's controls and bookmarks the row on construction,
 * and on destruction returns to that row and re-enables the controls, so early returns restore
 * too. campoValido guards each tool that takes a column index, which turns away the -1 of a column
 * without a data field.
 */
#include "view/ferramentas_grade.h"

#include "base/interacao.h"
#include "base/tabela.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

const QString ErroExportacao = QStringLiteral("Ocorreu um erro ao tentar exportar os dados atuais!");

namespace {

// Re-enables the table's controls and returns to a row whatever happens.
class Restauracao
{
public:
    // The bookmark is taken before the controls are disabled; the destructor returns to it.
    explicit Restauracao(Tabela &t) : m_t(t), m_marcador(t.marcador()) { m_t.desabilitaControles(); }
    ~Restauracao()
    {
        // A negative bookmark is never returned to; the controls are re-enabled either way.
        if (m_voltar && m_marcador >= 0)
            m_t.vaiParaMarcador(m_marcador);
        m_t.habilitaControles();
    }
    // After this call the destructor still re-enables the controls but leaves the table on
    // whatever row the caller moved it to.
    void naoVolta() { m_voltar = false; }

private:
    Tabela &m_t;
    Marcador m_marcador;
    bool m_voltar = true;
};

bool campoValido(const Tabela &t, int campo)
{
    return campo >= 0 && campo < t.quantidadeCampos();
}

} // namespace

// ---------------------------------------------------------------------------
// Pipe-separated export

QString LinhaTitulosCSV(const Tabela &tabela)
{
    QString linha;
    // Each visible label ends with '|', so the header has a trailing separator; a table with no
    // visible field gives an empty line.
    for (const Campo &c : tabela.campos())
        if (c.visivel)
            linha += c.rotuloOuNome() + QLatin1Char('|');
    return linha;
}

QString LinhaValoresCSV(const Tabela &tabela, int linha)
{
    const Registro r = tabela.registro(linha);
    QString s;
    for (int i = 0; i < tabela.quantidadeCampos(); ++i) {
        const Campo &c = tabela.campo(i);
        if (!c.visivel)
            continue;
        QString v = r.textoExibicao(i);
        // Example: "A;B" is written as "A!B".
        v.replace(QLatin1Char(';'), QLatin1Char('!'));
        // A long number kept as text (a CNPJ, an EAN) stays text in a spreadsheet.
        if (c.tipo == TipoCampo::Texto && v.size() > 12 && v.at(0).isDigit())
            v.prepend(QLatin1Char('\''));
        s += v + QLatin1Char('|');
    }
    return s;
}

ResultadoExportacaoCsv ExpCSV(Tabela &tabela, const QString &arquivo, Interacao &interacao)
{
    TarefaLonga tarefa(interacao);
    QStringList linhas;
    // Room for the header plus one line per row.
    linhas.reserve(tabela.quantidade() + 1);
    linhas << LinhaTitulosCSV(tabela);
    bool cancelado = false;
    {
        // The guard lives only in this block, so the row and the controls are restored before the
        // file is written, even when the write then fails.
        Restauracao restaura(tabela);
        tabela.primeiro();
        bool pedidoAnterior = false;
        const int n = tabela.quantidade();
        // The cancel check follows the append, so a confirmed cancel keeps the row just read; with
        // 10 rows and a Sim during row 3, the file holds the header and 3 rows.
        for (int i = 0; i < n && !cancelado; ++i) {
            linhas << LinhaValoresCSV(tabela, i);
            // One question per request: a refused request is not asked again
            // until the key is released.
            const bool pedido = interacao.cancelamentoPedido();
            // Asks only on the change from no request to a request; a held key asks once, and
            // after a Nao the key must be released before it can ask again.
            if (pedido && !pedidoAnterior)
                cancelado = interacao.confirma(QStringLiteral("Confirma cancelamento?"),
                                               QStringLiteral("Interrupção de Tarefa"), Botao::Nao);
            pedidoAnterior = pedido;
        }
    }
    ResultadoExportacaoCsv r;
    // Complete or partial, the lines are encoded to Windows-1252 and written; on failure the error
    // is returned and no message is shown here.
    const ResultadoOperacao gravado = gravaArquivoSeguro(arquivo, codificaLinhasWindows1252(linhas));
    if (!gravado) {
        r.erro = gravado.erro;
        return r;
    }
    r.ok = true;
    const QFileInfo info(arquivo);
    if (cancelado)
        interacao.mensagem(QStringLiteral("Tarefa cancelada pelo usuário!\nArquivo salvo parcialmente."));
    else
        interacao.mensagem(QStringLiteral("Dados exportados com sucesso para: \n\n")
                           + QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'))
                           + QStringLiteral("\n") + QStringLiteral("como ") + info.fileName());
    return r;
}

QString NomeArquivoCSV(const QString &escolhido)
{
    const QString nome = QFileInfo(escolhido).fileName();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString extensao = ponto >= 0 ? nome.mid(ponto) : QString();
    // Only the file name's last dot counts, so dots in directories are ignored and the test is
    // case-sensitive: "dir.v/dados" gives "dir.v/dados.csv".
    return extensao == QLatin1String(".csv") ? escolhido : escolhido + QStringLiteral(".csv");
}

bool ExportaGradeParaCSV(Tabela &tabela, Interacao &interacao, const QString &caminhoSugerido)
{
    const QString escolhido = interacao.escolheArquivoParaSalvar(
        QStringLiteral("Exportar para arquivo .CSV"), caminhoSugerido,
        QStringLiteral("Arquivos CSV (*.csv);;Todos os arquivos (*)"));
    // An empty name means the save dialog was cancelled; nothing is shown.
    if (escolhido.isEmpty())
        return false;
    // ExpCSV shows nothing when the write fails, so the generic error is shown here.
    if (!ExpCSV(tabela, NomeArquivoCSV(escolhido), interacao).ok) {
        interacao.mensagem(ErroExportacao, QString(), TipoMensagem::Erro);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sort

bool Classificar(Tabela &tabela, int campo, Interacao &interacao)
{
    if (!campoValido(tabela, campo)) {
        interacao.mensagem(QStringLiteral("Classificação não aplicável a esta coluna!"));
        return false;
    }
    const Campo &c = tabela.campo(campo);
    const QString asc = c.nome + QStringLiteral("_ASC");
    const QString desc = c.nome + QStringLiteral("_DESC");
    // Example: with "PRECO_ASC" current the target is "PRECO_DESC"; with any other current index,
    // including "PRECO_DESC" or none, it is "PRECO_ASC".
    const QString alvo = tabela.indiceAtual() == asc ? desc : asc;
    // Each index is created once and left in the table, so later toggles only switch the current
    // index.
    if (!tabela.existeIndice(alvo)) {
        DefinicaoIndice d;
        d.nome = alvo;
        d.campos = QStringList{c.nome};
        d.descendente = alvo == desc;
        tabela.adicionaIndice(d);
    }
    if (!tabela.defineIndiceAtual(alvo)) {
        interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar classificar a coluna ") + c.rotuloOuNome(),
                           QString(), TipoMensagem::Erro);
        return false;
    }
    return true;
}

bool ClassificarColunaAtual(Tabela &tabela, int campo, Interacao &interacao)
{
    if (!campoValido(tabela, campo)) {
        interacao.mensagem(QStringLiteral("Classificação não aplicável a esta coluna!"));
        return false;
    }
    // The current index is cleared before the indexes are removed, then the table is ordered by
    // the one field and moved to its first row.
    tabela.desabilitaControles();
    tabela.defineIndiceAtual(QString());
    tabela.removeIndices();
    tabela.defineOrdem({tabela.campo(campo).nome});
    tabela.primeiro();
    tabela.habilitaControles();
    return true;
}

// ---------------------------------------------------------------------------
// Filter

bool Filtrar(Tabela *tabela, int campo, Interacao &interacao, const PedeValorFiltro &pedeValor)
{
    if (!tabela) {
        interacao.mensagem(QStringLiteral("Nenhum DataSet definido para esta grade!"));
        return false;
    }
    if (tabela->vazia()) {
        interacao.mensagem(QStringLiteral("Tabela vazia!"));
        return false;
    }
    if (!campoValido(*tabela, campo)) {
        interacao.mensagem(QStringLiteral("Filtro não aplicável a esta coluna!"));
        return false;
    }
    // The prompt starts from the current row's value; a value of only blanks is refused.
    const QString atual = tabela->texto(campo);
    if (atual.trimmed().isEmpty()) {
        interacao.mensagem(QStringLiteral("Filtro não aplicável! sem valor no campo"));
        return false;
    }
    const Campo &c = tabela->campo(campo);
    const QString nome = c.rotuloOuNome();
    QString valor = atual;
    // A missing callback or a cancelled prompt ends with false and no message.
    if (!pedeValor
        || !pedeValor(QStringLiteral("Pesquisa de ") + nome, QStringLiteral("Informe conteúdo para: ") + nome,
                      valor))
        return false;
    QVariant chave;
    switch (c.tipo) {
    case TipoCampo::Texto:
        chave = valor;
        break;
    case TipoCampo::Inteiro:
    case TipoCampo::Flutuante: {
        // Numbers are read with a comma decimal; for an integer field the value is rounded, so
        // "12,6" filters on 13 and "2,5" on 3.
        const std::optional<Decimal> d = Decimal::deTexto(QStringView(valor), QLatin1Char(','));
        if (!d) {
            interacao.mensagem(QStringLiteral("Conteúdo inválido para o filtro: ") + valor);
            return false;
        }
        if (c.tipo == TipoCampo::Inteiro)
            chave = qint64(qRound64(d->paraDouble()));
        else
            chave = d->paraDouble();
        break;
    }
    default:
        interacao.mensagem(QStringLiteral("Filtro não aplicável a esta coluna!"));
        return false;
    }
    Filtro f = Filtro::igual(c.nome, chave);
    // The description keeps the text as typed, not the converted key.
    f.descricao = c.nome + QStringLiteral(" = ") + valor;
    tabela->defineFiltro(f);
    return true;
}

void DesfazerFiltro(Tabela &tabela)
{
    // Removing the filter is only asked of a filtered table.
    if (tabela.filtrado())
        tabela.removeFiltro();
}

// ---------------------------------------------------------------------------
// Count and sum

void ContarRegistros(Tabela &tabela, Interacao &interacao)
{
    if (tabela.vazia())
        return;
    // The move to the last row happens under the guard, so the row the user was on is restored
    // after the count is shown.
    Restauracao restaura(tabela);
    tabela.ultimo();
    interacao.mensagem(QStringLiteral("Quantidade atual de registros: ") + QString::number(tabela.quantidade()));
}

QString FormataSomaColuna(const Decimal &soma)
{
    QString t = soma.formata(4, true);
    // Zeros are trimmed only when a decimal comma exists, so "10" keeps its zero; "1.234,5000"
    // gives "1.234,5" and "7,0000" gives "7," and then "7".
    while (t.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char(',')))
        t.chop(1);
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

std::optional<Decimal> SomarColuna(Tabela &tabela, int campo, Interacao &interacao)
{
    // The column and type checks come before the empty check, so an empty table with a text column
    // still gets the message.
    if (!campoValido(tabela, campo) || !tipoNumerico(tabela.campo(campo).tipo)) {
        interacao.mensagem(QStringLiteral("Aplicável somente a campos númericos"));
        return std::nullopt;
    }
    if (tabela.vazia())
        return std::nullopt;
    const Campo &c = tabela.campo(campo);
    Decimal soma;
    // No Restauracao here: the controls are re-enabled by hand and the table is left past its last
    // row (ultimo, then proximo).
    tabela.desabilitaControles();
    const int n = tabela.quantidade();
    for (int i = 0; i < n; ++i) {
        const Registro r = tabela.registro(i);
        // Null values are skipped, not counted as zero.
        if (r.nulo(campo))
            continue;
        // Integers add exactly; each real is rounded to 4 places before adding, so 0.1 and 0.2 sum
        // to 0,3 rather than a binary remainder.
        if (c.tipo == TipoCampo::Inteiro)
            soma += Decimal(static_cast<long long>(r.inteiro(campo)));
        else
            soma += Decimal::deDouble(r.real(campo)).arredondado(4);
    }
    tabela.ultimo();
    tabela.proximo();
    tabela.habilitaControles();
    interacao.mensagem(QStringLiteral("Soma do campo ") + c.rotuloOuNome() + QStringLiteral(" é :")
                       + QStringLiteral("\n") + FormataSomaColuna(soma));
    return soma;
}

} // namespace quorvel
