/*
 * Builds a fixed catalogue of tax regimes, data origins, purposes and, per purpose, modalities and
 * reasons as XML text, parses it into DocFinaModa and derives the lists of valid purpose and
 * regime codes from it. MontaGruposParametros fills the origin and purpose groups of an
 * EscolhasCadastro and points it at the catalogue. ClicaFinalidade then refills the modality and
 * reason groups and sets the legal device, and RetornaParametrosCadastro gathers the choices,
 * checking them and falling back to the company record. Other functions turn a record into a
 * four-character parameter code, and a file name back into code texts and a legal device. Every
 * catalogue lookup creates the elements it does not find.
 */
#include "base/parametros.h"

#include "base/interacao.h"

#include <QDomCDATASection>
#include <QDomNode>

namespace quorvel {

namespace {

// Text used for a modality or reason that does not apply; its first character "0" becomes the
// code.
const QString kNaoAplicavel = QStringLiteral("0 - Não aplicável");

// A leaf line: `recuo` spaces, then `nome` wrapping `texto` in a CDATA section so accents and
// parentheses need no escaping.
QString folha(int recuo, const QString &nome, const QString &texto)
{
    return QString(recuo, QLatin1Char(' ')) + QLatin1Char('<') + nome + QLatin1String("><![CDATA[") + texto
        + QLatin1String("]]></") + nome + QLatin1Char('>');
}

QString abre(int recuo, const QString &nome)
{
    return QString(recuo, QLatin1Char(' ')) + QLatin1Char('<') + nome + QLatin1Char('>');
}

QString fecha(int recuo, const QString &nome)
{
    return QString(recuo, QLatin1Char(' ')) + QLatin1String("</") + nome + QLatin1Char('>');
}

// A name the document may hold: a letter or "_" first, then letters, digits,
// ".", "-" or "_".
bool nomeXmlValido(const QString &nome)
{
    if (nome.isEmpty())
        return false;
    for (int i = 0; i < nome.size(); ++i) {
        const QChar c = nome.at(i);
        const bool inicial = c.isLetter() || c == QLatin1Char('_');
        const bool seguinte = inicial || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
        if (i == 0 ? !inicial : !seguinte)
            return false;
    }
    return true;
}

// Keeps at most `largura` characters, e.g. corta("abcdef", 3) gives "abc"; shorter text comes back
// whole.
QString corta(const QString &texto, int largura)
{
    return texto.left(largura);
}

QString digito(int posicao)
{
    return QString::number(posicao);
}

// Accepts both "/" and "\\" as separators; with neither, lastIndexOf gives -1 and mid(0) returns
// the whole path.
QString nomeSemPasta(const QString &caminho)
{
    const int barra = qMax(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return caminho.mid(barra + 1);
}

// Fills an option group with `textos` (values "1", "2", ...), adds each digit to
// `faixa` and chooses again the item at `anterior`, or the last item when
// `anterior` is past it.
void preencheGrupo(GrupoOpcoes &grupo, QString &faixa, const QStringList &textos, int anterior)
{
    for (int i = 0; i < textos.size(); ++i) {
        grupo.itens << textos.at(i);
        grupo.valores << digito(i + 1);
        faixa += digito(i + 1);
    }
    // The clamp keeps -1 (nothing chosen) for anterior -1 and for an empty list. With 3 texts,
    // anterior 5 becomes 2 and anterior 1 stays 1.
    grupo.indice = anterior < textos.size() - 1 ? anterior : textos.size() - 1;
}

} // namespace

// ---------------------------------------------------------------------------

QStringList DocumentoParametros::linhasFonte()
{
    // Two-space indents for top-level children, and deeper indents inside purpose elements. The
    // element names built here are the paths that elemento(), texto() and itens() take, e.g.
    // {"finalidade_4", "motivos"}.
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    l << abre(0, QStringLiteral("parametros"));
    l << folha(2, QStringLiteral("prefixoDisp_RS"), QStringLiteral("Resolução"));
    l << folha(2, QStringLiteral("prefixoDisp_DC"), QStringLiteral("RICMS"));
    l << folha(2, QStringLiteral("prefixoDisp_LE"), QStringLiteral("Lei"));
    l << abre(2, QStringLiteral("regimes"));
    l << folha(4, QStringLiteral("regime_1"), QStringLiteral("1 - Simples Nacional"));
    l << folha(4, QStringLiteral("regime_2"), QStringLiteral("2 - Débito e Crédito"));
    l << fecha(2, QStringLiteral("regimes"));
    l << abre(2, QStringLiteral("origemDados"));
    l << folha(4, QStringLiteral("origem_1"), QStringLiteral("1 - Digitar"));
    l << folha(4, QStringLiteral("origem_2"), QStringLiteral("2 - Importar de uma planilha Excel"));
    l << folha(4, QStringLiteral("origem_3"), QStringLiteral("3 - Importar de um arquivo-texto (csv/txt)"));
    l << fecha(2, QStringLiteral("origemDados"));
    l << abre(2, QStringLiteral("finalidades"));
    l << folha(4, QStringLiteral("nomeFinalidade_1"), QStringLiteral("1 - Pagamento"));
    l << folha(4, QStringLiteral("nomeFinalidade_2"), QStringLiteral("2 - Restituição Estoque-ST/FEM"));
    l << folha(4, QStringLiteral("nomeFinalidade_3"), QStringLiteral("3 - Crédito Presumido - Estorno"));
    // The en dashes and the open parenthesis of purposes 4 and 5 are the
    // authority's own texts.
    l << folha(4, QStringLiteral("nomeFinalidade_4"), QStringLiteral("4 \u2013 Restituição ST (Art.23\u2013Anexo XV)"));
    l << folha(4, QStringLiteral("nomeFinalidade_5"),
               QStringLiteral("5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV"));
    l << fecha(2, QStringLiteral("finalidades"));
    l << abre(2, QStringLiteral("finalidade_1"));
    l << abre(5, QStringLiteral("modalidades"));
    l << folha(7, QStringLiteral("modalidade_1"), QStringLiteral("1 - Estoque-ST"));
    l << folha(7, QStringLiteral("modalidade_2"), QStringLiteral("2 - FEM"));
    l << folha(7, QStringLiteral("modalidade_3"), QStringLiteral("3 - Aumento de Carga Tributária"));
    l << folha(7, QStringLiteral("modalidade_4"), QStringLiteral("4 - RE Cessação/Revogação"));
    l << fecha(5, QStringLiteral("modalidades"));
    l << fecha(2, QStringLiteral("finalidade_1"));
    l << abre(2, QStringLiteral("finalidade_4"));
    l << abre(5, QStringLiteral("modalidades"));
    l << folha(7, QStringLiteral("modalidade_1"), QStringLiteral("1 - Abatimento"));
    l << folha(7, QStringLiteral("modalidade_2"), QStringLiteral("2 - Creditamento"));
    l << folha(7, QStringLiteral("modalidade_3"), QStringLiteral("3 - Ressarcimento"));
    l << fecha(5, QStringLiteral("modalidades"));
    l << abre(5, QStringLiteral("motivos"));
    l << folha(7, QStringLiteral("motivo_1"), QStringLiteral("1 - (I-Saída para outra UF)"));
    l << folha(7, QStringLiteral("motivo_2"), QStringLiteral("2 - (II-Saída amparada por isenção/não incidência)"));
    l << folha(7, QStringLiteral("motivo_3"),
               QStringLiteral("3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)"));
    l << fecha(5, QStringLiteral("motivos"));
    l << fecha(2, QStringLiteral("finalidade_4"));
    l << fecha(0, QStringLiteral("parametros"));
    return l;
}

DocumentoParametros::DocumentoParametros()
{
    // Parsed from text, so the encoding named in the declaration plays no part.
    DocFinaModa.setContent(linhasFonte().join(QLatin1Char('\n')));

    // These lookups run after parsing, so the counts come from the catalogue: 2 regimes, 3 origins
    // and 5 purposes give the ranges "12", "123" and "12345".
    const QStringList regimes = itens({QStringLiteral("regimes")});
    const QStringList origens = itens({QStringLiteral("origemDados")});
    const QStringList finalidades = itens({QStringLiteral("finalidades")});
    for (int r = 1; r <= regimes.size(); ++r)
        faixaRegime += digito(r);
    for (int o = 1; o <= origens.size(); ++o)
        faixaOrigem += digito(o);
    for (int n = 1; n <= finalidades.size(); ++n)
        faixaFinalidade += digito(n);

    // Purpose codes of each purpose: n + modality digit, or n + "0" without
    // modalities.
    QStringList finaModas;
    for (int n = 1; n <= finalidades.size(); ++n) {
        // Purposes 2, 3 and 5 have no element in the catalogue, so this lookup creates an empty
        // "finalidade_n/modalidades" and counts 0. The codes built are 11 to 14, 20, 30, 41 to 43
        // and 50.
        const int modalidades =
            itens({QStringLiteral("finalidade_") + digito(n), QStringLiteral("modalidades")}).size();
        if (modalidades == 0)
            finaModas << digito(n) + QLatin1Char('0');
        for (int m = 1; m <= modalidades; ++m)
            finaModas << digito(n) + digito(m);
    }

    // The list starts with "10|20|" before the derived codes, so it reads
    // "10|20|11|12|13|14|20|30|41|42|43|50|".
    FinaModaValidas = QStringLiteral("10|20|");
    for (const QString &c : finaModas)
        FinaModaValidas += c + QLatin1Char('|');

    // Each regime digit is put before each purpose code, after the leading "110|220|", e.g.
    // "110|220|111|112|...|250|".
    RegimeFinaModaValidas = QStringLiteral("110|220|");
    for (int r = 1; r <= regimes.size(); ++r)
        for (const QString &c : finaModas)
            RegimeFinaModaValidas += digito(r) + c + QLatin1Char('|');
}

// Every name is checked before anything is created, so an invalid name returns a null element,
// sets ok to false and leaves the document untouched.
QDomElement DocumentoParametros::elemento(const QStringList &caminho, bool *ok)
{
    for (const QString &nome : caminho) {
        if (!nomeXmlValido(nome)) {
            if (ok)
                *ok = false;
            return {};
        }
    }
    // A missing root (e.g. after a failed parse) is replaced by an empty "parametros" element, so
    // a later lookup still gets a path to create.
    QDomElement atual = DocFinaModa.documentElement();
    if (atual.isNull()) {
        atual = DocFinaModa.createElement(QStringLiteral("parametros"));
        DocFinaModa.appendChild(atual);
    }
    // A missing step is appended, not reported. Reading an absent path therefore gives empty text
    // with ok true and leaves empty elements behind.
    for (const QString &nome : caminho) {
        QDomElement filho = atual.firstChildElement(nome);
        if (filho.isNull()) {
            filho = DocFinaModa.createElement(nome);
            atual.appendChild(filho);
        }
        atual = filho;
    }
    if (ok)
        *ok = true;
    return atual;
}

// Empty text means the path was missing or empty. Only `ok` tells an invalid name apart.
QString DocumentoParametros::texto(const QStringList &caminho, bool *ok)
{
    return elemento(caminho, ok).text();
}

// Children with empty text are skipped, so empty elements created by earlier lookups never show up
// as items.
QStringList DocumentoParametros::itens(const QStringList &caminho, bool *ok)
{
    QStringList textos;
    const QDomElement lista = elemento(caminho, ok);
    for (QDomElement e = lista.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString t = e.text();
        if (!t.isEmpty())
            textos << t;
    }
    return textos;
}

// A leading "|" is added so that every entry, the first one too, sits between two bars. For
// example, "11" in "10|20|11|" is found as "|11|" inside "|10|20|11|". This way "1" does not match
// inside "11". Empty codes, or codes holding a bar, are refused.
bool DocumentoParametros::codigoNaLista(const QString &lista, const QString &codigo)
{
    if (codigo.isEmpty() || codigo.contains(QLatin1Char('|')))
        return false;
    const QString entradas = QLatin1Char('|') + lista;
    return entradas.contains(QString(QLatin1Char('|') + codigo + QLatin1Char('|')));
}

bool DocumentoParametros::finaModaValida(const QString &codigo) const
{
    return codigoNaLista(FinaModaValidas, codigo);
}

bool DocumentoParametros::regimeFinaModaValida(const QString &codigo) const
{
    return codigoNaLista(RegimeFinaModaValidas, codigo);
}

// ---------------------------------------------------------------------------

void GrupoOpcoes::esvazia()
{
    // An index of -1 means no item is chosen, as escolhido() and the clamps elsewhere expect.
    itens.clear();
    valores.clear();
    indice = -1;
}

// Label and value pairs in a fixed order, with OK written as "Sim" or "Não".
QList<QPair<QString, QString>> CamposParametrosCadastro(const TParametrosCadastro &p)
{
    return {
        {QStringLiteral("OK"), p.OK ? QStringLiteral("Sim") : QStringLiteral("Não")},
        {QStringLiteral("ID"), p.ID},
        {QStringLiteral("CD_IE"), p.CD_IE},
        {QStringLiteral("nm_empresa"), p.nm_empresa},
        {QStringLiteral("regimeCodi"), p.regimeCodi},
        {QStringLiteral("regimeDesc"), p.regimeDesc},
        {QStringLiteral("finalidadeCodi"), p.finalidadeCodi},
        {QStringLiteral("finalidadeDesc"), p.finalidadeDesc},
        {QStringLiteral("modalidadeCodi"), p.modalidadeCodi},
        {QStringLiteral("modalidadeDesc"), p.modalidadeDesc},
        {QStringLiteral("SubModalidadeCodi"), p.SubModalidadeCodi},
        {QStringLiteral("SubModalidadeDesc"), p.SubModalidadeDesc},
        {QStringLiteral("DispositivoLegalCodi"), p.DispositivoLegalCodi},
        {QStringLiteral("DispositivoLegalDesc"), p.DispositivoLegalDesc},
        {QStringLiteral("Mensagem"), p.Mensagem},
    };
}

// ---------------------------------------------------------------------------

void MontaGruposParametros(DocumentoParametros &documento, EscolhasCadastro &tela)
{
    // Keeping the catalogue pointer is what lets PreencheParametrosModalidadeSubModalidade load
    // modalities later. Until this runs, those groups stay empty.
    tela.documento = &documento;
    tela.origemDados.esvazia();
    tela.finalidade.esvazia();

    // The faixa built here is local. The screen's faixaModalidade and faixaSubModalidade are
    // filled by PreencheParametrosModalidadeSubModalidade.
    QString faixa;
    // Origin starts on its first item, while purpose starts with nothing chosen (anterior -1).
    preencheGrupo(tela.origemDados, faixa, documento.itens({QStringLiteral("origemDados")}), -1);
    if (tela.origemDados.temItens())
        tela.origemDados.indice = 0;
    preencheGrupo(tela.finalidade, faixa, documento.itens({QStringLiteral("finalidades")}), -1);
}

// `finalidade` is the 1-based purpose number, and 0 or less means none. The legal device and the
// visibility below use tela.finalidade.indice, which the callers set first.
void PreencheParametrosModalidadeSubModalidade(EscolhasCadastro &tela, RegistroParametrosEmpresa &registro,
                                               int finalidade)
{
    if (!tela.regrasAtivas)
        return;

    // The old positions are saved before emptying so that the same position is chosen again in the
    // new lists, clamped to their size.
    const int modalidadeAnterior = tela.modalidade.indice;
    const int motivoAnterior = tela.motivo.indice;
    tela.modalidade.esvazia();
    tela.motivo.esvazia();

    const QString base = QStringLiteral("finalidade_") + digito(finalidade);
    bool temModalidades = false;
    if (tela.documento) {
        tela.faixaModalidade.clear();
        tela.faixaSubModalidade.clear();
        if (finalidade > 0) {
            // E.g. purpose 4 loads "Abatimento", "Creditamento" and "Ressarcimento" with
            // faixaModalidade "123". Purpose 2 finds nothing and leaves the group empty.
            const QStringList modalidades = tela.documento->itens({base, QStringLiteral("modalidades")});
            temModalidades = !modalidades.isEmpty();
            preencheGrupo(tela.modalidade, tela.faixaModalidade, modalidades, modalidadeAnterior);
        }
    }

    // Without a purpose, the purpose choice is cleared and origin goes back to its first item.
    if (finalidade <= 0) {
        tela.finalidade.indice = -1;
        tela.origemDados.indice = tela.origemDados.temItens() ? 0 : -1;
    } else {
        if (!tela.origemDados.escolhido() && tela.origemDados.temItens())
            tela.origemDados.indice = 0;
        // A purpose without modalities keeps both groups empty.
        if (tela.documento && temModalidades)
            preencheGrupo(tela.motivo, tela.faixaSubModalidade,
                          tela.documento->itens({base, QStringLiteral("motivos")}), motivoAnterior);
    }

    DefineDispositivoLegal(registro, tela, tela.finalidade.indice);

    // Groups are shown only when they have items: modality for purposes 1 and 4, reasons only for
    // purpose 4.
    const int escolhida = tela.finalidade.escolhido() ? tela.finalidade.indice + 1 : 0;
    tela.finalidade.visivel = tela.finalidade.temItens();
    tela.modalidade.visivel = (escolhida == 1 || escolhida == 4) && tela.modalidade.temItens();
    tela.motivo.visivel = escolhida == 4 && tela.motivo.temItens();
    tela.abaFinalidadeVisivel = tela.finalidade.visivel;
    tela.abaModalidadeVisivel = tela.modalidade.visivel;
    tela.abaMotivosVisivel = tela.motivo.visivel;
}

void DefineDispositivoLegal(RegistroParametrosEmpresa &registro, EscolhasCadastro &tela, int posicaoFinalidade)
{
    // Setting a legal device puts a browsed record into editing, so the new values count as a
    // change.
    if (registro.estado == EstadoRegistro::Navegando)
        registro.estado = EstadoRegistro::Edicao;

    // Switches on the 1-based purpose: purposes 1 and 2 share one Resolução, 3 has its own, and 4
    // and 5 share one RICMS decree. -1 (none) clears all three values.
    switch (posicaoFinalidade + 1) {
    case 1:
    case 2:
        tela.dispositivoTipo = QStringLiteral("RS - Resolução");
        registro.NR_DISPOSITIVO = QStringLiteral("4855");
        registro.NR_DISPOSITIVO_ANO = QStringLiteral("2015");
        break;
    case 3:
        tela.dispositivoTipo = QStringLiteral("RS - Resolução");
        registro.NR_DISPOSITIVO = QStringLiteral("5029");
        registro.NR_DISPOSITIVO_ANO = QStringLiteral("2017");
        break;
    case 4:
    case 5:
        tela.dispositivoTipo = QStringLiteral("DC - RICMS");
        registro.NR_DISPOSITIVO = QStringLiteral("48589");
        registro.NR_DISPOSITIVO_ANO = QStringLiteral("2023");
        break;
    default:
        tela.dispositivoTipo.clear();
        registro.NR_DISPOSITIVO.clear();
        registro.NR_DISPOSITIVO_ANO.clear();
        break;
    }
    registro.DS_DISPOSITIVO = tela.dispositivoTipo;
}

int IndiceRegime(const EscolhasCadastro &tela, const RegistroParametrosEmpresa &registro)
{
    // Matches the record's regime text against the screen's regime items, ignoring case and outer
    // spaces. Blank or unknown text gives -1.
    const QString regime = registro.DS_REGIME.trimmed();
    if (regime.isEmpty())
        return -1;
    for (int i = 0; i < tela.regimeItens.size(); ++i)
        if (tela.regimeItens.at(i).compare(regime, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// The chosen item of `grupo` as code and text; with none chosen, the record's
// digit and text when the digit is one of `faixa` (the item is then chosen).
// Returns false when neither applies.
bool escolhaOuRegistro(GrupoOpcoes &grupo, const QString &faixa, const QString &flRegistro,
                       const QString &dsRegistro, QString &codi, QString &desc)
{
    if (grupo.escolhido()) {
        codi = digito(grupo.indice + 1);
        desc = corta(grupo.textoEscolhido(), 70);
        return true;
    }
    // Only the first character of the record's flag counts. E.g. FL_MODALIDADE "3", with faixa
    // "123" and three items, chooses index 2, takes code "3" and keeps the record's own text, not
    // the item's.
    const QString d = flRegistro.left(1);
    if (!d.isEmpty() && faixa.contains(d) && d.at(0).isDigit()) {
        const int indice = d.toInt() - 1;
        if (indice >= 0 && indice < grupo.itens.size()) {
            grupo.indice = indice;
            codi = d;
            desc = corta(dsRegistro, 70);
            return true;
        }
    }
    return false;
}

} // namespace

TParametrosCadastro RetornaParametrosCadastro(EscolhasCadastro &tela, const RegistroParametrosEmpresa &registro)
{
    TParametrosCadastro p;
    QString mensagem;

    // An unmatched regime gives index -1, so the code becomes "0" and the description stays empty.
    const int regime = IndiceRegime(tela, registro);
    p.regimeCodi = digito(regime + 1);
    p.regimeDesc = regime >= 0 ? corta(tela.regimeItens.at(regime), 50) : QString();
    p.ID = corta(QString::number(registro.ID), 13);
    p.CD_IE = corta(registro.CD_IE, 13);
    p.nm_empresa = corta(registro.NM_EMPRESA.trimmed(), 60);

    // Purpose defaults to "0" with a not-defined text, and an empty or unchosen purpose group adds
    // a line to the message.
    p.finalidadeCodi = QStringLiteral("0");
    p.finalidadeDesc = QStringLiteral("0 - Não definido");
    if (!tela.finalidade.temItens()) {
        mensagem += QStringLiteral("Caixa de seleção da finalidade, vazia!\n");
    } else if (!tela.finalidade.escolhido()) {
        mensagem += QStringLiteral("Finalidade não selecionada\n");
    } else {
        p.finalidadeCodi = digito(tela.finalidade.indice + 1);
        p.finalidadeDesc = corta(tela.finalidade.textoEscolhido(), 70);
    }

    // Modality and reason are only worked out when the purpose is valid, so a purpose error alone
    // decides the message.
    if (mensagem.isEmpty()) {
        const int finalidade = tela.finalidade.indice + 1;

        p.modalidadeCodi = QStringLiteral("0");
        p.modalidadeDesc = kNaoAplicavel;
        // A missing modality adds no message and keeps "0 - Não aplicável". Purpose 5 has no
        // modalities in the catalogue, so it always stays "0".
        if ((finalidade == 1 || finalidade == 4 || finalidade == 5) && tela.modalidade.temItens()) {
            QString codi, desc;
            if (escolhaOuRegistro(tela.modalidade, tela.faixaModalidade, registro.FL_MODALIDADE,
                                  registro.DS_MODALIDADE, codi, desc)) {
                p.modalidadeCodi = codi;
                p.modalidadeDesc = desc;
            }
        }

        p.SubModalidadeCodi = QStringLiteral("0");
        p.SubModalidadeDesc = kNaoAplicavel;
        // For purpose 4 a reason is required: with none chosen and none usable in the record, the
        // text is cleared and a message is added.
        if (finalidade == 4 && tela.motivo.temItens()) {
            QString codi, desc;
            if (escolhaOuRegistro(tela.motivo, tela.faixaSubModalidade, registro.FL_SUBMODALIDADE,
                                  registro.DS_SUBMODALIDADE, codi, desc)) {
                p.SubModalidadeCodi = codi;
                p.SubModalidadeDesc = desc;
            } else {
                p.SubModalidadeDesc.clear();
                mensagem += QStringLiteral("Detalhamento da modalidade não selecionado!\n");
            }
        }
    }

    p.Mensagem = mensagem;
    // OK is true only when no message was gathered.
    p.OK = mensagem.isEmpty();
    return p;
}

void ClicaFinalidade(EscolhasCadastro &tela, RegistroParametrosEmpresa &registro, int indice)
{
    // An index out of range becomes -1, so PreencheParametrosModalidadeSubModalidade gets 0 and
    // takes its no-purpose branch.
    tela.finalidade.indice = indice >= 0 && indice < tela.finalidade.itens.size() ? indice : -1;
    PreencheParametrosModalidadeSubModalidade(tela, registro, tela.finalidade.indice + 1);
}

QString TextoAvisoRessarcimento()
{
    return QStringLiteral(
        "Aviso!\n\nNa modalidade de ressarcimento a empresa deverá emitir NFe e apresentar na Delegacia "
        "Fiscal de sua circunscrição para obter autorização (Art.27-Anexo XV)\n\nA modalidade de "
        "ressarcimento é restrita para as ocorrências do Art. 23, I (saída interestadual), conforme "
        "estabelece o Art. 24, § 1º do Anexo XV).");
}

bool EscolheModalidade(EscolhasCadastro &tela, int indice, Interacao &interacao)
{
    tela.modalidade.indice = indice >= 0 && indice < tela.modalidade.itens.size() ? indice : -1;
    // The warning only appears for purpose 4 with modality 3 (Ressarcimento) while the modality
    // tab is active, and the result tells the caller whether it was shown.
    const bool ressarcimento = tela.finalidade.indice + 1 == 4 && tela.modalidade.indice + 1 == 3
        && tela.abaAtiva == AbaParametros::Modalidade;
    if (ressarcimento)
        interacao.mensagem(TextoAvisoRessarcimento(), QString(), TipoMensagem::Aviso);
    return ressarcimento;
}

void ClicaOrigemDados(EscolhasCadastro &tela)
{
    // Widens the origin box by 30% with integer arithmetic, e.g. 200 becomes 260. SaiOrigemDados
    // sets it back.
    tela.origemDados.largura = EscolhasCadastro::LarguraOrigemDados * 13 / 10;
}

void SaiOrigemDados(EscolhasCadastro &tela)
{
    tela.origemDados.largura = EscolhasCadastro::LarguraOrigemDados;
}

void SaiFinalidade(EscolhasCadastro &tela)
{
    tela.finalidade.largura = EscolhasCadastro::LarguraFinalidade;
}

// ---------------------------------------------------------------------------

QString RetornaParametrosEmpresa(const RegistroParametrosEmpresa &registro)
{
    // Each part is the first character of the trimmed text, or "0" when blank. For example, regime
    // "1 - Simples Nacional", purpose "4", modality "2" and a blank reason give "1420".
    const auto parte = [](const QString &texto) {
        const QString t = texto.trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t.left(1);
    };
    return parte(registro.DS_REGIME) + parte(registro.FL_FINALIDADE) + parte(registro.FL_MODALIDADE)
        + parte(registro.FL_SUBMODALIDADE);
}

QString RetornaFinaModa(const RegistroParametrosEmpresa &registro)
{
    // Characters 2 and 3, purpose and modality: "1420" gives "42", which can be checked with
    // finaModaValida.
    return RetornaParametrosEmpresa(registro).mid(1, 2);
}

QString RetornaRegimeFinaModa(const RegistroParametrosEmpresa &registro)
{
    // Regime, purpose and modality: "1420" gives "142", which can be checked with
    // regimeFinaModaValida.
    return RetornaParametrosEmpresa(registro).left(3);
}

QString CodigoParaNomeArquivo(const QString &codigoParametros)
{
    // Purposes 4 and 5 keep the reason digit: "1420" stays "1420", while "1130" becomes "113".
    // Input shorter than two characters is returned whole, up to three characters.
    const QChar finalidade = codigoParametros.size() > 1 ? codigoParametros.at(1) : QChar();
    const bool comMotivo = finalidade == QLatin1Char('4') || finalidade == QLatin1Char('5');
    return codigoParametros.left(comMotivo ? 4 : 3);
}

QString RetornaCodigoFinalidade(const QString &nomeArquivo)
{
    const QString nome = nomeSemPasta(nomeArquivo);
    QString codigo;
    // The code starts at character 17 of the bare file name and ends at the first "_" or space. It
    // is then cut to 4 characters and padded with "0", so "142_..." there gives "1420". A name of
    // 16 characters or fewer gives "0000".
    if (nome.size() > 16) {
        int fim = 16;
        while (fim < nome.size() && nome.at(fim) != QLatin1Char('_') && nome.at(fim) != QLatin1Char(' '))
            ++fim;
        codigo = nome.mid(16, fim - 16);
    }
    codigo.truncate(4);
    while (codigo.size() < 4)
        codigo += QLatin1Char('0');
    return codigo;
}

QString RetornaDispositivo(DocumentoParametros &documento, const QString &nomeArquivo)
{
    const QString nome = nomeSemPasta(nomeArquivo);
    int inicio = -1;
    // The marks are tried in this order, not by position, so "_RS" wins even when "_DC" comes
    // earlier in the name.
    for (const char *marca : {"_RS", "_DC", "_LE"}) {
        inicio = nome.indexOf(QLatin1String(marca));
        if (inicio >= 0)
            break;
    }
    if (inicio < 0)
        return {};

    const QString prefixo = nome.mid(inicio + 1, 2);
    int fim = inicio + 3;
    // Collects digits, "_" and "." after the two-letter prefix, then drops one trailing "." and
    // then one trailing "_". E.g. "x_RS12_34.txt" gives "RS12_34", and the prefix is then replaced
    // to give "Resolução_12_34".
    while (fim < nome.size()) {
        const QChar c = nome.at(fim);
        if (c != QLatin1Char('_') && c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            break;
        ++fim;
    }
    QString dispositivo = nome.mid(inicio + 1, fim - inicio - 1);
    if (dispositivo.endsWith(QLatin1Char('.')))
        dispositivo.chop(1);
    if (dispositivo.endsWith(QLatin1Char('_')))
        dispositivo.chop(1);

    const QString texto = documento.texto({QStringLiteral("prefixoDisp_") + prefixo});
    const int pos = dispositivo.indexOf(prefixo, 0, Qt::CaseInsensitive);
    if (pos >= 0)
        dispositivo.replace(pos, prefixo.size(), texto + QLatin1Char('_'));
    return dispositivo;
}

TParametrosCadastro RetornaParametrosGrafiaCodigo(DocumentoParametros &documento, const QString &nomeArquivo)
{
    // The code's four characters are looked up as regime, purpose, modality and reason, and each
    // code is the first character of its text. Any lookup creates missing elements, so ok is false
    // only when a character cannot be part of an element name.
    TParametrosCadastro p;
    const QString codigo = RetornaCodigoFinalidade(nomeArquivo);
    const QString regime = codigo.mid(0, 1);
    const QString finalidade = codigo.mid(1, 1);
    const QString modalidade = codigo.mid(2, 1);
    const QString motivo = codigo.mid(3, 1);
    const QString base = QStringLiteral("finalidade_") + finalidade;
    const auto ouNaoAplicavel = [](const QString &t) { return t.isEmpty() ? kNaoAplicavel : t; };

    bool ok = false;
    const auto falha = [&p]() {
        p.Mensagem = QStringLiteral("Ocorreu um erro ao recuperar os parâmetros atuais do cadastro!");
        p.OK = false;
        return p;
    };

    // The regime gets no not-applicable fallback: an unknown digit such as "0" leaves both
    // description and code empty.
    p.regimeDesc = corta(documento.texto({QStringLiteral("regimes"), QStringLiteral("regime_") + regime}, &ok), 50);
    if (!ok)
        return falha();
    p.regimeCodi = p.regimeDesc.left(1);

    p.finalidadeDesc = corta(
        ouNaoAplicavel(documento.texto(
            {QStringLiteral("finalidades"), QStringLiteral("nomeFinalidade_") + finalidade}, &ok)),
        70);
    if (!ok)
        return falha();
    p.finalidadeCodi = p.finalidadeDesc.left(1);

    // E.g. "1130" reads "3 - Aumento de Carga Tributária" under finalidade_1. Its "motivo_0" is
    // empty, so the reason becomes "0 - Não aplicável" with code "0".
    p.modalidadeDesc = corta(ouNaoAplicavel(documento.texto(
                                 {base, QStringLiteral("modalidades"), QStringLiteral("modalidade_") + modalidade},
                                 &ok)),
                             70);
    if (!ok)
        return falha();
    p.modalidadeCodi = p.modalidadeDesc.left(1);

    p.SubModalidadeDesc = corta(
        ouNaoAplicavel(
            documento.texto({base, QStringLiteral("motivos"), QStringLiteral("motivo_") + motivo}, &ok)),
        70);
    if (!ok)
        return falha();
    p.SubModalidadeCodi = p.SubModalidadeDesc.left(1);

    // The legal device comes from the file name, not from the catalogue codes.
    p.DispositivoLegalDesc = corta(RetornaDispositivo(documento, nomeArquivo), 70);
    p.OK = true;
    return p;
}

} // namespace quorvel
