/*
 * Checks a spreadsheet and imports it into the stock table. ImportaPlanilhaEstoque opens the sheet
 * (up to three tries) and checks its header against the visible fields with
 * ColunasAusentesPlanilha and ContagemColunasPlanilha. It then saves the current items to
 * TempoEstoques.bin, empties the table and checks every data row with VerificaLinhasPlanilha. Only
 * when no errors are found does it write the visible columns to the company's text file as
 * pipe-separated lines and load the table from them. If the items were set aside but the import
 * did not finish, the saved copy is read back; the hooks in GanchosImportacaoPlanilha let the
 * caller show the preview, the grid and the errors.
 */
#include "etapas_importacao_planilha.h"

#include "app/arquivo_tabela.h"
#include "app/interacao.h"
#include "app/modulo_dados.h"
#include "app/pastas.h"
#include "app/versao.h"
#include "stock/arquivo_estoque.h"
#include "stock/visibilidade_campos.h"
#include "tables/busca_ncm.h"
#include "util/gravacao_segura.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

namespace {

const QString AjudaPlanilha = QStringLiteral(
    "Veja instruções de preparação da planilha no tópico <OBTENDO OS DADOS A PARTIR DE UMA PLANILHA DO EXCEL> "
    "da opção de ajuda");

// Row 1 is the header, and columns start at 1; each name is trimmed and upper-cased, and an empty
// cell gives an empty name in its place.
QStringList cabecalhoDe(const GradePlanilha &grade)
{
    QStringList r;
    for (int c = 1; c <= grade.colunas; ++c)
        r << grade.texto(1, c).trimmed().toUpper();
    return r;
}

// A row is blank when every cell is empty after trimming; the row checks and the import both treat
// the first blank row as the end of the data.
bool linhaEmBranco(const GradePlanilha &grade, int linha)
{
    for (int c = 1; c <= grade.colunas; ++c)
        if (!grade.texto(linha, c).trimmed().isEmpty())
            return false;
    return true;
}

// Keeps only digits, commas and dots: "R$ 1.234,50" gives "1.234,50", and "abc" gives an empty
// string.
QString filtraNumero(const QString &texto)
{
    QString r;
    for (const QChar ch : texto.trimmed())
        if (ch.isDigit() || ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            r += ch;
    return r;
}

// Accepts "12,5", ",5" and "12," but not an empty string or a lone comma; the caller turns dots
// into commas first.
bool leNumero(const QString &texto)
{
    // Comma decimals, no thousands separator.
    static const QRegularExpression numero(QStringLiteral("^\\d*,?\\d*$"));
    return !texto.isEmpty() && texto != QLatin1String(",") && numero.match(texto).hasMatch();
}

QString rotuloLinha(int linhaPlanilha)
{
    // Right-justified to six characters: 42 gives four spaces followed by "42", and a number
    // longer than six digits keeps only its first six.
    return QString::number(linhaPlanilha).rightJustified(6, QLatin1Char(' ')).left(6);
}

QString mensagemCabecalho(const EmpresaEstoque &e, const QString &inicio, const QStringList &linhas)
{
    // Purpose code "1" names the payment modality; any other code names the purpose.
    const QString alvo = e.finalidade() == QLatin1String("1")
                             ? QStringLiteral("para a modalidade de pagamento: ") + e.DS_MODALIDADE
                             : QStringLiteral("para a finalidade: ") + e.DS_FINALIDADE;
    return inicio + QStringLiteral(" está em desacordo com a formatação estabelecida no manual. As colunas abaixo são "
                                   "esperadas na primeira linha da planilha, ")
           + alvo + QStringLiteral("\n\n") + linhas.join(QString()) + QStringLiteral("\n\n") + AjudaPlanilha;
}

} // namespace

QString ArquivoTempoEstoques(const Pastas &pastas)
{
    return pastas.arquivo(QStringLiteral("TempoEstoques.bin"));
}

// The condition i + 1 < quantidadeCampos leaves out the last field. Each visible field whose
// upper-cased name is missing from the header gives one line of the form "NAME ( label )" ending
// in a newline.
QStringList ColunasAusentesPlanilha(const Tabela &estoque, const QStringList &cabecalho)
{
    QStringList r;
    for (int i = 0; i + 1 < estoque.quantidadeCampos(); ++i) {
        const Campo &c = estoque.campo(i);
        if (c.visivel && !cabecalho.contains(c.nome.toUpper()))
            r << c.nome + QStringLiteral(" ( ") + c.rotuloOuNome() + QStringLiteral(" )") + QLatin1Char('\n');
    }
    return r;
}

// Looks at every field, comparing header names trimmed and without regard to case; a visible field
// found twice gives a line ending in "< 2 >".
QStringList ContagemColunasPlanilha(const Tabela &estoque, const QStringList &cabecalho)
{
    QStringList r;
    for (const Campo &c : estoque.campos()) {
        if (!c.visivel)
            continue;
        const int n = int(std::count_if(cabecalho.begin(), cabecalho.end(), [&](const QString &h) {
            return h.trimmed().compare(c.nome, Qt::CaseInsensitive) == 0;
        }));
        if (n == 0)
            r << QStringLiteral("Coluna < ") + c.nome + QStringLiteral(" > não encontrada\n");
        else if (n > 1)
            r << QStringLiteral("Coluna < ") + c.nome + QStringLiteral(" > com mais de uma ocorrência < ")
                     + QString::number(n) + QStringLiteral(" >\n");
    }
    return r;
}

QStringList VerificaLinhasPlanilha(const Tabela &estoque, const GradePlanilha &grade, bool *comValores,
                                   Interacao *ui)
{
    QStringList r;
    const QStringList nomes = cabecalhoDe(grade);
    QVector<int> campos;
    // Maps each header column to its field index, or to -1 when the name is not a visible field.
    for (const QString &n : nomes) {
        const int i = estoque.indiceCampo(n);
        campos << (i >= 0 && estoque.campo(i).visivel ? i : -1);
    }
    if (comValores)
        *comValores = false;
    // The number of rows after the header, used as the progress total.
    const int dados = grade.linhas - 1;
    for (int linha = 2; linha <= grade.linhas; ++linha) {
        if (ui)
            ui->progresso(linha - 1, dados);
        // The first blank row ends the checks; no row after it is looked at.
        if (linhaEmBranco(grade, linha))
            break;
        if (comValores)
            *comValores = true;
        const QString R = rotuloLinha(linha);
        int contadas = 0;
        for (int c = 0; c < nomes.size(); ++c) {
            const QString &nome = nomes.at(c);
            const QString celula = grade.texto(linha, c + 1);
            const QString aparado = celula.trimmed();
            const QString prefixo = QStringLiteral("Linha ") + R + QStringLiteral(" Campo ") + nome;
            // A column whose name is any part of "CD_EAN13", the whole name included, is not
            // checked.
            if (!nome.isEmpty() && QStringLiteral("CD_EAN13").contains(nome))
                continue;
            // CD_SPED is checked for length even when it is not a visible field.
            if (nome == QLatin1String("CD_SPED") && aparado.size() > 60) {
                r << prefixo + QStringLiteral(" excede o tamanho máximo de 60 caracteres esperados para o padrão SPED");
                ++contadas;
                continue;
            }
            const int campo = campos.at(c);
            if (campo < 0)
                continue;
            // An empty cell in a visible field counts toward contadas, as an over-long CD_SPED
            // does.
            if (aparado.isEmpty()) {
                r << prefixo + QStringLiteral(" não informado(a)");
                ++contadas;
                continue;
            }
            const TipoCampo tipo = estoque.campo(campo).tipo;
            const QString filtrado = filtraNumero(celula);
            const QString invalido = prefixo + QStringLiteral(" (") + celula + QStringLiteral(") inválido");
            if (tipo == TipoCampo::Inteiro) {
                // An integer with a separator, such as "1.000", is refused; a cell with no digits,
                // such as "abc", filters to an empty string and is refused too.
                if (filtrado.contains(QLatin1Char('.')) || filtrado.contains(QLatin1Char(',')))
                    r << invalido + QStringLiteral(" (Valor inteiro não requer separador de milhar ou decimais) ");
                else if (filtrado.isEmpty())
                    r << invalido;
            } else if (tipo == TipoCampo::Flutuante) {
                // A value with both separators, such as "1.234,5", is refused. Otherwise dots
                // become commas, so "12.5" passes as "12,5", while "1.2.3" becomes "1,2,3" and
                // fails.
                if (filtrado.contains(QLatin1Char('.')) && filtrado.contains(QLatin1Char(',')))
                    r << invalido + QStringLiteral(" (Use somente separador de casas decimais) ");
                else if (!leNumero(QString(filtrado).replace(QLatin1Char('.'), QLatin1Char(','))))
                    r << invalido;
            }
        }
        // More than four empty or over-long cells in one row add a warning and stop the checks;
        // the message treats such a row as blank or as a totals line.
        if (contadas > 4) {
            r << QStringLiteral("ATENÇÃO!!!")
              << QStringLiteral("Linha ") + R
                     + QStringLiteral(" Complete os dados faltosos ou exclua as linhas do arquivo Excel na hopótese "
                                      "de conteúdo em branco ou de linha totalizadora");
            break;
        }
    }
    return r;
}

ResultadoImportacaoPlanilha ImportaPlanilhaEstoque(AmbienteEstoque &amb, const Pastas &pastas,
                                                   const QString &arquivo, int numero,
                                                   const GanchosImportacaoPlanilha &g)
{
    ResultadoImportacaoPlanilha r;
    Interacao &ui = *amb.interacao;
    Tabela &estoque = amb.dm->cdsDadosEstoque;
    const QString tempo = ArquivoTempoEstoques(pastas);
    bool instantaneo = false; // the previous items are in TempoEstoques.bin
    bool concluida = false;
    bool interrompida = false;

    if (g.mostraAvisoColunas)
        g.mostraAvisoColunas(false);
    ui.status(QStringLiteral("Carregando dados da planilha. Aguarde..."));
    LeitorPlanilha leitor;
    bool aberta = false;
    // Up to three tries; any failed try marks the result inconsistent, even when a later try opens
    // the file.
    for (int tentativa = 0; tentativa < 3 && !aberta; ++tentativa) {
        aberta = leitor.abre(arquivo);
        if (!aberta)
            r.inconsistente = true;
    }
    // NR_REGISTRO is hidden while importing, so the header checks and the written columns leave it
    // out; it is shown again after the lambda on every path.
    estoque.defineVisivel(QStringLiteral("NR_REGISTRO"), false);

    // The lambda's early returns all end up at the cleanup below.
    [&] {
        std::optional<GradePlanilha> lida = aberta ? leitor.lePlanilha(numero) : std::nullopt;
        if (!lida) {
            ui.status(QStringLiteral("Erro detectado"));
            ui.mensagem(MensagemErroLeituraPlanilha, QString(), TipoMensagem::Erro);
            return;
        }
        const GradePlanilha &grade = *lida;
        if (g.mostraPrevia)
            g.mostraPrevia(grade);
        const QStringList cabecalho = cabecalhoDe(grade);
        const QString nomeArquivo = QFileInfo(arquivo).fileName();

        const QStringList ausentes = ColunasAusentesPlanilha(estoque, cabecalho);
        if (!ausentes.isEmpty()) {
            ui.status(QStringLiteral("Inconsistência detectada na planilha de origem"));
            if (g.mostraAvisoColunas)
                g.mostraAvisoColunas(true);
            ui.mensagem(mensagemCabecalho(amb.empresa,
                                          QStringLiteral("A planilha selecionada do arquivo <") + nomeArquivo
                                              + QLatin1Char('>'),
                                          ausentes),
                        QString(), TipoMensagem::Aviso);
            r.inconsistente = true;
            return;
        }
        const QStringList contagem = ContagemColunasPlanilha(estoque, cabecalho);
        if (!contagem.isEmpty()) {
            ui.status(QStringLiteral("Inconsistência detectada em relação às colunas esperadas"));
            ui.mensagem(mensagemCabecalho(amb.empresa, QStringLiteral("A planilha selecionada"), contagem),
                        QString(), TipoMensagem::Aviso);
            r.inconsistente = true;
            return;
        }
        // Fewer than two rows means only a header; the items are still in the table, since they
        // have not been set aside yet.
        if (grade.linhas < 2) {
            ui.status(QString());
            ui.mensagem(QStringLiteral("Planilha sem informação para esta importação!\nEventuais dados anteriores "
                                       "serão preservados."));
            r.inconsistente = true;
            return;
        }

        QString erro;
        if (!GravaArquivoTabela(estoque, tempo, &erro)) {
            // Without the snapshot the previous items could not be brought back.
            ui.mensagem(erro, QString(), TipoMensagem::Erro);
            r.inconsistente = true;
            return;
        }
        // From here on, any return that does not finish the import reads the saved copy back.
        instantaneo = true;
        if (estoque.emEdicao())
            estoque.cancela();
        estoque.esvazia();

        bool comValores = false;
        // The checks run after the table is emptied, so a return on errors still goes through the
        // restore below.
        r.erros = VerificaLinhasPlanilha(estoque, grade, &comValores, &ui);
        ui.progresso(0, 0);
        // Only a notice: if there are no errors, the import goes on and writes just the header
        // line.
        if (!comValores)
            ui.mensagem(QStringLiteral("Nenhuma linha contendo valores foi encontrada nesta planilha!"));
        if (!r.erros.isEmpty()) {
            if (g.exibeErros)
                g.exibeErros(VersaoAtual()
                                 + QStringLiteral(" - Validação 1: Relação de erros ou informações faltosas detectados "
                                                  "nos campos da planilha Excel"),
                             r.erros);
            return;
        }

        // The items, by way of the company's stock text file.
        amb.dm->LimpaDadosAtuaisDoEstoque();
        ui.status(QString());
        QVector<int> colunas;
        QString linha;
        // Only header columns that name a visible field are written, in sheet order; the first
        // line holds their names, each followed by '|'.
        for (int c = 0; c < cabecalho.size(); ++c) {
            const int i = estoque.indiceCampo(cabecalho.at(c));
            if (i >= 0 && estoque.campo(i).visivel) {
                colunas << c;
                linha += cabecalho.at(c) + QLatin1Char('|');
            }
        }
        QStringList linhas{linha};
        // Stops at the first row whose chosen cells are all blank.
        for (int l = 2; l <= grade.linhas; ++l) {
            ui.progresso(l - 1, grade.linhas - 1);
            QString texto;
            bool vazia = true;
            for (int c : colunas) {
                QString valor = grade.texto(l, c + 1);
                // DS_PRODMERC values go through RetornaLimpaDescricaoNCM before they are written.
                if (cabecalho.at(c) == QLatin1String("DS_PRODMERC"))
                    valor = RetornaLimpaDescricaoNCM(valor);
                if (!valor.trimmed().isEmpty())
                    vazia = false;
                texto += valor + QLatin1Char('|');
            }
            if (vazia)
                break;
            linhas << texto;
        }
        ui.progresso(0, 0);
        // A failed write sets interrompida, which later restores the saved copy and saves it back
        // as the stock.
        if (!gravaArquivoSeguro(amb.empresa.ArquivoEstoque_Csv,
                                [&](QIODevice &d, QString &motivo) {
                                    if (d.write(BytesTextoCSV(linhas)) < 0) {
                                        motivo = d.errorString();
                                        return false;
                                    }
                                    return true;
                                },
                                &erro)) {
            ui.mensagem(erro, QString(), TipoMensagem::Erro);
            interrompida = true;
            return;
        }
        // The company's binary stock file, when one is named, is deleted after the text file has
        // been written.
        if (!amb.empresa.ArquivoEstoque_Bin.isEmpty())
            QFile::remove(amb.empresa.ArquivoEstoque_Bin);
        CarregaArquivoDeDadosCSV(amb, estoque, linhas);
        if (g.mostraGrade)
            g.mostraGrade();
        // A failed open attempt still leaves r.inconsistente set here, and that blocks the
        // completion message.
        if (!r.inconsistente) {
            ui.status(QStringLiteral("Concluído"));
            ui.mensagem(QStringLiteral("Concluído!\n\nApós a conferência dos dados, clique na opção <Gerar XML para "
                                       "envio> disponível na guia <Grade>"));
        }
        ui.status(QString());
        concluida = true;
        r.importada = true;
    }();

    ui.status(QString());
    leitor.fecha();
    estoque.defineVisivel(QStringLiteral("NR_REGISTRO"), true);
    // Nothing was imported after the items were set aside (a refused sheet,
    // a failed write): the previous items come back, so a later save cannot
    // lose them.
    if (instantaneo && !concluida) {
        if (interrompida)
            ui.mensagem(QStringLiteral("Não foi possível importar importar os dados da planilha!\n\nOs dados "
                                       "anteriores já cadastrados serão recuperados."));
        QString erro;
        if (LeArquivoTabela(estoque, tempo, &erro)) {
            r.restaurada = true;
            // Resets the tag, the counter that incrementaTag raises after changes.
            estoque.defineTag(0);
            // Only after a failed write are the restored items saved again.
            if (interrompida)
                GravaDadosEstoque(amb);
        } else {
            ui.mensagem(erro, QString(), TipoMensagem::Erro);
        }
    } else if (r.inconsistente) {
        ui.mensagem(QStringLiteral("Não foi possível concluir a importação devido a inconsistências encontradas!"));
    } else if (!estoque.vazia()) {
        // Reached after a finished import, or when the sheet opened but could not be read; the
        // table is saved only when it holds items.
        GravaDadosEstoque(amb);
    }
    ui.progresso(0, 0);
    // The final count, including restored items.
    r.itens = estoque.quantidade();
    return r;
}

} // namespace quorvel
