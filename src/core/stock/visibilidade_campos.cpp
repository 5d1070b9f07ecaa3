/*
 * Decides which stock fields a purpose code shows. A fixed table gives the expected count for each
 * code. The data module's catalogue lists, for each field, the codes that show it, plus its
 * per-purpose title and hint. A stored declaration element can instead name the fields directly.
 * The catalogue cached in the data module is shared state: a catalogue that failed to parse
 * earlier is parsed again here and, on success, written back into the module for later calls.
 */
#include "stock/visibilidade_campos.h"

#include "base/catalogo_campos.h"
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"

#include <QDomNode>

#include <exception>

namespace quorvel {

const QStringList &CamposBaseEstoque()
{
    // Function-local static, built on the first call and returned by reference, so every caller
    // shares the same list.
    static const QStringList campos = {QStringLiteral("NR_REGISTRO"), QStringLiteral("CD_SPED"),
                                       QStringLiteral("CD_NCM"),      QStringLiteral("CD_EAN13"),
                                       QStringLiteral("DS_PRODMERC"), QStringLiteral("TP_UNIDADE")};
    return campos;
}

int QuantidadeVisivelEsperada(const QString &FinaModa)
{
    // In the order the purposes are recognised.
    static const struct
    {
        const char *codigo;
        int quantidade;
    } tabela[] = {{"11", 14}, {"12", 10}, {"13", 10}, {"14", 17}, {"20", 9},
                  {"30", 13}, {"41", 10}, {"42", 10}, {"43", 10}, {"50", 12}};
    // Linear search over the ten entries with an exact, case-sensitive comparison, so "11 " or an
    // empty code falls through to -1.
    for (const auto &linha : tabela)
        if (FinaModa == QLatin1String(linha.codigo))
            return linha.quantidade;
    return -1;
}

bool IndicadorTipoVisivel(const QString &FinaModa)
{
    // Exact match only; any other code, the empty one included, gives false.
    return FinaModa == QLatin1String("11") || FinaModa == QLatin1String("14");
}

QString TituloCampoEstoque(const Campo &campo, bool descritivo)
{
    return descritivo ? campo.rotuloOuNome() : campo.nome;
}

namespace {

Alinhamento alinhamentoDoTipo(TipoCampo tipo)
{
    // Text aligns left, integer and floating types align right, and any other type is centred.
    switch (tipo) {
    case TipoCampo::Texto: return Alinhamento::Esquerda;
    case TipoCampo::Inteiro:
    case TipoCampo::Flutuante: return Alinhamento::Direita;
    default: return Alinhamento::Centro;
    }
}

void registraHint(Tabela &hints, const QString &campo, const QString &codigo, const QString &hint)
{
    // A row already keyed by this field name and purpose code leaves the table untouched, so
    // repeated calls for the same purpose add no duplicates.
    if (hints.procura({QStringLiteral("NM_CAMPO"), QStringLiteral("CD_FINAMODA")}, {campo, codigo}) >= 0)
        return;
    // Events are switched off while the row is appended and then set back to their earlier state
    // on every path, including a failed append.
    const bool eventos = hints.eventosAtivos();
    hints.defineEventosAtivos(false);
    if (hints.acrescenta()) {
        hints.defineTexto(QStringLiteral("NM_CAMPO"), campo);
        hints.defineTexto(QStringLiteral("CD_FINAMODA"), codigo);
        hints.defineTexto(QStringLiteral("DS_HINT"), hint);
        // A post that fails is cancelled so the table is not left in insert state.
        if (!hints.posta())
            hints.cancela();
    }
    hints.defineEventosAtivos(eventos);
}

} // namespace

int RetornaCamposVisiveisEstoque(AmbienteEstoque &amb, Tabela &DataSet, const QString &FinaModa, bool ExibirMsg)
{
    const int esperada = QuantidadeVisivelEsperada(FinaModa);
    // An unknown code returns before the dataset is touched, so its visibility stays as it was.
    if (esperada < 0) {
        // Without incomplete parameters, an unknown code is not treated as an error and yields 0.
        if (!amb.empresa.parametrosIncompletos)
            return 0;
        if (ExibirMsg && amb.interacao)
            amb.interacao->mensagem(
                QStringLiteral("Quantidade de campos esperada para a Finalidade selecionada (")
                    + QString::number(amb.estado.QuantidadeVisivelEsperadaParaFinalidade)
                    + QStringLiteral(") não corresponde à quantidade retornada para os parâmetros atuais (")
                    + QStringLiteral("-1") + QStringLiteral(")!") + QStringLiteral("\n\n")
                    + QStringLiteral("Acesse a guia de Cadastro/Manutenção da empresa selecionada e complemente os "
                                     "parâmetros de acordo com a finalidade"),
                QString(), TipoMensagem::Aviso);
        return -1;
    }
    // Stored only for recognised codes, so after an unknown code it still holds the previous
    // purpose's count, which is the number the message above reports.
    amb.estado.QuantidadeVisivelEsperadaParaFinalidade = esperada;

    // Controls stay disabled for the whole hide-and-show pass and are re-enabled at the end even
    // when the catalogue walk throws, because the catch sits before that call.
    DataSet.desabilitaControles();
    // Every field starts hidden, so a field that no catalogue entry lists for this code stays
    // hidden.
    for (int i = 0; i < DataSet.quantidadeCampos(); ++i)
        DataSet.alteraCampo(i, [](Campo &c) { c.visivel = false; });

    // The catalogue of the data module; a catalogue that failed to parse at
    // start is parsed again (and stays inactive if it fails again).
    QDomDocument catalogo;
    if (amb.dm && amb.dm->XMLDicioAtivo) {
        catalogo = amb.dm->XMLDicio;
    } else {
        catalogo = DocumentoCatalogoCampos().documento;
        // A null document means the parse failed again; the module then stays inactive and the
        // next call retries the parse.
        if (amb.dm && !catalogo.isNull()) {
            amb.dm->XMLDicio = catalogo;
            amb.dm->XMLDicioAtivo = true;
        }
    }

    int resultado = 0;
    try {
        // Exceptions from parsing or from the loop below are caught after the loop.
        const QVector<EntradaCatalogo> entradas = LeCatalogoCampos(catalogo);
        for (const EntradaCatalogo &e : entradas) {
            const QString nome = e.campo.toUpper();
            const int indice = DataSet.indiceCampo(nome);
            // Visibility is a substring test on the uppercased visibility text: an entry listing
            // "11;14" shows the field for both 11 and 14.
            if (indice < 0 || !e.visibilidade.toUpper().contains(FinaModa) || FinaModa.isEmpty())
                continue;
            // Computed outside the lambda, which captures these ready values by reference.
            const bool retitula = e.titulo.isEmpty();
            const QString titulo = e.tituloPara(FinaModa);
            DataSet.alteraCampo(indice, [&](Campo &c) {
                c.visivel = true;
                if (retitula)
                    c.rotulo = titulo;
                c.alinhamento = alinhamentoDoTipo(c.tipo);
            });
            // One count per catalogue entry applied, so a field listed twice in the catalogue is
            // counted twice.
            ++resultado;
            const QString hint = e.hintPara(FinaModa);
            // Without a data module no hint is stored, but the field is still shown and counted.
            if (!hint.isEmpty() && amb.dm)
                registraHint(amb.dm->cdsHints, nome, FinaModa, hint);
        }
    } catch (const std::exception &) {
        // A damaged catalogue ends the walk; the count so far stands.
    }
    DataSet.habilitaControles();
    return resultado;
}

int RetornaCamposVisiveisEstoqueViaNodo(Tabela &DataSet, const QDomElement &Nodo, bool ExibirMsg)
{
    Q_UNUSED(ExibirMsg)
    DataSet.desabilitaControles();
    const QStringList &base = CamposBaseEstoque();
    for (int i = 0; i < DataSet.quantidadeCampos(); ++i) {
        // Base fields are matched without regard to case; every other field is hidden before the
        // child elements are applied.
        const bool ehBase = base.contains(DataSet.campo(i).nome, Qt::CaseInsensitive);
        DataSet.alteraCampo(i, [ehBase](Campo &c) { c.visivel = ehBase; });
    }
    // Only direct child elements are considered, and their tag names are uppercased for the
    // lookup.
    for (QDomElement filho = Nodo.firstChildElement(); !filho.isNull(); filho = filho.nextSiblingElement()) {
        const int i = DataSet.indiceCampo(filho.tagName().toUpper());
        if (i >= 0)
            DataSet.alteraCampo(i, [](Campo &c) { c.visivel = true; });
    }
    DataSet.habilitaControles();
    // Counted after both passes, so a child that names a base field, or a field named twice, is
    // still counted once.
    int visiveis = 0;
    for (const Campo &c : DataSet.campos())
        visiveis += c.visivel ? 1 : 0;
    return visiveis;
}

bool ExibeLabelDadosEstoque(AmbienteEstoque &amb, bool FormatoDescritivo)
{
    // The mode is set before the write, so it takes effect even when the write fails or there is
    // no config.
    amb.estado.tituloDescritivo = FormatoDescritivo;
    if (!amb.config)
        return true;
    return amb.config->gravaDescTitulo(FormatoDescritivo).ok;
}

} // namespace quorvel
