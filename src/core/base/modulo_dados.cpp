/*
 * Builds the program's in-memory tables. The constructor gives each table its fields, indexes and
 * filter mode in a fixed order. DataModuleCreate later loads the field catalogue, writes it to the
 * application folder and empties the stock data. Fields are written with small chained builders
 * that start from Campo's typed constructors and change one property per call. cdsTotais copies
 * its fields from cdsDadosEstoque, so the stock table must be built first; tabelas and tabela
 * expose all tables for lookup.
 */
#include "base/modulo_dados.h"

#include "base/catalogo_campos.h"
#include "base/interacao.h"
#include "base/pastas.h"

namespace quorvel {

namespace {

// Field builders for the table definitions below.
struct Def
{
    // The field being built. Each setter below changes it and returns the builder, so calls chain.
    Campo c;
    Def &rotulo(const QString &r) { c.rotulo = r; return *this; }
    Def &largura(int l) { c.largura = l; return *this; }
    Def &oculto() { c.visivel = false; return *this; }
    // Sets tag to 1 and changes no other property.
    Def &marcado() { c.tag = 1; return *this; }
    Def &somenteLeitura() { c.somenteLeitura = true; return *this; }
    Def &mascara(const QString &m) { c.mascaraEdicao = m; return *this; }
    Def &formatos(const QString &exibicao, const QString &edicao)
    {
        c.formatoExibicao = exibicao;
        c.formatoEdicao = edicao;
        return *this;
    }
    // The implicit conversion lets a braced list of builders be passed where fields are expected,
    // as in defineCampos({...}).
    operator Campo() const { return c; }
};

// Field names are plain literals read as Latin-1.
Def texto(const char *nome, int tamanho, const QString &rotulo = QString())
{
    return Def{Campo::texto(QString::fromLatin1(nome), tamanho, rotulo)};
}

Def inteiro(const char *nome, const QString &rotulo = QString())
{
    return Def{Campo::inteiro(QString::fromLatin1(nome), rotulo)};
}

Def flutuante(const char *nome, const QString &rotulo = QString())
{
    return Def{Campo::flutuante(QString::fromLatin1(nome), rotulo)};
}

Def dataHora(const char *nome, const QString &rotulo = QString())
{
    return Def{Campo::dataHora(QString::fromLatin1(nome), rotulo)};
}

// Stock item numeric kinds: display / edit formats.
Def quantidade(const char *nome, const QString &rotulo)
{
    // Display formats group thousands while edit formats do not. Quantities keep four decimals,
    // values two, and percentages two with a percent sign.
    return flutuante(nome, rotulo).formatos(QStringLiteral("#,##0.0000"), QStringLiteral("0.0000"));
}

Def valor(const char *nome, const QString &rotulo)
{
    return flutuante(nome, rotulo).formatos(QStringLiteral("#,##0.00"), QStringLiteral("0.00"));
}

Def percentual(const char *nome, const QString &rotulo)
{
    return flutuante(nome, rotulo).formatos(QStringLiteral("#,##0.00%"), QStringLiteral("0.00%"));
}

// Builds an index on a single field with the given flags.
DefinicaoIndice indice(const QString &nome, const QString &campo, bool descendente, bool semCaixa)
{
    DefinicaoIndice d;
    d.nome = nome;
    d.campos = QStringList{campo};
    d.descendente = descendente;
    d.semCaixa = semCaixa;
    return d;
}

} // namespace

ModuloDados::ModuloDados()
{
    // The order matters: criaTotais reads cdsDadosEstoque's fields, so criaDadosEstoque must run
    // before it.
    criaEmpresas();
    criaHints();
    criaTabelaNCM();
    criaArquivosTransmissiveis();
    criaTabelaFEM();
    criaDadosEstoque();
    criaTotais();
}

void ModuloDados::criaEmpresas()
{
    const QString mesAno = QStringLiteral("99/9999;0;_");
    cdsEmpresas.defineCampos({
        inteiro("ID"),
        texto("FL_ORIGEMDADOS", 1, "Origem dos Dados"),
        texto("FL_REGIME", 1),
        texto("DS_REGIME", 25, "Regime de apuração"),
        texto("FL_FINALIDADE", 1, "Cód.Finalidade"),
        texto("DS_FINALIDADE", 60, "Finalidade").oculto(),
        texto("FL_MODALIDADE", 1, "Cód.Modalidade").marcado(),
        texto("DS_MODALIDADE", 60, "Modalidade").marcado().oculto(),
        texto("FL_SUBMODALIDADE", 1, "Cód.SubModalidade").marcado(),
        texto("DS_SUBMODALIDADE", 70, "SubModalidade").marcado().oculto(),
        texto("CD_IE", 13, "Inscrição Estadual-QX"),
        texto("FL_IE_UNICA", 20),
        texto("CD_CNPJ", 14, "CNPJ"),
        texto("TP_INFORMANTE", 30, "Tipo informante"),
        texto("NR_NF_PGTO", 44, "Chave NFe Pagto"),
        texto("NR_NF_REST", 44),
        texto("NR_NF_OP", 44),
        texto("NM_EMPRESA", 60, "Empresa"),
        texto("NM_INFORMANTE", 60, "Nome informante"),
        texto("CD_DOCUMENTO", 14, "Nr.Documento"),
        texto("DS_EMAIL", 50, "email"),
        texto("DS_TELEFONE", 15, "Telefone"),
        texto("DS_DATABASE", 10, "Data-Base").marcado().mascara(QStringLiteral("!99/99/0099;1;_")),
        texto("DS_MES_APURACAO", 6, "Mês apuração").mascara(mesAno),
        texto("DS_MES_RELV", 6, "Mês lançamento RELV").mascara(mesAno),
        texto("DS_DISPOSITIVO", 30, "Dispositivo"),
        texto("NR_DISPOSITIVO", 12, "Nr. dispositivo").largura(12),
        texto("NR_DISPOSITIVO_ANO", 4, "Ano dispositivo"),
        texto("FL_APURAR_FEM", 1, "Apurar FEM").marcado().oculto(),
        texto("FL_SUBSTITUIR_ARQ", 1).marcado().oculto(),
        texto("CD_MD5", 32, "MD5-Arquivo").oculto(),
        texto("DS_OBSERVACOES", 300, "Observações").oculto(),
    });
    // Companies get a descending index on ID.
    cdsEmpresas.adicionaIndice(indice(QStringLiteral("INDEX1"), QStringLiteral("ID"), true, false));
    cdsEmpresas.defineFiltroSemCaixa(true);
}

void ModuloDados::criaHints()
{
    cdsHints.defineCampos({
        texto("NM_CAMPO", 35),
        texto("CD_FINAMODA", 2),
        texto("DS_HINT", 120),
    });
    // Hints are indexed on CD_FINAMODA.
    cdsHints.adicionaIndice(indice(QStringLiteral("cdsHintsIndex1"), QStringLiteral("CD_FINAMODA"), false, true));
    cdsHints.defineFiltroSemCaixa(false);
}

void ModuloDados::criaTabelaNCM()
{
    // CD_NCM and DS_NCM are declared read-only here, but the loop after the filter call makes them
    // writable again, together with CD_CEST. That leaves FL_FEM as the only read-only field.
    cdsTabelaNCM.defineCampos({
        texto("CD_NCM", 8, "Código NCM").somenteLeitura(),
        texto("CD_CEST", 8, "Cód.CEST").oculto(),
        texto("DS_NCM", 300, "Descrição NCM").largura(70).somenteLeitura(),
        texto("FL_FEM", 1, "Incide FEM").oculto().somenteLeitura(),
    });
    cdsTabelaNCM.adicionaIndice(indice(QStringLiteral("cdsTabelaNCMIndex1"), QStringLiteral("CD_NCM"), false, true));
    cdsTabelaNCM.defineFiltroSemCaixa(true);
    // Opening the table makes the code, description and CEST writable.
    for (const char *nome : {"CD_NCM", "DS_NCM", "CD_CEST"})
        cdsTabelaNCM.defineSomenteLeitura(QString::fromLatin1(nome), false);
}

void ModuloDados::criaArquivosTransmissiveis()
{
    Tabela &t = cdsArquivosTransmissiveis;
    t.defineCampos({
        texto("FL_ENVIAR", 1, "Enviar"),
        texto("FL_ANULAR", 1, "Anular_Envio").oculto(),
        texto("DS_REGIME", 25, "Regime").largura(18),
        texto("DS_FINALIDADE", 35, "Finalidade").largura(35),
        texto("DS_MODALIDADE", 30, "Modalidade").largura(20),
        inteiro("QT_REGISTROS", "Qtde.Registros"),
        texto("DS_TIPO", 20, "Tipo Envio").largura(10),
        texto("CD_IE", 13).oculto(),
        texto("NM_EMPRESA", 60, "Contribuinte").largura(30),
        texto("NM_ARQUIVO", 70, "Arquivo-Zib"),
        dataHora("DT_GERACAO_XML"),
        dataHora("DT_ARQUIVO"),
        texto("FL_TRANSMITIDO", 15, "Transmitido").largura(8),
        dataHora("DT_PROTOCOLO", "Data-Transmissão").largura(10),
        texto("HR_PROTOCOLO", 10, "Hora-Transmissão"),
        texto("NR_PROTOCOLO", 20, "Nr.Protocolo"), // the transmitter writes up to 20
        inteiro("QT_ITENS").oculto(),
        texto("CD_SHA1", 40, "Verificador Integridade"),
        texto("DS_RESPONSAVEL_TIPO", 50, "Responsável Tipo"),
        texto("DS_RESPONSAVEL_NOME", 60, "Responsável Nome"),
        texto("DS_RESPONSAVEL_DOCTO", 30, "Responsável Docto"),
        texto("DS_RESPONSAVEL_FONE", 50, "Responsável Fone"),
        texto("DS_RESPONSAVEL_EMAIL", 60, "Responsável Email"),
    });
    const QString nomeIndice = QStringLiteral("cdsArquivosTransmissiveisIndex1");
    // The index on DT_ARQUIVO is descending and is made current immediately, so the most recent
    // files come first.
    t.adicionaIndice(indice(nomeIndice, QStringLiteral("DT_ARQUIVO"), true, false));
    t.defineIndiceAtual(nomeIndice);
    t.defineFiltroSemCaixa(true);
}

void ModuloDados::criaTabelaFEM()
{
    cdsTabelaFEM.defineCampos({
        texto("FL_APLICAR", 3, "Aplicar").oculto(),
        texto("CD_NCM", 8, "Código NCM"),
        texto("CD_CEST", 7, "Código CEST").oculto(),
        flutuante("PC_MVA", "Perc.MVA"),
        flutuante("AL_CTE", "Aliquota CTE").oculto(),
        texto("DS_DESCRICAO", 250, "Descrição"),
        texto("DS_MENSAGEM", 255, "Mensagem").oculto(),
    });
    cdsTabelaFEM.defineFiltroSemCaixa(true);
    // The FEM table is indexed on CD_NCM, and that index is made current.
    cdsTabelaFEM.adicionaIndice(indice(QStringLiteral("INDEX_NCM"), QStringLiteral("CD_NCM"), false, false));
    cdsTabelaFEM.defineIndiceAtual(QStringLiteral("INDEX_NCM"));
}

void ModuloDados::criaDadosEstoque()
{
    // Numeric stock fields take their display and edit formats from the quantidade, valor and
    // percentual builders.
    cdsDadosEstoque.defineCampos({
        inteiro("NR_REGISTRO", "Nr.Registro"),
        texto("CD_SPED", 60, "Cód.SPED").largura(30),
        texto("CD_NCM", 8, "Cód.NCM").largura(12).mascara(QStringLiteral("99999999;0;_")),
        texto("CD_EAN13", 13, "Cód.EAN-13").largura(20),
        texto("DS_PRODMERC", 500, "Prod.Descrição").largura(50),
        texto("TP_UNIDADE", 50, "Tipo unidade").largura(20),
        texto("TP_VALOR", 1, "Valor-Tipo").largura(12),
        quantidade("QT_PRODMERC", "Prod.Quantidade").largura(18),
        quantidade("QT_PROD_ST_COMP", "Qtde Prod.ST Compl."),
        quantidade("QT_PROD_ST_REST", "Qtde Prod. ST Rest."),
        quantidade("QT_PROD_FGP", "Qtde.Prod.FGP"),
        valor("VR_UNITARIO", "Vr.Unitário").largura(20),
        valor("VR_UNITARIO_PMPF", "Vr.Unitário_PMPF").largura(20),
        valor("VR_BC_ST", "Vr.Base Cálculo-ST").largura(20),
        valor("VR_BC_ICMS_OP", "Vr.BC-ICMS-Op.Próprias").largura(20),
        valor("VR_BC_ICMS", "Vr.BC-ST").largura(20),
        valor("VR_BC_FEM", "Vr.BC-FEM").largura(20),
        percentual("PC_REDUCAO_BC", "Perc.Red.BaseCálculo").largura(18),
        percentual("PC_MVA", "Perc.MVA%").largura(18),
        percentual("PC_PROP", "Proporcionalidade%").largura(18),
        percentual("PC_AUMENTO_CARGA_TRIB", "Perc.Aum.CargaTributária").largura(18),
        percentual("ALQ_ICMS_ST", "Alíq.ICMS-ST").largura(18),
        percentual("ALQ_FEM", "Alíq.FEM").largura(18),
        percentual("ALQ_MEDIA_PONDERADA", "Alíq.Média Ponderada").largura(18),
        percentual("ALQ_MEDIA_ICMS_OP", "Aliq.Méd.ICMS-Op.Próprias").largura(18),
        valor("VR_ICMS_ST", "Vr.ICMS-ST").largura(20).oculto(),
        valor("VR_ICMS_OP", "Vr.ICMS-Op.Próprias").largura(20),
        valor("VR_FEM", "Vr.FEM").largura(20).oculto(),
        valor("VR_ICMS_TOTAL_RESTITUIR", "Vr.ICMS_Total_Restituir").largura(20),
        valor("VR_ICMS_INTEGRAL", "Vr.ICMS-Integral").largura(20),
        valor("VR_ICMS_ESTORNAR", "Vr.ICMS_Estornar").largura(20),
        valor("VR_ICMS_ST_COMP", "Vr ICMS-ST compl.").largura(20),
        valor("VR_FEM_ST_COMP", "Vr.FEM-ST Compl.").largura(20),
        valor("VR_ICMS_ST_REST", "Vr ICMS-ST rest.").largura(20),
        valor("VR_FEM_ST_REST", "Vr.FEM-ST Restituir").largura(20),
        valor("VR_ICMS_FGP_OPC", "Vr.ICMS FGP Op.Próprias").largura(20),
        valor("VR_ICMS_FGP_STR", "Vr.ICMS FGP ST Rest.").largura(20),
        valor("VR_FEM_FGP_REST", "Vr.FEM FGP Rest").largura(20),
    });
    cdsDadosEstoque.defineFiltroSemCaixa(true);
    // Rows are kept in NR_REGISTRO order.
    cdsDadosEstoque.defineOrdem({QStringLiteral("NR_REGISTRO")});
    // This runs after defineCampos, so every field, including the integer NR_REGISTRO, gets the
    // alignment of its type.
    AlinhaCamposPorTipo(cdsDadosEstoque);
}

void ModuloDados::criaTotais()
{
    // The stock fields' definitions (name, type, size) and display labels.
    QVector<Campo> campos;
    // Only name, type, size and label are copied, plus type-based alignment. Formats, widths,
    // visibility, masks and read-only flags keep Campo's defaults.
    for (const Campo &c : cdsDadosEstoque.campos()) {
        Campo t;
        t.nome = c.nome;
        t.tipo = c.tipo;
        t.tamanho = c.tamanho;
        t.rotulo = c.rotulo;
        t.alinhamento = Campo::alinhamentoPorTipo(c.tipo);
        campos.append(t);
    }
    cdsTotais.defineCampos(campos);
    cdsTotais.defineFiltroSemCaixa(false);
}

void ModuloDados::AlinhaCamposPorTipo(Tabela &tabela)
{
    // Each field change is bracketed by desabilitaControles and habilitaControles, and the two
    // calls must stay balanced.
    tabela.desabilitaControles();
    for (int i = 0; i < tabela.quantidadeCampos(); ++i)
        tabela.alteraCampo(i, [](Campo &c) { c.alinhamento = Campo::alinhamentoPorTipo(c.tipo); });
    tabela.habilitaControles();
}

bool ModuloDados::DataModuleCreate(const Pastas &pastas, Interacao *interacao)
{
    // Both steps always run. A failure in either only clears ok and, when interacao is given,
    // shows that step's error text.
    bool ok = true;
    const ResultadoDocumentoCatalogo catalogo = DocumentoCatalogoCampos();
    XMLDicio = catalogo.documento;
    // The catalogue counts as active only when a document was produced.
    XMLDicioAtivo = !XMLDicio.isNull();
    if (!XMLDicioAtivo) {
        ok = false;
        if (interacao)
            interacao->mensagem(catalogo.erro, QString(), TipoMensagem::Erro);
    }
    // The catalogue file is written even when loading failed.
    const ResultadoOperacao gravado = GravaCatalogoCampos(pastas.arquivo(NomeArquivoCatalogo));
    if (!gravado) {
        ok = false;
        if (interacao)
            interacao->mensagem(gravado.erro, QString(), TipoMensagem::Erro);
    }
    // The stock table is emptied whatever ok turned out to be.
    LimpaDadosAtuaisDoEstoque();
    return ok;
}

void ModuloDados::LimpaDadosAtuaisDoEstoque()
{
    cdsDadosEstoque.desabilitaControles();
    // Any pending edit is cancelled before the rows are removed.
    cdsDadosEstoque.cancela();
    cdsDadosEstoque.esvazia();
    cdsDadosEstoque.habilitaControles();
}

QList<Tabela *> ModuloDados::tabelas()
{
    // Seven tables, listed in construction order.
    return {&cdsEmpresas, &cdsHints, &cdsTabelaNCM, &cdsArquivosTransmissiveis,
            &cdsTabelaFEM, &cdsDadosEstoque, &cdsTotais};
}

Tabela *ModuloDados::tabela(const QString &nome)
{
    // Names match without regard to case. The first match in tabelas order wins, and the result is
    // null when there is none.
    for (Tabela *t : tabelas())
        if (t->nome().compare(nome, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

} // namespace quorvel
