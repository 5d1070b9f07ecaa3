/*
 * Validates a company's registration record and the selected-company copy `Empresa`, and supplies
 * the lists, hints and help texts of the registration screen. ValidaDadosEmpresa runs the full
 * check of the table's current record against the screen's choices `EscolhasCadastro`. While doing
 * so it writes the chosen purpose's legal provision into a record being edited, picks single-item
 * modality and reason lists and a default data origin, and returns the NF-e key groups.
 * ValidacaoBasicaEmpresa is the shorter check the selection runs on the copy; it fills an empty
 * provision number and year with "0000". Each check returns one text of messages, each ending in a
 * line break, and empty means the data passed; the session wrappers turn that into the
 * ErroDadosEmpresa and ErroBasicoEmpresa flags.
 */
#include "registry/validacao_empresa.h"

#include "base/interacao.h"
#include "registry/ambiente_empresas.h"
#include "base/tabela.h"
#include "registry/arquivo_empresas.h"
#include "registry/empresa.h"
#include "registry/identificadores.h"
#include "registry/selecao_empresa.h"
#include "util/fun_string.h"

#include <exception>

namespace quorvel {

namespace {

const QChar nl = QLatin1Char('\n');

// A choice's 1-based position, or 0 when nothing is chosen; these digits form the purpose-modality
// codes such as "41".
int posicaoMais1(const GrupoOpcoes &g)
{
    return g.escolhido() ? g.indice + 1 : 0;
}

// True only for a non-empty text made of ASCII digits; an empty text fails.
bool somenteAlgarismos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Month and year of a "mmyyyy" text already reduced to 6 digits.
void mesEAno(const QString &digitos, int &mes, int &ano)
{
    // Takes the first two and the last four of the six digits, so "032024" gives month 3, year
    // 2024.
    mes = digitos.left(2).toInt();
    ano = digitos.right(4).toInt();
}

// An absent field reads as an empty text, so a missing column shows up as "not informed" rather
// than as a failure.
QString texto(const Tabela &t, const char *campo)
{
    const int i = t.indiceCampo(QLatin1String(campo));
    return i < 0 ? QString() : t.texto(i);
}

// A list with exactly one item gets it chosen; longer or empty lists keep their choice.
void escolheItemUnico(GrupoOpcoes &g)
{
    if (g.itens.size() == 1)
        g.indice = 0;
}

} // namespace

// ---------------------------------------------------------------------------

QString FinaModaDaTela(const EscolhasCadastro &c)
{
    // Purpose digit followed by modality digit, "0" for an unchosen one: purpose index 3 with
    // modality index 1 gives "42", and purpose 5 with no modality gives "50".
    return QString::number(posicaoMais1(c.finalidade)) + QString::number(posicaoMais1(c.modalidade));
}

bool DataBaseVisivel(const EscolhasCadastro &c)
{
    // The reference date belongs to purposes 1 to 3, which are indexes 0 to 2.
    return c.finalidade.indice < 3;
}

bool MesReferenciaVisivel(const EscolhasCadastro &c)
{
    // The reference month belongs to purposes 4 and 5 (indexes 3 and 4).
    return c.finalidade.escolhido() && c.finalidade.indice > 2;
}

bool MesRelvVisivel(const EscolhasCadastro &c)
{
    // The RELV month is asked only for codes 41, 42 and 50.
    const QString chave = FinaModaDaTela(c);
    return chave == QLatin1String("50") || chave == QLatin1String("41") || chave == QLatin1String("42");
}

// ---------------------------------------------------------------------------

// The fields that become part of the company's file names must have their
// forms: the provision's kind is its two-letter abbreviation ("RS", "DC"),
// its number and year are digits, and the CNPJ (whose branch part names the
// files of a single registration) holds only letters and digits.
QString ValidaCamposDoNomeDeArquivo(const QString &dispositivo, const QString &numero, const QString &ano,
                                   bool inscricaoUnica, const QString &cnpj)
{
    // True when every character is an ASCII letter (`letras`) or every one is an ASCII digit; an
    // empty text passes.
    const auto somente = [](const QString &texto, bool letras) {
        for (QChar c : texto) {
            const char16_t u = c.unicode();
            const bool digito = u >= u'0' && u <= u'9';
            const bool letra = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
            if (!(letras ? letra : digito))
                return false;
        }
        return true;
    };
    QString m;
    // Only the first two characters of the provision have to be letters, so "DC 48589" passes on
    // "DC".
    if (!somente(dispositivo.left(2), true))
        m += QStringLiteral("Dispositivo legal: tipo inválido (") + dispositivo + QStringLiteral(")!") + nl;
    if (!somente(numero.trimmed(), false))
        m += QStringLiteral("Dispositivo legal: o número deve conter somente dígitos (") + numero
             + QStringLiteral(")!") + nl;
    if (!somente(ano.trimmed(), false))
        m += QStringLiteral("Dispositivo legal: o ano deve conter somente dígitos (") + ano + QStringLiteral(")!")
             + nl;
    // The CNPJ is checked only for a single registration, because only then do its characters
    // enter the file names.
    if (inscricaoUnica) {
        bool alfanumerico = true;
        for (QChar c : cnpj.trimmed())
            alfanumerico = alfanumerico && (somente(QString(c), true) || somente(QString(c), false));
        if (!alfanumerico)
            m += QStringLiteral("CNPJ deve conter somente letras e dígitos (") + cnpj + QStringLiteral(")!") + nl;
    }
    return m;
}

namespace {

QString erroInscricao(const QString &ie)
{
    // The checks run in order and the first failure is the only message: empty, non-digit,
    // replicated digits, then the check digits.
    if (Empty(ie))
        return QStringLiteral("Inscrição não informada!") + nl;
    if (!somenteAlgarismos(ie.trimmed()))
        return QStringLiteral("Inscrição deve conter somente dígitos!") + nl;
    if (RetornaDigitosReplicados(ie, 13))
        return QStringLiteral("Inscrição inválida: dígitos replicados (") + ie + QStringLiteral(")!") + nl;
    if (!ChecaInscQX(ie))
        return QStringLiteral("Inscrição inválida!") + nl;
    return QString();
}

QString erroCnpj(const QString &cnpj)
{
    if (Empty(cnpj))
        return QStringLiteral("CNPJ não informado!") + nl;
    if (RetornaDigitosReplicados(cnpj, 14))
        return QStringLiteral("CNPJ inválido: dígitos replicados (") + cnpj + QStringLiteral(")!") + nl;
    if (!TestaCgc(cnpj))
        return QStringLiteral("CNPJ inválido - DV!") + nl;
    return QString();
}

QString erroTelefone(const QString &telefone)
{
    if (Empty(telefone))
        return QStringLiteral("Número de telefone não informado") + nl;
    // Besides digits, only the characters "(/)+.-," are accepted, the same set the message lists.
    if (!SomenteDigitos(telefone, QStringLiteral("(/)+.-,")))
        return QStringLiteral("Número de telefone: informe somente caracteres contidos neste conjunto: "
                              "{  0123456789 (/)+.-,  }")
               + nl;
    return QString();
}

// The choices purpose 4 needs (a single modality is chosen on the way), and
// purpose 3's refusal of the simplified regime; checked only once the
// informant's name has passed.
QString erroEscolhasDaFinalidade(const Tabela &t, EscolhasCadastro &cadastro, int finalidade, int regime)
{
    QString m;
    if (finalidade == 4) {
        // With a single modality that item is chosen and the rest of this chain is skipped, so
        // reason and months are then left to the other checks.
        if (cadastro.modalidade.itens.size() == 1)
            cadastro.modalidade.indice = 0;
        else if (cadastro.modalidade.visivel && !cadastro.modalidade.escolhido())
            m += QStringLiteral("Opção <Modalidade> não selecionada") + nl;
        else if (cadastro.motivo.visivel && !cadastro.motivo.escolhido())
            m += QStringLiteral("Opção <Motivo> não selecionada") + nl;
        else if (MesReferenciaVisivel(cadastro) && Empty(texto(t, "DS_MES_APURACAO")))
            m += QStringLiteral("Mês de referência da apuração não informado!") + nl;
        else if (MesRelvVisivel(cadastro) && Empty(texto(t, "DS_MES_RELV")))
            m += QStringLiteral("Mês de lançamento na RELV não informado!") + nl;
    }
    // Regime index 0 is the one the message calls Simples Nacional; purpose 3 is refused for it.
    if (finalidade == 3 && regime == 0)
        m += QStringLiteral("Finalidade <Crédito presumido-Estorno> não aplicável ao regime de apuração do "
                            "<Simples Nacional>")
             + nl;
    return m;
}

// The informant's name; when it passes, the purpose's own choices.
QString erroResponsavel(const Tabela &t, EscolhasCadastro &cadastro, const QString &nome, int finalidade,
                        int regime)
{
    // `nome` arrives trimmed, so its length and the space it must contain lie inside the name.
    if (nome.isEmpty())
        return QStringLiteral("Nome do responsável não informado") + nl;
    if (nome.size() <= 5)
        return QStringLiteral("Nome do responsável: tamanho inválido") + nl;
    if (!nome.contains(QLatin1Char(' ')))
        return QStringLiteral("Nome do responsável: faltando nome, sobrenome ou formato inadequado") + nl;
    if (!SomenteLetras(nome, QStringLiteral(" ")))
        return QStringLiteral("Nome deve conter somente letras não acentuadas, pontos ou espaços") + nl;
    return erroEscolhasDaFinalidade(t, cadastro, finalidade, regime);
}

QString erroEmail(const QString &email)
{
    if (email.trimmed().isEmpty())
        return QStringLiteral("Email não informado!") + nl;
    if (!ValidaEmail(email.trimmed()))
        return QStringLiteral("Formato de email inválido (") + email + QStringLiteral(")") + nl;
    return QString();
}

// A letter three times in a row in the informant's name, or four times in
// the company's name.
QString erroLetrasRepetidas(const QString &nome, const QString &empresa)
{
    QString m;
    const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The search is case-sensitive: "AAA" counts in the informant's name, but "Aaa" does not.
    for (const QChar letra : letras) {
        if (nome.contains(QString(3, letra)))
            m += QStringLiteral("Sequência replicada para a Letra <") + letra
                 + QStringLiteral("> no nome do responsável") + nl;
        if (empresa.contains(QString(4, letra)))
            m += QStringLiteral("Sequência replicada para a Letra <") + letra + QStringLiteral("> no nome da empresa")
                 + nl;
    }
    return m;
}

// The reference month ("mmyyyy" digits): not after the current month. Sets
// `referencia` to its first day when it is valid.
QString erroMesApuracao(const QString &digitado, const QDate &hoje, QDate &referencia)
{
    const QString mes = RetornaSomenteDigitos(digitado);
    // Separators are dropped first, so "03/2024" and "032024" both reach the six-digit form.
    if (mes.size() != 6)
        return QStringLiteral("Mês de apuração inválido") + nl;
    int mm = 0, aaaa = 0;
    mesEAno(mes, mm, aaaa);
    if (mm < 1 || mm > 12)
        return QStringLiteral("Mês de apuração inválido: posições MÊS inválidas") + nl;
    // Compares the year first, then the month's first day with today: on 15/03/2024 "04/2024"
    // gives 01/04/2024 and is rejected, while "03/2024" passes.
    if (aaaa > hoje.year())
        return QStringLiteral("Mês de apuração inválido: ano maior que ano corrente") + nl;
    const QDate primeiro(aaaa, mm, 1);
    if (!primeiro.isValid())
        return QStringLiteral("Mês apuração inválido!") + nl;
    if (primeiro > hoje)
        return QStringLiteral("Mês apuração posterior ao mês atual!") + nl;
    referencia = primeiro;
    return QString();
}

// The RELV month: not before the reference month, not after the current one.
QString erroMesRelv(const QString &digitado, const QDate &hoje, const QDate &referencia)
{
    const QString relv = RetornaSomenteDigitos(digitado);
    if (relv.isEmpty())
        return QStringLiteral("Mês de lançamento na RELV não informado") + nl;
    if (relv.size() != 6)
        return QStringLiteral("Mês de lançamento na RELV inválido. Use o formato MM/AAAA") + nl;
    int mm = 0, aaaa = 0;
    mesEAno(relv, mm, aaaa);
    if (mm < 1 || mm > 12)
        return QStringLiteral("Mês de lançamento na RELV: posições MÊS inválidas") + nl;
    // Allows up to three years ahead here, but the comparison with today below still rejects any
    // month after the current one.
    if (aaaa > hoje.year() + 3)
        return QStringLiteral("Mês de lançamento na RELV: ano maior que ano corrente") + nl;
    const QDate primeiro(aaaa, mm, 1);
    if (!primeiro.isValid())
        return QStringLiteral("Mês lançamento na RELV inválido!") + nl;
    // When the reference month failed, `referencia` is still invalid and this ordering check is
    // skipped.
    if (referencia.isValid() && primeiro < referencia)
        return QStringLiteral("Mês de lançamento na RELV menor que mês de referência") + nl;
    if (primeiro > hoje)
        return QStringLiteral("Mês lançamento na RELV posterior ao mês atual!") + nl;
    return QString();
}

// The reference date ("dd/mm/yyyy"), not after today.
QString erroDataReferencia(const QString &data, const QDate &hoje)
{
    const QString aparada = data.trimmed();
    // Emptiness is judged by the digits of the untrimmed text; the length test then needs exactly
    // "dd/mm/yyyy".
    if (RetornaSomenteDigitos(data).isEmpty())
        return QStringLiteral("Data de referência da apuração não informada") + nl;
    if (aparada.size() != 10)
        return QStringLiteral("Data de referência da apuração inválida: formato esperado dd/mm/yyyy") + nl;
    bool okDia = false, okMes = false;
    const int dia = aparada.mid(0, 2).toInt(&okDia);
    const int mesData = aparada.mid(3, 2).toInt(&okMes);
    if (!okDia || dia < 1 || dia > 31)
        return QStringLiteral("Data de referência: dia inválido") + nl;
    if (!okMes || mesData < 1 || mesData > 12)
        return QStringLiteral("Data de referência: mês inválido") + nl;
    // Day and month are range-checked first to give precise messages; the strict parse then
    // catches impossible dates such as "31/02/2024".
    const QDate d = QDate::fromString(aparada, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return QStringLiteral("Data de referência da apuração inválida: use o formato -> dd/mm/aaaa") + nl;
    if (d > hoje)
        return QStringLiteral("Data de referência da apuração inválida: maior que data atual") + nl;
    return QString();
}

// The NF-e keys and the two months of purposes 41, 42 and 50, or the
// reference date of purposes 1 to 3 (purpose 14 has nothing to check here:
// the keys window shows the own-operations key only).
QString erroPeriodoEChaves(const Tabela &t, const EscolhasCadastro &cadastro, int finalidade,
                           const GruposNFe &grupos, const QDate &hoje)
{
    const QString codigo = FinaModaDaTela(cadastro);
    // The code comes from the screen, not the record; codes outside 14, 41, 42 and 50 fall through
    // to the purpose number.
    if (codigo == QLatin1String("14"))
        return QString();
    if (codigo == QLatin1String("41") || codigo == QLatin1String("42") || codigo == QLatin1String("50")) {
        ChavesNFe chaves;
        chaves.NR_NF_PGTO = texto(t, "NR_NF_PGTO");
        chaves.NR_NF_REST = texto(t, "NR_NF_REST");
        chaves.NR_NF_OP = texto(t, "NR_NF_OP");
        QString m = ValidaChavesNFe(chaves, grupos);
        QDate referencia;
        m += erroMesApuracao(texto(t, "DS_MES_APURACAO"), hoje, referencia);
        m += erroMesRelv(texto(t, "DS_MES_RELV"), hoje, referencia);
        return m;
    }
    // Keys and both months are all checked and their messages joined, so one pass reports every
    // problem.
    if (finalidade >= 1 && finalidade <= 3)
        return erroDataReferencia(texto(t, "DS_DATABASE"), hoje);
    return QString();
}

// The informant's document by the kind of bond: CPF, CRC or CNPJ.
QString erroDocumentoInformante(const QString &tipo, const QString &documento)
{
    // Only the first character of the bond is read, the digit that leads each item of
    // ItensTipoInformante.
    const QChar c = tipo.trimmed().isEmpty() ? QChar() : tipo.trimmed().at(0);
    if (c == QLatin1Char('1') || c == QLatin1Char('2') || c == QLatin1Char('3') || c == QLatin1Char('4')
        || c == QLatin1Char('7')) {
        if (RetornaDigitosReplicados(documento, 11))
            return QStringLiteral("CPF inválido: dígitos replicados (") + documento + QStringLiteral(")!") + nl;
        if (!TestaCPF(documento))
            return QStringLiteral("Vínculo empresarial: ") + tipo + QStringLiteral(" - CPF Inválido!") + nl;
    } else if (c == QLatin1Char('5')) {
        if (Empty(documento))
            return QStringLiteral("Vínculo empresarial: CRC não informado!") + nl;
    } else if (c == QLatin1Char('6')) {
        if (!TestaCgc(documento))
            return QStringLiteral("Vínculo empresarial: ") + tipo + QStringLiteral(" - CNPJ Inválido!") + nl;
    } else if (c.isNull()) {
        return QStringLiteral("Vínculo empresarial não informado!") + nl;
    }
    // A bond whose first character is not in the known set gives no message here.
    return QString();
}

} // namespace

QString ValidaDadosEmpresa(Tabela &t, EscolhasCadastro &cadastro, bool regrasAtivas, GruposNFe *gruposNFe,
                           const QDate &hoje)
{
    // With the rules turned off, or an empty table that is not inserting, there is nothing to
    // validate and the result is empty.
    if (!regrasAtivas)
        return QString();
    if (t.vazia() && t.estado() != EstadoTabela::Insercao)
        return QString();

    // A purpose first.
    if (!cadastro.finalidade.escolhido())
        return QStringLiteral("Selecione primeiramente uma das opção da guia <Finalidade> de acordo com o "
                              "propósito para esta apuração");

    // The record being edited takes the provision of the chosen purpose.
    if (t.emEdicao()) {
        // The provision of the chosen purpose is written into the record before the checks, so the
        // file-name check below sees those values.
        RegistroParametrosEmpresa reg = RegistroParametrosDaTabela(t);
        DefineDispositivoLegal(reg, cadastro, cadastro.finalidade.indice);
        t.defineTexto(QStringLiteral("DS_DISPOSITIVO"), reg.DS_DISPOSITIVO);
        t.defineTexto(QStringLiteral("NR_DISPOSITIVO"), reg.NR_DISPOSITIVO);
        t.defineTexto(QStringLiteral("NR_DISPOSITIVO_ANO"), reg.NR_DISPOSITIVO_ANO);
    }

    // 1-based purpose number used by the purpose rules and the NF-e groups.
    const int finalidade = cadastro.finalidade.indice + 1;
    QString m = erroInscricao(texto(t, "CD_IE"));
    m += erroCnpj(texto(t, "CD_CNPJ"));
    m += erroTelefone(texto(t, "DS_TELEFONE"));

    RegistroParametrosEmpresa regRegime;
    regRegime.DS_REGIME = texto(t, "DS_REGIME");
    const int regime = IndiceRegime(cadastro, regRegime);
    if (regime < 0)
        m += QStringLiteral("Regime de apuração não selecionado") + nl;

    const QString nome = texto(t, "NM_INFORMANTE").trimmed();
    m += erroResponsavel(t, cadastro, nome, finalidade, regime);
    m += erroEmail(texto(t, "DS_EMAIL"));
    const QString empresa = texto(t, "NM_EMPRESA");
    if (empresa.trimmed().isEmpty())
        m += QStringLiteral("Nome empresarial não informado") + nl;

    // Repeated letters are looked for only when all else passed so far.
    if (m.isEmpty())
        m += erroLetrasRepetidas(nome, empresa);

    // The groups depend on the purpose and the modality position; they are handed back to the
    // caller even when the data fail.
    const GruposNFe grupos = RetornaGruposNFe(finalidade, posicaoMais1(cadastro.modalidade));
    if (gruposNFe)
        *gruposNFe = grupos;
    m += erroPeriodoEChaves(t, cadastro, finalidade, grupos, hoje);

    // Single-item lists are chosen; a data origin is always chosen.
    escolheItemUnico(cadastro.modalidade);
    escolheItemUnico(cadastro.motivo);
    // These steps change the screen's choices after the period check has read them.
    if (!cadastro.origemDados.escolhido() && cadastro.origemDados.temItens())
        cadastro.origemDados.indice = 0;

    m += erroDocumentoInformante(texto(t, "TP_INFORMANTE"), texto(t, "CD_DOCUMENTO"));

    // Values that cannot be part of the company's file names.
    m += ValidaCamposDoNomeDeArquivo(texto(t, "DS_DISPOSITIVO"), texto(t, "NR_DISPOSITIVO"),
                                     texto(t, "NR_DISPOSITIVO_ANO"),
                                     texto(t, "FL_IE_UNICA").trimmed() == QLatin1String("S"), texto(t, "CD_CNPJ"));

    // Values the company file cannot hold.
    m += CaracteresInvalidosEmpresa(t);
    return m;
}

QString ValidaDadosEmpresa(AmbienteEmpresas s, const QDate &hoje)
{
    // The session's groups go into a local copy passed by pointer, and the result is then stored
    // back on the session.
    GruposNFe grupos = s.GruposChavesNFe;
    const QString r = ValidaDadosEmpresa(s.dm.cdsEmpresas, s.cadastro, s.ConsiderarProcedimento, &grupos, hoje);
    s.GruposChavesNFe = grupos;
    // Any message marks the company data as wrong; an empty result clears the flag.
    s.ErroDadosEmpresa = !r.isEmpty();
    return r;
}

// ---------------------------------------------------------------------------

QString ValidacaoBasicaEmpresa(TEmpresa &e, const EscolhasCadastro &cadastro)
{
    QString m;
    try {
        if (!ChecaInscQX(e.CD_IE))
            m += QStringLiteral("Inscrição inválida!") + nl;
        // Only the first character of the regime text is read, matching the "1 - " and "2 - "
        // items of ItensRegimeApuracao.
        if (!e.DS_REGIME.startsWith(QLatin1Char('1')) && !e.DS_REGIME.startsWith(QLatin1Char('2')))
            m += QStringLiteral("Regime de apuração deve ser (1-Simples Nacional) ou (2-Débito e Crédito)!") + nl;

        const bool semFinalidade = !cadastro.finalidade.escolhido();
        if (semFinalidade) {
            m += QStringLiteral("Informe Finalidade e suas derivações de Modalidade e Motivos quando for o caso")
                 + nl;
        } else {
            const QString f = e.FL_FINALIDADE;
            const bool finalidade1a3 = f == QLatin1String("1") || f == QLatin1String("2") || f == QLatin1String("3");
            // Purposes 1 to 3 need the date's digits; only when they are present are the reference
            // and RELV months checked, and only where the screen shows them.
            if (finalidade1a3 && RetornaSomenteDigitos(e.DS_DATABASE).isEmpty())
                m += QStringLiteral("Data de Referência não informada!") + nl;
            else if (MesReferenciaVisivel(cadastro) && Empty(e.DS_MES_APURACAO))
                m += QStringLiteral("Mês de referência da apuração não informado!") + nl;
            else if (MesRelvVisivel(cadastro) && Empty(e.DS_MES_RELV))
                m += QStringLiteral("Mês de lançamento na RELV não informado!") + nl;
        }
        // A missing purpose adds a second, shorter message after the first.
        if (semFinalidade)
            m += QStringLiteral("Selecionar Finalidade!") + nl;

        // An empty provision number or year becomes "0000" in the copy itself, so the base name
        // always gets digits there.
        if (e.NR_DISPOSITIVO.trimmed().isEmpty())
            e.NR_DISPOSITIVO = QStringLiteral("0000");
        if (e.NR_DISPOSITIVO_ANO.trimmed().isEmpty())
            e.NR_DISPOSITIVO_ANO = QStringLiteral("0000");
        // The values that make up the file names of its declarations.
        m += ValidaCamposDoNomeDeArquivo(e.DS_DISPOSITIVO, e.NR_DISPOSITIVO, e.NR_DISPOSITIVO_ANO,
                                         e.FL_IE_UNICA.trimmed() == QLatin1String("S"), e.CD_CNPJ);
    } catch (const std::exception &) {
        // Any standard exception replaces every collected message with this single one.
        m = QStringLiteral("Erro ao executar a validação dos dados básicos da empresa!");
    }
    // The heading is added only when there is something to report, so empty still means passed.
    if (!m.isEmpty())
        m = QStringLiteral("Válidações prévias: \n\n") + m;
    return m;
}

QString ValidacaoBasicaEmpresa(AmbienteEmpresas s)
{
    const QString r = ValidacaoBasicaEmpresa(s.Empresa, s.cadastro);
    // A failed basic check also marks the company data as wrong; passing it leaves
    // ErroDadosEmpresa as it was.
    s.ErroBasicoEmpresa = !r.isEmpty();
    if (!r.isEmpty())
        s.ErroDadosEmpresa = true;
    return r;
}

bool ValidaEmail(const QString &email)
{
    // Rejects any space or a missing '.', then requires an '@' after the first character (indexOf
    // gives -1 when absent, 0 when leading).
    if (email.contains(QLatin1Char(' ')) || !email.contains(QLatin1Char('.')))
        return false;
    if (email.indexOf(QLatin1Char('@')) <= 0)
        return false;
    return email.indexOf(QLatin1Char('.')) != email.size() - 1;
}

// ---------------------------------------------------------------------------

QStringList ItensTipoInformante()
{
    // The leading digit of each item is what erroDocumentoInformante and
    // RetornaTipoDocumentoResponsavel read: 1 to 4 and 7 take a CPF, 5 a CRC, 6 a CNPJ.
    return {QStringLiteral("1 - Sócio"),         QStringLiteral("2 - Gerente"),
            QStringLiteral("3 - Sócio-gerente"), QStringLiteral("4 - Funcionário"),
            QStringLiteral("5 - Contabilista"),  QStringLiteral("6 - Escritório contábil"),
            QStringLiteral("7 - Titular-Empresa individual")};
}

QStringList ItensRegimeApuracao()
{
    // The leading "1" or "2" is the digit the basic check and FL_REGIME rely on.
    return {QStringLiteral("1 - Simples Nacional"), QStringLiteral("2 - Débito e Crédito")};
}

QString RetornaTipoDocumentoResponsavel(const QString &tipoInformante, const QString &legendaAtual)
{
    const QString t = tipoInformante.trimmed();
    // An empty bond or an unknown leading digit keeps the caption the screen already shows.
    if (t.isEmpty())
        return legendaAtual;
    switch (t.at(0).unicode()) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '7':
        return QStringLiteral("Informe CPF");
    case '5':
        return QStringLiteral("Informe CRC");
    case '6':
        return QStringLiteral("Informe CNPJ");
    default:
        return legendaAtual;
    }
}

QString DicaCampoEmpresa(const QString &campo, const QString &legendaGrupo)
{
    // Field names are compared in upper case, so "cd_ie" and "CD_IE" get the same hint; unknown
    // fields get an empty hint.
    const QString c = campo.toUpper();
    if (c == QLatin1String("CD_IE"))
        return QStringLiteral("Informar o número da Inscrição Estadual");
    if (c == QLatin1String("CD_CNPJ"))
        return QStringLiteral("Informar o número do CNPJ");
    if (c == QLatin1String("NM_EMPRESA"))
        return QStringLiteral("Informar nome da empresa");
    if (c == QLatin1String("NM_INFORMANTE"))
        return QStringLiteral("Informar nome do responsável pelas informações");
    if (c == QLatin1String("CD_DOCUMENTO"))
        return QStringLiteral("Informar o número do documento de acordo com o vínculo selecionado");
    if (c == QLatin1String("DS_EMAIL"))
        return QStringLiteral("Informar endereço de email principal");
    if (c == QLatin1String("DS_TELEFONE"))
        return QStringLiteral("Informar número do telefone");
    // The three period fields share one hint built from the caption of the group that holds them.
    if (c == QLatin1String("DS_DATABASE") || c == QLatin1String("DS_MES_APURACAO") || c == QLatin1String("DS_MES_RELV"))
        return QStringLiteral("Informar ") + legendaGrupo;
    if (c == QLatin1String("TP_INFORMANTE"))
        return QStringLiteral("Selecione o item correspondente ao vínculo do responsável em relação à empresa");
    if (c == QLatin1String("DS_REGIME"))
        return QStringLiteral("Selecione o regime de tributação");
    return QString();
}

QColor CorFocoCadastroEmpresa()
{
    return QColor(255, 255, 125);
}

QString TextoAjudaDataReferencia()
{
    return QStringLiteral("Para a finalidade 4 (Restituição e Complementação ST) informe sempre o último dia do "
                          "mês de referência da apuração. Para as demais, informe a data correspondente à "
                          "referência da apuração do estoque conforme dispositivos legais pertinentes");
}

QString TituloAjudaInscricaoUnica()
{
    return QStringLiteral("Inscrição Única");
}

QString TextoAjudaInscricaoUnica()
{
    // The legal text, a line of 78 dashes, then the question PerguntaInscricaoUnica asks.
    return QStringLiteral(
               "RICMS/2023\n\n(...)\n\nArt. 61.  As pessoas que realizam operações relativas à circulação de "
               "mercadorias ou prestações de serviços de transporte interestadual ou intermunicipal ou de "
               "comunicação são obrigadas a inscrever cada um de seus estabelecimentos no Cadastro de "
               "Contribuintes do ICMS, no Cadastro de Produtor Rural Pessoa Física ou no Cadastro Simplificado "
               "de Contribuintes do ICMS - DIFAL, conforme o caso, ressalvadas as hipóteses de dispensa expressa "
               "na legislação do imposto.\n\n(...)\n\n§ 2º  Ao contribuinte que possuir vários "
               "estabelecimentos no Estado, nos casos previstos neste Regulamento e em atendimento a pedido, "
               "poderá ser concedida inscrição única.\n\n")
           + QString(78, QLatin1Char('-'))
           + QStringLiteral("\n\nEsta inscrição enquadra-se como inscrição única, nos termos acima?");
}

QString PerguntaInscricaoUnica(Interacao &interacao)
{
    // "Não" is the default button, so simply confirming the dialog answers no.
    const Botao b = interacao.pergunta(TextoAjudaInscricaoUnica(), TituloAjudaInscricaoUnica(),
                                       {Botao::Sim, Botao::Nao}, Botao::Nao);
    // "S" and "N" are the FL_IE_UNICA values; the validation and the file-name suffix test for
    // "S".
    return b == Botao::Sim ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace quorvel
