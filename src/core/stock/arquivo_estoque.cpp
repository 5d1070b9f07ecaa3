#include "stock/arquivo_estoque.h"

#include "base/arquivo_tabela.h"
#include "base/modulo_dados.h"
#include "stock/visibilidade_campos.h"
#include "util/codificacao.h"
#include "util/decimal.h"
#include "util/formato_numero.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace quorvel {

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

const QString kCampoRegistro = QStringLiteral("NR_REGISTRO");

// A value as it goes into a line: "|" would shift the columns, line breaks
// would split the record.
void acrescentaValor(QString &linha, const QString &valor)
{
    const bool limpo = !valor.contains(QLatin1Char('|')) && !valor.contains(QLatin1Char('\n'))
                       && !valor.contains(QLatin1Char('\r'));
    if (limpo) {
        linha += valor;
    } else {
        QString v = valor;
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        v.replace(QLatin1Char('|'), QChar(0x00A6));
        linha += v;
    }
    linha += QLatin1Char('|');
}

} // namespace

QString TextoNumeroGeral(double valor)
{
    static const double potencias[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (valor == 0.0 && !std::signbit(valor))
        return QStringLiteral("0");
    if (valor != 0.0 && std::isfinite(valor) && std::fabs(valor) < 1e11) {
        for (int casas = 0; casas <= 4; ++casas) {
            const double inteiro = std::nearbyint(valor * potencias[casas]);
            if (inteiro / potencias[casas] != valor)
                continue;
            // `valor` is the double nearest to inteiro / 10^casas, a number of
            // at most 15 significant digits: that is the text FloatToStr gives.
            qint64 n = qint64(std::fabs(inteiro));
            int decimais = casas;
            while (decimais > 0 && n % 10 == 0) {
                n /= 10;
                --decimais;
            }
            QString digitos = QString::number(n);
            if (decimais > 0) {
                if (digitos.size() <= decimais)
                    digitos = QString(decimais - digitos.size() + 1, QLatin1Char('0')) + digitos;
                digitos.insert(digitos.size() - decimais, QLatin1Char(','));
            }
            return valor < 0 ? QLatin1Char('-') + digitos : digitos;
        }
    }
    return FloatToStr(valor);
}

QStringList LinhasDadosComoCSV(Tabela &t, bool ignorarFiltro)
{
    QStringList linhas;
    const bool trocaFiltro = ignorarFiltro && t.filtrado() && !t.emEdicao();
    const Marcador atual = t.marcador();
    Filtro filtro;
    if (trocaFiltro) {
        filtro = t.filtro();
        t.desabilitaControles();
        t.removeFiltro();
    }

    QString cabecalho;
    QVector<int> colunas; // visible fields other than NR_REGISTRO
    for (int i = 0; i < t.quantidadeCampos(); ++i) {
        const Campo &c = t.campo(i);
        if (!c.visivel)
            continue;
        cabecalho += c.nome;
        cabecalho += QLatin1Char('|');
        if (c.nome.compare(kCampoRegistro, Qt::CaseInsensitive) != 0)
            colunas.append(i);
    }
    linhas.reserve(t.quantidade() + 1);
    linhas.append(cabecalho);
    for (int n = 0; n < t.quantidade(); ++n) {
        const Registro r = t.registro(n);
        QString linha = QString::number(n + 1);
        linha += QLatin1Char('|');
        for (int i : colunas) {
            if (t.campo(i).tipo == TipoCampo::Flutuante && !r.nulo(i)) {
                linha += TextoNumeroGeral(r.real(i));
                linha += QLatin1Char('|');
            } else {
                acrescentaValor(linha, r.texto(i));
            }
        }
        linhas.append(linha);
    }

    if (trocaFiltro) {
        t.defineFiltro(filtro);
        t.vaiParaMarcador(atual);
        t.habilitaControles();
    }
    return linhas;
}

QByteArray BytesTextoCSV(const QStringList &linhas)
{
    bool representavel = true;
    QByteArray bytes = codificaLinhasWindows1252(linhas, &representavel);
    if (representavel)
        return bytes;
    // Some character has no Windows-1252 byte: UTF-8 keeps it.
    bytes.clear();
    for (const QString &l : linhas) {
        bytes += l.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

ResultadoOperacao GravaDadosComoCSV(Tabela &DataSet, const QString &ArqDest, Interacao *interacao)
{
    if (interacao)
        interacao->status(QStringLiteral("Gravando dados como CSV para o arquivo: ") + ArqDest
                          + QStringLiteral(". Aguarde..."));
    const ResultadoOperacao gravado = gravaArquivoSeguro(ArqDest, BytesTextoCSV(LinhasDadosComoCSV(DataSet)));
    if (gravado)
        DataSet.defineTag(0);
    if (interacao)
        interacao->status(gravado ? QStringLiteral("Concluído") : QString());
    return gravado;
}

bool GravaDadosEstoque(AmbienteEstoque &amb)
{
    if (!amb.empresa.selecionada() || !amb.dm)
        return true;
    Tabela &t = amb.dm->cdsDadosEstoque;
    Interacao *ui = amb.interacao;
    if (ui)
        ui->status(QStringLiteral("Gravando dados digitados do estoque. Aguarde..."));
    if (t.emEdicao())
        t.cancela();

    const Marcador atual = t.marcador();
    t.desabilitaControles();
    const ResultadoOperacao texto =
        gravaArquivoSeguro(amb.empresa.ArquivoEstoque_Csv, BytesTextoCSV(LinhasDadosComoCSV(t, true)));
    if (atual >= 0)
        t.vaiParaMarcador(atual);
    t.habilitaControles();
    if (ui)
        ui->status(QStringLiteral("Concluído"));

    // The snapshot is written whatever happened to the text file.
    ResultadoOperacao binario = ResultadoOperacao::sucesso();
    if (!amb.empresa.ArquivoEstoque_Bin.isEmpty())
        binario = GravaArquivoTabela(t, amb.empresa.ArquivoEstoque_Bin);

    if (texto)
        t.defineTag(0);
    if (ui) {
        if (!texto)
            ui->mensagem(texto.erro, QString(), TipoMensagem::Erro);
        if (!binario)
            ui->mensagem(binario.erro, QString(), TipoMensagem::Erro);
    }
    return texto.ok && binario.ok;
}

bool GravarEmArquivo(AmbienteEstoque &amb)
{
    if (!amb.dm)
        return false;
    if (!amb.estado.gerarSemMovimento && amb.dm->cdsDadosEstoque.quantidadeTotal() == 0) {
        if (amb.interacao)
            amb.interacao->mensagem(QStringLiteral("Sem dados de estoque para gravar até o momento!"));
        return false;
    }
    return GravaDadosEstoque(amb);
}

bool GravaEstoqueSePendente(AmbienteEstoque &amb)
{
    if (!amb.dm || amb.dm->cdsDadosEstoque.tag() <= 0)
        return true;
    return GravaDadosEstoque(amb);
}

Botao ConfirmaGravacaoAoFechar(AmbienteEstoque &amb)
{
    if (!amb.dm || amb.dm->cdsDadosEstoque.tag() <= 0 || !amb.interacao)
        return Botao::Nenhum;
    const Botao b = amb.interacao->pergunta(QStringLiteral("Há dados não salvos!") + QLatin1Char('\n')
                                                + QStringLiteral("Deseja salvá-los?"),
                                            QStringLiteral("Atenção"), {Botao::Sim, Botao::Nao, Botao::Cancelar},
                                            Botao::Sim);
    if (b == Botao::Sim)
        GravaDadosEstoque(amb);
    return b;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// divideLinhas of a long text in two halves, the second on another thread:
// the text is cut after the first "\n" past its middle, where the lines of
// the two parts, one after the other, are the lines of the whole.
QStringList divideLinhasEmDuasMetades(const QString &texto)
{
    constexpr qsizetype kMinimo = qsizetype(1) << 20;
    const qsizetype corte = texto.size() >= kMinimo ? texto.indexOf(QLatin1Char('\n'), texto.size() / 2) + 1 : 0;
    if (corte <= 0 || corte >= texto.size() || QThread::idealThreadCount() < 2)
        return divideLinhas(texto);
    const QStringView segundaParte = QStringView(texto).mid(corte);
    QStringList segunda;
    bool feita = false;
    std::thread outra([&]() {
        try {
            segunda = divideLinhas(segundaParte);
            feita = true;
        } catch (...) {
            // Split below on this thread.
        }
    });
    QStringList linhas;
    try {
        linhas = divideLinhas(QStringView(texto).left(corte));
    } catch (...) {
        outra.join();
        throw;
    }
    outra.join();
    if (!feita)
        segunda = divideLinhas(segundaParte);
    linhas.append(segunda);
    return linhas;
}

ResultadoOperacao LeLinhasArquivoTexto(const QString &caminho, QStringList &linhas)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return ResultadoOperacao::falha(QStringLiteral("Não foi possível ler o arquivo ")
                                        + QDir::toNativeSeparators(caminho) + QStringLiteral(": ")
                                        + DescricaoErroArquivo(arquivo));
    if (arquivo.size() > TamanhoMaximoArquivoEstoque)
        return ResultadoOperacao::falha(QStringLiteral("O arquivo ") + QDir::toNativeSeparators(caminho)
                                        + QStringLiteral(" é grande demais para ser lido."));
    QStringList lidas = divideLinhasEmDuasMetades(decodificaTexto(arquivo.readAll()));
    // The header, the items and perhaps an empty last line.
    while (!lidas.isEmpty() && lidas.constLast().trimmed().isEmpty())
        lidas.removeLast();
    if (lidas.size() > QuantidadeMaximaItensEstoque + 1)
        return ResultadoOperacao::falha(
            QStringLiteral("O arquivo ") + QDir::toNativeSeparators(caminho)
            + QStringLiteral(" tem itens demais para ser lido (mais de ")
            + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(QuantidadeMaximaItensEstoque))
            + QStringLiteral(")."));
    linhas = std::move(lidas);
    return ResultadoOperacao::sucesso();
}

namespace {

enum class Leitura { Vazio, Ok, Invalido };

// A number of a stored value: only digits, "," and "." count, and a "-"
// before the first digit makes it negative (any other character, a unit or
// a currency sign, is dropped). One separator, "," or ".", is the decimal
// point; there is no thousands separator, so a text left with more than one
// does not read. The general form writes very large or very small
// magnitudes with an exponent ("1,5E-7"); such a text is read as it was
// written rather than as the digits left after the filter.
Leitura leNumeroFiltrado(QStringView valor, double &numero)
{
    bool expoente = false;
    for (const QChar c : valor)
        if (c == QLatin1Char('E') || c == QLatin1Char('e')) {
            expoente = true;
            break;
        }
    if (expoente) {
        QStringView v = valor;
        const bool menos = v.startsWith(QLatin1Char('-'));
        if (menos || v.startsWith(QLatin1Char('+')))
            v = v.mid(1);
        const std::optional<Decimal> d = Decimal::deTexto(v, QLatin1Char(','));
        if (d) {
            numero = std::fabs(d->paraDouble());
            if (menos && numero != 0.0)
                numero = -numero;
            return Leitura::Ok;
        }
    }
    QVarLengthArray<char, 64> filtrado;
    int separadores = 0;
    bool negativo = false;
    bool digitos = false;
    for (QChar c : valor) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            filtrado.append(char(u));
            digitos = true;
        } else if (u == ',' || u == '.') {
            filtrado.append('.');
            ++separadores;
        } else if (u == '-' && !digitos) {
            negativo = true;
        }
    }
    if (filtrado.isEmpty())
        return Leitura::Vazio;
    if (separadores > 1)
        return Leitura::Invalido;
    const char *fim = filtrado.constData() + filtrado.size();
    const auto [p, ec] = std::from_chars(filtrado.constData(), fim, numero);
    if (ec != std::errc() || p != fim)
        return Leitura::Invalido;
    if (negativo && numero != 0.0)
        numero = -numero;
    return Leitura::Ok;
}

// Rounding to `casas` places with exact halves going to the even digit.
Decimal arredondaMeioPar(const Decimal &v, int casas)
{
    const Decimal truncado = v.truncado(casas);
    Decimal resto = v - truncado;
    if (resto.negativo())
        resto = -resto;
    const Decimal meio = Decimal(5).divididoPorPotenciaDeDez(casas + 1);
    Decimal unidade = Decimal(1).divididoPorPotenciaDeDez(casas);
    if (v.negativo())
        unidade = -unidade;
    const int c = Decimal::compara(resto, meio);
    if (c < 0)
        return truncado;
    if (c > 0)
        return truncado + unidade;
    const std::string digitos = truncado.divididoPorPotenciaDeDez(-casas).textoSimples();
    const bool impar = !digitos.empty() && ((digitos.back() - '0') % 2) == 1;
    return impar ? truncado + unidade : truncado;
}

// Values of the row being loaded, for the fills computed from it.
struct LinhaCarregada
{
    std::vector<double> numeros;
    std::vector<char> presentes;
    QString tipoValor;

    void reinicia(int campos)
    {
        numeros.assign(size_t(campos), 0.0);
        presentes.assign(size_t(campos), 0);
        tipoValor.clear();
    }
    bool vazio(int i) const { return i < 0 || !presentes[size_t(i)]; }
    Decimal decimal(int i) const
    {
        return vazio(i) ? Decimal(0) : Decimal::deDouble(numeros[size_t(i)]);
    }
};

struct CamposPreenchidos
{
    int qt = -1, vu = -1, red = -1, mva = -1, alq = -1, bcSt = -1, icmsSt = -1;
    int bcFem = -1, alqFem = -1, fem = -1;

    explicit CamposPreenchidos(const Tabela &t)
    {
        qt = t.indiceCampo(QStringLiteral("QT_PRODMERC"));
        vu = t.indiceCampo(QStringLiteral("VR_UNITARIO_PMPF"));
        red = t.indiceCampo(QStringLiteral("PC_REDUCAO_BC"));
        mva = t.indiceCampo(QStringLiteral("PC_MVA"));
        alq = t.indiceCampo(QStringLiteral("ALQ_ICMS_ST"));
        bcSt = t.indiceCampo(QStringLiteral("VR_BC_ST"));
        icmsSt = t.indiceCampo(QStringLiteral("VR_ICMS_ST"));
        bcFem = t.indiceCampo(QStringLiteral("VR_BC_FEM"));
        alqFem = t.indiceCampo(QStringLiteral("ALQ_FEM"));
        fem = t.indiceCampo(QStringLiteral("VR_FEM"));
    }
};

template <typename Destino>
void preencheFinalidade11(const LinhaCarregada &l, const CamposPreenchidos &c, int fatorBase, Destino &carga)
{
    if (c.bcSt < 0 || !l.vazio(c.bcSt))
        return;
    const Decimal um(1);
    const Decimal base = l.decimal(c.qt) * l.decimal(c.vu) * (um - l.decimal(c.red).porCento());
    Decimal bc;
    if (l.tipoValor == QLatin1String("1"))
        bc = arredondaMeioPar(base, 2);
    else
        bc = (base * (Decimal(fatorBase) + l.decimal(c.mva).porCento())).truncado(2);
    carga.defineReal(c.bcSt, bc.paraDouble());
    if (c.icmsSt >= 0)
        carga.defineReal(c.icmsSt, (bc * l.decimal(c.alq).porCento()).truncado(2).paraDouble());
}

template <typename Destino>
void preencheFinalidade12(const LinhaCarregada &l, const CamposPreenchidos &c, Destino &carga)
{
    if (c.fem < 0 || !l.vazio(c.fem))
        return;
    const Decimal fem = (l.decimal(c.qt) * l.decimal(c.bcFem) * l.decimal(c.alqFem).porCento()).truncado(2);
    carga.defineReal(c.fem, fem.paraDouble());
}

QString nomesDasColunas(const QString &linha, const QString &arquivoEstoque)
{
    QString nomes = linha + QLatin1Char('|');
    const QString codigo = QFileInfo(arquivoEstoque).fileName().mid(17, 2);
    if (codigo == QLatin1String("11"))
        nomes.replace(QLatin1String("VR_UNITARIO|"), QLatin1String("VR_UNITARIO_PMPF|"), Qt::CaseInsensitive);
    else if (codigo == QLatin1String("12"))
        nomes.replace(QLatin1String("VR_BC|"), QLatin1String("VR_BC_FEM|"), Qt::CaseInsensitive);
    else if (codigo == QLatin1String("30"))
        nomes.replace(QLatin1String("ALQ_ICMS"), QLatin1String("ALQ_MEDIA_PONDERADA"), Qt::CaseInsensitive);
    return nomes;
}

void finalizaCarga(AmbienteEstoque &amb, Tabela &t, const QVector<bool> &obrigatorios)
{
    if (!t.primeiro() && !t.vazia())
        t.exclui();
    const int iRegistro = t.indiceCampo(kCampoRegistro);
    if (iRegistro >= 0)
        t.alteraCampo(iRegistro, [](Campo &c) {
            c.somenteLeitura = true;
            c.visivel = true;
        });
    for (int i = 0; i < obrigatorios.size() && i < t.quantidadeCampos(); ++i) {
        const bool obrigatorio = obrigatorios.at(i);
        t.alteraCampo(i, [obrigatorio](Campo &c) { c.obrigatorio = obrigatorio; });
    }
    t.defineTag(0);
    t.habilitaControles();
    if (amb.interacao)
        amb.interacao->status(QStringLiteral("Concluído"));
}

// The binary snapshot loaded in place of the missing text file. One that
// cannot be read is reported and set aside rather than deleted: it may be
// the only copy.
void carregaInstantaneo(AmbienteEstoque &amb, Tabela &DataSet, const QVector<bool> &obrigatorios,
                        ResultadoCargaEstoque &r)
{
    const QString &bin = amb.empresa.ArquivoEstoque_Bin;
    DataSet.desabilitaControles();
    if (DataSet.emEdicao())
        DataSet.cancela();
    const ResultadoOperacao lido = LeArquivoTabela(DataSet, bin);
    if (!lido) {
        r.erro = lido.erro;
        if (amb.interacao)
            amb.interacao->mensagem(QStringLiteral("Ocorreu um erro ao tentar abrir o arquivo. Tente novamente!"),
                                    QString(), TipoMensagem::Erro);
        const QString aparte = bin + QStringLiteral(".danificado");
        QFile::remove(aparte);
        QFile::rename(bin, aparte);
        DataSet.habilitaControles();
        return;
    }
    r.carregado = true;
    r.doInstantaneo = true;
    r.itens = DataSet.quantidadeTotal();
    finalizaCarga(amb, DataSet, obrigatorios);
}

// The stock table emptied for a load: the purpose's visible fields, one
// index on NR_REGISTRO (hidden meanwhile), no field required, events off.
void preparaTabelaParaCarga(AmbienteEstoque &amb, Tabela &DataSet)
{
    DataSet.desabilitaControles();
    if (DataSet.emEdicao())
        DataSet.cancela();
    DataSet.esvazia();
    RetornaCamposVisiveisEstoque(amb, DataSet, amb.empresa.FinaModa, false);
    DataSet.removeIndices();
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("INDEX1");
    indice.campos = QStringList{kCampoRegistro};
    indice.semCaixa = true;
    DataSet.adicionaIndice(indice);
    DataSet.defineIndiceAtual(indice.nome);
    if (DataSet.indiceCampo(kCampoRegistro) >= 0)
        DataSet.defineVisivel(kCampoRegistro, false);
    for (int i = 0; i < DataSet.quantidadeCampos(); ++i)
        DataSet.alteraCampo(i, [](Campo &c) { c.obrigatorio = false; });
    DataSet.defineEventosAtivos(false);
}

// One value of a line stored in its field: numbers that cannot be read (or
// integers that are not whole) and unreadable dates become null; dashes
// leave an NCM description. Numbers and the value type are kept in `atual`
// for the amounts filled in afterwards.
template <typename Destino>
void gravaValorLido(Destino &carga, int campo, const Campo &def, QStringView valor, bool tiraHifens,
                    bool ehTipoValor, LinhaCarregada &atual)
{
    QString semHifens;
    if (tiraHifens) {
        semHifens = valor.toString().remove(QLatin1Char('-'));
        valor = semHifens;
    }
    switch (def.tipo) {
    case TipoCampo::Flutuante:
    case TipoCampo::Inteiro: {
        double numero = 0.0;
        const Leitura l = leNumeroFiltrado(valor, numero);
        const bool inteiroInvalido =
            def.tipo == TipoCampo::Inteiro && (numero != std::floor(numero) || std::fabs(numero) > 9.0e18);
        if (l != Leitura::Ok || inteiroInvalido) {
            carga.defineNulo(campo);
        } else {
            if (def.tipo == TipoCampo::Inteiro)
                carga.defineInteiro(campo, qint64(numero));
            else
                carga.defineReal(campo, numero);
            atual.numeros[size_t(campo)] = numero;
            atual.presentes[size_t(campo)] = 1;
        }
        break;
    }
    case TipoCampo::Texto:
        carga.defineTexto(campo, valor.toString());
        if (ehTipoValor)
            atual.tipoValor = valor.toString();
        break;
    default:
        if (!carga.defineTextoConvertido(campo, valor.toString()))
            carga.defineNulo(campo);
        break;
    }
}

// Values of stock lines read on another thread, kept in line order to be
// stored in the table afterwards by the thread that writes it. Texts are
// kept apart so that each value takes 16 bytes.
class LinhasLidas
{
public:
    void novaLinha(int) { m_valores.push_back({Tipo::NovaLinha, 0, {}}); }
    // The progress shown when line `linha` is reached.
    void marcaProgresso(int linha) { m_valores.push_back({Tipo::Progresso, linha, {}}); }
    void defineNulo(int campo) { m_valores.push_back({Tipo::Nulo, campo, {}}); }
    void defineInteiro(int campo, qint64 v)
    {
        Valor x{Tipo::Inteiro, campo, {}};
        x.inteiro = v;
        m_valores.push_back(x);
    }
    void defineReal(int campo, double v)
    {
        Valor x{Tipo::Real, campo, {}};
        x.real = v;
        m_valores.push_back(x);
    }
    void defineTexto(int campo, const QString &t) { acrescentaTexto(Tipo::Texto, campo, t); }
    // Converted when stored; a text that does not convert leaves the field
    // null there (as the caller would do on a false answer).
    bool defineTextoConvertido(int campo, const QString &t)
    {
        acrescentaTexto(Tipo::TextoConvertido, campo, t);
        return true;
    }

    // Stores the lines in the table, with the progress of the lines as they
    // are stored.
    void grava(Tabela::Carga &carga, Interacao *ui, qint64 maximo) const
    {
        for (const Valor &v : m_valores) {
            switch (v.tipo) {
            case Tipo::Progresso:
                if (ui)
                    ui->progresso(v.campo, maximo);
                break;
            case Tipo::NovaLinha: carga.novaLinha(); break;
            case Tipo::Nulo: carga.defineNulo(v.campo); break;
            case Tipo::Inteiro: carga.defineInteiro(v.campo, v.inteiro); break;
            case Tipo::Real: carga.defineReal(v.campo, v.real); break;
            case Tipo::Texto: carga.defineTexto(v.campo, m_textos[size_t(v.indiceTexto)]); break;
            case Tipo::TextoConvertido:
                if (!carga.defineTextoConvertido(v.campo, m_textos[size_t(v.indiceTexto)]))
                    carga.defineNulo(v.campo);
                break;
            }
        }
    }

    bool completa = false;

private:
    enum class Tipo : quint8 { Progresso, NovaLinha, Nulo, Inteiro, Real, Texto, TextoConvertido };
    struct Valor
    {
        Tipo tipo;
        int campo; // the line's number for Progresso
        union {
            double real;
            qint64 inteiro;
            qint64 indiceTexto;
        };
    };
    void acrescentaTexto(Tipo tipo, int campo, const QString &t)
    {
        Valor x{tipo, campo, {}};
        x.indiceTexto = qint64(m_textos.size());
        m_textos.push_back(t);
        m_valores.push_back(x);
    }
    std::vector<Valor> m_valores;
    std::vector<QString> m_textos;
};

// One line of the stored stock file into a new row of `destino` (the table's
// load, or LinhasLidas on another thread): everything it needs is copied
// here, so it does not read the table.
struct LeitorLinhas
{
    QVector<int> indices;             // the field of each column (-1: none)
    QVector<bool> semHifensNoCampo;
    QVector<Campo> campos;
    int iRegistro = -1;
    int iTipoValor = -1;
    const CamposPreenchidos *preenchidos = nullptr;
    int fatorBase = 1;
    bool preenche11 = false;
    bool preenche12 = false;

    template <typename Destino>
    void le(const QString &linha, int i, Destino &carga, LinhaCarregada &atual) const
    {
        if (linha.trimmed().isEmpty())
            return;
        atual.reinicia(int(campos.size()));
        carga.novaLinha(i);
        if (iRegistro >= 0)
            carga.defineInteiro(iRegistro, i);
        const QStringView resto(linha);
        const char16_t *const u = resto.utf16();
        const qsizetype tamanho = resto.size();
        qsizetype inicio = 0;
        for (int k = 0; k < indices.size() && inicio <= tamanho; ++k) {
            // The next "|" by a plain loop: values are short.
            qsizetype fim = inicio;
            while (fim < tamanho && u[fim] != u'|')
                ++fim;
            const QStringView bruto = resto.mid(inicio, fim - inicio);
            inicio = fim + 1;
            const int campo = indices.at(k);
            // The items are numbered by their line, whatever the
            // NR_REGISTRO column says.
            if (campo < 0 || campo == iRegistro)
                continue;
            gravaValorLido(carga, campo, campos.at(campo), bruto.trimmed(), semHifensNoCampo.at(campo),
                           campo == iTipoValor, atual);
        }
        if (preenche11)
            preencheFinalidade11(atual, *preenchidos, fatorBase, carga);
        else if (preenche12)
            preencheFinalidade12(atual, *preenchidos, carga);
    }
};

// The table's own load as a destination of LeitorLinhas.
struct CargaDireta
{
    Tabela::Carga &carga;
    void novaLinha(int) { carga.novaLinha(); }
    void defineNulo(int campo) { carga.defineNulo(campo); }
    void defineInteiro(int campo, qint64 v) { carga.defineInteiro(campo, v); }
    void defineReal(int campo, double v) { carga.defineReal(campo, v); }
    void defineTexto(int campo, const QString &t) { carga.defineTexto(campo, t); }
    bool defineTextoConvertido(int campo, const QString &t) { return carga.defineTextoConvertido(campo, t); }
};

} // namespace

ResultadoCargaEstoque CarregaArquivoDeDadosCSV(AmbienteEstoque &amb, Tabela &DataSet, const QStringList &linhas)
{
    ResultadoCargaEstoque r;
    if (!amb.empresa.selecionada())
        return r;
    Interacao *ui = amb.interacao;
    const QString &csv = amb.empresa.ArquivoEstoque_Csv;
    const QString &bin = amb.empresa.ArquivoEstoque_Bin;

    QVector<bool> obrigatorios;
    for (const Campo &c : DataSet.campos())
        obrigatorios.append(c.obrigatorio);

    // The text file is the stored form; the snapshot stands in only when the
    // text file is gone.
    AguardaGravacoesDeTabela();
    if (!QFileInfo::exists(csv) && !bin.isEmpty()) {
        const QFileInfo info(bin);
        if (info.exists() && info.size() > 1000) {
            carregaInstantaneo(amb, DataSet, obrigatorios, r);
            return r;
        }
    }

    if (ui)
        ui->status(QStringLiteral("Importando dados do arquivo ") + csv + QStringLiteral("..."));
    preparaTabelaParaCarga(amb, DataSet);
    const int iRegistro = DataSet.indiceCampo(kCampoRegistro);

    const int total = int(linhas.size());
    const qint64 maximo = qMax(0, total - 1);

    QVector<int> indices;
    if (total > 0)
        for (const QString &nome : nomesDasColunas(linhas.at(0), csv).split(QLatin1Char('|')))
            indices.append(DataSet.indiceCampo(nome.trimmed()));
    // The fields whose hyphens are dropped, found once rather than per value.
    QVector<bool> semHifensNoCampo(DataSet.quantidadeCampos(), false);
    for (int i = 0; i < DataSet.quantidadeCampos(); ++i)
        semHifensNoCampo[i] = DataSet.campo(i).nome.compare(QLatin1String("DS_NCM"), Qt::CaseInsensitive) == 0;
    const int iTipoValor = DataSet.indiceCampo(QStringLiteral("TP_VALOR"));
    const CamposPreenchidos preenchidos(DataSet);
    const QString &finaModa = amb.empresa.FinaModa;
    const bool preenche11 = finaModa == QLatin1String("11");
    const bool preenche12 = finaModa == QLatin1String("12");

    LeitorLinhas leitor;
    leitor.indices = indices;
    leitor.semHifensNoCampo = semHifensNoCampo;
    leitor.campos = DataSet.campos();
    leitor.iRegistro = iRegistro;
    leitor.iTipoValor = iTipoValor;
    leitor.preenchidos = &preenchidos;
    leitor.fatorBase = amb.empresa.iFatorBase;
    leitor.preenche11 = preenche11;
    leitor.preenche12 = preenche12;
    {
        Tabela::Carga carga(DataSet, qMax(0, total - 1));
        // From a few thousand lines on the second half is read on another
        // thread into a list of values, stored in the table after the first
        // half (only this thread writes the table).
        const int metade = total >= 4000 && QThread::idealThreadCount() > 1 ? total / 2 : total;
        LinhasLidas segunda;
        std::thread outra;
        if (metade < total)
            outra = std::thread([&]() {
                try {
                    LinhaCarregada atual;
                    for (int i = metade; i < total; ++i) {
                        if (i % 1000 == 0)
                            segunda.marcaProgresso(i);
                        leitor.le(linhas.at(i), i, segunda, atual);
                    }
                    segunda.completa = true;
                } catch (...) {
                    // Read again below on this thread.
                }
            });
        CargaDireta direta{carga};
        LinhaCarregada atual;
        for (int i = 1; i < metade; ++i) {
            if (ui && i % 1000 == 0)
                ui->progresso(i, maximo);
            leitor.le(linhas.at(i), i, direta, atual);
        }
        if (metade < total) {
            outra.join();
            if (segunda.completa) {
                segunda.grava(carga, ui, maximo);
            } else {
                for (int i = metade; i < total; ++i) {
                    if (ui && i % 1000 == 0)
                        ui->progresso(i, maximo);
                    leitor.le(linhas.at(i), i, direta, atual);
                }
            }
        }
    }

    if (ui)
        ui->progresso(0, 0);
    // The snapshot's outcome is not reported: a large one is written by a
    // helper thread while the caller goes on, and one that already holds
    // these bytes (the text file did not change since) is left as it is.
    if (!bin.isEmpty())
        GravaArquivoTabelaSemAviso(DataSet, bin);
    r.carregado = true;
    r.itens = DataSet.quantidadeTotal();
    finalizaCarga(amb, DataSet, obrigatorios);
    return r;
}

ResultadoCargaEstoque CarregaEstoqueDaEmpresa(AmbienteEstoque &amb)
{
    ResultadoCargaEstoque r;
    if (!amb.empresa.selecionada() || !amb.dm)
        return r;
    QStringList linhas;
    const ResultadoOperacao lidas = QFileInfo::exists(amb.empresa.ArquivoEstoque_Csv)
                                        ? LeLinhasArquivoTexto(amb.empresa.ArquivoEstoque_Csv, linhas)
                                        : ResultadoOperacao::sucesso();
    if (!lidas) {
        r.erro = lidas.erro;
        if (amb.interacao)
            amb.interacao->mensagem(r.erro, QString(), TipoMensagem::Erro);
        return r;
    }
    return CarregaArquivoDeDadosCSV(amb, amb.dm->cdsDadosEstoque, linhas);
}

} // namespace quorvel
