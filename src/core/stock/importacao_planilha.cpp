/*
 * Imports one worksheet of a spreadsheet file into the stock table and keeps the page state that
 * drives it. LocalizaArquivoExcel picks the file, refuses other extensions and lists the
 * worksheets, then either imports at once or waits for a choice that ImportaPlanilhaSelecionada
 * later uses. importa checks the file and selection and runs ImportacaoDaPlanilha: it reads the
 * sheet into the preview, checks headers, row count and size, snapshots the table, empties it,
 * checks every cell, then writes and loads the stock text file. The page (m_pagina) holds the
 * preview, sheet list, report lines and button flags across these calls.
 * ResultadoImportacaoPlanilha gathers the outcome.
 */
#include "stock/importacao_planilha.h"

#include "base/arquivo_tabela.h"
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/versao.h"
#include "stock/arquivo_estoque.h"
#include "stock/planilha_fonte.h"
#include "stock/visibilidade_campos.h"
#include "tables/busca_ncm.h"
#include "tables/importacao_pipe.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>

namespace quorvel {

namespace {

// Hidden while an import runs (executa) and shown again in conclui, so the header checks never
// demand it and defineColunas never maps it.
const QString kRegistro = QStringLiteral("NR_REGISTRO");
const QString kAjuda = QStringLiteral("Veja instruções de preparação da planilha no tópico <OBTENDO OS DADOS A "
                                      "PARTIR DE UMA PLANILHA DO EXCEL> da opção de ajuda");
const QString kDesacordo = QStringLiteral(" está em desacordo com a formatação estabelecida no manual. As colunas "
                                          "abaixo são esperadas na primeira linha da planilha, para a ");

QString referenciaFinalidade(const EmpresaEstoque &empresa)
{
    // Purpose "1" names the company's payment modality; any other purpose names its purpose
    // description. Only the two header refusal messages use it.
    if (empresa.finalidade() == QLatin1String("1"))
        return QStringLiteral("modalidade de pagamento: ") + empresa.DS_MODALIDADE;
    return QStringLiteral("finalidade: ") + empresa.DS_FINALIDADE;
}

// The sheet row number as the cell report shows it: right-aligned in six
// characters, a longer number cut to its first six.
QString numeroLinha(int linhaPlanilha)
{
    // For example, row 12 gives four spaces then "12", and 1234567 gives "123456".
    return QString::number(linhaPlanilha).rightJustified(6, QLatin1Char(' '), true);
}

// Without a copy: a long text shared by many cells is looked at in place.
bool branco(const QString &texto)
{
    // A text of only spaces counts as blank; confereCelulas also uses this as the predicate for a
    // whole empty row.
    return QStringView(texto).trimmed().isEmpty();
}

// Only the digits, "," and "." of a text.
QString digitosESeparadores(const QString &texto)
{
    // For example, "R$ 1.234,50" gives "1.234,50", and "abc" gives an empty text.
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == ',' || u == '.')
            r += c;
    }
    return r;
}

// Digits with at most one decimal comma and at least one digit.
bool numeroComVirgula(const QString &texto)
{
    // An empty text fails because it has no digits. For example, "12,5" and ",5" pass, while
    // "1,2,3" and "," fail.
    int digitos = 0;
    int virgulas = 0;
    for (QChar c : texto) {
        if (c == QLatin1Char(','))
            ++virgulas;
        else if (c.unicode() >= '0' && c.unicode() <= '9')
            ++digitos;
        else
            return false;
    }
    return digitos > 0 && virgulas <= 1;
}

// A cell value as it goes into a line of the stock text file: a "|" would
// shift the later columns and a line break would split the item.
QString valorParaLinha(const QString &texto, bool descricao)
{
    // Only the DS_PRODMERC column gets the description cleaning before the separator checks.
    QString v = descricao ? RetornaLimpaDescricaoNCM(texto) : texto;
    // The test lets the usual case, with none of these characters, skip all four replacements.
    if (v.contains(QLatin1Char('|')) || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'))) {
        // "\r\n" goes first so a Windows line break becomes one space, not two.
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A visible character takes the place of "|", so the value keeps its text without ending
        // the column.
        v.replace(QLatin1Char('|'), QChar(0x00A6));
    }
    return v;
}

// A cell's text as it may go into the stock text or the cell report: cut to
// the field's size (the table keeps no more), a number's text trimmed and
// cut to TamanhoTextoNumeroPlanilha.
QString textoCortado(const QString &texto, const Campo &campo)
{
    // For example, a 15-character text in a field of effective size 10 keeps its first 10
    // characters.
    if (campo.tipo == TipoCampo::Texto)
        return texto.size() > campo.tamanhoEfetivo() ? texto.left(campo.tamanhoEfetivo()) : texto;
    // A short number text is returned untrimmed; later filters such as digitosESeparadores drop
    // its spaces anyway.
    if (texto.size() <= TamanhoTextoNumeroPlanilha)
        return texto;
    return QStringView(texto).trimmed().left(TamanhoTextoNumeroPlanilha).toString();
}

// "100.000"
QString comMilhar(qint64 n)
{
    // Dots go in from the right every three digits. For example, 1234567 gets a dot at index 4
    // ("1234.567"), then at index 1 ("1.234.567").
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char('.'));
    return s;
}

// One preview column as the checks see it.
struct ColunaImportada
{
    QString nome;      // header, trimmed and upper-cased
    int campo = -1;    // the visible stock field it names, -1 for surplus
    // Copied from the field only when campo is set; surplus columns keep Texto, and the cell
    // checks skip them anyway.
    TipoCampo tipo = TipoCampo::Texto;
};

} // namespace

// ---------------------------------------------------------------------------
// Preview grid
// ---------------------------------------------------------------------------

QString PreviaPlanilha::texto(int linha, int coluna) const
{
    // Converts the zero-based indexes used here into the one-based ones grade.texto takes, so row
    // 0 is the header row.
    return grade.texto(linha + 1, coluna + 1);
}

// numeroPlanilha is one-based. On failure the grid is left untouched and erro, when given, gets
// the reader's message. Column widths only grow: missing entries start at
// LarguraPadraoColunaPrevia, then each becomes at least its longest cell's length times
// PixelsPorCaractereColunaPrevia.
bool XlsToStringGrid(PreviaPlanilha &grade, LeitorPlanilha &leitor, int numeroPlanilha, QString *erro)
{
    std::optional<GradePlanilha> lida = leitor.lePlanilha(numeroPlanilha);
    if (!lida) {
        if (erro)
            *erro = leitor.erro();
        return false;
    }
    grade.grade = std::move(*lida);
    if (grade.larguras.size() < grade.grade.colunas)
        grade.larguras.resize(grade.grade.colunas, LarguraPadraoColunaPrevia);
    QVector<int> maiores(grade.grade.colunas, 0);
    // The inner bound on maiores keeps a row longer than the grid's column count from indexing
    // past it.
    for (const QStringList &linha : grade.grade.celulas)
        for (int c = 0; c < linha.size() && c < maiores.size(); ++c)
            maiores[c] = qMax(maiores[c], int(linha.at(c).size()));
    for (int c = 0; c < maiores.size(); ++c)
        grade.larguras[c] = qMax(grade.larguras[c], maiores[c] * PixelsPorCaractereColunaPrevia);
    return true;
}

// Opens the file with a local reader, used only for this read; an open failure reports the
// reader's error the same way as a read failure.
bool XlsToStringGrid(PreviaPlanilha &grade, const QString &arquivo, int numeroPlanilha, QString *erro)
{
    LeitorPlanilha leitor;
    if (!leitor.abre(arquivo)) {
        if (erro)
            *erro = leitor.erro();
        return false;
    }
    return XlsToStringGrid(grade, leitor, numeroPlanilha, erro);
}

// The row lists are cleared before the grid is replaced. Column widths in larguras are kept.
// interacao may be null, in which case no status is shown.
void LimpaStringGrid(PreviaPlanilha &grade, Interacao *interacao)
{
    if (interacao)
        interacao->status(QStringLiteral("Excluindo dados temporários de importações anteriores..."));
    for (QStringList &linha : grade.grade.celulas)
        linha.clear();
    grade.grade = GradePlanilha();
    if (interacao)
        interacao->status(QString());
}

// A header that names no field (index -1) or names a hidden field is not importable.
bool ColunaPreviaImportavel(const Tabela &estoque, const QString &cabecalho)
{
    const int i = estoque.indiceCampo(cabecalho.trimmed());
    return i >= 0 && estoque.campo(i).visivel;
}

// One flag per preview column, true where its header does not name a visible stock field.
QVector<bool> RetornaColunasEsmaecidas(const PreviaPlanilha &grade, const Tabela &estoque)
{
    QVector<bool> r(grade.colunas(), true);
    for (int c = 0; c < grade.colunas(); ++c)
        r[c] = !ColunaPreviaImportavel(estoque, grade.texto(0, c));
    return r;
}

// ---------------------------------------------------------------------------
// The import of the selected worksheet, step by step
// ---------------------------------------------------------------------------

namespace {

// One import of the page's selected worksheet into the stock table. The
// checks run on the preview grid before anything changes; a step that
// refuses shows its message, sets the result's situation and returns false.
// Once rows are being handled, a cancellation or a failure brings the items
// back from the import snapshot.
class ImportacaoDaPlanilha
{
public:
    using VisualizaTexto = std::function<void(const QString &titulo, const QStringList &linhas)>;

    // Without config, tempoEstoques stays empty, and guardaInstantaneo then refuses before
    // anything changes. nomeArquivo keeps only the file name; native separators are turned into
    // "/" first so a backslash path splits correctly.
    ImportacaoDaPlanilha(AmbienteEstoque &amb, PaginaImportacaoPlanilha &pagina, ResultadoImportacaoPlanilha &r,
                         const VisualizaTexto &visualizaTexto)
        : m_amb(amb),
          ui(*amb.interacao),
          estoque(amb.dm->cdsDadosEstoque),
          pg(pagina),
          r(r),
          visualizaTexto(visualizaTexto),
          tempoEstoques(amb.config ? amb.config->pastas().arquivo(NomeArquivoTempoEstoques) : QString()),
          nomeArquivo(QFileInfo(QDir::fromNativeSeparators(pagina.origemArquivo)).fileName())
    {
    }

    // Order matters here. The page controls are disabled first, then NR_REGISTRO is hidden before
    // any check reads the visible fields. Any std::exception from the steps ends them early, and
    // conclui always runs afterwards to undo both changes.
    void executa()
    {
        pg.avisoVisivel = false;
        pg.localizarHabilitado = false;
        pg.importarHabilitado = false;
        ui.status(QStringLiteral("Carregando dados da planilha. Aguarde..."));
        abreArquivo();
        estoque.defineVisivel(kRegistro, false);
        // The tag is read again in esvaziaEstoque, just before the table is emptied.
        tagAnterior = estoque.tag();
        try {
            importaItens();
        } catch (const std::exception &) {
            // Handled below as an interruption (or an unchanged table).
        }
        conclui();
    }

private:
    void abreArquivo()
    {
        // Up to three tries. Each failed try sets inconsistencia even if a later try succeeds,
        // which changes conclui's closing message. When every try fails, leGrade reads through the
        // path overload instead.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            if (leitor.abre(pg.origemArquivo))
                break;
            inconsistencia = true;
        }
    }

    void importaItens()
    {
        // The short-circuit order is the safety rule: every check runs on the preview, and the
        // snapshot is saved, before esvaziaEstoque changes the table. A cell report after emptying
        // leaves the table empty with tag 0, so conclui saves nothing over the stored files.
        if (!leGrade() || !confereCamposDaFinalidade() || !confereColunas() || !confereLinhaDeDados()
            || !confereTamanho() || !guardaInstantaneo())
            return;
        esvaziaEstoque();
        defineColunas();
        if (!confereCelulas() || !relataErrosDasCelulas())
            return;
        gravaECarregaItens();
    }

    bool leGrade()
    {
        // planilhaSelecionada is zero-based; the reader numbers worksheets from one.
        const int numero = pg.planilhaSelecionada + 1;
        const bool lida = leitor.aberta() ? XlsToStringGrid(pg.previa, leitor, numero)
                                          : XlsToStringGrid(pg.previa, pg.origemArquivo, numero);
        if (!lida) {
            r.situacao = ResultadoImportacaoPlanilha::ErroLeitura;
            ui.status(QStringLiteral("Erro detectado"));
            ui.mensagem(MensagemErroLeituraPlanilha, TituloImportacaoExcel, TipoMensagem::Erro);
            return false;
        }
        // Every later check compares against these trimmed, upper-cased names. A blank header cell
        // becomes an empty name.
        for (int c = 0; c < pg.previa.colunas(); ++c)
            cabecalho << pg.previa.texto(0, c).trimmed().toUpper();
        return true;
    }

    // Header check: the purpose's fields (the table's last field is left to
    // the count check).
    bool confereCamposDaFinalidade()
    {
        // Duplicate headers collapse in the set; confereColunas counts them. The loop's i + 1
        // bound leaves out the last field.
        const QSet<QString> nomesCabecalho(cabecalho.cbegin(), cabecalho.cend());
        QString ausentes;
        for (int i = 0; i + 1 < estoque.quantidadeCampos(); ++i) {
            const Campo &campo = estoque.campo(i);
            if (campo.visivel && !nomesCabecalho.contains(campo.nome.toUpper()))
                ausentes += campo.nome + QStringLiteral(" ( ")
                            + TituloCampoEstoque(campo, m_amb.estado.tituloDescritivo) + QStringLiteral(" )")
                            + QLatin1Char('\n');
        }
        if (ausentes.isEmpty())
            return true;
        r.situacao = ResultadoImportacaoPlanilha::CabecalhoRecusado;
        ui.status(QStringLiteral("Inconsistência detectada na planilha de origem"));
        // Only this refusal makes the page's warning visible.
        pg.avisoVisivel = true;
        ui.mensagem(QStringLiteral("A planilha selecionada do arquivo <") + nomeArquivo + QLatin1Char('>')
                        + kDesacordo + referenciaFinalidade(m_amb.empresa) + QStringLiteral("\n\n") + ausentes
                        + QStringLiteral("\n\n") + kAjuda,
                    TituloImportacaoExcel, TipoMensagem::Aviso);
        inconsistencia = true;
        return false;
    }

    // Column count check: every visible field exactly once.
    bool confereColunas()
    {
        // Every field loses its required mark before the count is checked, whatever the outcome.
        for (int i = 0; i < estoque.quantidadeCampos(); ++i)
            estoque.alteraCampo(i, [](Campo &c) { c.obrigatorio = false; });
        QString colunas;
        for (const Campo &campo : estoque.campos()) {
            if (!campo.visivel)
                continue;
            const QString nome = campo.nome.toUpper();
            // The match is exact on the upper-cased name. Two columns both named "ABC" report "com
            // mais de uma ocorrência < 2 >".
            const qsizetype vezes = cabecalho.count(nome);
            if (vezes == 0)
                colunas += QStringLiteral("Coluna < ") + campo.nome + QStringLiteral(" > não encontrada")
                           + QLatin1Char('\n');
            else if (vezes > 1)
                colunas += QStringLiteral("Coluna < ") + campo.nome
                           + QStringLiteral(" > com mais de uma ocorrência < ") + QString::number(vezes)
                           + QStringLiteral(" >") + QLatin1Char('\n');
        }
        if (colunas.isEmpty())
            return true;
        r.situacao = ResultadoImportacaoPlanilha::ColunasRecusadas;
        ui.status(QStringLiteral("Inconsistência detectada em relação às colunas esperadas"));
        ui.mensagem(QStringLiteral("A planilha selecionada") + kDesacordo + referenciaFinalidade(m_amb.empresa)
                        + QStringLiteral("\n\n") + colunas + QStringLiteral("\n\n") + kAjuda,
                    TituloImportacaoExcel, TipoMensagem::Aviso);
        inconsistencia = true;
        return false;
    }

    bool confereLinhaDeDados()
    {
        // Needs the header plus at least one more row. Rows that are all blank pass here;
        // confereCelulas reports them as having no values.
        if (pg.previa.linhas() >= 2)
            return true;
        r.situacao = ResultadoImportacaoPlanilha::SemDados;
        ui.status(QString());
        ui.mensagem(QStringLiteral("Planilha sem informação para esta importação!") + QLatin1Char('\n')
                        + QStringLiteral("Eventuais dados anteriores serão preservados."),
                    TituloImportacaoExcel, TipoMensagem::Aviso);
        inconsistencia = true;
        return false;
    }

    // The size of the stock text the sheet would make, before anything
    // changes: a sheet that repeats a long text in many rows must not be
    // copied into every one of them.
    bool confereTamanho()
    {
        // campos maps each header column to its visible field's index, or -1 for a surplus column.
        QVector<int> campos;
        for (const QString &nome : cabecalho) {
            const int i = estoque.indiceCampo(nome);
            campos << (i >= 0 && estoque.campo(i).visivel ? i : -1);
        }
        qint64 total = 0;
        qsizetype itens = 0;
        // The scan stops as soon as either limit is passed, so a huge sheet is not read to its
        // end. The bounds are checked before each row, so the count can reach the limit plus one,
        // which is what the refusals below detect.
        for (int l = 1; l < pg.previa.linhas() && total <= LimiteTextoImportacaoPlanilha
                        && itens <= QuantidadeMaximaItensEstoque;
             ++l) {
            const QStringList &celulas = pg.previa.grade.celulas.at(l);
            bool vazia = true;
            qint64 daLinha = 0;
            for (int c = 0; c < campos.size() && c < celulas.size(); ++c) {
                const QString &t = celulas.at(c);
                if (vazia && !branco(t))
                    vazia = false;
                if (campos.at(c) >= 0) {
                    const Campo &campo = estoque.campo(campos.at(c));
                    // Each importable cell counts one separator plus its text as it would be cut.
                    // For example, cells of 5, 200 (in a field of size 40) and 3 characters give 6
                    // + 41 + 4 = 51.
                    daLinha += 1 + std::min<qint64>(t.size(), campo.tipo == TipoCampo::Texto
                                                                      ? campo.tamanhoEfetivo()
                                                                      : TamanhoTextoNumeroPlanilha);
                }
            }
            // A row blank in every cell counted ends the data, as it does in confereCelulas.
            if (vazia)
                break;
            total += daLinha;
            ++itens;
        }
        if (itens > QuantidadeMaximaItensEstoque)
            return recusaTamanho(detalhe::TextoQuantidade(QuantidadeMaximaItensEstoque) + QStringLiteral(" itens"));
        if (total > LimiteTextoImportacaoPlanilha)
            return recusaTamanho(QString::number(LimiteTextoImportacaoPlanilha / (1024 * 1024))
                                 + QStringLiteral(" MiB") + QStringLiteral(" de texto nos campos importáveis"));
        return true;
    }

    bool recusaTamanho(const QString &limite)
    {
        r.situacao = ResultadoImportacaoPlanilha::GrandeDemais;
        ui.status(QString());
        ui.mensagem(QStringLiteral("A planilha selecionada do arquivo <") + nomeArquivo
                        + QStringLiteral("> excede o tamanho aceito para esta importação (") + limite
                        + QStringLiteral(").") + QStringLiteral("\n")
                        + QStringLiteral("Divida os itens em planilhas menores. Eventuais dados "
                                         "anteriores serão preservados."),
                    TituloImportacaoExcel, TipoMensagem::Aviso);
        inconsistencia = true;
        return false;
    }

    // The items as they are now, for the way back. Without the snapshot an
    // interruption could not bring the items back (or would bring back an
    // older import's): stop before anything changes.
    bool guardaInstantaneo()
    {
        // The previous run's report is cleared here, before the snapshot.
        pg.tituloTexto.clear();
        pg.linhasTexto.clear();
        QString erroInstantaneo;
        // An empty path never reaches GravaArquivoTabela. Its refusal gets the fixed message
        // below, since erroInstantaneo stays empty.
        if (!tempoEstoques.isEmpty() && GravaArquivoTabela(estoque, tempoEstoques, &erroInstantaneo))
            return true;
        r.situacao = ResultadoImportacaoPlanilha::SemInstantaneo;
        if (erroInstantaneo.isEmpty())
            erroInstantaneo = QStringLiteral("Não foi possível gravar o arquivo ") + NomeArquivoTempoEstoques
                              + QStringLiteral(": pasta da aplicação não definida.");
        ui.mensagem(erroInstantaneo, TituloImportacaoExcel, TipoMensagem::Erro);
        inconsistencia = true;
        return false;
    }

    void esvaziaEstoque()
    {
        // The tag is re-read right before emptying, so conclui can put back the mark the snapshot
        // belongs to. An open edit is cancelled before the table is emptied.
        tagAnterior = estoque.tag();
        if (estoque.emEdicao())
            estoque.cancela();
        estoque.esvazia();
        // The stored files still hold the previous items: an empty table is
        // no change to be saved over them.
        estoque.defineTag(0);
    }

    void defineColunas()
    {
        // One entry per preview column in grid order, matching cabecalho index by index, so
        // cols.at(c) describes celulas.at(c).
        cols.reserve(pg.previa.colunas());
        for (int c = 0; c < pg.previa.colunas(); ++c) {
            ColunaImportada col;
            col.nome = cabecalho.at(c);
            const int i = estoque.indiceCampo(col.nome);
            if (i >= 0 && estoque.campo(i).visivel) {
                col.campo = i;
                col.tipo = estoque.campo(i).tipo;
            }
            cols << col;
        }
    }

    // The cell checks of every data row into the page's text lines. False
    // when the user cancelled.
    bool confereCelulas()
    {
        // fimDados starts at the row count, so when no blank row is found, every row is data.
        const int linhas = pg.previa.linhas();
        const qint64 total = linhas - 1;
        fimDados = linhas;
        bool comValores = false;
        tratandoLinhas = true;
        for (int l = 1; l < linhas; ++l) {
            // Progress and a cancellation check run on each row. A cancellation returns false with
            // tratandoLinhas still set, so conclui restores the snapshot.
            ui.progresso(l, total);
            if (ConfirmaCancelamento(ui))
                return false;
            const QStringList &celulas = pg.previa.grade.celulas.at(l);
            // A row whose cells are all blank, or that has no cells, ends the data; rows below it
            // are neither checked nor imported.
            if (std::all_of(celulas.cbegin(), celulas.cend(), branco)) {
                fimDados = l;
                break;
            }
            comValores = true;
            const QString R = numeroLinha(l + 1);
            const int faltosas = confereCelulasDaLinha(celulas, R);
            // Once the report reaches LimiteLinhasRelatorioPlanilha lines, a warning is added and
            // checking stops. The report is then non-empty, so nothing is imported.
            if (pg.linhasTexto.size() >= LimiteLinhasRelatorioPlanilha) {
                pg.linhasTexto << QStringLiteral("ATENÇÃO!!!")
                               << QStringLiteral("Linha ") + R + QStringLiteral(" Relação interrompida após ")
                                      + comMilhar(LimiteLinhasRelatorioPlanilha)
                                      + QStringLiteral(" linhas: corrija os erros indicados e importe novamente");
                fimDados = l;
                break;
            }
            // Only missing or too-long cells count here, not invalid numbers. Five or more in one
            // row, as in a trailing total row, stop the checks.
            if (faltosas > 4) {
                pg.linhasTexto << QStringLiteral("ATENÇÃO!!!")
                               << QStringLiteral("Linha ") + R
                                      + QStringLiteral(" Complete os dados faltosos ou exclua as linhas do "
                                                       "arquivo Excel na hopótese de conteúdo em branco ou de "
                                                       "linha totalizadora");
                fimDados = l;
                break;
            }
        }
        ui.progresso(0, 0);
        tratandoLinhas = false;
        // With no data rows the import still goes on and writes a stock text holding only its
        // header line.
        if (!comValores)
            ui.mensagem(QStringLiteral("Nenhuma linha contendo valores foi encontrada nesta planilha!"),
                        TituloImportacaoExcel, TipoMensagem::Aviso);
        return true;
    }

    // The cells of one row (`R`: its number as the report shows it). Returns
    // how many cells were missing or too long.
    int confereCelulasDaLinha(const QStringList &celulas, const QString &R)
    {
        int faltosas = 0;
        for (int c = 0; c < cols.size(); ++c) {
            const ColunaImportada &col = cols.at(c);
            const QString &texto = celulas.at(c);
            const auto inicio = [&]() -> QString {
                return QStringLiteral("Linha ") + R + QStringLiteral(" Campo ") + col.nome;
            };
            const auto invalido = [&]() -> QString {
                return inicio() + QStringLiteral(" (") + textoCortado(texto, estoque.campo(col.campo))
                       + QStringLiteral(") inválido");
            };
            // Any non-empty header contained in the text "CD_EAN13", the whole name included,
            // skips every check for that column.
            if (!col.nome.isEmpty() && QStringLiteral("CD_EAN13").contains(col.nome))
                continue;
            // CD_SPED is checked before the surplus-column test, so it applies even when the
            // column names no visible field. Its trimmed length over 60 counts as a missing cell.
            if (col.nome == QLatin1String("CD_SPED") && QStringView(texto).trimmed().size() > 60) {
                pg.linhasTexto << inicio()
                                      + QStringLiteral(" excede o tamanho máximo de 60 caracteres esperados "
                                                       "para o padrão SPED");
                ++faltosas;
                continue;
            }
            if (col.campo < 0)
                continue;
            // A blank importable cell counts toward the row's missing limit.
            if (branco(texto)) {
                pg.linhasTexto << inicio() + QStringLiteral(" não informado(a)");
                ++faltosas;
                continue;
            }
            // A number is checked as it would be imported: trimmed and cut
            // to TamanhoTextoNumeroPlanilha characters, so a long text
            // repeated in many cells costs no more than a short one.
            if (col.tipo == TipoCampo::Inteiro) {
                // For example, "1.234" is refused for its separator; "12a" filters to "12" and
                // passes; "abc" filters to an empty text, which toLongLong rejects, as it does a
                // value beyond the qint64 range.
                const QString filtrado = digitosESeparadores(textoCortado(texto, estoque.campo(col.campo)));
                if (filtrado.contains(QLatin1Char('.')) || filtrado.contains(QLatin1Char(','))) {
                    pg.linhasTexto << invalido()
                                          + QStringLiteral(" (Valor inteiro não requer separador de milhar "
                                                           "ou decimais) ");
                } else {
                    bool ok = false;
                    filtrado.toLongLong(&ok);
                    if (!ok)
                        pg.linhasTexto << invalido();
                }
            } else if (col.tipo == TipoCampo::Flutuante) {
                // For example, "1.234,5" is refused for mixing separators; "12.5" becomes "12,5"
                // and passes; "1.2.3" becomes "1,2,3" and fails on its two commas; "R$ 10" filters
                // to "10" and passes.
                QString filtrado = digitosESeparadores(textoCortado(texto, estoque.campo(col.campo)));
                if (filtrado.contains(QLatin1Char('.')) && filtrado.contains(QLatin1Char(','))) {
                    pg.linhasTexto << invalido() + QStringLiteral(" (Use somente separador de casas decimais) ");
                } else {
                    filtrado.replace(QLatin1Char('.'), QLatin1Char(','));
                    if (!numeroComVirgula(filtrado))
                        pg.linhasTexto << invalido();
                }
            }
        }
        return faltosas;
    }

    // The cell report, when there is one: nothing is imported.
    bool relataErrosDasCelulas()
    {
        // An empty report lets the import go on. Otherwise the title, with the current version,
        // and the lines are copied into the result, then shown through the callback when one is
        // given, or else as a message.
        if (pg.linhasTexto.isEmpty())
            return true;
        r.situacao = ResultadoImportacaoPlanilha::ErrosNasCelulas;
        pg.tituloTexto = VersaoAtual()
                         + QStringLiteral(" - Validação 1: Relação de erros ou informações faltosas "
                                          "detectados nos campos da planilha Excel");
        r.tituloTexto = pg.tituloTexto;
        r.linhasTexto = pg.linhasTexto;
        if (visualizaTexto)
            visualizaTexto(pg.tituloTexto, pg.linhasTexto);
        else
            ui.mensagem(pg.linhasTexto.join(QLatin1Char('\n')), pg.tituloTexto, TipoMensagem::Aviso);
        return false;
    }

    // The stock text file from the sheet's rows. Nothing when the user
    // cancelled.
    std::optional<QStringList> textoDoEstoque()
    {
        // Surplus columns are left out, both from the header line and from each row.
        QVector<int> importadas;  // grid columns, in grid order
        QString linhaCabecalho;
        for (int c = 0; c < cols.size(); ++c) {
            if (cols.at(c).campo < 0)
                continue;
            importadas << c;
            linhaCabecalho += cols.at(c).nome + QLatin1Char('|');
        }
        const qint64 total = pg.previa.linhas() - 1;
        QStringList slTexto;
        // Room for the header line plus the fimDados - 1 data rows.
        slTexto.reserve(fimDados);
        slTexto << linhaCabecalho;
        for (int l = 1; l < fimDados; ++l) {
            ui.progresso(l, total);
            if (ConfirmaCancelamento(ui))
                return std::nullopt;
            const QStringList &celulas = pg.previa.grade.celulas.at(l);
            QString linha;
            bool soSeparadores = true;
            for (int c : importadas) {
                const QString &texto = celulas.at(c);
                // isEmpty, not branco: a cell of spaces is still written. An empty cell adds only
                // its separator. For example, importable cells "x" and "" give "x||".
                if (!texto.isEmpty()) {
                    soSeparadores = false;
                    linha += valorParaLinha(textoCortado(texto, estoque.campo(cols.at(c).campo)),
                                            cols.at(c).nome == QLatin1String("DS_PRODMERC"));
                }
                linha += QLatin1Char('|');
            }
            // A row with no text in any importable cell ends the file here, even if surplus
            // columns hold values.
            if (soSeparadores)
                break;
            slTexto << linha;
        }
        return slTexto;
    }

    // The items: the stock text file from the sheet, then loaded.
    void gravaECarregaItens()
    {
        // The current data is cleared and the tag reset before writing. tratandoLinhas is set so
        // that a cancellation, a write failure or an exception has conclui restore the snapshot.
        m_amb.dm->LimpaDadosAtuaisDoEstoque();
        estoque.defineTag(0);
        ui.status(QString());
        tratandoLinhas = true;
        const std::optional<QStringList> slTexto = textoDoEstoque();
        if (!slTexto)
            return;
        // Written whole or not at all: an interruption leaves the stored
        // file with the previous items.
        QString erroGravacao;
        // On failure the step returns with tratandoLinhas still set, so conclui brings back the
        // previous items.
        if (!gravaArquivoSeguro(m_amb.empresa.ArquivoEstoque_Csv, BytesTextoCSV(*slTexto), &erroGravacao)) {
            ui.mensagem(erroGravacao, TituloImportacaoExcel, TipoMensagem::Erro);
            return;
        }
        ui.progresso(0, 0);
        // Pending table writes finish and the binary stock file, if any, is removed before the
        // table is loaded from the same lines just written.
        AguardaGravacoesDeTabela();
        if (!m_amb.empresa.ArquivoEstoque_Bin.isEmpty() && QFileInfo::exists(m_amb.empresa.ArquivoEstoque_Bin))
            QFile::remove(m_amb.empresa.ArquivoEstoque_Bin);
        CarregaArquivoDeDadosCSV(m_amb, estoque, *slTexto);
        tratandoLinhas = false;
        pg.paginaMostrada = PaginaEstoque::GradeEnvio;
        // The success message is shown only when nothing set inconsistencia earlier, such as a
        // failed open try.
        if (!inconsistencia) {
            ui.status(QStringLiteral("Concluído"));
            ui.mensagem(QStringLiteral("Concluído!") + QStringLiteral("\n\n")
                            + QStringLiteral("Após a conferência dos dados, clique na opção <Gerar XML para "
                                             "envio> disponível na guia <Grade>"),
                        TituloImportacaoExcel, TipoMensagem::Informacao);
        }
        ui.status(QString());
        concluida = true;
        r.situacao = ResultadoImportacaoPlanilha::Importada;
    }

    // Whatever happened: the page back to its idle state, the items back
    // from the snapshot after an interruption, or the closing save.
    void conclui()
    {
        // Runs after every outcome. The reader is closed and NR_REGISTRO shown again. Locating is
        // re-enabled while importing stays disabled.
        ui.status(QString());
        leitor.fecha();
        estoque.defineVisivel(kRegistro, true);
        pg.localizarHabilitado = true;
        pg.importarHabilitado = false;

        // Restores only when rows were being handled, the import did not finish and the snapshot
        // file exists. The earlier tag is set back after the reload, so the restored items keep
        // the change mark they had.
        if (tratandoLinhas && !concluida && !tempoEstoques.isEmpty() && QFileInfo::exists(tempoEstoques)) {
            r.situacao = ResultadoImportacaoPlanilha::Interrompida;
            ui.mensagem(QStringLiteral("Não foi possível importar importar os dados da planilha!")
                            + QStringLiteral("\n\n")
                            + QStringLiteral("Os dados anteriores já cadastrados serão recuperados."),
                        TituloImportacaoExcel, TipoMensagem::Erro);
            QString erro;
            if (estoque.emEdicao())
                estoque.cancela();
            if (LeArquivoTabela(estoque, tempoEstoques, &erro)) {
                estoque.defineTag(tagAnterior);
                r.restaurada = true;
            } else {
                ui.mensagem(erro, TituloImportacaoExcel, TipoMensagem::Erro);
            }
        } else if (inconsistencia) {
            ui.mensagem(QStringLiteral("Não foi possível concluir a importação devido a inconsistências encontradas!"),
                        TituloImportacaoExcel, TipoMensagem::Aviso);
        } else if (estoque.quantidadeTotal() > 0) {
            r.gravada = GravaDadosEstoque(m_amb);
        }
        r.inconsistencia = inconsistencia;
        ui.progresso(0, 0);
    }

    AmbienteEstoque &m_amb;
    Interacao &ui;
    Tabela &estoque;
    PaginaImportacaoPlanilha &pg;
    ResultadoImportacaoPlanilha &r;
    const VisualizaTexto &visualizaTexto;
    const QString tempoEstoques;
    const QString nomeArquivo;

    LeitorPlanilha leitor;
    QStringList cabecalho;          // the grid's first row, trimmed and upper-cased
    QVector<ColunaImportada> cols;  // one per grid column
    int fimDados = 0;               // grid row after the last data row
    int tagAnterior = 0;            // the table's change mark before the import
    bool inconsistencia = false;
    bool tratandoLinhas = false;    // rows are being checked or written (the progress bar runs)
    bool concluida = false;
};

} // namespace

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

ImportacaoPlanilha::ImportacaoPlanilha(AmbienteEstoque &amb) : m_amb(amb) {}

// An index outside the sheet list is refused, leaving the selection unchanged.
bool ImportacaoPlanilha::selecionaPlanilha(int indice)
{
    if (indice < 0 || indice >= m_pagina.planilhas.size())
        return false;
    m_pagina.planilhaSelecionada = indice;
    return true;
}

// Without a data module, an interaction or a selected company, the default result comes back
// untouched. arquivoDado may be empty, in which case a dialog asks. numeroPlanilha is one-based,
// and 0 lets the sheet count decide.
ResultadoImportacaoPlanilha ImportacaoPlanilha::LocalizaArquivoExcel(const QString &arquivoDado, int numeroPlanilha)
{
    ResultadoImportacaoPlanilha r;
    if (!m_amb.dm || !m_amb.interacao || !m_amb.empresa.selecionada())
        return r;
    Interacao &ui = *m_amb.interacao;
    Tabela &estoque = m_amb.dm->cdsDadosEstoque;

    m_pagina.origemArquivo.clear();
    ExibeLabelDadosEstoque(m_amb, true);

    const int n = estoque.quantidadeTotal();
    // When items exist and the answer is anything but Sim, they are kept, the grid page is shown
    // and their count is returned.
    if (n > 0
        && ui.pergunta(QStringLiteral("Há ") + QString::number(n)
                           + QStringLiteral(" registros de estoque já incluídos para os parâmetros definidos!")
                           + QStringLiteral("\n\n")
                           + QStringLiteral("Deseja continuar com um nova importação, mesmo assim?"),
                       TituloImportacaoExcel, {Botao::Sim, Botao::Nao}, Botao::Nao)
               != Botao::Sim) {
        m_pagina.paginaMostrada = PaginaEstoque::GradeEnvio;
        r.itens = n;
        return r;
    }

    ui.status(QStringLiteral("Aguarde..."));
    LimpaStringGrid(m_pagina.previa, &ui);
    m_pagina.tituloTexto.clear();
    m_pagina.linhasTexto.clear();
    m_pagina.localizarHabilitado = false;
    m_pagina.importarHabilitado = false;

    QString arquivo = arquivoDado;
    if (arquivo.isEmpty()) {
        const QString pasta = m_amb.config ? m_amb.config->pastaInicialUsuarios() : QString();
        arquivo = ui.escolheArquivoParaAbrir(TituloImportacaoExcel, pasta, QStringLiteral("Todos arquivos (*.*)"));
    }

    if (!arquivo.isEmpty()) {
        const QFileInfo info(arquivo);
        // The extension is upper-cased, so "data.xlsx" and "DATA.XLSX" are treated the same.
        const QString extensao = info.suffix().toUpper();
        if (extensao == QLatin1String("CSV")) {
            r.situacao = ResultadoImportacaoPlanilha::ExtensaoCsv;
            ui.mensagem(QStringLiteral("Para importar de arquivo CSV/TXT, informe esse parâmetro de origem dos dados a "
                                       "partir da tela de cadastro da empresa!"),
                        TituloImportacaoExcel, TipoMensagem::Aviso);
        } else if (extensao != QLatin1String("XLS") && extensao != QLatin1String("XLSX")) {
            r.situacao = ResultadoImportacaoPlanilha::ExtensaoInvalida;
            ui.mensagem(QStringLiteral("Extensão inválida de arquivo para uso desta opção!"), TituloImportacaoExcel,
                        TipoMensagem::Aviso);
        } else {
            const QString caminho = QDir::toNativeSeparators(info.absoluteFilePath());
            ui.status(QStringLiteral("Identificando planilhas do arquivo Excel: ") + caminho
                      + QStringLiteral(". Aguarde..."));
            if (m_amb.config)
                m_amb.config->gravaPathUsuarios(QDir::toNativeSeparators(info.absolutePath()));
            m_pagina.grupoPlanilhasVisivel = true;
            m_pagina.origemArquivo = caminho;
            m_pagina.planilhas.clear();
            m_pagina.planilhaSelecionada = -1;

            LeitorPlanilha leitor;
            bool aberta = false;
            // Up to three tries. The loop ends on the first success, and each failure shows the
            // opening error as status.
            for (int tentativa = 0; tentativa < 3 && !aberta; ++tentativa) {
                aberta = leitor.abre(info.absoluteFilePath());
                if (!aberta)
                    ui.status(MensagemErroAberturaPlanilha);
            }
            if (aberta)
                m_pagina.planilhas = leitor.nomesPlanilhas();
            const int quantidade = int(m_pagina.planilhas.size());
            m_pagina.tituloGrupoPlanilhas =
                QStringLiteral("Planilha do arquivo Excel: quantidade = ") + QString::number(quantidade);
            m_pagina.listaHabilitada = quantidade > 1;
            // A single worksheet is selected at once; otherwise the selection waits for the list.
            m_pagina.planilhaSelecionada = quantidade == 1 ? 0 : -1;
            // The reader's error is taken before fecha.
            const QString erroAbertura = leitor.erro();
            leitor.fecha();
            r.planilhas = m_pagina.planilhas;

            if (!aberta) {
                // The reason matters more than "Planilha não selecionada!",
                // which is all an import of nothing would say.
                r.situacao = ResultadoImportacaoPlanilha::ArquivoIlegivel;
                ui.mensagem(erroAbertura, TituloImportacaoExcel, TipoMensagem::Erro);
            } else if (numeroPlanilha > 0) {
                // For example, 2 selects index 1. A number beyond the sheet count leaves nothing
                // selected, and importa then refuses with "Planilha não selecionada!".
                m_pagina.planilhaSelecionada = numeroPlanilha <= quantidade ? numeroPlanilha - 1 : -1;
                importa(r);
            } else if (quantidade < 2) {
                importa(r);
            } else {
                r.situacao = ResultadoImportacaoPlanilha::AguardaEscolha;
                ui.mensagem(QStringLiteral("Utilize a <caixa de seleção acima> para selecionar a planilha do arquivo "
                                           "Excel que contém os dados e clique em <Importar>"),
                            TituloImportacaoExcel, TipoMensagem::Informacao);
            }
            m_pagina.paginaMostrada = PaginaEstoque::Planilha;
        }
    }

    // Every path, including a cancelled dialog, ends here with both buttons enabled and the
    // table's cursor on its first item.
    ui.status(QString());
    estoque.primeiro();
    m_pagina.localizarHabilitado = true;
    m_pagina.importarHabilitado = true;
    r.itens = estoque.quantidadeTotal();
    return r;
}

// Imports the sheet the page already selected. The preconditions are the same as
// LocalizaArquivoExcel's.
ResultadoImportacaoPlanilha ImportacaoPlanilha::ImportaPlanilhaSelecionada()
{
    ResultadoImportacaoPlanilha r;
    if (!m_amb.dm || !m_amb.interacao || !m_amb.empresa.selecionada())
        return r;
    r.planilhas = m_pagina.planilhas;
    importa(r);
    r.itens = m_amb.dm->cdsDadosEstoque.quantidadeTotal();
    return r;
}

// The TarefaLonga is held for the whole import. Both guards refuse before ImportacaoDaPlanilha can
// touch the table.
void ImportacaoPlanilha::importa(ResultadoImportacaoPlanilha &r)
{
    Interacao &ui = *m_amb.interacao;
    TarefaLonga tarefa(ui);
    PaginaImportacaoPlanilha &pg = m_pagina;

    if (pg.origemArquivo.isEmpty()) {
        r.situacao = ResultadoImportacaoPlanilha::ArquivoNaoSelecionado;
        ui.mensagem(QStringLiteral("Arquivo Excel não selecionado!"), TituloImportacaoExcel, TipoMensagem::Aviso);
        return;
    }
    if (pg.planilhaSelecionada < 0 || pg.planilhaSelecionada >= pg.planilhas.size()) {
        r.situacao = ResultadoImportacaoPlanilha::PlanilhaNaoSelecionada;
        ui.mensagem(QStringLiteral("Planilha não selecionada!"), TituloImportacaoExcel, TipoMensagem::Aviso);
        return;
    }

    ImportacaoDaPlanilha importacao(m_amb, pg, r, visualizaTexto);
    importacao.executa();
}

// ---------------------------------------------------------------------------

ResultadoImportacaoPlanilha ImportaPlanilhaParaEstoque(AmbienteEstoque &amb, const QString &caminho,
                                                       int numeroPlanilha)
{
    // A fresh page each call, so no earlier selection or preview carries over.
    ImportacaoPlanilha pagina(amb);
    return pagina.LocalizaArquivoExcel(caminho, numeroPlanilha);
}

ResultadoImportacaoPlanilha ImportaPlanilhaParaEstoque(AmbienteEstoque &amb, const QString &caminho,
                                                       int numeroPlanilha, Interacao &interacao)
{
    // The given interaction replaces the environment's for this one import and is put back
    // afterwards.
    Interacao *anterior = amb.interacao;
    amb.interacao = &interacao;
    ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(amb, caminho, numeroPlanilha);
    amb.interacao = anterior;
    return r;
}

} // namespace quorvel
