#include "media/declaracao.h"

#include "base/identidade.h"
#include "base/interacao.h"
#include "base/tabela.h"
#include "base/versao.h"
#include "media/compressao.h"
#include "media/erro_midia.h"
#include "media/escrita_xml.h"
#include "tables/busca_ncm.h"
#include "util/decimal.h"
#include "util/mensagens_sistema.h"
#include "util/profundidade.h"
#include "util/resumo_sha1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

const QString kNaoAplicavel = QStringLiteral("0 - Não aplicável");

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// ---------------------------------------------------------------------------
// Lines of markup.

class Linhas
{
public:
    explicit Linhas(QByteArray &b) : m_b(b) {}

    void abre(int recuo, const char *nome)
    {
        blanks(recuo);
        tag(nome, false);
        fim();
    }
    void fecha(int recuo, const char *nome)
    {
        blanks(recuo);
        tag(nome, true);
        fim();
    }
    void texto(int recuo, const char *nome, QStringView valor)
    {
        blanks(recuo);
        tag(nome, false);
        AcrescentaTextoXml(m_b, valor);
        tag(nome, true);
        fim();
    }
    void cdata(int recuo, const char *nome, QStringView valor)
    {
        blanks(recuo);
        tag(nome, false);
        AcrescentaCDataXml(m_b, valor);
        tag(nome, true);
        fim();
    }
    void bruto(const QByteArray &linha)
    {
        m_b.append(linha);
        fim();
    }

private:
    void blanks(int n) { m_b.append(n, ' '); }
    void tag(const char *nome, bool fechamento)
    {
        m_b.append(fechamento ? "</" : "<");
        m_b.append(nome);
        m_b.append('>');
    }
    void fim() { m_b.append("\r\n", 2); }

    QByteArray &m_b;
};

bool contemSemCaixa(const QString &texto, QLatin1String parte)
{
    return texto.contains(parte, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Exact sums of the totals.
//
// Each double enters as the shortest decimal that reads back as it (the
// number the user typed, see Decimal::deDouble). The common case, a few
// decimals, is summed as a scaled 128-bit integer; anything larger falls back
// to Decimal.

class SomaExata
{
public:
    void soma(double v)
    {
        if (v == 0.0 || !std::isfinite(v))
            return;
        if (!m_lenta && somaRapida(v))
            return;
        if (!m_lenta) {
            m_decimal = paraDecimal();
            m_lenta = true;
        }
        m_decimal += Decimal::deDouble(v);
    }

    Decimal total() const { return m_lenta ? m_decimal : paraDecimal(); }

private:
    // Up to 17 decimals (every double's shortest form below 10^-3 has at
    // most that many significant places); the running sum stays below 2^120.
    static constexpr int kMaxCasas = 17;

    static bool cabe(__int128 v, int fatorDez)
    {
        const __int128 limite = __int128(1) << 120;
        for (int i = 0; i < fatorDez; ++i) {
            if (v > limite / 10 || v < -limite / 10)
                return false;
            v *= 10;
        }
        return v <= limite && v >= -limite;
    }

    bool somaRapida(double v)
    {
        // Most values have at most four decimals: then the decimal r / 10^4
        // reads back as v, and below 10^7 no other decimal of four places
        // does, so it is v's shortest decimal.
        if (std::fabs(v) < 1e7) {
            const double r = std::nearbyint(v * 10000.0);
            if (r / 10000.0 == v)
                return acumula(__int128(static_cast<long long>(r)), 4);
        }
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        const char *p = buf;
        const char *fim = r.ptr;
        bool negativo = false;
        if (*p == '-') {
            negativo = true;
            ++p;
        }
        unsigned long long mantissa = 0;
        int digitos = 0;
        int casas = 0;
        bool fracao = false;
        for (; p < fim && *p != 'e'; ++p) {
            if (*p == '.') {
                fracao = true;
                continue;
            }
            mantissa = mantissa * 10 + unsigned(*p - '0');
            if (++digitos > 18)
                return false;
            if (fracao)
                ++casas;
        }
        if (p < fim) { // exponent
            int exp = 0;
            std::from_chars(p[1] == '+' ? p + 2 : p + 1, fim, exp);
            casas -= exp;
        }
        if (casas < 0) {
            if (casas < -18)
                return false;
            __int128 m = mantissa;
            if (!cabe(m, -casas))
                return false;
            for (; casas < 0; ++casas)
                m *= 10;
            return acumula(negativo ? -m : m, 0);
        }
        if (casas > kMaxCasas)
            return false;
        return acumula(negativo ? -__int128(mantissa) : __int128(mantissa), casas);
    }

    // Adds parcela / 10^casas.
    bool acumula(__int128 parcela, int casas)
    {
        if (casas > m_casas) {
            if (!cabe(m_soma, casas - m_casas))
                return false;
            for (int i = m_casas; i < casas; ++i)
                m_soma *= 10;
            m_casas = casas;
        }
        if (!cabe(parcela, m_casas - casas))
            return false;
        for (int i = casas; i < m_casas; ++i)
            parcela *= 10;
        if (!cabe(m_soma, 0) || !cabe(parcela, 0))
            return false;
        m_soma += parcela;
        return true;
    }

    Decimal paraDecimal() const
    {
        if (m_soma == 0)
            return Decimal();
        unsigned __int128 u = m_soma < 0 ? static_cast<unsigned __int128>(-m_soma) : static_cast<unsigned __int128>(m_soma);
        std::string d;
        while (u > 0) {
            d.insert(d.begin(), char('0' + int(u % 10)));
            u /= 10;
        }
        while (int(d.size()) <= m_casas)
            d.insert(d.begin(), '0');
        if (m_casas > 0)
            d.insert(d.size() - size_t(m_casas), 1, '.');
        if (m_soma < 0)
            d.insert(d.begin(), '-');
        return Decimal::deTexto(std::string_view(d), '.').value_or(Decimal());
    }

    __int128 m_soma = 0;
    int m_casas = 0;
    bool m_lenta = false;
    Decimal m_decimal;
};

// One column of the item element.
enum class FormaItem { Texto, Descricao, Numero, Data, DataHora };

struct ColunaItem
{
    int campo = -1;
    FormaItem forma = FormaItem::Texto;
    QByteArray abre;  // "   <cd_ncm>"
    QByteArray fecha; // "</cd_ncm>\r\n"
};

struct ColunaTotal
{
    int campo = -1;
    bool inteiro = false;
    bool escrever = false; // goes into totalgeral when above 0
    QByteArray nome;       // lower-case field name
    SomaExata soma;
    qint64 somaInteira = 0;
};

// One registro element, written into room made once for the whole element.
// `t` is the row (the values the table's cursor would show on it).
void acrescentaRegistro(QByteArray &b, const Registro &t, const std::vector<ColunaItem> &colunas,
                        std::vector<QString> &textos)
{
    static const char abre[] = "<registro>";
    static const char fecha[] = "</registro>";
    qsizetype maximo = 27;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const ColunaItem &c = colunas[i];
        maximo += c.abre.size() + c.fecha.size();
        switch (c.forma) {
        case FormaItem::Texto: textos[i] = t.texto(c.campo); break;
        case FormaItem::Descricao: textos[i] = RetornaLimpaDescricaoNCM(t.texto(c.campo)); break;
        case FormaItem::Numero: maximo += MaximoNumeroXml; continue;
        case FormaItem::Data:
            textos[i] = t.nulo(c.campo) ? QString() : t.data(c.campo).toString(QStringLiteral("dd/MM/yyyy"));
            break;
        case FormaItem::DataHora:
            textos[i] =
                t.nulo(c.campo) ? QString() : t.dataHora(c.campo).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            break;
        }
        maximo += MaximoCDataXml(textos[i].size());
    }

    char *p = ReservaBytesXml(b, maximo);
    const auto copia = [&p](const char *bytes, qsizetype n) {
        std::memcpy(p, bytes, size_t(n));
        p += n;
    };
    copia(abre, 10);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const ColunaItem &c = colunas[i];
        copia(c.abre.constData(), c.abre.size());
        switch (c.forma) {
        case FormaItem::Texto:
        case FormaItem::Descricao: p = EscreveCDataXml(p, textos[i]); break;
        case FormaItem::Numero: p = EscreveNumeroXml(p, t.nulo(c.campo) ? 0.0 : t.real(c.campo)); break;
        case FormaItem::Data:
        case FormaItem::DataHora:
            // Digits and "/" ":" only.
            for (QChar ch : textos[i])
                *p++ = char(ch.unicode());
            break;
        }
        copia(c.fecha.constData(), c.fecha.size());
    }
    copia(fecha, 11);
    DevolveBytesXml(b, p);
}

const QByteArray kMeioDocumento("</cabecalho><dados>");
const QByteArray kFimDocumento("</dados></arquivo>\r\n");

// The header lines as the document holds them before its digest: rewritten
// without whitespace between elements, up to the end of complemento.
QByteArray cabecalhoSemDigesto(const DadosDeclaracao &dados)
{
    QByteArray cabecalho = LinhasCabecalhoXML(dados);
    RemoveEspacosEntreElementos(cabecalho);
    cabecalho.truncate(cabecalho.lastIndexOf(QByteArrayLiteral("</cabecalho>")));
    return cabecalho;
}

// From this many items on, the run is written by a helper thread during the
// pass.
constexpr int kItensEscritosAParte = 2000;
// Rows handed to the helper thread at a time.
constexpr size_t kLoteEscrita = 512;

// Writes the registro elements of the rows the pass hands over, in their
// order, at the end of `b`. On a long run a helper thread writes them while
// the pass checks the following rows: a row is handed over only once its
// check is over and its edit posted, the pass never changes it again, and
// the helper reads it by its storage slot (Registro), which the pass's posts
// of other rows leave in place. `b` belongs to the writer until termina().
class EscritorDeItens
{
public:
    // With `resumo`, the helper thread also adds every byte it writes to it.
    EscritorDeItens(QByteArray &b, const std::vector<Registro> &linhas, const std::vector<ColunaItem> &colunas,
                    ResumoSha1 *resumo)
        : m_b(b), m_linhas(linhas), m_colunas(colunas), m_textos(colunas.size()), m_resumo(resumo)
    {
        if (resumo)
            m_ajudante = std::thread([this]() { trabalha(); });
    }
    ~EscritorDeItens() { termina(); }

    // The first `n` rows of `linhas` may be written.
    void entrega(size_t n)
    {
        if (!m_ajudante.joinable()) {
            escreve(m_escritas, n);
            m_escritas = n;
            return;
        }
        if (n < m_entregues + kLoteEscrita)
            return;
        publica(n);
    }

    // Writes what is left of the first `n` rows and ends the helper thread;
    // rethrows what it failed with.
    void termina(size_t n)
    {
        if (m_ajudante.joinable()) {
            publica(n);
            termina();
        } else {
            entrega(n);
        }
        if (m_falha) {
            std::exception_ptr f = m_falha;
            m_falha = nullptr;
            std::rethrow_exception(f);
        }
    }

private:
    void publica(size_t n)
    {
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_entregues = n;
        }
        m_haLinhas.notify_one();
    }
    void termina()
    {
        if (!m_ajudante.joinable())
            return;
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_fim = true;
        }
        m_haLinhas.notify_one();
        m_ajudante.join();
    }
    void escreve(size_t de, size_t ate)
    {
        for (size_t i = de; i < ate; ++i)
            acrescentaRegistro(m_b, m_linhas[i], m_colunas, m_textos);
    }
    void trabalha()
    {
        size_t feitas = 0;
        try {
            for (;;) {
                size_t ate;
                bool fim;
                {
                    std::unique_lock<std::mutex> trava(m_mutex);
                    m_haLinhas.wait(trava, [&]() { return m_fim || m_entregues > feitas; });
                    ate = m_entregues;
                    fim = m_fim;
                }
                const qsizetype antes = m_b.size();
                escreve(feitas, ate);
                // Digested while the bytes are still at hand.
                m_resumo->adiciona(QByteArrayView(m_b).sliced(antes));
                feitas = ate;
                if (fim)
                    return;
            }
        } catch (...) {
            m_falha = std::current_exception();
        }
    }

    QByteArray &m_b;
    const std::vector<Registro> &m_linhas;
    const std::vector<ColunaItem> &m_colunas;
    std::vector<QString> m_textos;
    ResumoSha1 *m_resumo = nullptr;
    size_t m_escritas = 0; // without a helper thread
    std::mutex m_mutex;
    std::condition_variable m_haLinhas;
    size_t m_entregues = 0;
    bool m_fim = false;
    std::exception_ptr m_falha;
    std::thread m_ajudante;
};

// The columns of the item element (visible or tagged text, number and date
// fields) and of the totals (numeric fields other than rates and percentages;
// only values and quantities other than the unit value are written).
void colunasDoDocumento(const Tabela &t, std::vector<ColunaItem> &colunas, std::vector<ColunaTotal> &totais)
{
    for (int f = 0; f < t.quantidadeCampos(); ++f) {
        const Campo &c = t.campo(f);
        const QByteArray minusculo = c.nome.toLower().toLatin1();
        if (c.visivel || c.tag == 1) {
            ColunaItem ci;
            ci.campo = f;
            bool escreve = true;
            switch (c.tipo) {
            case TipoCampo::Texto:
                ci.forma = c.nome.compare(QLatin1String("DS_PRODMERC"), Qt::CaseInsensitive) == 0 ? FormaItem::Descricao
                                                                                                  : FormaItem::Texto;
                break;
            case TipoCampo::Flutuante: ci.forma = FormaItem::Numero; break;
            case TipoCampo::Data: ci.forma = FormaItem::Data; break;
            case TipoCampo::DataHora: ci.forma = FormaItem::DataHora; break;
            default: escreve = false; break;
            }
            if (escreve) {
                // No whitespace between the item's elements: the document
                // loses it anyway (RemoveEspacosEntreElementos), and item
                // values never are whitespace alone.
                ci.abre = '<' + minusculo + '>';
                ci.fecha = "</" + minusculo + '>';
                colunas.push_back(ci);
            }
        }
        if (tipoNumerico(c.tipo) && !contemSemCaixa(c.nome, QLatin1String("ALQ_"))
            && !contemSemCaixa(c.nome, QLatin1String("PC_"))) {
            ColunaTotal ct;
            ct.campo = f;
            ct.inteiro = c.tipo == TipoCampo::Inteiro;
            ct.nome = minusculo;
            ct.escrever = !minusculo.contains("vr_unitario")
                          && (minusculo.startsWith("vr_") || minusculo.startsWith("qt_"));
            totais.push_back(std::move(ct));
        }
    }
}

void acumulaTotais(const Registro &t, std::vector<ColunaTotal> &totais)
{
    for (ColunaTotal &ct : totais) {
        if (t.nulo(ct.campo))
            continue;
        if (ct.inteiro)
            ct.somaInteira += t.inteiro(ct.campo);
        else
            ct.soma.soma(t.real(ct.campo));
    }
}

// The totals row of the totals table, one field per total of the same name.
void gravaLinhaTotais(Tabela &tt, const Tabela &t, const std::vector<ColunaTotal> &totais)
{
    tt.esvazia();
    Tabela::Carga carga(tt, 1);
    carga.novaLinha();
    for (const ColunaTotal &ct : totais) {
        const int campo = tt.indiceCampo(t.campo(ct.campo).nome);
        if (campo < 0)
            continue;
        if (ct.inteiro)
            carga.defineInteiro(campo, ct.somaInteira);
        else
            carga.defineReal(campo, ct.soma.total().paraDouble());
    }
}

// The "totalgeral" element: the written totals that are above zero.
void acrescentaTotalGeral(QByteArray &dados, const std::vector<ColunaTotal> &totais)
{
    Linhas l(dados);
    l.abre(1, "totalgeral");
    for (const ColunaTotal &ct : totais) {
        if (!ct.escrever)
            continue;
        QString valor;
        if (ct.inteiro) {
            if (ct.somaInteira <= 0)
                continue;
            valor = QString::number(ct.somaInteira);
        } else {
            const Decimal soma = ct.soma.total();
            if (soma <= Decimal())
                continue;
            valor = FormataDecimalXml(soma);
        }
        dados.append("   <" + ct.nome + '>' + valor.toLatin1() + "</" + ct.nome + ">\r\n");
    }
    l.fecha(1, "totalgeral");
}

} // namespace

// ---------------------------------------------------------------------------

QDateTime DadosDeclaracao::momento() const
{
    return agora.isValid() ? agora : QDateTime::currentDateTime();
}

void PreencheParametrosDoArquivo(DadosDeclaracao &dados, DocumentoParametros &documento)
{
    dados.parametros = RetornaParametrosGrafiaCodigo(documento, QFileInfo(dados.ArquivoEstoque_Xml).fileName());
}

QString FormataDataHoraDocumento(const QDateTime &momento)
{
    if (momento.time() == QTime(0, 0))
        return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QPair<QString, QString> RetornaPeriodoReferencia(const DadosDeclaracao &dados, const QDate &hoje)
{
    const auto leData = [](const QString &texto) {
        QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(texto.trimmed(), QStringLiteral("d/M/yyyy"));
        return d;
    };
    const auto formata = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };

    const QString finalidade = dados.FL_FINALIDADE.trimmed();
    QDate inicial;
    QDate final_;
    if (finalidade == QLatin1String("4") || finalidade == QLatin1String("5")) {
        const QString mes = dados.DS_MES_APURACAO.trimmed();
        if (mes.size() >= 6)
            inicial = leData(QStringLiteral("01/") + mes.left(2) + QLatin1Char('/') + mes.right(4));
        if (inicial.isValid())
            final_ = QDate(inicial.year(), inicial.month(), inicial.daysInMonth());
    } else {
        inicial = final_ = leData(dados.DS_DATABASE);
    }
    if (!inicial.isValid()) {
        inicial = QDate(hoje.year(), hoje.month(), 1);
        final_ = QDate(hoje.year(), hoje.month(), hoje.daysInMonth());
    }
    return {formata(inicial), formata(final_)};
}

void AdicionaParametrosGeraisXML(QByteArray &linhas, const DadosDeclaracao &dados, int quantidadeRegistros)
{
    const TParametrosCadastro &p = dados.parametros;
    const QString momento = FormataDataHoraDocumento(dados.momento());
    Linhas l(linhas);

    l.abre(0, "empresa");
    if (dados.elementoAmbiente.isEmpty()) {
        l.bruto(ElementoAmbienteExterno.toLatin1());
    } else {
        // A fixed element of the program (test or external environment).
        l.bruto(dados.elementoAmbiente.toLatin1());
    }
    l.cdata(0, "NomeEmpresarial", dados.NM_EMPRESA);
    l.cdata(0, "IE", dados.CD_IE);
    l.cdata(0, "CNPJ", dados.CD_CNPJ);
    l.cdata(0, "regimeApuracao", p.regimeDesc);
    l.cdata(0, "dispositivoLegal", p.DispositivoLegalDesc);
    l.cdata(0, "finalidade", p.finalidadeDesc);
    l.cdata(0, "modalidade", p.modalidadeDesc);
    l.cdata(0, "motivoModalidade", dados.motivoModalidade.isEmpty() ? kNaoAplicavel : dados.motivoModalidade);
    l.texto(0, "origemDados", dados.FL_ORIGEMDADOS);
    l.texto(0, "versaoDados", VersaoAtual());
    l.abre(2, "responsavel");
    l.cdata(4, "responsavelTipo", dados.TP_INFORMANTE);
    l.cdata(4, "responsavelNome", dados.NM_INFORMANTE);
    l.cdata(4, "responsavelDocumento", dados.CD_DOCUMENTO);
    l.cdata(4, "responsavelTelefone", dados.DS_TELEFONE);
    l.cdata(4, "responsavelEmail", dados.DS_EMAIL);
    l.cdata(4, "dataHora", momento);
    l.fecha(2, "responsavel");
    l.fecha(0, "empresa");

    l.abre(0, "parametrosEstoque");
    l.cdata(2, "nomeArquivo", QFileInfo(dados.ArquivoEstoque_Xml).fileName());
    l.texto(2, "quantidadeRegistros", QString::number(quantidadeRegistros));
    l.abre(2, "baseLegal");
    l.cdata(4, "dispositivoLegal", p.DispositivoLegalDesc);
    l.cdata(4, "dispositivoNumero", dados.NR_DISPOSITIVO);
    l.cdata(4, "dispositivoAno", dados.NR_DISPOSITIVO_ANO);
    l.fecha(2, "baseLegal");
    const QString codigo = p.finalidadeCodi;
    if (!codigo.isEmpty() && QStringLiteral("123").contains(codigo)) {
        l.cdata(2, "dataBase", dados.DS_DATABASE);
        l.cdata(2, "opcaoFem", dados.FL_APURAR_FEM);
        l.cdata(2, "fatorBaseCalculo", QString::number(dados.iFatorBase));
    } else if (!codigo.isEmpty() && QStringLiteral("4,5").contains(codigo)) {
        l.cdata(2, "mesApuracao", dados.DS_MES_APURACAO);
        l.cdata(2, "mesLancamentoRelv", dados.DS_MES_RELV);
        l.texto(2, "nfeRestituicao", dados.NR_NF_REST);
        l.texto(2, "nfePagamento", dados.NR_NF_PGTO);
        l.texto(2, "nfeOperacaoPropria", dados.NR_NF_OP);
    }
    l.cdata(2, "dataGeracaoXml", momento);
    l.fecha(0, "parametrosEstoque");
}

QStringList CabecalhoRelatorioErros(const DadosDeclaracao &dados)
{
    return {dados.empresaSelecionada + QStringLiteral(" - Validação processada em: ")
                + dados.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - Versão: ")
                + VersaoAtual(),
            QString(220, QLatin1Char('-'))};
}

ResultadoDadosXML RetornaDadosXML_DataSet(Tabela &estoque, const DadosDeclaracao &dados, bool semMovimento,
                                          const ContextoItensXML &contexto, Interacao &interacao)
{
    TarefaLonga tarefa(interacao);
    ResultadoDadosXML r;
    Tabela &t = estoque;

    interacao.status(QStringLiteral("Gerando dados de cabeçaho e parâmetros gerais do estoque. Aguarde..."));
    t.desabilitaControles();
    t.primeiro();
    interacao.status(QString());

    struct Finalmente
    {
        Tabela &t;
        Interacao &i;
        ~Finalmente()
        {
            i.status(QString());
            i.progresso(0, 0);
            t.primeiro();
            t.habilitaControles();
        }
    } finalmente{t, interacao};

    const int total = semMovimento ? 0 : t.quantidade();
    if (contexto.ConsiderarProcedimento)
        *contexto.ConsiderarProcedimento = false;

    // About 650 bytes per item of the widest purposes.
    r.dados.reserve(4096 + qsizetype(total) * 700);
    AdicionaParametrosGeraisXML(r.dados, dados, total);

    if (semMovimento) {
        r.dados.append("<apuracao>SEM MOVIMENTO</apuracao>\r\n");
        return r;
    }

    interacao.status(QStringLiteral("Gerando mídia para envio. Aguarde..."));
    for (int f = 0; f < t.quantidadeCampos(); ++f)
        t.alteraCampo(f, [](Campo &c) { c.obrigatorio = false; });

    r.slErros = CabecalhoRelatorioErros(dados);

    std::vector<ColunaItem> colunas;
    std::vector<ColunaTotal> totais;
    colunasDoDocumento(t, colunas, totais);

    // The rows that go into the document (those checked before the first
    // error), written as they are handed over. Reserved whole: the writer
    // reads them while rows are added.
    std::vector<Registro> escritas;
    escritas.reserve(size_t(total));
    const qsizetype inicioItens = r.dados.size();
    // A long run is digested as it is written, after the bytes the document
    // will have before it.
    if (total >= kItensEscritosAParte) {
        QByteArray antesDosItens = r.dados;
        RemoveEspacosEntreElementos(antesDosItens);
        r.resumoParcial.inicio = cabecalhoSemDigesto(dados) + kMeioDocumento + antesDosItens;
        r.resumoParcial.resumo = std::make_shared<ResumoSha1>();
        r.resumoParcial.resumo->adiciona(r.resumoParcial.inicio);
    }
    EscritorDeItens escritor(r.dados, escritas, colunas, r.resumoParcial.resumo.get());
    const auto escreveItens = [&]() {
        escritor.termina(escritas.size());
        r.inicioItens = escritas.empty() ? 0 : inicioItens;
        r.fimItens = escritas.empty() ? 0 : r.dados.size();
        r.resumoParcial.bytesItens = r.fimItens - r.inicioItens;
    };
    const int passo = std::max(1, total / 500);
    for (int i = 0; i < total; ++i) {
        if ((i + 1) % passo == 0 || i + 1 == total) {
            interacao.progresso(i + 1, total);
            if (ConfirmaCancelamento(interacao)) {
                r.cancelado = true;
                escreveItens();
                return r;
            }
        }
        t.vaiParaLinha(i);
        if (contexto.validaItem) {
            contexto.validaItem(t, i + 1, r.slErros);
            // The check may raise PC_MVA or fill DS_PRODMERC: the item keeps
            // what goes into the document.
            if (t.emEdicao()) {
                if (t.posta())
                    ++r.itensAlterados;
                else
                    t.cancela();
            }
        }
        // The row as it now stands (checked, posted).
        const Registro linha = t.registro(t.linhaAtual());
        acumulaTotais(linha, totais);
        if (r.slErros.size() <= 2) {
            escritas.push_back(linha);
            escritor.entrega(escritas.size());
        }
    }
    escreveItens();

    if (contexto.totais)
        gravaLinhaTotais(*contexto.totais, t, totais);
    acrescentaTotalGeral(r.dados, totais);
    return r;
}

QByteArray LinhasCabecalhoXML(const DadosDeclaracao &dados)
{
    QByteArray b;
    Linhas l(b);
    const QPair<QString, QString> periodo = RetornaPeriodoReferencia(dados, dados.momento().date());
    l.bruto("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    l.abre(0, "arquivo");
    l.abre(0, "cabecalho");
    l.texto(0, "tipo_identificador", u"IE");
    l.texto(0, "identificador", dados.CD_IE);
    l.texto(0, "tipo_arquivo", u"22");
    l.texto(0, "versao_programa_gerador", u"1.0.0.3");
    l.abre(0, "periodo_referencia");
    l.texto(0, "data_inicial", periodo.first);
    l.texto(0, "data_final", periodo.second);
    l.fecha(0, "periodo_referencia");
    l.abre(0, "substituicao");
    l.texto(0, "indicativo_substituicao", u"S");
    l.texto(0, "protocolo_substituicao", u"S");
    l.fecha(0, "substituicao");
    l.abre(0, "protocolo");
    l.texto(0, "data", u"");
    l.texto(0, "hora", u"");
    l.texto(0, "numero", u"");
    l.fecha(0, "protocolo");
    l.texto(0, "complemento", u"");
    l.fecha(0, "cabecalho");
    return b;
}

namespace {

// The protocol elements of cabecalho, read from the start of a document.
ProtocoloTransmissao leProtocolo(const QByteArray &inicio)
{
    ProtocoloTransmissao p;
    QXmlStreamReader x(inicio);
    QStringList caminho;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (caminho.size() >= ProfundidadeMaximaDocumento)
                break;
            caminho << x.name().toString();
            if (caminho.size() == 4 && caminho.at(1) == QLatin1String("cabecalho")
                && caminho.at(2) == QLatin1String("protocolo")) {
                const QString nome = caminho.last();
                const QString texto = LeTextoElementoXml(x, int(caminho.size()));
                if (x.hasError())
                    break;
                caminho.removeLast();
                if (nome == QLatin1String("data"))
                    p.data = texto;
                else if (nome == QLatin1String("hora"))
                    p.hora = texto;
                else if (nome == QLatin1String("numero"))
                    p.numero = texto;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (caminho.size() == 2 && caminho.at(1) == QLatin1String("cabecalho"))
                break;
            if (!caminho.isEmpty())
                caminho.removeLast();
        }
    }
    return p;
}

// The first bytes of a file, enough to hold a header.
constexpr qint64 kInicioDocumento = 1024 * 1024;

QByteArray inicioDoArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kInicioDocumento);
}

// The first bytes of the document a media file holds (a damaged stream gives
// what could be unpacked).
QByteArray inicioDaMidia(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        return {};
    QByteArray saida(kInicioDocumento, Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    std::vector<char> bloco(64 * 1024);
    int r = Z_OK;
    while (r == Z_OK && z.avail_out > 0) {
        const qint64 lidos = f.read(bloco.data(), qint64(bloco.size()));
        if (lidos <= 0)
            break;
        z.next_in = reinterpret_cast<Bytef *>(bloco.data());
        z.avail_in = uInt(lidos);
        while (z.avail_in > 0 && z.avail_out > 0 && r == Z_OK)
            r = inflate(&z, Z_NO_FLUSH);
    }
    saida.truncate(saida.size() - qsizetype(z.avail_out));
    inflateEnd(&z);
    return saida;
}

[[noreturn]] void falhaGravar(const QString &caminho, const QString &motivo)
{
    throw ErroMidia(QStringLiteral("Não foi possível gravar o arquivo ") + nativo(caminho) + QStringLiteral(": ")
                    + motivo + QLatin1Char('.'));
}

void gravaPartes(QSaveFile &arquivo, const std::vector<QByteArrayView> &partes)
{
    for (const QByteArrayView &p : partes)
        if (arquivo.write(p.data(), p.size()) != p.size())
            falhaGravar(arquivo.fileName(), DescricaoErroArquivo(arquivo));
}

// The parts as one zlib stream (level 9, window bits 15, memory level 8,
// default strategy: the media file settings).
void comprimePartes(QSaveFile &arquivo, const std::vector<QByteArrayView> &partes)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        falhaGravar(arquivo.fileName(), QStringLiteral("memória insuficiente para compactar"));
    struct Fim
    {
        z_stream &z;
        ~Fim() { deflateEnd(&z); }
    } fim{z};
    std::vector<char> saida(256 * 1024);
    for (size_t i = 0; i < partes.size(); ++i) {
        const bool ultima = i + 1 == partes.size();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(partes[i].data()));
        z.avail_in = uInt(partes[i].size());
        const int modo = ultima ? Z_FINISH : Z_NO_FLUSH;
        int r;
        do {
            z.next_out = reinterpret_cast<Bytef *>(saida.data());
            z.avail_out = uInt(saida.size());
            r = deflate(&z, modo);
            if (r == Z_STREAM_ERROR)
                falhaGravar(arquivo.fileName(), QStringLiteral("falha interna do compactador"));
            const qint64 n = qint64(saida.size()) - z.avail_out;
            if (n > 0 && arquivo.write(saida.data(), n) != n)
                falhaGravar(arquivo.fileName(), DescricaoErroArquivo(arquivo));
        } while (z.avail_out == 0 || (ultima && r != Z_STREAM_END));
    }
}

} // namespace

ProtocoloTransmissao LeProtocoloTransmissao(const QString &caminhoXml, const QString &caminhoZib)
{
    if (QFileInfo::exists(caminhoXml))
        return leProtocolo(inicioDoArquivo(caminhoXml));
    if (!caminhoZib.isEmpty() && QFileInfo::exists(caminhoZib))
        return leProtocolo(inicioDaMidia(caminhoZib));
    return {};
}

QString CaminhoMidiaDoDocumento(const QString &caminhoXml, const QString &dirZib)
{
    QString nome = QFileInfo(caminhoXml).fileName();
    if (nome.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        nome.chop(4);
    return dirZib + QLatin1Char('/') + nome + QStringLiteral(".zib");
}

QByteArray ElementoVerificadorIntegridade(const QString &digesto)
{
    return "<verificador_integridade>" + digesto.toLatin1() + "</verificador_integridade>";
}

QString MensagemDocumentoGrandeDemais(qint64 tamanho)
{
    constexpr qint64 MiB = 1024 * 1024;
    return QStringLiteral("O documento XML gerado teria ") + QString::number((tamanho + MiB - 1) / MiB)
           + QStringLiteral(" MiB e excede o limite de ") + QString::number(LimiteDescompressaoPadrao / MiB)
           + QStringLiteral(" MiB que o programa aceita ao exibir, listar e transmitir mídias.\n\n"
                            "Nenhum arquivo foi gravado.");
}

bool GravaCabecalhoArquivoXML(const QString &fileName, QByteArray dataText, bool showMessage,
                              const DadosDeclaracao &dados, Interacao &interacao, qsizetype inicioLimpo,
                              qsizetype fimLimpo, ResumoParcialDocumento *parcial)
{
    // W3, W4 and the W5 rewrite, on the bytes: the header lines and the data
    // lose the whitespace between elements, as a DOM load and save does.
    const QByteArray cabecalho = cabecalhoSemDigesto(dados); // up to the end of complemento

    // A run of items already free of whitespace stays where it is: what comes
    // before it and after it (the program's own lines, each beginning and
    // ending outside markup) is rewritten apart, so the run is not moved.
    QByteArray antes;
    QByteArrayView itens;
    QByteArray depois;
    const bool faixaLimpa = inicioLimpo > 0 && inicioLimpo < fimLimpo && fimLimpo <= dataText.size()
                            && dataText.at(inicioLimpo) == '<';
    if (faixaLimpa) {
        antes = dataText.left(inicioLimpo);
        RemoveEspacosEntreElementos(antes);
        depois = dataText.mid(fimLimpo);
        RemoveEspacosEntreElementos(depois);
        itens = QByteArrayView(dataText).sliced(inicioLimpo, fimLimpo - inicioLimpo);
    } else {
        RemoveEspacosEntreElementos(dataText);
        itens = dataText;
    }

    const QByteArray &meio = kMeioDocumento;
    const QByteArray &final_ = kFimDocumento;

    // W6: the digest of the document exactly as the rewrite leaves it. The
    // one taken while the items were written goes on when it began with the
    // same bytes and covered the same run.
    std::shared_ptr<ResumoSha1> sha1;
    if (parcial && parcial->resumo && faixaLimpa && parcial->bytesItens == itens.size()
        && parcial->inicio.size() == cabecalho.size() + meio.size() + antes.size()
        && parcial->inicio == cabecalho + meio + antes) {
        sha1 = std::move(parcial->resumo);
    } else {
        sha1 = std::make_shared<ResumoSha1>();
        sha1->adiciona(cabecalho);
        sha1->adiciona(meio);
        sha1->adiciona(antes);
        sha1->adiciona(itens);
    }
    if (parcial)
        parcial->resumo.reset();
    sha1->adiciona(depois);
    sha1->adiciona(final_);
    const QString digesto = QString::fromLatin1(sha1->resultado().toHex().toUpper());

    // W7: verificador_integridade as the last child of cabecalho.
    const QByteArray verificador = ElementoVerificadorIntegridade(digesto);
    const std::vector<QByteArrayView> partes{cabecalho, verificador, meio, antes, itens, depois, final_};

    // A document larger than what the viewer, the media catalogue and the
    // transmission read back would be written but could never be used: it is
    // refused before anything is written (and before the replacement question).
    qint64 tamanhoDocumento = 0;
    for (const QByteArrayView &p : partes)
        tamanhoDocumento += p.size();
    if (tamanhoDocumento > LimiteDescompressaoPadrao)
        throw ErroMidia(MensagemDocumentoGrandeDemais(tamanhoDocumento));

    // W1, W2: the media path; a transmitted document is replaced only when
    // the user agrees.
    const QString midia = CaminhoMidiaDoDocumento(fileName, dados.DirZIB);
    const ProtocoloTransmissao protocolo = LeProtocoloTransmissao(fileName, midia);
    if (!protocolo.numero.isEmpty()) {
        const Botao resposta = interacao.pergunta(
            QStringLiteral("Este arquivo já foi transmitido em ") + protocolo.data + QStringLiteral(" às ")
                + protocolo.hora + QStringLiteral(" horas\n") + QStringLiteral("Protocolo Nr.") + protocolo.numero
                + QStringLiteral("\n\n") + QStringLiteral("Deseja prosseguir como substituição?"),
            QStringLiteral("Retransmissão para substituição do arquivo"), {Botao::Sim, Botao::Nao}, Botao::Nao);
        if (resposta != Botao::Sim)
            return false;
    }

    // W8: the document and its media file, both committed only when both
    // were written.
    QSaveFile xml(fileName);
    xml.setDirectWriteFallback(false);
    if (!xml.open(QIODevice::WriteOnly))
        falhaGravar(fileName, DescricaoErroArquivo(xml));
    QSaveFile zib(midia);
    zib.setDirectWriteFallback(false);
    if (!zib.open(QIODevice::WriteOnly))
        falhaGravar(midia, DescricaoErroArquivo(zib));

    // The document is written by a helper thread while this one compresses
    // (both only read `partes`; each owns its file).
    std::exception_ptr falhaXml;
    std::thread escritor([&]() {
        try {
            gravaPartes(xml, partes);
        } catch (...) {
            falhaXml = std::current_exception();
        }
    });
    try {
        comprimePartes(zib, partes);
    } catch (...) {
        escritor.join();
        throw;
    }
    escritor.join();
    if (falhaXml)
        std::rethrow_exception(falhaXml);

    if (!xml.commit())
        falhaGravar(fileName, DescricaoErroArquivo(xml));
    if (!zib.commit())
        falhaGravar(midia, DescricaoErroArquivo(zib));

    // W9.
    if (showMessage) {
        interacao.status(QStringLiteral("Concluído!"));
        interacao.mensagem(QStringLiteral("Arquivo XML gerado como ") + QFileInfo(fileName).fileName()
                           + QStringLiteral("\n\n")
                           + QStringLiteral("Esse arquivo encontra-se disponível para "
                                            "visualização/impressão/transmissão através da guia <Mídias geradas e "
                                            "transmitidas> deste formulário"));
    }
    return true;
}

} // namespace quorvel
