/*
 * Supplies the help texts for the fields of the stock entry screen, chosen by field name and
 * two-character purpose code. TextoAjudaCampo finds a text in three stages. First come the
 * purpose-independent texts of textoFixo, then the indicator-dependent text of VR_UNITARIO_PMPF,
 * then a scan of the static table from textosAjuda, keyed by field and a list of purposes.
 * RetornaAjudaCampo wraps it for the screen: it first sends the short hint from the cdsHints table
 * to the hint strip. When the indicator group applies and nothing is chosen, it returns a reminder
 * instead of help, flipping amb.estado.fonteAjudaVermelha on each such call.
 */
#include "stock/ajuda_campos.h"

#include "base/modulo_dados.h"
#include "stock/visibilidade_campos.h"

#include <QStringList>

namespace quorvel {

namespace {

// Help that does not depend on the purpose.
QString textoFixo(const QString &campo)
{
    // Compared only against upper-case literals, so the caller must pass the name already
    // upper-cased; both callers in this file do so with toUpper.
    if (campo == QLatin1String("CD_SPED"))
        return QStringLiteral("Código SPED: Informar com o mesmo código do produto constante no registro 0200 do "
                              "arquivo SPED ou do registro 75 do SINTEGRA do período correspondente à data do "
                              "estoque declarado.");
    if (campo == QLatin1String("TP_UNIDADE"))
        return QStringLiteral("Tipo de unidade: (Cento, dúzia, quilo, unidade, milheiro, toneladas, etc)");
    if (campo == QLatin1String("CD_EAN13"))
        return QStringLiteral("EAN-13: European Article Number (ou Número Europeu do Artigo - Código de Barras");
    if (campo == QLatin1String("CD_NCM"))
        return QStringLiteral(
            "Código da Nomenclatura Comum do Mercosul. Informe o código NCM do produto com os seus 8 dígitos, "
            "sem pontos.\n\n"
            "Para pesquisar um código, clique no ícone do binóculo ao lado desta caixa: abre-se a página de "
            "pesquisa da tabela NCM.\n\n"
            "Na página de pesquisa, digite parte do código na coluna Código NCM, ou parte da descrição na coluna "
            "Descrição NCM, para filtrar a tabela.\n\n"
            "Encontrado o código, dê um duplo clique sobre a sua linha para transferi-lo para esta caixa.");
    // An empty result tells the callers that the field has no fixed text and that the
    // purpose-dependent stages must be tried.
    return QString();
}

// One row of the help table. A field may have several rows, one per set of purposes: VR_ICMS_ST
// has a row for "11/14" and another for "13", and VR_FEM has rows for "12" and "20".
struct TextoAjuda
{
    // Stored in upper case, because it is matched against the upper-cased name the caller gave.
    const char *campo;
    // Each code is matched whole after splitting on "/", so a purpose "1" never matches the "11"
    // of "11/14".
    const char *finalidades; // purpose codes separated by "/"
    QString texto;
};

// Built once, on first use, as a function-local static and returned by reference, so every lookup
// scans the same vector without rebuilding the texts.
const QVector<TextoAjuda> &textosAjuda()
{
    static const QVector<TextoAjuda> textos = {
        {"QT_PRODMERC", "11/12/13/14/20/30",
         QStringLiteral("Informar a quantidade do produto de acordo com sua unidade, admitindo fracionamento com "
                        "até 4 casas decimais, quando for o caso")},
        {"VR_UNITARIO", "30",
         QStringLiteral("Informar o valor unitário do estoque, utilizando como critério o método de Preço Médio "
                        "ponderado ou Média Ponderada móvel.")},
        {"PC_AUMENTO_CARGA_TRIB", "13",
         QStringLiteral("Informar o percentual relativo ao aumento de carga tributária.\n"
                        "Use a notação percentual (ex: se a carga passou de 18% para 25%, informe 7 e não 0,07)")},
        {"ALQ_ICMS_ST", "11/14",
         QStringLiteral("Informar a alíquota interna estabelecida para a mercadoria, utilizando de sua notação "
                        "percentual (ex: se alíquota for 18% informe 18 e não 0,18)")},
        {"PC_REDUCAO_BC", "11/14",
         QStringLiteral("Informar o percentual de redução de base de cálculo previsto na legislação aplicável ao "
                        "contribuinte.\n"
                        "Não preencher quando o <Indicador do Tipo> for igual a PMPF.\n"
                        "Use o formato percentual e não o índice:\n"
                        "ex: para uma redução de 61,11% informe 61,11 e não 0,6111")},
        {"PC_MVA", "11/14",
         QStringLiteral("Informar o referido montante do percentual de MVA estabelecido para a mercadoria\n"
                        "Use o formato percentual (ex: 10, 15, 30, 40) e não os índices (ex: 0,1  0,15  0,3  0,4)\n"
                        "Não preencher quando o <Indicador do Tipo> for igual a PMPF")},
        {"ALQ_MEDIA_PONDERADA", "30",
         QStringLiteral("Informar a alíquota média ponderada do ICMS lançado no registro de entrada referente ao "
                        "estoque do produto específico.")},
        {"ALQ_FEM", "12",
         QStringLiteral("Informar a alíquota do FEM estabelecida para a mercadoria, com valor maior que 1.\n"
                        "Use a notação percentual (ex: se a alíquota for 2% informe 2 e não 0,02)")},
        {"PC_PROP", "30",
         QStringLiteral("Mercadoria: em se tratando de mercadorias adquiridas para comercialização, informar o "
                        "percentual que as saídas sujeitas ao estorno do crédito representam no total das saídas "
                        "do produto.\n\n"
                        "Insumos: em se tratando de insumos, informar o percentual em que foram empregados em "
                        "produtos cujas saídas estão sujeitas ao estorno do crédito. Quando não se aplicar a "
                        "proporcionalidade, informe 100 (100%).")},
        {"VR_BC_ICMS_OP", "14",
         QStringLiteral("Informe a Base de Cálculo do ICMS relativa às operações próprias")},
        {"ALQ_MEDIA_ICMS_OP", "14",
         QStringLiteral("Informe a Alíquota Média relativa às operações próprias") + QStringLiteral("\n\n")
             + QStringLiteral("Use o formato percentual (ex: 7, 12, 18) e não os índices (ex: 0,07  0,12  0,18)")},
        {"VR_ICMS_OP", "14", QStringLiteral("Informe o valor do ICMS apurado relativamente à operação própria")},
        {"VR_BC_ICMS", "30",
         QStringLiteral("Informar o valor da base de cálculo do ICMS total lançado no registro de entrada "
                        "referente ao estoque do produto específico.\n\n"
                        "O valor informado não pode ser inferior ao resultado de QT_PRODMERC x VR_UNITARIO.")},
        {"VR_ICMS_INTEGRAL", "30",
         QStringLiteral("Informar o valor Integral do ICMS Total lançado no registro de entrada referente ao "
                        "estoque do produto específico.\n\n"
                        "O valor informado não pode ser inferior ao resultado de "
                        "(QT_PRODMERC x VR_UNITARIO) x (ALQ_MEDIA_PONDERADA/100)")},
        {"VR_ICMS_ESTORNAR", "30",
         QStringLiteral("Informar o valor total do ICMS apropriado como crédito que deve ser estornado, relativo "
                        "ao estoque do produto específico.\n\n"
                        "O valor informado não pode ser inferior ao resultado de "
                        "(QT_PRODMERC x VR_UNITARIO) x (ALQ_MEDIA_POND/100) x (Proporcionalidade/100)")},
        {"VR_ICMS_TOTAL_RESTITUIR", "20",
         QStringLiteral("Informar o resultado da soma do ICMS-OP e do ICMS-ST apurado pelo contribuinte como "
                        "passível de ser restituído nos termos do disposto no no artigo 23 da Resolução 4855/2015")},
        {"VR_ICMS_ST", "11/14",
         QStringLiteral("Informar o valor do ICMS conforme o <Indicador do Tipo> selecionado: PMPF ou MVA\n"
                        "PMPF: valor mínimo de (QT_PRODMERC x VR_UNITARIO_PMPF) x (ALQ_ICMS_ST/100)\n"
                        "MVA: valor mínimo de VR_BC_ST x (ALQ_ICMS_ST/100)")},
        {"VR_ICMS_ST", "13",
         QStringLiteral("Informar o valor do ICMS-ST devido em decorrência do aumento da carga tributária.\n"
                        "Valor mínimo: (QT_PRODMERC x VR_BC_ST) x (PC_AUMENTO_CARGA_TRIB/100)")},
        {"VR_FEM", "12",
         QStringLiteral("Informar o valor do FEM apurado para a mercadoria.\n"
                        "Valor mínimo: (QT_PRODMERC x VR_BC_FEM x (ALQ_FEM/100)")},
        {"VR_FEM", "20", QStringLiteral("Informar o valor do FEM a restituir, quando for o caso")},
        {"VR_BC_ST", "11/14",
         QStringLiteral("Informar a base de cálculo do VR_ICMS-ST de acordo com o <Indicador do Tipo> "
                        "selecionado: PMPF ou MVA\n"
                        "PMPF: valor mínimo de QT_PRODMERC x VR_UNITARIO_PMPF\n"
                        "MVA: valor mínimo de (QT_PRODMERC x VR_UNITARIO_PMPF) x (1+(PC_MVA/100)) x "
                        "(1-(PC_REDUCAO_BC/100))")},
        {"VR_BC_ST", "13",
         QStringLiteral("Sendo mercadoria perfeitamente identificável: informar a base de cálculo unitária da "
                        "substituição tributária utilizada na última aquisição da mercadoria "
                        "(Art.5º, I, \"b\" da Resolução 4855/2015).\n\n"
                        "Não sendo mercadoria perfeitamente identificável: informar a base de cálculo unitária "
                        "apurada pela média ponderada das aquisições da mercadoria.")},
        {"VR_BC_FEM", "12",
         QStringLiteral("Sendo mercadoria perfeitamente identificável: informar a base de cálculo unitária do FEM "
                        "utilizada na última aquisição da mercadoria "
                        "(art. 5º, I, ‘b’ da Resolução 4.855/2015).\n\n"
                        "Não sendo mercadoria perfeitamente identificável: informar a base de cálculo unitária "
                        "apurada pela média ponderada das aquisições da mercadoria.")},
        {"QT_PROD_FGP", "41/42/43",
         QStringLiteral("Preenchimento: Quantidade") + QStringLiteral("\n\n")
             + QStringLiteral("Informar a quantidade da mercadoria cujo fato gerador presumido não se realizou, nas "
                              "hipóteses previstas na legislação (perecimento, furto, roubo, extravio, ou saída "
                              "isenta ou não tributada).")},
        {"QT_PROD_ST_COMP", "50",
         QStringLiteral("Preenchimento: Quantidade referente às compensações ST") + QStringLiteral("\n\n")
             + QStringLiteral("Informar a quantidade da mercadoria cuja saída se deu por valor superior à base de "
                              "cálculo presumida, sujeita à complementação do imposto.")},
        {"QT_PROD_ST_REST", "50",
         QStringLiteral("Preenchimento: Quantidade referente às restitituições") + QStringLiteral("\n\n")
             + QStringLiteral("Informar a quantidade da mercadoria cuja saída se deu por valor inferior à base de "
                              "cálculo presumida, sujeita à restituição do imposto.")},
        {"VR_ICMS_FGP_OPC", "41/42/43",
         QStringLiteral("Preenchimento: Valor ICMS - Operações Próprias") + QStringLiteral("\n\n")
             + QStringLiteral("Informar o valor do ICMS relativo às operações próprias do remetente, destacado no "
                              "documento fiscal de aquisição, correspondente à quantidade informada.\n\n"
                              "Esse valor será aproveitado como crédito na escrituração fiscal do contribuinte.")},
        {"VR_ICMS_FGP_STR", "41/42/43",
         QStringLiteral("Preenchimento: Valor ICMS - ST") + QStringLiteral("\n\n")
             + QStringLiteral("Informar o valor do ICMS retido por substituição tributária correspondente à "
                              "quantidade informada, a ser restituído.\n\n"
                              "Campo 8: valor do ICMS retido por substituição tributária relativo às mercadorias "
                              "cujo fato gerador presumido não se realizou.\n\n"
                              "Campo 9: valor do adicional destinado ao FEM, quando houver, que não deve ser somado "
                              "a este campo.")},
        {"VR_FEM_FGP_REST", "41/42/43",
         QStringLiteral("Preenchimento: Valor FEM a restituir") + QStringLiteral("\n\n")
             + QStringLiteral("Informar o valor do adicional de alíquota destinado ao FEM, retido por substituição "
                              "tributária, correspondente à quantidade informada.\n\n"
                              "Não preencher quando não houver incidência do FEM sobre a mercadoria.")},
        {"VR_ICMS_ST_COMP", "50",
         QStringLiteral("Preenchimento: Valor do ICMS a Complementar") + QStringLiteral("\n\n")
             + QStringLiteral("Informar a diferença entre o imposto calculado sobre o valor efetivo da operação "
                              "(Campo 7) e o imposto retido calculado sobre a base de cálculo presumida "
                              "(Campo 8), quando positiva.")},
        {"VR_FEM_ST_COMP", "50",
         QStringLiteral("Preenchimento: Valor FEM a Complementar") + QStringLiteral("\n\n")
             + QStringLiteral("Informar o valor do FEM a complementar correspondente à quantidade informada, "
                              "quando houver incidência.")},
        {"VR_ICMS_ST_REST", "50",
         QStringLiteral("Preenchimento: Valor do ICMS-Restituir") + QStringLiteral("\n\n")
             + QStringLiteral("Informar a diferença entre o imposto retido calculado sobre a base de cálculo "
                              "presumida (Campo 10) e o imposto calculado sobre o valor efetivo da operação "
                              "(Campo 11), quando positiva.\n\n"
                              "O valor a restituir não pode ser superior ao imposto efetivamente retido.")},
        {"VR_FEM_ST_REST", "50",
         QStringLiteral("Preenchimento: Valor FEM a Restituir") + QStringLiteral("\n\n")
             + QStringLiteral("Informar o valor do FEM a restituir correspondente à quantidade informada, quando "
                              "houver incidência.")},
    };
    // Row order matters only if two rows of one field ever list the same purpose code;
    // TextoAjudaCampo then returns the earlier row's text.
    return textos;
}

} // namespace

// Reads no shared state and writes nothing. A fixed text takes precedence over any table row
// because textoFixo is consulted before anything else.
QString TextoAjudaCampo(const QString &Campo, const QString &FinaModa, IndicadorTipo indicador)
{
    // Upper-casing lets "cd_ncm" and "CD_NCM" find the same text; FinaModa is used exactly as
    // given.
    const QString campo = Campo.toUpper();
    const QString fixo = textoFixo(campo);
    if (!fixo.isEmpty())
        return fixo;
    // VR_UNITARIO_PMPF has no table row: its text depends on the chosen indicator rather than on
    // the purpose alone.
    if (campo == QLatin1String("VR_UNITARIO_PMPF")) {
        // For purposes where IndicadorTipoVisivel answers false, this field gets no help at all,
        // whatever the indicator.
        if (!IndicadorTipoVisivel(FinaModa))
            return QString();
        switch (indicador) {
        case IndicadorTipo::Nenhum: return QStringLiteral("Selecione uma das opções da caixa <Indicador do Tipo>");
        case IndicadorTipo::PMPF:
            return QStringLiteral("Informar com o valor do PMPF correspondente (Art.4º, II, 'a' da Resolução "
                                  "4.855/2015)");
        case IndicadorTipo::MVA:
            return QStringLiteral("Informar o preço médio ponderado de aquisição apurado com fundamento nos "
                                  "documentos fiscais de entrada relativos ao estoque da mercadoria "
                                  "(Art.4º, II 'c' da Resolução 4.855/2015)");
        }
        // Reached only by an indicador outside the three enumerators, such as a value cast from
        // the integer 3.
        return QString();
    }
    // Codes of any other length, such as "", "1" or "110", cannot equal a split table code, so
    // they return empty before the scan.
    if (FinaModa.size() != 2)
        return QString();
    // A linear scan in table order. A row whose name matches but whose purposes do not only moves
    // on to the later rows of the same field. For example, ("vr_icms_st", "13") skips the row
    // listing "11/14" and returns the next VR_ICMS_ST row, listed for "13".
    for (const TextoAjuda &t : textosAjuda()) {
        if (campo != QLatin1String(t.campo))
            continue;
        // The purpose list is split again for each candidate row. "41/42/43" becomes three codes,
        // and FinaModa must equal one of them exactly.
        if (QString::fromLatin1(t.finalidades).split(QLatin1Char('/')).contains(FinaModa))
            return t.texto;
    }
    // No text exists for the pair, such as ("VR_FEM", "30"), whose rows are listed only for 12 and
    // 20.
    return QString();
}

// Unlike TextoAjudaCampo, this writes to the hint strip and to amb.estado. How often the screen
// calls it therefore decides how the reminder alternates.
QString RetornaAjudaCampo(AmbienteEstoque &amb, const QString &Campo, const QString &FinaModa,
                          IndicadorTipo indicador, PainelDica *dica)
{
    // The hint strip is refreshed before any help text is chosen, so it changes even when the
    // return value is the reminder.
    if (dica) {
        QString hint;
        // Without the data module the strip is still called, with an empty text, which clears
        // whatever hint it showed before.
        if (amb.dm) {
            Tabela &hints = amb.dm->cdsHints;
            // The key is the upper-cased field name plus the purpose code as given. A negative row
            // means the table has no hint for that pair, and the strip is cleared.
            const int linha = hints.procura({QStringLiteral("NM_CAMPO"), QStringLiteral("CD_FINAMODA")},
                                            {Campo.toUpper(), FinaModa});
            if (linha >= 0)
                hint = hints.registro(linha).texto(QStringLiteral("DS_HINT"));
        }
        dica->exibeDica(hint);
    }

    // Computed here as well because fixed texts are exempt from the reminder. CD_SPED, TP_UNIDADE,
    // CD_EAN13 and CD_NCM keep showing their help even while the indicator is still empty.
    const QString fixo = textoFixo(Campo.toUpper());
    // The reminder replaces the help of every other field while the indicator group is visible and
    // nothing is chosen. This includes fields that have no table row for the purpose.
    if (fixo.isEmpty() && IndicadorTipoVisivel(FinaModa) && indicador == IndicadorTipo::Nenhum) {
        const QString lembrete = QStringLiteral("Selecione um item da caixa <Indicador do Tipo>");
        // The flag records the colour of the last reminder. Each reminder call flips it, so
        // successive calls give starred text, then padded text, then starred again.
        if (amb.estado.fonteAjudaVermelha) {
            amb.estado.fonteAjudaVermelha = false;
            return QStringLiteral("    ") + lembrete + QStringLiteral("    ");
        }
        // True here means the starred text just returned is the one shown in red.
        amb.estado.fonteAjudaVermelha = true;
        return QStringLiteral("***** ") + lembrete + QStringLiteral(" *****");
    }
    // Any result other than the reminder resets the colour. The first reminder after normal help
    // therefore always starts with the starred, red form.
    amb.estado.fonteAjudaVermelha = false;
    if (!fixo.isEmpty())
        return fixo;
    // Falls through to the full lookup. When IndicadorTipoVisivel is true and the indicator is
    // Nenhum, the reminder has already returned above. The Nenhum text of VR_UNITARIO_PMPF in
    // TextoAjudaCampo is therefore only reached by direct callers of that function.
    return TextoAjudaCampo(Campo, FinaModa, indicador);
}

} // namespace quorvel
