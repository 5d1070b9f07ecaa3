/*
 * Checks the current stock item record against rules chosen by the declaration's purpose code
 * (finaModa), appending message lines to a caller's list and sending hints to an optional sink; it
 * also adds an item's values into a totals record. VerificadorItens resolves a PlanoRegras once:
 * the mode, a copy of the context, whether regime plus purpose is accepted, an empty cache of
 * field positions and the numeric fields the general checks cover. Each verifica call runs a fresh
 * Verificacao over that plan: general checks first, then the one purpose-specific check. The
 * position cache is filled lazily and kept across calls, so it assumes the record keeps the same
 * fields from item to item. Any exception inside the checks is swallowed and reported as false.
 */
#include "stock/regras_item.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <exception>
#include <vector>

namespace quorvel {

namespace {

// Field names used by the rules. Each carries its place in the table of
// fields a VerificadorItens looks up (once, at the first use).
enum IdCampo : int {
    iQT_PRODMERC,
    iQT_PROD_ST_COMP,
    iQT_PROD_ST_REST,
    iQT_PROD_FGP,
    iCD_SPED,
    iCD_NCM,
    iCD_EAN13,
    iDS_PRODMERC,
    iTP_UNIDADE,
    iTP_VALOR,
    iVR_UNITARIO,
    iVR_UNITARIO_PMPF,
    iVR_BC_ST,
    iVR_BC_ICMS_OP,
    iVR_BC_ICMS,
    iVR_BC_FEM,
    iPC_REDUCAO_BC,
    iPC_MVA,
    iPC_PROP,
    iPC_AUMENTO_CARGA_TRIB,
    iALQ_ICMS_ST,
    iALQ_FEM,
    iALQ_MEDIA_PONDERADA,
    iALQ_MEDIA_ICMS_OP,
    iVR_ICMS_ST,
    iVR_ICMS_OP,
    iVR_FEM,
    iVR_ICMS_TOTAL_RESTITUIR,
    iVR_ICMS_INTEGRAL,
    iVR_ICMS_ESTORNAR,
    iVR_ICMS_ST_COMP,
    iVR_FEM_ST_COMP,
    iVR_ICMS_ST_REST,
    iVR_FEM_ST_REST,
    iVR_ICMS_FGP_OPC,
    iVR_ICMS_FGP_STR,
    iVR_FEM_FGP_REST,
    // The number of ids, which sizes PlanoRegras::indices; a new rule field needs an id placed
    // before this entry and a matching NomeCampo constant.
    kCamposRegras
};

// Pairs a cache slot (id) with the name the record is asked for and the name titulo() translates
// for messages.
struct NomeCampo
{
    IdCampo id;
    QString nome;
};

// Each constant's id must be its own name's id; a crossed pair would cache one field's position
// under another field's slot and read the wrong value from then on.
const NomeCampo QT_PRODMERC{iQT_PRODMERC, QStringLiteral("QT_PRODMERC")};
const NomeCampo QT_PROD_ST_COMP{iQT_PROD_ST_COMP, QStringLiteral("QT_PROD_ST_COMP")};
const NomeCampo QT_PROD_ST_REST{iQT_PROD_ST_REST, QStringLiteral("QT_PROD_ST_REST")};
const NomeCampo QT_PROD_FGP{iQT_PROD_FGP, QStringLiteral("QT_PROD_FGP")};
const NomeCampo CD_SPED{iCD_SPED, QStringLiteral("CD_SPED")};
const NomeCampo CD_NCM{iCD_NCM, QStringLiteral("CD_NCM")};
const NomeCampo CD_EAN13{iCD_EAN13, QStringLiteral("CD_EAN13")};
const NomeCampo DS_PRODMERC{iDS_PRODMERC, QStringLiteral("DS_PRODMERC")};
const NomeCampo TP_UNIDADE{iTP_UNIDADE, QStringLiteral("TP_UNIDADE")};
const NomeCampo TP_VALOR{iTP_VALOR, QStringLiteral("TP_VALOR")};
const NomeCampo VR_UNITARIO{iVR_UNITARIO, QStringLiteral("VR_UNITARIO")};
const NomeCampo VR_UNITARIO_PMPF{iVR_UNITARIO_PMPF, QStringLiteral("VR_UNITARIO_PMPF")};
const NomeCampo VR_BC_ST{iVR_BC_ST, QStringLiteral("VR_BC_ST")};
const NomeCampo VR_BC_ICMS_OP{iVR_BC_ICMS_OP, QStringLiteral("VR_BC_ICMS_OP")};
const NomeCampo VR_BC_ICMS{iVR_BC_ICMS, QStringLiteral("VR_BC_ICMS")};
const NomeCampo VR_BC_FEM{iVR_BC_FEM, QStringLiteral("VR_BC_FEM")};
const NomeCampo PC_REDUCAO_BC{iPC_REDUCAO_BC, QStringLiteral("PC_REDUCAO_BC")};
const NomeCampo PC_MVA{iPC_MVA, QStringLiteral("PC_MVA")};
const NomeCampo PC_PROP{iPC_PROP, QStringLiteral("PC_PROP")};
const NomeCampo PC_AUMENTO_CARGA_TRIB{iPC_AUMENTO_CARGA_TRIB, QStringLiteral("PC_AUMENTO_CARGA_TRIB")};
const NomeCampo ALQ_ICMS_ST{iALQ_ICMS_ST, QStringLiteral("ALQ_ICMS_ST")};
const NomeCampo ALQ_FEM{iALQ_FEM, QStringLiteral("ALQ_FEM")};
const NomeCampo ALQ_MEDIA_PONDERADA{iALQ_MEDIA_PONDERADA, QStringLiteral("ALQ_MEDIA_PONDERADA")};
const NomeCampo ALQ_MEDIA_ICMS_OP{iALQ_MEDIA_ICMS_OP, QStringLiteral("ALQ_MEDIA_ICMS_OP")};
const NomeCampo VR_ICMS_ST{iVR_ICMS_ST, QStringLiteral("VR_ICMS_ST")};
const NomeCampo VR_ICMS_OP{iVR_ICMS_OP, QStringLiteral("VR_ICMS_OP")};
const NomeCampo VR_FEM{iVR_FEM, QStringLiteral("VR_FEM")};
const NomeCampo VR_ICMS_TOTAL_RESTITUIR{iVR_ICMS_TOTAL_RESTITUIR, QStringLiteral("VR_ICMS_TOTAL_RESTITUIR")};
const NomeCampo VR_ICMS_INTEGRAL{iVR_ICMS_INTEGRAL, QStringLiteral("VR_ICMS_INTEGRAL")};
const NomeCampo VR_ICMS_ESTORNAR{iVR_ICMS_ESTORNAR, QStringLiteral("VR_ICMS_ESTORNAR")};
const NomeCampo VR_ICMS_ST_COMP{iVR_ICMS_ST_COMP, QStringLiteral("VR_ICMS_ST_COMP")};
const NomeCampo VR_FEM_ST_COMP{iVR_FEM_ST_COMP, QStringLiteral("VR_FEM_ST_COMP")};
const NomeCampo VR_ICMS_ST_REST{iVR_ICMS_ST_REST, QStringLiteral("VR_ICMS_ST_REST")};
const NomeCampo VR_FEM_ST_REST{iVR_FEM_ST_REST, QStringLiteral("VR_FEM_ST_REST")};
const NomeCampo VR_ICMS_FGP_OPC{iVR_ICMS_FGP_OPC, QStringLiteral("VR_ICMS_FGP_OPC")};
const NomeCampo VR_ICMS_FGP_STR{iVR_ICMS_FGP_STR, QStringLiteral("VR_ICMS_FGP_STR")};
const NomeCampo VR_FEM_FGP_REST{iVR_FEM_FGP_REST, QStringLiteral("VR_FEM_FGP_REST")};

// Shared by the PC_PROP and ALQ_MEDIA_PONDERADA messages of finalidade30.
const QString kNotacaoPercentual30 =
    QStringLiteral("use a notação percentual (ex: 10,  15,  25  e não 0,1  0,15  025  etc)");

// "#,##0.00", "0.00", "#,##0.0000" and "0.00%" with the program's fixed
// separators (comma decimals, dot thousands); "%" is a literal.
QString fmtMilhar2(const Decimal &d) { return d.formata(2, true); }
QString fmt2(const Decimal &d) { return d.formata(2, false); }
QString fmtMilhar4(const Decimal &d) { return d.formata(4, true); }
QString fmtPercentual(const Decimal &d) { return d.formata(2, false) + QLatin1Char('%'); }

// Removes tabs, pilcrows, carriage returns and line feeds, so that a
// description copied into the item stays on one line.
QString descricaoEmUmaLinha(const QString &descricao)
{
    // The result is never longer than the input, so one reservation covers every append.
    QString r;
    r.reserve(descricao.size());
    for (QChar c : descricao) {
        if (c != QLatin1Char('\t') && c != QChar(0x00B6) && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            r += c;
    }
    return r;
}

// True for empty text; only ASCII digits and spaces pass, so "789 123" is accepted and "78A" or a
// tab is not. The caller trims first and skips an empty code.
bool somenteDigitosEBrancos(const QString &texto)
{
    for (QChar c : texto) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Whole-token match against a '|'-separated list: with "A1|B2", "B2" passes and "B" does not (no
// prefix matching). An empty code is refused before the split, so an empty token in the list can
// never accept it.
bool regimeFinalidadeValida(const QString &codigo, const QString &validas)
{
    if (codigo.isEmpty())
        return false;
    for (const QStringView token : QStringView(validas).split(QLatin1Char('|'))) {
        if (token == codigo)
            return true;
    }
    return false;
}

// What a VerificadorItens resolves once for all the items it checks.
struct PlanoRegras
{
    // 2 selects the per-item "- Registro:" prefix and skips NCM checks when the NCM table is
    // empty; any other value uses the "- Campo: " prefix for general lines.
    int modo = 1;
    ContextoRegrasItem ctx;
    bool regimeValido = false;
    // The record's field for each name, looked up at its first use (-2: not
    // yet, -1: the record has none).
    mutable int indices[kCamposRegras];
    // The fields the general checks zero when empty or refuse when
    // negative: numeric, writable, visible, neither rates nor percentages.
    std::vector<int> numericosGerais;
};

// Case-sensitive substring search comparing each UTF-16 unit with one byte of the pattern, so it
// only suits ASCII patterns. An empty pattern matches at position 0, even in empty text.
bool contemAscii(const QString &texto, const char *trecho)
{
    const qsizetype n = qsizetype(std::strlen(trecho));
    const QChar *t = texto.constData();
    // The bound i + n <= size keeps t[i + k] inside the text and makes a pattern longer than the
    // text return false without comparing.
    for (qsizetype i = 0; i + n <= texto.size(); ++i) {
        qsizetype k = 0;
        while (k < n && t[i + k].unicode() == char16_t(trecho[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// One run of the checks over one item.
class Verificacao
{
public:
    // Holds references to the plan, the record, the message list and the context, so it must not
    // outlive the verify call that creates it; a new one per item resets the mode-2 prefix.
    Verificacao(const PlanoRegras &plano, RegistroItem &reg, QStringList &erros)
        : m_plano(plano), m_modo(plano.modo), m_reg(reg), m_ctx(plano.ctx), m_erros(erros)
    {
    }

    bool executa();

private:
    // The record's field for a name the rules use; a field the record lacks
    // ends the checks (as reading it by name would).
    int indice(const NomeCampo &campo) const
    {
        // A reference into the plan's mutable cache, so the first lookup serves every later item;
        // a -1 is cached too, and later items throw again without asking the record.
        int &i = m_plano.indices[campo.id];
        if (i == -2)
            i = m_reg.indiceCampo(campo.nome);
        if (i < 0)
            throw ErroCampoInexistente(campo.nome);
        return i;
    }
    Decimal d(const NomeCampo &campo) const { return m_reg.decimalEm(indice(campo)); }
    QString texto(const NomeCampo &campo) const { return m_reg.textoEm(indice(campo)); }
    void gravaTexto(const NomeCampo &campo, const QString &t) { m_reg.gravaTextoEm(indice(campo), t); }
    void gravaValor(const NomeCampo &campo, double v) { m_reg.gravaValorEm(indice(campo), v); }
    // Message titles come from the context's field service when there is one; otherwise the raw
    // field name appears in the line.
    QString titulo(const QString &campo) const { return m_ctx.campos ? m_ctx.campos->titulo(campo) : campo; }
    QString titulo(const NomeCampo &campo) const { return titulo(campo.nome); }
    // A numeric field as its text ("-5", "31,99").
    QString comoTexto(const NomeCampo &campo) const { return d(campo).textoGeral(); }
    // The prefix of every line: in mode 2 the item's position (built at the
    // first error only), in mode 1 "- Campo: " before the general lines.
    void erro(const QString &texto)
    {
        // Items without errors never format a prefix. Position 42 gives "- Registro: 42" followed
        // by five pad spaces and one more space; positions wider than seven digits are cut to
        // seven.
        if (m_modo == 2 && m_prefixo.isEmpty())
            m_prefixo = PrefixoRegistro(m_reg.posicao());
        m_erros.append(m_prefixo + texto);
    }
    void dica(const QString &texto)
    {
        // Hints never reach the message list; with no hint sink they are dropped.
        if (m_ctx.dica)
            m_ctx.dica->exibeDica(texto);
    }
    // A minimum fails when its integer part exceeds the declared amount.
    static bool inferior(const Decimal &declarado, const Decimal &minimo) { return minimo.truncado(0) > declarado; }
    // Cuts to two decimals rather than rounding, so a computed 12,349 becomes 12,34 before it is
    // compared or shown.
    static Decimal centavos(const Decimal &v) { return v.truncado(2); }

    bool verificacoesGerais();
    bool finalidade11();
    bool finalidade12();
    bool finalidade13();
    bool finalidade14();
    bool finalidade20();
    bool finalidade30();
    bool finalidade4x();
    bool finalidade50();

    const PlanoRegras &m_plano;
    const int m_modo;
    RegistroItem &m_reg;
    const ContextoRegrasItem &m_ctx;
    QStringList &m_erros;
    QString m_prefixo;
};

// The result is not "no errors": several purpose checks append lines and still return true, so
// callers must also look at what was appended. An active media page ends at once with false and no
// lines; an unaccepted regime/purpose appends three unprefixed lines and returns false.
bool Verificacao::executa()
{
    if (m_ctx.paginaMidiasAtiva)
        return false;
    if (!m_plano.regimeValido) {
        m_erros << QStringLiteral("Rever os parâmetros cadastrais da empresa neste aplicativo, especialmente quanto aos itens:")
                << QStringLiteral("Regime de apuração") << QStringLiteral("Finalidade")
                << QStringLiteral("Modalidade");
        return false;
    }
    if (m_modo != 2)
        m_prefixo = QStringLiteral("- Campo: ");

    // Counting from the current size lets the list already hold lines from earlier items without
    // stopping this one.
    const int antes = m_erros.size();
    verificacoesGerais();
    const QString &fm = m_ctx.finaModa;
    // General errors stop every purpose except "14", whose check still runs and adds its own
    // lines.
    if (m_erros.size() > antes && fm != QLatin1String("14"))
        return false;
    // In mode 1 purpose lines carry no prefix; in mode 2 the position prefix stays for all of the
    // item's lines.
    if (m_modo != 2)
        m_prefixo.clear();

    // Dispatch on the exact purpose text; a purpose not listed passes with true after the general
    // checks.
    if (fm == QLatin1String("11"))
        return finalidade11();
    if (fm == QLatin1String("12"))
        return finalidade12();
    if (fm == QLatin1String("13"))
        return finalidade13();
    if (fm == QLatin1String("14"))
        return finalidade14();
    if (fm == QLatin1String("20"))
        return finalidade20();
    if (fm == QLatin1String("30"))
        return finalidade30();
    if (fm == QLatin1String("41") || fm == QLatin1String("42") || fm == QLatin1String("43"))
        return finalidade4x();
    if (fm == QLatin1String("50"))
        return finalidade50();
    return true;
}

// Always returns true; findings go to the list through erro(). It can write to the record (zeroing
// empty numbers, filling DS_PRODMERC), which puts it into edit state for the caller to post or
// cancel.
bool Verificacao::verificacoesGerais()
{
    // Only numeric fields can be zeroed or negative (memos, CD_EAN13 and
    // CD_NCM are not numeric); rates and percentages are left alone.
    for (const int i : m_plano.numericosGerais) {
        // After this an empty field reads as 0 for the purpose checks and is stored as 0.
        if (m_reg.vazioEm(i)) {
            m_reg.gravaValorEm(i, 0.0);
        } else {
            // The sign of the stored number decides (as the sign of its
            // decimal form would: zero and non-finite values are not
            // negative); the decimal form is made only for the message.
            const double numero = m_reg.valorEm(i);
            if (numero < 0 && std::isfinite(numero)) {
                const Decimal valor = m_reg.decimalEm(i);
                const QString &nome = m_reg.campos().at(i).nome;
                erro(QStringLiteral(" (") + valor.textoGeral() + QStringLiteral(") <") + titulo(nome)
                     + QStringLiteral("> com valor negativo!"));
            }
        }
    }

    // CD_SPED is required; the 60 limit is on the trimmed text, counted in UTF-16 units.
    const QString sped = texto(CD_SPED);
    if (sped.trimmed().isEmpty())
        erro(titulo(CD_SPED) + QStringLiteral(" não informado!"));
    else if (sped.trimmed().size() > 60)
        erro(QStringLiteral(" <") + titulo(CD_SPED) + QStringLiteral("> excede o limite máximo de 60 caracteres esperados"));

    // CD_EAN13 is optional; inner spaces are allowed, and the message shows the code as typed,
    // untrimmed.
    const QString ean = texto(CD_EAN13);
    if (!ean.isEmpty() && !somenteDigitosEBrancos(ean.trimmed()))
        erro(titulo(CD_EAN13) + QStringLiteral(" (") + ean + QStringLiteral(") deve conter somente dígitos!"));

    if (texto(TP_UNIDADE).trimmed().isEmpty())
        erro(titulo(TP_UNIDADE) + QStringLiteral(" não informado!"));

    // A missing NCM service counts as an empty table.
    const bool tabelaVazia = !m_ctx.ncm || m_ctx.ncm->vazia();
    // Only mode 2 excuses an empty table; in mode 1 the else branch runs and, without a table that
    // can find it, every non-blank NCM is reported as not found.
    if (m_modo == 2 && tabelaVazia) {
        if (m_ctx.avisos) {
            // The wording depends only on the context's conectado flag.
            const QString aviso = m_ctx.conectado
                ? QStringLiteral("Tabela NCM vazia! Provavelmente não havia conexão com internet no momento em que foi "
                                 "dada a carga no aplicativo")
                : QStringLiteral("Tabela NCM vazia! No momento não há conexão com a internet, necessária para a carga "
                                 "da tabela de NCM!");
            // One notice for the whole declaration, not one per item.
            if (!m_ctx.avisos->contains(aviso))
                m_ctx.avisos->append(aviso);
        }
    } else {
        const QString ncm = texto(CD_NCM);
        if (ncm.trimmed().isEmpty()) {
            erro(titulo(CD_NCM) + QStringLiteral(" não informado!"));
        } else {
            QString descricao;
            // Looked up by the trimmed code; the table's description is written only when
            // DS_PRODMERC is blank, so typed text is never replaced.
            if (m_ctx.ncm && m_ctx.ncm->localiza(ncm.trimmed(), &descricao)) {
                if (texto(DS_PRODMERC).trimmed().isEmpty())
                    gravaTexto(DS_PRODMERC, descricaoEmUmaLinha(descricao));
            } else {
                erro(titulo(CD_NCM) + QStringLiteral(" (") + ncm
                     + QStringLiteral(") não localizado na lista de códigos NCM atual!"));
            }
        }
    }
    return true;
}

// For TP_VALOR "1": qt 10, VR_UNITARIO_PMPF 4,50, ALQ_ICMS_ST 18 give bc 45,00 and icms
// centavos(8,1) = 8,10; a declared VR_BC_ST of 44,20 fails (45 > 44,20) while 45,00 passes.
bool Verificacao::finalidade11()
{
    const Decimal qt = d(QT_PRODMERC);
    const Decimal vu = d(VR_UNITARIO_PMPF);
    const Decimal alq = d(ALQ_ICMS_ST);
    const Decimal red = d(PC_REDUCAO_BC);
    Decimal mva = d(PC_MVA);
    const Decimal bcSt = d(VR_BC_ST);
    const Decimal icmsSt = d(VR_ICMS_ST);

    // The test is on the sum, so it is the fields together that must come to zero for the item to
    // count as having no values.
    if ((qt + vu + alq + red + bcSt + mva + icmsSt).ehZero()) {
        dica(AvisoGravacaoSemValores());
        return true;
    }
    // Only the first of quantity and unit value is reported.
    if (qt <= 0)
        erro(titulo(QT_PRODMERC) + QStringLiteral(" - inválida"));
    else if (vu <= 0)
        erro(titulo(VR_UNITARIO_PMPF) + QStringLiteral(" inválido"));

    // A rate between 0 and 1 is taken as fraction notation; 0 itself is accepted here.
    if (alq < 0)
        erro(titulo(ALQ_ICMS_ST) + QStringLiteral(" inválida (valor negativo)"));
    else if (alq > 0 && alq < 1)
        erro(titulo(ALQ_ICMS_ST)
             + QStringLiteral(" não informada ou fora da faixa válida! Use a notação percentual (10, 20, 30%, etc e "
                              "não 0,1  0,2  0,3 etc)"));

    const QString tipo = texto(TP_VALOR);
    // PMPF type: MVA and reduction must be zero, and every failing line is appended before
    // returning true.
    if (tipo == QLatin1String("1")) {
        const Decimal bc = centavos(qt * vu);
        const Decimal icms = centavos(qt * vu * alq.porCento());
        if (mva > 0)
            erro(titulo(PC_MVA) + QStringLiteral(" para tipo PMPF deve ser zero"));
        if (red > 0)
            erro(titulo(PC_REDUCAO_BC) + QStringLiteral(" para tipo PMPF deve ser zero"));
        if (inferior(bcSt, bc))
            erro(titulo(VR_BC_ST) + QStringLiteral(" (") + fmtMilhar2(bcSt)
                 + QStringLiteral(") inferior ao resultado do cálculo: (QT_PRODMERC x VR_UNITARIO_PMPF): ")
                 + fmtMilhar2(bc));
        if (inferior(icmsSt, icms))
            erro(titulo(VR_ICMS_ST) + QStringLiteral("( ") + comoTexto(VR_ICMS_ST)
                 + QStringLiteral(") inferior ao resultado do cálculo: (QT_PRODMERC x VR_UNITARIO_PMPF) x "
                                  "(ALQ_ICMS_ST/100): ")
                 + fmtMilhar2(icms));
        return true;
    }
    // Any TP_VALOR other than "1" or "2" ends the check with no further lines.
    if (tipo != QLatin1String("2"))
        return true;

    // The FEM table is looked up with the NCM as stored (untrimmed); a lower typed MVA is raised
    // to the table's margin and written back, so the record changes here.
    if (m_ctx.fem) {
        const MargemFem fem = m_ctx.fem->RetornaParametrosFEM(texto(CD_NCM));
        const Decimal margem = Decimal::deDouble(fem.MVA);
        if (fem.existe && mva < margem) {
            gravaValor(PC_MVA, fem.MVA);
            mva = margem;
        }
    }
    const QString notacao =
        QStringLiteral(" deve ser informado em notação percentual (ex: 10, 15, 25 e não 0,10  0,15  0,25  etc)");
    // From here each range failure appends one line and stops with false.
    if (red < 0) {
        erro(titulo(PC_REDUCAO_BC) + QStringLiteral(" menor que zero"));
        return false;
    }
    // 99 is still accepted; 99,5 is not.
    if (red > 99) {
        erro(titulo(PC_REDUCAO_BC) + QStringLiteral(" inválido "));
        return false;
    }
    if (red > 0 && red < 1) {
        erro(titulo(PC_REDUCAO_BC) + notacao);
        return false;
    }
    if (mva < 0) {
        erro(titulo(PC_MVA) + QStringLiteral(" menor que zero"));
        return false;
    }
    if (mva > 0 && mva < 1) {
        erro(titulo(PC_MVA) + notacao);
        return false;
    }
    // qt 10, unit 4,50, MVA 40, reduction 0 give bc 10 x 4,50 x 1,40 x 1 = 63,00, and with
    // ALQ_ICMS_ST 18 icms = 11,34.
    const Decimal bc = centavos(qt * vu * (Decimal(1) + mva.porCento()) * (Decimal(1) - red.porCento()));
    const Decimal icms = centavos(bc * alq.porCento());
    // A base below the minimum stops before the ICMS value is compared.
    if (inferior(bcSt, bc)) {
        erro(titulo(VR_BC_ST) + QStringLiteral(" (") + comoTexto(VR_BC_ST)
             + QStringLiteral(") inferior ao resultado do cálculo: (QT_PROCMERC x VR_UNITARIO_PMPF) x "
                              "(1+(PC_MVA/100)) x (1-(PC_REDUCAO_BC/100)) -> ")
             + fmtMilhar2(bc));
        return false;
    }
    if (inferior(icmsSt, icms))
        erro(titulo(VR_ICMS_ST) + QStringLiteral(" (") + comoTexto(VR_ICMS_ST)
             + QStringLiteral(") inferior ao resultado do cálculo: VR_BC_ST x (ALQ_ICMS_ST/100) -> ") + fmtMilhar2(icms));
    return true;
}

// qt 2, VR_BC_FEM 100, ALQ_FEM 2 give fem 2 x 100 x 0,02 = 4,00; a declared VR_FEM of 3,50 fails
// (4 > 3,50). The minimum is computed before the zero test, which adds the rate as a fraction.
bool Verificacao::finalidade12()
{
    const Decimal qt = d(QT_PRODMERC);
    const Decimal bcf = d(VR_BC_FEM);
    const Decimal af = d(ALQ_FEM);
    const Decimal fem = centavos(qt * bcf * af.porCento());
    if ((qt + bcf + af.porCento()).ehZero()) {
        dica(AvisoGravacaoSemValores());
        return true;
    }
    if (qt <= 0) {
        erro(titulo(QT_PRODMERC) + QStringLiteral(" não informada!"));
        return false;
    }
    if (bcf <= 0) {
        erro(titulo(VR_BC_FEM) + QStringLiteral(" não informado !"));
        return false;
    }
    // The rate must be at least 2 in percent notation, so 1,99 and a fractional 0,02 both fail
    // here.
    if (af < 2) {
        erro(titulo(ALQ_FEM) + QStringLiteral("  ") + fmtPercentual(af)
             + QStringLiteral(" abaixo do mínimo esperado de 2,00%!"));
        return false;
    }
    const Decimal vrFem = d(VR_FEM);
    if (inferior(vrFem, fem))
        erro(titulo(VR_FEM) + QStringLiteral("  (") + fmt2(vrFem)
             + QStringLiteral(")  inferior ao resultado do cálculo: (QT_PRODMERC x VR_BC_FEM x (ALQ_FEM/100)) -> ")
             + fmt2(fem));
    return true;
}

// qt 3, VR_BC_ST 20, PC_AUMENTO_CARGA_TRIB 10 give a minimum VR_ICMS_ST of 3 x 20 x 0,10 = 6,00.
bool Verificacao::finalidade13()
{
    const Decimal qt = d(QT_PRODMERC);
    const Decimal bcSt = d(VR_BC_ST);
    const Decimal aum = d(PC_AUMENTO_CARGA_TRIB);
    const Decimal icms = centavos(qt * bcSt * aum.porCento());
    if ((qt + bcSt + aum.porCento()).ehZero()) {
        dica(AvisoGravacaoSemValores());
        return true;
    }
    const Decimal icmsSt = d(VR_ICMS_ST);
    // The table refers to the locals above, which outlive the loop; order sets which missing field
    // is reported, and only the first is.
    const struct
    {
        const Decimal &valor;
        const NomeCampo &campo;
        const char *texto;
    } obrigatorios[] = {
        {qt, QT_PRODMERC, " não informada"},
        {bcSt, VR_BC_ST, " não informado"},
        {aum, PC_AUMENTO_CARGA_TRIB, " não informado(a)"},
        {icmsSt, VR_ICMS_ST, " não informado"},
    };
    for (const auto &o : obrigatorios) {
        if (o.valor <= 0) {
            // fromUtf8 because the suffixes carry accented characters.
            erro(titulo(o.campo) + QString::fromUtf8(o.texto));
            return false;
        }
    }
    if (inferior(icmsSt, icms))
        erro(titulo(VR_ICMS_ST) + QStringLiteral("(") + fmtMilhar2(icmsSt)
             + QStringLiteral(") inferior ao resultado do cálculo: (QT_PRODMERC x VR_BC_ST) x "
                              "(PC_AUMENTO_CARGA_TRIB/100): ")
             + fmtMilhar2(icms));
    return true;
}

bool Verificacao::finalidade14()
{
    const QString tipo = texto(TP_VALOR);
    const QString t = tipo == QLatin1String("1")   ? QStringLiteral("PMPF")
                      : tipo == QLatin1String("2") ? QStringLiteral("MVA")
                                                   : QString();
    auto linha = [&](const NomeCampo &campo, const char *sufixo) {
        erro(QStringLiteral("Oper.") + t + QStringLiteral(" - ") + titulo(campo) + QString::fromUtf8(sufixo));
    };
    const Decimal qt = d(QT_PRODMERC);
    const Decimal vu = d(VR_UNITARIO_PMPF);
    const Decimal bcSt = d(VR_BC_ST);
    const Decimal bcOp = d(VR_BC_ICMS_OP);
    const Decimal alqOp = d(ALQ_MEDIA_ICMS_OP);
    const Decimal icmsOp = d(VR_ICMS_OP);
    const Decimal icmsOpCentavos = centavos(icmsOp);
    // A sum used only as a "something typed in the own-operation group" test; the ICMS part is
    // already cut to cents.
    const Decimal operacaoPropria = bcOp + alqOp.porCento() + icmsOpCentavos;

    // With every value zero, the hint sink is also told to clear its type indicator.
    if ((qt + vu + d(PC_MVA).porCento() + d(PC_REDUCAO_BC).porCento() + bcSt + operacaoPropria).ehZero()
        && m_ctx.dica)
        m_ctx.dica->limpaIndicadorTipo();

    // In the ST group each missing field gets its own line.
    if (!(qt + vu + bcSt).ehZero()) {
        if (qt <= 0)
            linha(QT_PRODMERC, " não informada");
        if (bcSt <= 0)
            linha(VR_BC_ST, " não informado");
        if (d(VR_ICMS_ST) <= 0)
            linha(VR_ICMS_ST, " não informado");
        // Names the field it tests (own-operations ICMS).
        if (icmsOpCentavos < 0)
            linha(VR_ICMS_OP, " inválido");
    } else {
        dica(AvisoGravacaoSemValores());
    }

    // In the own-operation group only the first missing field is reported.
    if (!operacaoPropria.ehZero()) {
        if (bcOp <= 0)
            linha(VR_BC_ICMS_OP, " não informada");
        else if (alqOp <= 0)
            linha(ALQ_MEDIA_ICMS_OP, " não informada");
        else if (icmsOp <= 0)
            linha(VR_ICMS_OP, " não informada");
    }

    if ((qt + vu + bcSt + operacaoPropria).ehZero())
        dica(AvisoGravacaoSemValores());
    return true;
}

// Either VR_ICMS_TOTAL_RESTITUIR or VR_FEM is enough; qt 5 with both at 0 gives one line naming
// both fields and false.
bool Verificacao::finalidade20()
{
    const Decimal qt = d(QT_PRODMERC);
    const Decimal restituir = d(VR_ICMS_TOTAL_RESTITUIR) + d(VR_FEM);
    if (qt + restituir <= 0) {
        dica(AvisoGravacaoSemValores());
        return true;
    }
    if (qt <= 0) {
        erro(titulo(QT_PRODMERC) + QStringLiteral(" não informada"));
        return false;
    }
    if (restituir <= 0) {
        erro(titulo(VR_ICMS_TOTAL_RESTITUIR) + QStringLiteral(" ou ") + titulo(VR_FEM)
             + QStringLiteral(" não informado"));
        return false;
    }
    return true;
}

// Checks run in a fixed order and the first failure appends one line and returns false; when
// VR_ICMS_INTEGRAL plus VR_ICMS_ESTORNAR is not positive, only quantity and unit value are
// required.
bool Verificacao::finalidade30()
{
    const Decimal qt = d(QT_PRODMERC);
    const Decimal vu = d(VR_UNITARIO);
    const Decimal bcIcms = d(VR_BC_ICMS);
    const Decimal ap = d(ALQ_MEDIA_PONDERADA);
    const Decimal prop = d(PC_PROP);
    const Decimal integral = d(VR_ICMS_INTEGRAL);
    const Decimal estornar = d(VR_ICMS_ESTORNAR);

    if (qt + vu + bcIcms + prop + ap + integral + estornar <= 0) {
        dica(AvisoGravacaoSemValores());
        return true;
    }
    auto para = [&](const NomeCampo &campo, const QString &texto) {
        erro(titulo(campo) + texto);
        return false;
    };
    if (qt < 0)
        return para(QT_PRODMERC, QStringLiteral(" menor que zero"));
    if (qt.ehZero())
        return para(QT_PRODMERC, QStringLiteral(" não informada"));
    if (vu <= 0)
        return para(VR_UNITARIO, QStringLiteral(" não informado"));
    if (integral + estornar <= 0)
        return true;

    if (ap < 0)
        return para(ALQ_MEDIA_PONDERADA, QStringLiteral(" inválida: valor negativo"));
    if (ap.ehZero())
        return para(ALQ_MEDIA_PONDERADA, QStringLiteral(" não informada"));
    // A rate between 0 and 1 is read as fraction notation.
    if (ap < 1)
        return para(ALQ_MEDIA_PONDERADA, QStringLiteral(" inválida: ") + kNotacaoPercentual30);
    if (integral <= 0)
        return para(VR_ICMS_INTEGRAL, QStringLiteral(" não informado"));
    if (estornar <= 0)
        return para(VR_ICMS_ESTORNAR, QStringLiteral(" não informado"));
    if (prop < 0)
        return para(PC_PROP, QStringLiteral(" menor que zero"));
    // Reached with PC_PROP from 0 up to 1, so a zero proportion gets the notation message; 1 to
    // 100 passes.
    if (prop < 1)
        return para(PC_PROP, QStringLiteral(" inválido(a): ") + kNotacaoPercentual30);
    if (prop > 100)
        return para(PC_PROP, QStringLiteral(" inválido(a): excede o limite de 100%. Use a notação percentual (ex: 10,  "
                                            "15,  25  e não 0,1  0,15  025  etc)"));

    // qt 10, unit 5, ALQ_MEDIA_PONDERADA 18, PC_PROP 50 give r1 50,00, r2 9,00 and r3 4,50 as the
    // minimum base, integral and reversal.
    const Decimal base = qt * vu;
    const Decimal r1 = centavos(base);
    const Decimal r2 = centavos(base * ap.porCento());
    const Decimal r3 = centavos(base * ap.porCento() * prop.porCento());
    if (inferior(bcIcms, r1))
        return para(VR_BC_ICMS, QStringLiteral(" (") + comoTexto(VR_BC_ICMS)
                                    + QStringLiteral(") menor que (Quantidade x ValorUnitário: ") + fmtMilhar2(r1)
                                    + QStringLiteral(")"));
    if (inferior(integral, r2))
        return para(VR_ICMS_INTEGRAL, QStringLiteral(" (") + comoTexto(VR_ICMS_INTEGRAL)
                                          + QStringLiteral(") menor que (Quantidade x ValorUnitário x (Alíquota/100): ")
                                          + fmtMilhar2(r2) + QStringLiteral(")"));
    if (inferior(estornar, r3))
        return para(VR_ICMS_ESTORNAR,
                    QStringLiteral(" (") + comoTexto(VR_ICMS_ESTORNAR)
                        + QStringLiteral(") menor que (Quantidade x ValorUnitário x (Alíquota/100) x Proporcionalidade: ")
                        + fmtMilhar2(r3) + QStringLiteral(")"));
    return true;
}

// Uses the FGP quantity and values; missing values with a quantity appends a line but still
// returns true.
bool Verificacao::finalidade4x()
{
    const Decimal qt = d(QT_PROD_FGP);
    const Decimal valores = d(VR_ICMS_FGP_STR) + d(VR_ICMS_FGP_OPC) + d(VR_FEM_FGP_REST);
    if (qt + valores <= 0) {
        dica(AvisoSemValores());
        return true;
    }
    if (qt <= 0) {
        erro(titulo(QT_PROD_FGP) + QStringLiteral(" não informada!"));
        return false;
    }
    if (valores <= 0)
        erro(QStringLiteral(" Nenhum campo de valor foi atribuído à quantidade informada (") + fmtMilhar4(qt)
             + QStringLiteral(")"));
    return true;
}

// Two pairs, complementary and restitution, each a quantity with its ICMS value.
bool Verificacao::finalidade50()
{
    const Decimal qtComp = d(QT_PROD_ST_COMP);
    const Decimal icmsComp = d(VR_ICMS_ST_COMP);
    const Decimal qtRest = d(QT_PROD_ST_REST);
    const Decimal icmsRest = d(VR_ICMS_ST_REST);
    if (qtComp + icmsComp + d(VR_FEM_ST_COMP) + qtRest + icmsRest + d(VR_FEM_ST_REST) <= 0) {
        dica(AvisoSemValores());
        return true;
    }
    // With no quantity in either pair the item passes, whatever ICMS values are present.
    if (qtComp + qtRest <= 0)
        return true;
    if (qtComp > 0 && icmsComp <= 0)
        return false;
    if (qtComp <= 0 && icmsComp > 0) {
        erro(QStringLiteral("< ") + titulo(QT_PROD_ST_COMP) + QStringLiteral(" > não informado!"));
        return false;
    }
    if (qtRest > 0 && icmsRest <= 0)
        return false;
    if (qtRest <= 0 && icmsRest > 0)
        erro(QStringLiteral("< ") + titulo(QT_PROD_ST_REST) + QStringLiteral(" > não informado!"));
    return true;
}

} // namespace

// The hint for purposes 11, 12, 13, 14, 20 and 30; 41 to 43 and 50 use AvisoSemValores.
QString AvisoGravacaoSemValores()
{
    return QStringLiteral("Gravação sem valores declarados - presumidamente como <SEM MOVIMENTO>");
}

QString AvisoSemValores()
{
    return QStringLiteral("Sem valores declarados");
}

QString PrefixoRegistro(int posicao)
{
    return QStringLiteral("- Registro: ") + QString::number(posicao).leftJustified(7, QLatin1Char(' '), true)
           + QLatin1Char(' ');
}

// Puts PlanoRegras, from the unnamed namespace, under the class's nested name.
struct VerificadorItens::Plano : PlanoRegras
{
};

// The context is copied into the plan, so later changes to the caller's context object do not
// reach this verifier.
VerificadorItens::VerificadorItens(int Modo, RegistroItem &DataSet, const ContextoRegrasItem &contexto)
    : m_plano(std::make_unique<Plano>()), m_registro(DataSet)
{
    Plano &p = *m_plano;
    p.modo = Modo;
    p.ctx = contexto;
    // The accepted list holds regime and purpose joined with no separator.
    p.regimeValido = regimeFinalidadeValida(contexto.regime + contexto.finaModa, contexto.regimeFinaModaValidas);
    // -2 marks a field not yet looked up; -1 is stored once the record has been found to lack it.
    std::fill(std::begin(p.indices), std::end(p.indices), -2);
    const QVector<InfoCampo> &campos = DataSet.campos();
    // Positions of the general numeric fields: numeric, writable, visible, and with no "PC_" or
    // "ALQ_" anywhere in the name (case-sensitive). Without a field service nothing is visible,
    // the list stays empty and no field is zeroed or checked for sign.
    for (int i = 0; i < campos.size(); ++i) {
        const InfoCampo &campo = campos.at(i);
        if (!campo.numerico() || campo.somenteLeitura || contemAscii(campo.nome, "PC_")
            || contemAscii(campo.nome, "ALQ_") || !contexto.campos || !contexto.campos->visivel(campo.nome))
            continue;
        p.numericosGerais.push_back(i);
    }
}

VerificadorItens::~VerificadorItens() = default;

// The plan and its position cache persist across calls; lines appended before an exception stay in
// the list.
bool VerificadorItens::verifica(QStringList &erros)
{
    try {
        return Verificacao(*m_plano, m_registro, erros).executa();
    } catch (...) {
        // A failure inside the checks ends them quietly with what was appended.
        return false;
    }
}

// One-shot form: the catch also covers a failure while building the plan.
bool RetornaErrosDoRegistroAtualDoEstoque(int Modo, RegistroItem &DataSet, const ContextoRegrasItem &contexto,
                                          QStringList &erros)
{
    try {
        return VerificadorItens(Modo, DataSet, contexto).verifica(erros);
    } catch (...) {
        return false;
    }
}

// Adds the item into the totals record over the totals' fields, skipping non-numeric ones, names
// containing "ALQ_" or "PC_", and fields the item lacks or holds as non-numeric. Empty fields add
// 0; every write puts the totals into edit state.
void TotalizaRegistroDataSet(const RegistroItem &DataSet, RegistroItem &totais)
{
    for (const InfoCampo &campo : totais.campos()) {
        if (!campo.numerico() || campo.nome.contains(QLatin1String("ALQ_")) || campo.nome.contains(QLatin1String("PC_")))
            continue;
        const InfoCampo *origem = DataSet.infoCampo(campo.nome);
        if (!origem || !origem->numerico())
            continue;
        if (campo.tipo == TipoCampoItem::Inteiro) {
            // Integer fields are rounded on both sides and summed in 64 bits, so a stored
            // 2,9999999 counts as 3.
            const qint64 soma = qRound64(totais.valor(campo.nome)) + qRound64(DataSet.valor(campo.nome));
            totais.gravaValor(campo.nome, static_cast<double>(soma));
        } else {
            // Other numeric fields are summed as exact decimals: 10,10 + 0,20 gives 10,30 with no
            // binary drift.
            totais.gravaDecimal(campo.nome, totais.decimal(campo.nome) + DataSet.decimal(campo.nome));
        }
    }
}

} // namespace quorvel
