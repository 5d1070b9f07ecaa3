#include "registry/selecao_empresa.h"

#include "registry/ambiente_empresas.h"
#include "base/tabela.h"
#include "registry/empresa.h"
#include "registry/lista_empresas.h"
#include "registry/validacao_empresa.h"
#include "util/fun_string.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

const QString TextoIdentificandoParametrosEmpresa = QStringLiteral("Identificando parâmetros da empresa...");
const QString TextoSalvandoArquivoBinario = QStringLiteral("Salvando dados em arquivo binário. Aguarde...");
const QString TextoProcessosComplementares = QStringLiteral("Processos complementares em andamento. Aguarde...");
const QString TextoImportacaoConcluida = QStringLiteral("Importação de dados concluída");
const QString MensagemCaixasValoresNaoCriadas = QStringLiteral(
    "Caixas de edição de valores da apuração não puderam ser criadas!\n\nVerifique pela aba de cadastro da "
    "empresa, se todos os parâmetros pertinentes à finalidade foram informados.");
const QString LegendaGravarEmArquivo = QStringLiteral("Gravar em arquivo");
const QString RotuloEstoqueVazio = QStringLiteral("Vazio");

QString MensagemErroCarregarEstoque(const QString &caminho)
{
    return QStringLiteral("Ocorreu um erro ao tentar carregar o arquivo ") + caminho + QStringLiteral("\n\n")
           + QStringLiteral("Tente novamente!");
}

namespace {

const QString naoAplicavel = QStringLiteral("0 - Não aplicável");

QString texto(const Tabela &t, const char *campo)
{
    const int i = t.indiceCampo(QLatin1String(campo));
    return i < 0 || (t.linhaAtual() < 0 && !t.emEdicao()) ? QString() : t.texto(i);
}

bool finalidade45(const QString &f)
{
    return f == QLatin1String("4") || f == QLatin1String("5");
}

bool finalidade12(const QString &f)
{
    return f == QLatin1String("1") || f == QLatin1String("2");
}

int indiceDoValor(const GrupoOpcoes &g, const QString &valor)
{
    const QString v = valor.trimmed().left(1);
    return v.isEmpty() ? -1 : int(g.valores.indexOf(v));
}

QString codigoOuZero(const QString &c)
{
    return c.isEmpty() ? QStringLiteral("0") : c;
}

// DS_DATABASE ("dd/mm/yyyy", or with a one-digit day or month as a hand
// edit leaves it) as yyyymmdd.
QString dataAAAAMMDD(const QString &data)
{
    const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("d/M/yyyy"));
    if (d.isValid())
        return d.toString(QStringLiteral("yyyyMMdd"));
    const QString digitos = RetornaSomenteDigitos(data);
    if (digitos.size() == 8)
        return digitos.mid(4, 4) + digitos.mid(2, 2) + digitos.left(2);
    return digitos;
}

QString prefixoAteAno(const TEmpresa &e)
{
    const QString f = e.FL_FINALIDADE;
    QString codigo = e.FL_REGIME + e.FL_FINALIDADE + e.FL_MODALIDADE;
    if (finalidade45(f))
        codigo += e.FL_SUBMODALIDADE;
    // Every part taken from the company record is cleaned: whatever the
    // company file holds, the name stays one file name in its folder.
    const auto limpo = [](const QString &parte) { return RetornaNomeArquivoSeguro(parte); };
    return QStringLiteral("AE") + limpo(e.CD_IE) + QLatin1Char('_') + limpo(codigo) + QLatin1Char('_')
           + limpo(e.DS_DISPOSITIVO.left(2)) + PadRight(limpo(e.NR_DISPOSITIVO.trimmed()), 6, QLatin1Char('0'))
           + (finalidade12(f) ? QLatin1Char('.') : QLatin1Char('_'))
           + PadRight(limpo(e.NR_DISPOSITIVO_ANO.trimmed()), 4, QLatin1Char('0'));
}

// Copies `de` to `para` when `de` exists and `para` does not; the original stays.
void copiaSeAusente(const QString &de, const QString &para)
{
    if (de != para && QFileInfo::exists(de) && !QFileInfo::exists(para))
        QFile::copy(de, para);
}

void mostraOrigem(ResultadoSelecaoEmpresa &r, const QString &origem)
{
    r.digitacaoDiretaVisivel = origem == QLatin1String("1");
    r.importacaoExcelVisivel = origem == QLatin1String("2");
    r.importacaoTextoVisivel = origem == QLatin1String("3");
}

PaginaInternaApuracao primeiraPaginaApuracao(const ResultadoSelecaoEmpresa &r)
{
    if (r.digitacaoDiretaVisivel)
        return PaginaInternaApuracao::DigitacaoDireta;
    if (r.importacaoExcelVisivel)
        return PaginaInternaApuracao::ImportacaoExcel;
    if (r.importacaoTextoVisivel)
        return PaginaInternaApuracao::ImportacaoTexto;
    return PaginaInternaApuracao::GradeEnvio;
}

} // namespace

// ---------------------------------------------------------------------------

RegistroParametrosEmpresa RegistroParametrosDaTabela(const Tabela &t)
{
    RegistroParametrosEmpresa r;
    switch (t.estado()) {
    case EstadoTabela::Insercao: r.estado = EstadoRegistro::Insercao; break;
    case EstadoTabela::Edicao: r.estado = EstadoRegistro::Edicao; break;
    default: r.estado = EstadoRegistro::Navegando; break;
    }
    const int id = t.indiceCampo(QStringLiteral("ID"));
    r.ID = id < 0 || (t.linhaAtual() < 0 && !t.emEdicao()) ? 0 : int(t.inteiro(id));
    r.CD_IE = texto(t, "CD_IE");
    r.NM_EMPRESA = texto(t, "NM_EMPRESA");
    r.DS_REGIME = texto(t, "DS_REGIME");
    r.FL_FINALIDADE = texto(t, "FL_FINALIDADE");
    r.DS_FINALIDADE = texto(t, "DS_FINALIDADE");
    r.FL_MODALIDADE = texto(t, "FL_MODALIDADE");
    r.DS_MODALIDADE = texto(t, "DS_MODALIDADE");
    r.FL_SUBMODALIDADE = texto(t, "FL_SUBMODALIDADE");
    r.DS_SUBMODALIDADE = texto(t, "DS_SUBMODALIDADE");
    r.DS_DISPOSITIVO = texto(t, "DS_DISPOSITIVO");
    r.NR_DISPOSITIVO = texto(t, "NR_DISPOSITIVO");
    r.NR_DISPOSITIVO_ANO = texto(t, "NR_DISPOSITIVO_ANO");
    return r;
}

void SincronizaCadastroComRegistro(AmbienteEmpresas s)
{
    const Tabela &t = s.dm.cdsEmpresas;
    EscolhasCadastro &c = s.cadastro;
    RegistroParametrosEmpresa reg = RegistroParametrosDaTabela(t);

    c.finalidade.indice = indiceDoValor(c.finalidade, reg.FL_FINALIDADE);
    // A screen refresh, not a user edit: the groups are refilled whatever the
    // active rules say.
    const bool ativas = c.regrasAtivas;
    c.regrasAtivas = true;
    PreencheParametrosModalidadeSubModalidade(c, reg, c.finalidade.indice + 1);
    c.regrasAtivas = ativas;
    c.origemDados.indice = indiceDoValor(c.origemDados, texto(t, "FL_ORIGEMDADOS"));
    c.modalidade.indice = indiceDoValor(c.modalidade, reg.FL_MODALIDADE);
    c.motivo.indice = indiceDoValor(c.motivo, reg.FL_SUBMODALIDADE);
}

QString RetornaLinhaEmpresaSelecionada(const TParametrosCadastro &p)
{
    return QStringLiteral("ID ") + p.ID + QStringLiteral(" - ") + p.CD_IE + QStringLiteral(" - ")
           + codigoOuZero(p.regimeCodi) + codigoOuZero(p.finalidadeCodi) + codigoOuZero(p.modalidadeCodi)
           + codigoOuZero(p.SubModalidadeCodi) + QStringLiteral(" - ") + p.nm_empresa;
}

QString RetornaPerfilEmpresa(const Tabela &t)
{
    const QString espacos(5, QLatin1Char(' '));
    QString r = QStringLiteral("Forma apuração: ") + texto(t, "DS_REGIME").trimmed() + espacos
                + QStringLiteral("Finalidade: ") + texto(t, "DS_FINALIDADE").trimmed() + espacos;
    const QString modalidade = texto(t, "FL_MODALIDADE").trimmed();
    if (!modalidade.isEmpty() && modalidade != QLatin1String("0"))
        r += QStringLiteral("Modalidade: ") + texto(t, "DS_MODALIDADE").trimmed() + espacos;
    const QString motivo = texto(t, "FL_SUBMODALIDADE").trimmed();
    if (!motivo.isEmpty() && motivo != QLatin1String("0"))
        r += QStringLiteral("Motivo:") + texto(t, "DS_SUBMODALIDADE").trimmed();
    return r;
}

QString DefineCaptionEmpresaSelecionada(AmbienteEmpresas s, bool preenche)
{
    const Tabela &t = s.dm.cdsEmpresas;
    QString perfil;
    if (preenche && (t.linhaAtual() >= 0 || t.emEdicao())) {
        const TParametrosCadastro p = RetornaParametrosCadastro(s.cadastro, RegistroParametrosDaTabela(t));
        s.stEmpresaSelecionada = RetornaLinhaEmpresaSelecionada(p);
        perfil = RetornaPerfilEmpresa(t);
    } else {
        s.stEmpresaSelecionada.clear();
    }
    s.ui().progresso(0, 0);
    return perfil;
}

// ---------------------------------------------------------------------------

void PreencheEmpresaDoRegistro(TEmpresa &e, const Tabela &t)
{
    const int id = t.indiceCampo(QStringLiteral("ID"));
    e.ID = id < 0 || (t.linhaAtual() < 0 && !t.emEdicao()) ? 0 : int(t.inteiro(id));
    const QString regime = texto(t, "DS_REGIME").trimmed();
    e.define(QStringLiteral("DS_REGIME"), regime);
    e.define(QStringLiteral("FL_REGIME"), regime.left(1));
    e.define(QStringLiteral("FT_AGREGADOR_BC"), regime.left(1));
    for (const char *campo : {"FL_IE_UNICA", "FL_FINALIDADE", "FL_MODALIDADE", "FL_SUBMODALIDADE",
                              "FL_ORIGEMDADOS", "CD_IE", "CD_CNPJ", "NM_EMPRESA", "TP_INFORMANTE",
                              "NM_INFORMANTE", "CD_DOCUMENTO", "DS_EMAIL", "DS_TELEFONE", "DS_DISPOSITIVO",
                              "DS_DATABASE", "NR_DISPOSITIVO", "NR_DISPOSITIVO_ANO", "DS_MES_APURACAO",
                              "DS_MES_RELV", "NR_NF_PGTO", "NR_NF_REST", "NR_NF_OP", "CD_MD5"})
        e.define(QLatin1String(campo), texto(t, campo));
    for (const char *campo : {"DS_FINALIDADE", "DS_MODALIDADE", "DS_SUBMODALIDADE"})
        e.define(QLatin1String(campo), texto(t, campo).trimmed());
    e.define(QStringLiteral("FL_SUBSTITUIR"), texto(t, "FL_SUBSTITUIR_ARQ"));
    e.define(QStringLiteral("FL_APURAR_FEM"),
             e.DS_FINALIDADE.startsWith(QLatin1Char('1')) ? QStringLiteral("Sim") : QStringLiteral("Não"));
}

QString RetornaSufixoInscricaoUnica(const TEmpresa &e)
{
    if (e.FL_IE_UNICA.trimmed() != QLatin1String("S"))
        return QString();
    return QStringLiteral("_FL") + PadLeft(RetornaNomeArquivoSeguro(e.CD_CNPJ.mid(8, 4)), 4, QLatin1Char('0'));
}

QString RetornaNomeBaseEmpresa(const TEmpresa &e)
{
    QString periodo;
    if (finalidade45(e.FL_FINALIDADE))
        periodo = QStringLiteral("_MA") + PadLeft(RetornaNomeArquivoSeguro(e.DS_MES_APURACAO.trimmed()), 6,
                                                  QLatin1Char('0'))
                  + QStringLiteral("_LD")
                  + PadLeft(RetornaNomeArquivoSeguro(e.DS_MES_RELV.trimmed()), 6, QLatin1Char('0'));
    else
        periodo = QStringLiteral("_DR") + dataAAAAMMDD(e.DS_DATABASE);
    return prefixoAteAno(e) + periodo + RetornaSufixoInscricaoUnica(e);
}

QString RetornaNomeBaseAnterior(const TEmpresa &e)
{
    return finalidade12(e.FL_FINALIDADE) ? prefixoAteAno(e) : QString();
}

void DefineCaminhosEmpresa(TParametrosEstoque &p, const Pastas &pastas, const QString &base)
{
    const QString barra = QStringLiteral("/");
    p.ArquivoEmpresa_txt = pastas.arquivo(QStringLiteral("Empresas.txt"));
    p.ArquivoEstoque_Csv = pastas.DirCSV() + barra + base + QStringLiteral(".csv");
    p.ArquivoEstoque_txt = pastas.DirTXT() + barra + base + QStringLiteral(".txt");
    p.ArquivoEstoque_Xls = pastas.DirXLS() + barra + base + QStringLiteral(".xls");
    p.ArquivoEstoque_Xml = pastas.DirXML() + barra + base + QStringLiteral(".xml");
    p.ArquivoEstoque_Zib = pastas.DirZIB() + barra + base + QStringLiteral(".zib");
    p.ArquivoEstoque_Bin = pastas.DirBIN() + barra + base + QStringLiteral(".bin");
}

// ---------------------------------------------------------------------------

namespace {

// Purposes 2, 3 and 5 have neither modality nor reason: the record, the
// company and the screen are set to "not applicable".
void anulaModalidadeEMotivo(Tabela &t, TEmpresa &e, EscolhasCadastro &c)
{
    const QStringList campos{QStringLiteral("FL_MODALIDADE"), QStringLiteral("DS_MODALIDADE"),
                             QStringLiteral("FL_SUBMODALIDADE"), QStringLiteral("DS_SUBMODALIDADE")};
    const QStringList valores{QStringLiteral("0"), naoAplicavel, QStringLiteral("0"), naoAplicavel};
    bool difere = false;
    for (int i = 0; i < campos.size(); ++i)
        difere = difere || t.texto(campos.at(i)) != valores.at(i);
    if (difere && !t.emEdicao()) {
        const bool eventos = t.eventosAtivos();
        t.defineEventosAtivos(false);
        if (t.edita()) {
            for (int i = 0; i < campos.size(); ++i)
                t.defineTexto(campos.at(i), valores.at(i));
            if (t.posta())
                t.incrementaTag();
            else
                t.cancela();
        }
        t.defineEventosAtivos(eventos);
    }
    for (int i = 0; i < campos.size(); ++i)
        e.define(campos.at(i), valores.at(i));
    c.modalidade.indice = -1;
    c.motivo.indice = -1;
}

// Purpose, modality and reason texts the record leaves empty are taken from
// the screen's choices.
void completaTextosDaTela(TEmpresa &e, const EscolhasCadastro &c)
{
    if (e.DS_FINALIDADE.isEmpty() && c.finalidade.escolhido()) {
        e.define(QStringLiteral("DS_FINALIDADE"), c.finalidade.textoEscolhido());
        e.define(QStringLiteral("FL_FINALIDADE"), c.finalidade.textoEscolhido().left(1));
    }
    if (e.DS_MODALIDADE.isEmpty()) {
        if (!c.modalidade.visivel) {
            e.define(QStringLiteral("DS_MODALIDADE"), naoAplicavel);
            e.define(QStringLiteral("FL_MODALIDADE"), QStringLiteral("0"));
        } else if (c.modalidade.escolhido()) {
            e.define(QStringLiteral("DS_MODALIDADE"), c.modalidade.textoEscolhido());
        }
    }
    if (e.FL_FINALIDADE == QLatin1String("4") && e.DS_SUBMODALIDADE.isEmpty() && c.motivo.escolhido()) {
        e.define(QStringLiteral("DS_SUBMODALIDADE"), c.motivo.textoEscolhido());
        e.define(QStringLiteral("FL_SUBMODALIDADE"), c.motivo.textoEscolhido().left(1));
    }
}

// The screen takes the company's purpose and modality when it has none chosen.
void escolheNaTelaOsCodigosDaEmpresa(AmbienteEmpresas s)
{
    EscolhasCadastro &c = s.cadastro;
    const TEmpresa &e = s.Empresa;
    if (!c.finalidade.escolhido() && !e.FL_FINALIDADE.isEmpty()
        && s.documento.faixaFinalidade.contains(e.FL_FINALIDADE)) {
        c.finalidade.indice = indiceDoValor(c.finalidade, e.FL_FINALIDADE);
        RegistroParametrosEmpresa reg = RegistroParametrosDaTabela(s.dm.cdsEmpresas);
        PreencheParametrosModalidadeSubModalidade(c, reg, c.finalidade.indice + 1);
    }
    if (!c.modalidade.escolhido() && !e.FL_MODALIDADE.isEmpty() && c.faixaModalidade.contains(e.FL_MODALIDADE))
        c.modalidade.indice = indiceDoValor(c.modalidade, e.FL_MODALIDADE);
}

// Every stock field becomes visible (unless tagged), optional and writable.
void liberaCamposEstoque(Tabela &estoque)
{
    for (int i = 0; i < estoque.quantidadeCampos(); ++i)
        estoque.alteraCampo(i, [](Campo &campo) {
            if (campo.tag == 0)
                campo.visivel = true;
            campo.obrigatorio = false;
            campo.somenteLeitura = false;
        });
}

// Base factor of the item rules, from the aggregator flag or the regime;
// otherwise it stays as it was.
void defineFatorBase(AmbienteEmpresas s, const TEmpresa &e)
{
    if (e.FT_AGREGADOR_BC == QLatin1String("1"))
        s.iFatorBase = 0;
    else if (e.DS_REGIME.startsWith(QLatin1Char('2')))
        s.iFatorBase = 1;
}

// The company's file paths; a stock file kept under an earlier name (before
// the date part, or without the single registration suffix) is copied to the
// current name when that has none.
void defineArquivosDaEmpresa(AmbienteEmpresas s)
{
    TEmpresa &e = s.Empresa;
    const QString base = RetornaNomeBaseEmpresa(e);
    e.define(QStringLiteral("NM_ARQUIVO"), base);
    DefineCaminhosEmpresa(s.ParametrosEstoque, s.pastas, base);
    const QString csv = s.ParametrosEstoque.ArquivoEstoque_Csv;
    if (finalidade12(e.FL_FINALIDADE))
        copiaSeAusente(s.pastas.DirCSV() + QLatin1Char('/') + RetornaNomeBaseAnterior(e) + QStringLiteral(".csv"),
                       csv);
    if (!s.SufixoInscricaoUnica.isEmpty()) {
        const QString semSufixo = base.left(base.size() - s.SufixoInscricaoUnica.size());
        copiaSeAusente(s.pastas.DirCSV() + QLatin1Char('/') + semSufixo + QStringLiteral(".csv"), csv);
    }
    if (!QFileInfo::exists(csv))
        s.dm.LimpaDadosAtuaisDoEstoque();
}

// A company that passed the basic check: its files, the tabs, and the company
// marked selected (its list position remembered).
void marcaSelecionada(AmbienteEmpresas s, const ListaEmpresas &lista, ResultadoSelecaoEmpresa &r)
{
    defineArquivosDaEmpresa(s);
    r.rotuloQuantidadeEstoque = RotuloEstoqueVazio;

    r.abaEmpresasVisivel = true;
    r.abaMidiasVisivel = true;
    r.abaAtiva = AbaPrincipal::Empresas;
    mostraOrigem(r, s.Empresa.FL_ORIGEMDADOS);

    s.Empresa.Selecionada = true;
    r.selecionada = true;
    if (lista.temSelecao())
        s.config.gravaPosListEmp(lista.selecionada);
    s.ParametrosCadastro = RetornaParametrosCadastro(s.cadastro, RegistroParametrosDaTabela(s.dm.cdsEmpresas));
    if (s.ParametrosCadastro.OK && (s.ErroBasicoEmpresa || s.ErroDadosEmpresa))
        r.paginaEmpresas = PaginaInternaEmpresas::Cadastro;
}

} // namespace

bool SelecionaEmpresa(AmbienteEmpresas s, const ListaEmpresas &lista, ResultadoSelecaoEmpresa &r)
{
    if (!s.JanelaPrincipalAtiva)
        return false;
    Tabela &t = s.dm.cdsEmpresas;
    EscolhasCadastro &c = s.cadastro;
    TEmpresa &e = s.Empresa;

    // A failed selection must not leave the previous company marked.
    e.Selecionada = false;
    r.selecionada = false;

    // The record of the selected line; the working folders.
    const LocalizacaoEmpresa localizacao = LocalizaRegistroEmpresa(s, lista);
    r.localizada = localizacao.localizada;
    r.perfilEmpresa = localizacao.perfilEmpresa;
    if (!r.localizada) {
        r.abaApuracaoVisivel = false;
        return false;
    }
    s.pastas.CriaDiretorios();

    PreencheEmpresaDoRegistro(e, t);
    const QString f = e.FL_FINALIDADE;
    if (f == QLatin1String("2") || f == QLatin1String("3") || f == QLatin1String("5"))
        anulaModalidadeEMotivo(t, e, c);
    completaTextosDaTela(e, c);
    escolheNaTelaOsCodigosDaEmpresa(s);

    s.ParametrosCadastro = RetornaParametrosCadastro(c, RegistroParametrosDaTabela(t));
    if (!s.ParametrosCadastro.OK) {
        s.ui().mensagem(s.ParametrosCadastro.Mensagem, QString(), TipoMensagem::Aviso);
        r.paginaEmpresas = PaginaInternaEmpresas::Cadastro;
        r.abaApuracaoVisivel = false;
        return false;
    }

    // The remaining fields were copied with the record; the moment of selection.
    s.ParametrosEstoque.Hoje = QDateTime::currentDateTime();
    liberaCamposEstoque(s.dm.cdsDadosEstoque);
    defineFatorBase(s, e);
    s.SufixoInscricaoUnica = RetornaSufixoInscricaoUnica(e);

    // The basic check; paths and selection when it passed.
    const QString basico = ValidacaoBasicaEmpresa(s);
    if (basico.isEmpty()) {
        marcaSelecionada(s, lista, r);
    } else {
        s.ui().mensagem(basico, QString(), TipoMensagem::Aviso);
        r.paginaEmpresas = PaginaInternaEmpresas::Cadastro;
    }

    if (s.ErroBasicoEmpresa)
        r.paginaEmpresas = PaginaInternaEmpresas::Cadastro;
    r.abaApuracaoVisivel = e.ID >= 1 && e.Selecionada;
    return e.Selecionada;
}

namespace {

// Loads the company's stock file when there is one; a file that cannot be
// loaded is reported and kept aside.
void carregaEstoqueDaEmpresa(AmbienteEmpresas s, ResultadoSelecaoEmpresa &r)
{
    const GanchosEmpresas &g = s.ganchos;
    const QString csv = s.ParametrosEstoque.ArquivoEstoque_Csv;
    if (QFileInfo::exists(csv)) {
        QString erro;
        const bool carregou = g.carregaEstoque ? g.carregaEstoque(csv, erro) : true;
        if (carregou) {
            r.paginaApuracao = PaginaInternaApuracao::GradeEnvio;
        } else {
            s.ui().mensagem(MensagemErroCarregarEstoque(csv), QString(), TipoMensagem::Erro);
            // Kept aside rather than deleted: the user's items stay recoverable.
            const QString aparte = csv + QStringLiteral(".erro");
            QFile::remove(aparte);
            QFile::rename(csv, aparte);
        }
    } else {
        r.paginaApuracao = primeiraPaginaApuracao(r);
    }
}

// The stock items of the company just selected: cleared when they belong to
// another company or data origin, loaded from its stock file, shown in
// NR_REGISTRO order and editable.
void preparaEstoqueDaEmpresa(AmbienteEmpresas s, const ListaEmpresas &lista, ResultadoSelecaoEmpresa &r)
{
    Tabela &estoque = s.dm.cdsDadosEstoque;
    const GanchosEmpresas &g = s.ganchos;
    s.defineConsiderarProcedimento(false);
    estoque.desabilitaControles();

    // Another company or data origin: its stock items are not ours.
    const QString ie = s.Empresa.CD_IE + QLatin1Char('-') + s.Empresa.FL_ORIGEMDADOS;
    if (ie != s.UltimaIeSelecionada)
        s.dm.LimpaDadosAtuaisDoEstoque();
    s.UltimaIeSelecionada = ie;

    // The data-aware edit boxes work only for typed data.
    r.habilitarControleDbEdit = s.Empresa.FL_ORIGEMDADOS == QLatin1String("1");

    // Parameters from the company's document; the stock file.
    if (g.recuperaParametrosXml)
        g.recuperaParametrosXml();
    r.gerarEnvioHabilitado = true;
    s.ui().progresso(0, 0);
    carregaEstoqueDaEmpresa(s, r);

    // The page shown: the grid when there are items, else the data origin's.
    if (g.limpaPreviaPlanilha)
        g.limpaPreviaPlanilha();
    r.paginaApuracao = estoque.quantidadeTotal() > 0 ? PaginaInternaApuracao::GradeEnvio : primeiraPaginaApuracao(r);
    r.fichaInclusao = r.paginaApuracao == PaginaInternaApuracao::DigitacaoDireta;

    // The items just loaded count as saved.
    pMsgPanel(s.ui(), TextoSalvandoArquivoBinario);
    r.legendaBotaoGravar = LegendaGravarEmArquivo;
    estoque.defineTag(0);
    if (s.Empresa.FL_ORIGEMDADOS == QLatin1String("1"))
        r.fichaInclusao = true;

    // Without an index the items stay in NR_REGISTRO order, so a typed item
    // (numbered after the last) is shown and saved last.
    estoque.removeIndices();
    estoque.defineOrdem({QStringLiteral("NR_REGISTRO")});
    estoque.primeiro();
    for (int i = 0; i < estoque.quantidadeCampos(); ++i)
        estoque.alteraCampo(i, [](Campo &campo) {
            campo.somenteLeitura = false;
            campo.obrigatorio = false;
        });

    // The list position is remembered; the table's rules and controls resume.
    if (lista.temSelecao())
        s.config.gravaPosListEmp(lista.selecionada);
    s.defineConsiderarProcedimento(true);
    estoque.habilitaControles();
}

// The visible fields of the company's purpose and the value boxes of direct
// entry; without them the user is sent back to the company's form.
void preparaCamposDaFinalidade(AmbienteEmpresas s, ResultadoSelecaoEmpresa &r)
{
    const GanchosEmpresas &g = s.ganchos;
    if (s.dm.cdsDadosEstoque.quantidadeTotal() > 6000)
        pMsgPanel(s.ui(), TextoProcessosComplementares);

    const QString finaModa = s.Empresa.FL_FINALIDADE + s.Empresa.FL_MODALIDADE;
    const bool camposDefinidos =
        s.documento.finaModaValida(finaModa) && (!g.defineCamposVisiveis || g.defineCamposVisiveis(finaModa));
    if (camposDefinidos) {
        r.caixasValoresCriadas = !g.criaCaixasValores || g.criaCaixasValores();
        if (!r.caixasValoresCriadas)
            s.ui().mensagem(MensagemCaixasValoresNaoCriadas, QString(), TipoMensagem::Aviso);
    } else {
        r.abaAtiva = AbaPrincipal::Empresas;
        r.paginaEmpresas = PaginaInternaEmpresas::Cadastro;
    }
}

} // namespace

ResultadoSelecaoEmpresa ListBoxEmpresasDblClick(AmbienteEmpresas s, const ListaEmpresas &lista)
{
    ResultadoSelecaoEmpresa r;
    Tabela &estoque = s.dm.cdsDadosEstoque;
    const GanchosEmpresas &g = s.ganchos;

    // Only the companies' tab while the company is identified.
    r.abaMidiasVisivel = false;
    r.abaEmpresasVisivel = true;
    r.abaAtiva = AbaPrincipal::Empresas;
    pMsgPanel(s.ui(), TextoIdentificandoParametrosEmpresa);

    // Unsaved stock items of the previous company.
    s.defineConsiderarProcedimento(false);
    if (estoque.tag() > 0 && g.gravaEstoque)
        g.gravaEstoque();

    // The selection itself, with the item number writable again.
    if (estoque.temCampo(QStringLiteral("NR_REGISTRO")))
        estoque.defineSomenteLeitura(QStringLiteral("NR_REGISTRO"), false);
    s.defineConsiderarProcedimento(true);
    r.abaApuracaoVisivel = false;
    const bool selecionada = SelecionaEmpresa(s, lista, r);
    if (selecionada)
        preparaEstoqueDaEmpresa(s, lista, r);

    // A failed basic check was shown already.
    if (s.ErroBasicoEmpresa) {
        r.abaApuracaoVisivel = false;
        r.abaMidiasVisivel = true;
        return r;
    }

    // The company validation (of a located record only).
    if (r.localizada)
        r.mensagemValidacao = ValidaDadosEmpresa(s);
    if (!r.mensagemValidacao.isEmpty()) {
        s.ui().mensagem(r.mensagemValidacao, QString(), TipoMensagem::Aviso);
        r.perfilEmpresa = DefineCaptionEmpresaSelecionada(s, false);
    } else if (selecionada) {
        r.perfilEmpresa = DefineCaptionEmpresaSelecionada(s, true);
        r.abaAtiva = AbaPrincipal::Apuracao;
        r.paginaEmpresas = PaginaInternaEmpresas::ListaDeEmpresas;
    }

    if (selecionada)
        preparaCamposDaFinalidade(s, r);

    // Every tab back; the stock tab only for a selected company.
    r.abaMidiasVisivel = true;
    r.abaApuracaoVisivel = s.Empresa.ID > 0 && s.Empresa.Selecionada;
    if (!r.abaApuracaoVisivel && r.abaAtiva == AbaPrincipal::Apuracao)
        r.abaAtiva = AbaPrincipal::Empresas;
    pMsgPanel(s.ui(), TextoImportacaoConcluida);
    return r;
}

} // namespace quorvel
