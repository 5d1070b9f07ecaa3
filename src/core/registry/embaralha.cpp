/*
 * Masks personal data in plain copies of a window's contents by overwriting fixed character
 * positions with "?". Fixed position sets, name and text rules pick which edit boxes, grid columns
 * and pane lines qualify, and EmbaralhaTexto applies them to boxes, then the grid, then the panes.
 * Because positions are fixed, masking again changes nothing more.
 */
#include "registry/embaralha.h"

#include <algorithm>

namespace quorvel {

const PosicoesEmbaralhamento &PosicoesEmbaralhamento::padrao()
{
    // Built once by the lambda; C++ initialises the function-local static only on first use.
    static const PosicoesEmbaralhamento fixas = [] {
        PosicoesEmbaralhamento r;
        // CPF boxes: digits 2-3, 5-6, 8-9 and 11-12 of either "99999999999" or
        // "999.999.999-99" are hidden, whatever the mask.
        r.cpf = {2, 3, 5, 6, 8, 9, 11, 12};
        // Grid fields: two of every three characters, the first one kept.
        for (int pos = 2; pos < 48; ++pos) {
            if (pos % 3 != 1)
                r.grade << pos;
        }
        return r;
    }();
    return fixas;
}

QString MascaraPosicoes(const QString &texto, const QList<int> &posicoes)
{
    QString r = texto;
    for (const int p : posicoes) {
        // Positions are 1-based; those outside the text are skipped, so the text keeps its length.
        if (p >= 1 && p <= r.size())
            r[p - 1] = CaractereMascara;
    }
    return r;
}

bool CaixaEmbaralhavel(const QString &nomeComponente)
{
    // The match is case-sensitive: "Cpf" does not qualify.
    return nomeComponente.contains(QLatin1String("CPF"));
}

bool CampoGradeEmbaralhavel(const QString &nomeCampo)
{
    // The company name field is NM_EMPRESA; CD_EMPRESA is kept for tables
    // that carry a company code under that name.
    for (const char *parte : {"CD_IE", "CD_EMPRESA", "NM_EMPRESA", "NM_INFORMANTE"}) {
        // Substring match, so any field name containing one of these parts qualifies.
        if (nomeCampo.contains(QLatin1String(parte)))
            return true;
    }
    return false;
}

FaixaLinhas RetornaLinhasEmbaralhadas(int linhaAtual, int totalLinhas)
{
    FaixaLinhas f;
    if (totalLinhas <= 0)
        return f;
    // Example: row 10 of 30 gives rows 10 to 29 (20 rows); row 70 of 60 is clamped to 59 and gives
    // 1 row; a negative row starts at 0.
    f.primeira = std::clamp(linhaAtual, 0, totalLinhas - 1);
    f.quantidade = std::min(MaximoLinhasEmbaralhadas, totalLinhas - f.primeira);
    return f;
}

QStringList NomesFixosEmbaralhamento()
{
    return {QStringLiteral("FULANO DE TAL"), QStringLiteral("BELTRANO DE TAL")};
}

bool LinhaTextoEmbaralhavel(const QString &linha)
{
    const QString maiuscula = linha.toUpper();
    // Only these two words are tested in upper case, so any spelling of them qualifies; the words
    // below must match as written.
    if (maiuscula.contains(QStringLiteral("NÚMERO")) || maiuscula.contains(QLatin1String("LOGRADOURO")))
        return true;
    for (const QString &palavra : {QStringLiteral("CPF"), QStringLiteral("Nome"), QStringLiteral("Responsável")}) {
        if (linha.contains(palavra))
            return true;
    }
    for (const QString &nome : NomesFixosEmbaralhamento()) {
        if (linha.contains(nome))
            return true;
    }
    return false;
}

QString EmbaralhaLinhaTexto(const QString &linha, int limite)
{
    if (!LinhaTextoEmbaralhavel(linha))
        return linha;
    // 1-based position of the first ":" (0 when none); masking starts two
    // positions after it.
    const int doisPontos = int(linha.indexOf(QLatin1Char(':'))) + 1;
    const int inicio = doisPontos + 2;
    int fim = int(linha.size());
    if (limite > 0)
        fim = std::min(fim, limite);
    QString r = linha;
    // fim never exceeds the line size, so r[p - 1] stays inside the line.
    for (int p = inicio; p <= fim; ++p) {
        if (p % 3 == 0)
            r[p - 1] = CaractereMascara;
    }
    return r;
}

QStringList EmbaralhaLinhasTexto(const QStringList &linhas, int limite)
{
    QStringList r = linhas;
    // Starts at index 2, leaving the first two lines of each pane as they are.
    for (int i = 2; i < r.size(); ++i)
        r[i] = EmbaralhaLinhaTexto(r.at(i), limite);
    return r;
}

int EmbaralhaGrade(GradeTexto &grade, const QList<int> &posicoes)
{
    QList<int> colunas;
    // Columns are chosen by name once, then applied to every row in the range.
    for (int c = 0; c < grade.campos.size(); ++c) {
        if (CampoGradeEmbaralhavel(grade.campos.at(c)))
            colunas << c;
    }
    const FaixaLinhas f = RetornaLinhasEmbaralhadas(grade.linhaAtual, int(grade.linhas.size()));
    for (int l = f.primeira; l < f.primeira + f.quantidade; ++l) {
        QStringList &linha = grade.linhas[l];
        for (const int c : colunas) {
            // Rows with fewer values than the column index are skipped for that column.
            if (c < linha.size())
                linha[c] = MascaraPosicoes(linha.at(c), posicoes);
        }
    }
    // Counts rows visited, whether or not any cell changed.
    return f.quantidade;
}

void EmbaralhaTexto(ConteudoJanela &janela, const PosicoesEmbaralhamento &posicoes)
{
    for (CaixaTexto &caixa : janela.caixas) {
        if (CaixaEmbaralhavel(caixa.nome))
            caixa.texto = MascaraPosicoes(caixa.texto, posicoes.cpf);
    }
    if (janela.grade)
        EmbaralhaGrade(*janela.grade, posicoes.grade);
    for (PainelTexto &painel : janela.paineis)
        painel.linhas = EmbaralhaLinhasTexto(painel.linhas, painel.textoRico ? LimiteTextoRico : 0);
}

} // namespace quorvel
