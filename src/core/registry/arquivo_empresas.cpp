#include "registry/arquivo_empresas.h"

#include "base/pastas.h"
#include "registry/ambiente_empresas.h"
#include "base/tabela.h"
#include "util/codificacao.h"
#include "util/fun_string.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace quorvel {

const QString NomeArquivoEmpresas = QStringLiteral("Empresas.txt");
const QString NomeBackupEmpresas = QStringLiteral("Empresas.bkp");

namespace {

const QString indiceID = QStringLiteral("INDEX_ID");

// Ten thousand companies take about 3 MB; a file above this is not a
// company register and would only exhaust memory (a file of this size made
// of the shortest lines loads within about 250 MB).
constexpr qint64 kMaximoArquivoEmpresas = qint64(8) << 20;

bool leArquivo(const QString &caminho, QByteArray &dados, QString &erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler o arquivo ") + caminho + QStringLiteral(": ")
               + DescricaoErroArquivo(f);
        return false;
    }
    if (f.size() > kMaximoArquivoEmpresas) {
        erro = QStringLiteral("O arquivo ") + caminho
               + QStringLiteral(" é grande demais para ser um cadastro de empresas (mais de 8 MB).");
        return false;
    }
    dados = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        erro = QStringLiteral("Não foi possível ler o arquivo ") + caminho + QStringLiteral(": ")
               + DescricaoErroArquivo(f);
        return false;
    }
    return true;
}

// Where an oversized company file is kept aside: "Empresas.txt.danificado",
// numbered when that exists.
QString nomeGuardado(const QString &txt)
{
    QString guardado = txt + QStringLiteral(".danificado");
    for (int n = 2; QFileInfo::exists(guardado) && n < 1000; ++n)
        guardado = txt + QStringLiteral(".danificado") + QString::number(n);
    return guardado;
}

// Control characters (NUL, the C0 controls other than the line breaks and the
// tab, DEL and the C1 controls U+0080 to U+009F, which a file not written by
// this program may hold in either encoding) become spaces as the file is
// read, so they never reach the list, a document or a terminal.
QString semCaracteresDeControle(QString texto)
{
    for (QChar &c : texto) {
        const char16_t u = c.unicode();
        const bool quebraOuTab = u == u'\r' || u == u'\n' || u == u'\t';
        if ((u < 0x20 && !quebraOuTab) || (u >= 0x7f && u <= 0x9f))
            c = QLatin1Char(' ');
    }
    return texto;
}

// The values of a line: the text before each "|"; a last value without its
// "|" (a hand-edited file) is kept too.
QStringList valoresDaLinha(const QString &linha)
{
    QStringList partes = linha.split(QLatin1Char('|'));
    if (!partes.isEmpty() && partes.constLast().isEmpty())
        partes.removeLast();
    return partes;
}

} // namespace

ResultadoCargaEmpresas CarregaArquivoEmpresas(Tabela &tabela, const Pastas &pastas)
{
    ResultadoCargaEmpresas r;
    const QString txt = pastas.arquivo(NomeArquivoEmpresas);
    const QString bkp = pastas.arquivo(NomeBackupEmpresas);

    if (tabela.emEdicao())
        tabela.cancela();
    tabela.esvazia();
    if (!tabela.existeIndice(indiceID)) {
        DefinicaoIndice d;
        d.nome = indiceID;
        d.campos = QStringList{QStringLiteral("ID")};
        d.descendente = true;
        tabela.adicionaIndice(d);
    }
    tabela.defineIndiceAtual(indiceID);

    // An empty or missing company file is restored from the backup. The
    // copy is atomic; when it cannot be made the backup is read directly.
    QString origem = txt;
    const qint64 tamanhoTxt = xFileSize(txt);
    if (tamanhoTxt <= 0 && xFileSize(bkp) >= 0) {
        QByteArray copia;
        QString erro;
        if (leArquivo(bkp, copia, erro)) {
            if (!gravaArquivoSeguro(txt, copia, &erro))
                origem = bkp;
            r.backupRestaurado = true;
        }
    }
    // No company file: an empty register.
    if (xFileSize(origem) < 0)
        return r;

    QByteArray dados;
    if (!leArquivo(origem, dados, r.erro)) {
        r.ok = false;
        // The register starts empty. Reading leaves the file where it is;
        // the first save keeps it aside, whole, under another name.
        if (origem == txt && xFileSize(txt) > kMaximoArquivoEmpresas)
            r.erro += QStringLiteral(" Ele será guardado como ") + QFileInfo(nomeGuardado(txt)).fileName()
                      + QStringLiteral(" quando o cadastro for gravado.");
        return r;
    }
    const QStringList linhas = divideLinhas(semCaracteresDeControle(decodificaTexto(dados)));
    if (linhas.isEmpty())
        return r;

    // Columns: the header, then the visible fields it lacks.
    QStringList colunas = valoresDaLinha(linhas.first());
    for (QString &c : colunas)
        c = c.trimmed();
    for (const Campo &campo : tabela.campos()) {
        if (!campo.visivel)
            continue;
        const bool presente = std::any_of(colunas.cbegin(), colunas.cend(), [&](const QString &c) {
            return c.compare(campo.nome, Qt::CaseInsensitive) == 0;
        });
        if (!presente)
            colunas << campo.nome;
    }
    r.colunas = colunas;

    std::vector<int> indices;
    indices.reserve(size_t(colunas.size()));
    for (const QString &c : colunas)
        indices.push_back(c.isEmpty() ? -1 : tabela.indiceCampo(c));

    // The records, one a line.
    {
        Tabela::Carga carga(tabela, int(linhas.size()) - 1);
        for (int n = 1; n < linhas.size(); ++n) {
            const QString &linha = linhas.at(n);
            if (linha.trimmed().isEmpty())
                continue;
            const QStringList valores = valoresDaLinha(linha);
            carga.novaLinha();
            for (int k = 0; k < int(indices.size()); ++k) {
                const int campo = indices[size_t(k)];
                if (campo < 0)
                    continue;
                const QString valor = k < valores.size() ? valores.at(k) : QString();
                const TipoCampo tipo = tabela.campo(campo).tipo;
                if (tipo == TipoCampo::Texto) {
                    carga.defineTexto(campo, valor);
                } else if (valor.trimmed().isEmpty()) {
                    carga.defineNulo(campo);
                } else if (!carga.defineTextoConvertido(campo, valor.trimmed())) {
                    carga.defineNulo(campo);
                    ++r.valoresIlegiveis;
                }
            }
            ++r.registros;
        }
    }

    // MaiorID; the first record is current.
    r.maiorID = RetornaMaiorID(tabela);
    tabela.primeiro();
    return r;
}

bool RecuperaBackupEmpresa(AmbienteEmpresas s)
{
    const bool ativas = s.ConsiderarProcedimento;
    s.defineConsiderarProcedimento(false);
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(s.dm.cdsEmpresas, s.pastas);
    s.defineConsiderarProcedimento(ativas);
    s.MaiorID = r.maiorID;
    s.Empresa.Quantidade = s.dm.cdsEmpresas.quantidadeTotal();
    s.Empresa.Selecionada = false;
    s.ParametrosEstoque.ArquivoEmpresa_txt = s.pastas.arquivo(NomeArquivoEmpresas);
    if (!r.ok)
        s.ui().mensagem(r.erro, QString(), TipoMensagem::Erro);
    return r.ok;
}

int RetornaMaiorID(const Tabela &tabela)
{
    const int campo = tabela.indiceCampo(QStringLiteral("ID"));
    if (campo < 0)
        return 0;
    qint64 maior = 0;
    for (int i = 0; i < tabela.quantidadeTotal(); ++i)
        maior = std::max(maior, tabela.registroArmazenado(i).inteiro(campo));
    return int(maior);
}

QString ValorArquivoEmpresas(const QString &valor)
{
    QString v = valor;
    for (QChar &c : v)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return v;
}

QStringList LinhasArquivoEmpresas(const Tabela &tabela)
{
    QStringList linhas;
    const int nCampos = tabela.quantidadeCampos();
    QString cabecalho;
    for (int c = 0; c < nCampos; ++c)
        cabecalho += tabela.campo(c).nome + QLatin1Char('|');
    linhas << cabecalho;

    // ID descending, ties (and null IDs, last) in insertion order.
    const int campoID = tabela.indiceCampo(QStringLiteral("ID"));
    std::vector<Registro> registros;
    registros.reserve(size_t(tabela.quantidadeTotal()));
    for (int i = 0; i < tabela.quantidadeTotal(); ++i)
        registros.push_back(tabela.registroArmazenado(i));
    if (campoID >= 0) {
        std::stable_sort(registros.begin(), registros.end(), [campoID](const Registro &a, const Registro &b) {
            const bool na = a.nulo(campoID), nb = b.nulo(campoID);
            if (na || nb)
                return !na && nb;
            return a.inteiro(campoID) > b.inteiro(campoID);
        });
    }
    for (const Registro &reg : registros) {
        QString linha;
        for (int c = 0; c < nCampos; ++c)
            linha += ValorArquivoEmpresas(reg.texto(c)) + QLatin1Char('|');
        linhas << linha;
    }
    return linhas;
}

QByteArray ConteudoArquivoEmpresas(const QStringList &linhas)
{
    bool tudo = true;
    QByteArray bytes = codificaLinhasWindows1252(linhas, &tudo);
    if (tudo)
        return bytes;
    // A character Windows-1252 lacks: UTF-8, which the reader also accepts.
    bytes.clear();
    for (const QString &l : linhas)
        bytes += l.toUtf8() + "\r\n";
    return bytes;
}

namespace {

bool gravaCompanhia(Tabela &tabela, const Pastas &pastas, bool comBackup, QString *erro)
{
    const EscritaCompartilhada umEscritorPorVez;
    if (tabela.emEdicao())
        tabela.cancela();
    const QByteArray conteudo = ConteudoArquivoEmpresas(LinhasArquivoEmpresas(tabela));
    QString e;
    // A file too large to be a register (it could not be read) is not
    // replaced: it is kept aside, whole, before the new one is written.
    const QString txt = pastas.arquivo(NomeArquivoEmpresas);
    if (xFileSize(txt) > kMaximoArquivoEmpresas) {
        const QString guardado = nomeGuardado(txt);
        if (!QFile::rename(txt, guardado)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível guardar o arquivo ") + txt + QStringLiteral(" como ")
                        + QFileInfo(guardado).fileName() + QStringLiteral("; o cadastro não foi gravado.");
            return false;
        }
    }
    if (!gravaArquivoSeguro(txt, conteudo, &e)) {
        if (erro)
            *erro = e;
        return false;
    }
    tabela.defineTag(0);
    if (comBackup) {
        const QString bkp = pastas.arquivo(NomeBackupEmpresas);
        const qint64 tamanho = xFileSize(bkp);
        if (tamanho < 0 || tamanho < qint64(conteudo.size())) {
            if (!gravaArquivoSeguro(bkp, conteudo, &e) && erro)
                *erro = e;
        }
    }
    return true;
}

} // namespace

bool GravaArquivoEmpresas(Tabela &tabela, const Pastas &pastas, QString *erro)
{
    if (erro)
        erro->clear();
    return gravaCompanhia(tabela, pastas, true, erro);
}

bool RegravaArquivoEmpresas(Tabela &tabela, const Pastas &pastas, QString *erro)
{
    if (erro)
        erro->clear();
    return gravaCompanhia(tabela, pastas, false, erro);
}

bool GravaArquivoEmpresas(AmbienteEmpresas s)
{
    Tabela &t = s.dm.cdsEmpresas;
    if (t.tag() <= 0)
        return true;
    QString erro;
    const bool ok = GravaArquivoEmpresas(t, s.pastas, &erro);
    if (!erro.isEmpty())
        s.ui().mensagem(erro, QString(), TipoMensagem::Erro);
    return ok;
}

QString CaracteresInvalidosEmpresa(const Tabela &tabela)
{
    QString mensagens;
    if (tabela.vazia() && !tabela.emEdicao())
        return mensagens;
    for (int c = 0; c < tabela.quantidadeCampos(); ++c) {
        const Campo &campo = tabela.campo(c);
        if (campo.tipo != TipoCampo::Texto)
            continue;
        const QString v = tabela.texto(c);
        const QString rotulo = campo.rotuloOuNome();
        if (v.contains(QLatin1Char('|')))
            mensagens += QStringLiteral("Campo ") + rotulo
                         + QStringLiteral(": o caractere \"|\" não é permitido!\n");
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')))
            mensagens += QStringLiteral("Campo ") + rotulo
                         + QStringLiteral(": quebras de linha não são permitidas!\n");
    }
    return mensagens;
}

} // namespace quorvel
