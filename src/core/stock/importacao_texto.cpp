/*
 * Imports a pipe-separated text file into the selected company's stock table. After an optional
 * confirmation and a file choice, it checks the extension, the header's separator and the header's
 * columns against the fields visible for the purpose, then empties the table and hands the lines
 * to the pipe importer. The previous rows are serialized before the table is emptied and
 * deserialized back when the pipe import fails or is cancelled. ImportaArquivoCSVTXT wraps the
 * private importa, which only fills the table, and decides afterwards whether to save the stock
 * file.
 */
#include "stock/importacao_texto.h"

#include "base/arquivo_tabela.h"
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "stock/arquivo_estoque.h"
#include "stock/visibilidade_campos.h"
#include "tables/importacao_pipe.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quorvel {

QStringList ColunasAusentes(const Tabela &estoque, const QString &cabecalho)
{
    // Header names go into a set trimmed and upper-cased, so a header " cnpj |Nome" matches fields
    // CNPJ and NOME; repeated names and extra columns do no harm.
    QSet<QString> nomes;
    for (const QString &n : cabecalho.split(QLatin1Char('|')))
        nomes.insert(n.trimmed().toUpper());
    QStringList ausentes;
    for (const Campo &c : estoque.campos()) {
        // Only visible fields are required, so visibility must already be set for the purpose;
        // NR_REGISTRO is skipped whether visible or not.
        if (!c.visivel || c.nome.compare(QLatin1String("NR_REGISTRO"), Qt::CaseInsensitive) == 0)
            continue;
        if (!nomes.contains(c.nome.toUpper()))
            ausentes << c.nome + QStringLiteral(" ( ") + TituloCampoEstoque(c, true) + QStringLiteral(" )");
    }
    return ausentes;
}

QString MensagemColunasAusentes(const EmpresaEstoque &empresa, const QString &nomeArquivo,
                                const QStringList &ausentes)
{
    QString texto = QStringLiteral("O arquivo selecionado <") + nomeArquivo
                    + QStringLiteral("> está em desacordo com a formatação estabelecida no manual. As colunas abaixo "
                                     "são esperadas na primeira linha do arquivo, ");
    // Purpose digit "1" names the payment modality; any other purpose names its own description.
    if (empresa.finalidade() == QLatin1String("1"))
        texto += QStringLiteral("para a modalidade de pagamento: ") + empresa.DS_MODALIDADE;
    else
        texto += QStringLiteral("para a finalidade de apuração selecionada: ") + empresa.DS_FINALIDADE;
    texto += QStringLiteral("\n\n");
    for (const QString &a : ausentes)
        texto += a + QLatin1Char('\n');
    texto += QStringLiteral("\n\n");
    texto += QStringLiteral("Veja instruções de preparação do arquivo no tópico <OBTENDO OS DADOS A PARTIR DE UM "
                            "ARQUIVO TIPO CSV/TXT> da opção de ajuda");
    return texto;
}

namespace {

const QString kTitulo = QStringLiteral("Importação de CSV/TXT");

// The import up to the filled stock table; the caller saves at the end.
void importa(AmbienteEstoque &amb, const QString &arquivoDado, ResultadoImportacaoTexto &r)
{
    Interacao &ui = *amb.interacao;
    Tabela &estoque = amb.dm->cdsDadosEstoque;

    // Any answer other than Sim returns with the result still at its default Desistiu and the
    // table untouched.
    const int n = estoque.quantidadeTotal();
    if (n > 0
        && ui.pergunta(QStringLiteral("Há ") + QString::number(n)
                           + QStringLiteral(" registros de estoque na grade de dados!") + QStringLiteral("\n\n")
                           + QStringLiteral("Deseja continuar com uma nova importação, mesmo assim?"),
                       kTitulo, {Botao::Sim, Botao::Nao}, Botao::Nao)
               != Botao::Sim)
        return;

    // Events stay off from here to the end of this function, whichever way it returns.
    estoque.defineEventosAtivos(false);
    ExibeLabelDadosEstoque(amb, true);

    QString arquivo = arquivoDado;
    if (arquivo.isEmpty()) {
        QString pasta;
        if (amb.config)
            pasta = amb.config->pastaInicialImpCSV();
        // The status is cleared here when the dialog is cancelled; on the other paths
        // ImportaArquivoCSVTXT clears it.
        ui.status(QStringLiteral("Aguarde..."));
        arquivo = ui.escolheArquivoParaAbrir(kTitulo, pasta, QStringLiteral("Todos arquivos (*.*)"));
        if (arquivo.isEmpty()) {
            ui.status(QString());
            return;
        }
    }
    r.arquivo = arquivo;
    const QFileInfo info(arquivo);

    // The suffix is upper-cased, so "dados.Csv" passes while "dados.csv.bak" is refused.
    const QString extensao = info.suffix().toUpper();
    if (extensao != QLatin1String("CSV") && extensao != QLatin1String("TXT")) {
        r.situacao = ResultadoImportacaoTexto::ExtensaoInvalida;
        r.erro = QStringLiteral("Extensão esperada para o arquivo deve ser do tipo .CSV ou .TXT");
        ui.mensagem(r.erro, kTitulo, TipoMensagem::Aviso);
        return;
    }

    // The folder is remembered before the file is read, so it is kept even when the file proves
    // unreadable or its header is refused.
    if (amb.config)
        amb.config->gravaPathImpCSV(info.absolutePath());
    QStringList slTexto;
    const ResultadoOperacao lidas = LeLinhasArquivoTexto(arquivo, slTexto);
    if (!lidas) {
        r.erro = lidas.erro;
        r.situacao = ResultadoImportacaoTexto::Ilegivel;
        ui.mensagem(r.erro, kTitulo, TipoMensagem::Erro);
        return;
    }
    // Only the first line is checked for the separator; an empty file gets the same refusal.
    if (slTexto.isEmpty() || !slTexto.first().contains(QLatin1Char('|'))) {
        r.situacao = ResultadoImportacaoTexto::SemSeparador;
        r.erro = QStringLiteral("Separador ( | ) não encontrado na linha de cabeçalho!") + QStringLiteral("\n\n")
                 + QStringLiteral("A importação a partir de um arquivo CSV/TXT exige o separador de colunas do tipo "
                                  "barra vertical.")
                 + QLatin1Char('\n')
                 + QStringLiteral("Veja instruções ao final do arquivo de <Ajuda> de como obter esse formato de "
                                  "arquivo");
        ui.mensagem(r.erro, kTitulo, TipoMensagem::Aviso);
        return;
    }

    // Visibility is recomputed for the company's purpose first because ColunasAusentes reads each
    // field's visible flag.
    RetornaCamposVisiveisEstoque(amb, estoque, amb.empresa.FinaModa, false);
    const QStringList ausentes = ColunasAusentes(estoque, slTexto.first());
    if (!ausentes.isEmpty()) {
        r.situacao = ResultadoImportacaoTexto::ColunasFaltando;
        r.erro = MensagemColunasAusentes(amb.empresa, info.fileName(), ausentes);
        ui.mensagem(r.erro, kTitulo, TipoMensagem::Aviso);
        return;
    }

    // The items in the grid come back if the new ones cannot all be read.
    const QByteArray anteriores = SerializaTabela(estoque);
    // The tag is saved with the rows because a success overwrites it and a failure must put both
    // back.
    const int tagAnterior = estoque.tag();
    if (estoque.emEdicao())
        estoque.cancela();
    estoque.esvazia();

    OpcoesImportacaoPipe op;
    op.destino = DestinoPipe::Estoque;
    op.interacao = &ui;
    op.arquivoStatus = QDir::toNativeSeparators(arquivo);
    op.tabelaEstoque = &estoque;
    const ResultadoImportacaoPipe ri = ImportaTextoPipeParaDataSet(slTexto, estoque, false, op);
    if (ri.ok) {
        r.situacao = ResultadoImportacaoTexto::Importado;
        // The tag becomes the imported line count but never less than 1, so a successful file with
        // no data lines still leaves tag 1.
        estoque.defineTag(qMax(1, ri.linhasImportadas));
        estoque.primeiro();
        return;
    }
    r.situacao = ResultadoImportacaoTexto::ErroNaImportacao;
    // A failure with neither a cancellation nor error text shows no message, but the rows are
    // still restored below.
    if (ri.cancelado)
        r.erro = QStringLiteral("Importação cancelada. Os registros anteriores foram mantidos.");
    else if (!ri.erro.isEmpty())
        r.erro = QStringLiteral("A importação do arquivo ") + QDir::toNativeSeparators(arquivo)
                 + QStringLiteral(" foi interrompida: ") + ri.erro + QStringLiteral("\n\n")
                 + QStringLiteral("Os registros anteriores foram mantidos.");
    if (!r.erro.isEmpty())
        ui.mensagem(r.erro, kTitulo, TipoMensagem::Erro);
    // The restore's own result is discarded; the rows come back from the snapshot taken before
    // emptying, under the table name cdsDadosEstoque.
    static_cast<void>(DesserializaTabela(estoque, anteriores, QStringLiteral("cdsDadosEstoque")));
    estoque.defineTag(tagAnterior);
}

} // namespace

ResultadoImportacaoTexto ImportaArquivoCSVTXT(AmbienteEstoque &amb, const QString &arquivo)
{
    ResultadoImportacaoTexto r;
    // Without the data module or the interaction nothing runs, and the default result is returned:
    // Desistiu, not saved, 0 items.
    if (!amb.dm || !amb.interacao)
        return r;
    importa(amb, arquivo, r);
    Tabela &estoque = amb.dm->cdsDadosEstoque;
    // Saving follows the table, not the outcome. Any result other than Desistiu saves when rows
    // exist, including refusals that left the old rows; after Desistiu, only a positive tag saves.
    // For example, 10 old rows and a refused extension still save those 10 rows.
    if (estoque.quantidadeTotal() > 0 && r.situacao != ResultadoImportacaoTexto::Desistiu)
        r.gravado = GravaDadosEstoque(amb);
    else if (estoque.quantidadeTotal() > 0 && estoque.tag() > 0)
        r.gravado = GravaDadosEstoque(amb);
    r.itens = estoque.quantidadeTotal();
    // The status is cleared on every path that reached importa.
    amb.interacao->status(QString());
    return r;
}

} // namespace quorvel
