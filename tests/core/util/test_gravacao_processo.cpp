// Saves interrupted by the end of the process, with real processes.
//
// The test program starts itself again as a child (the environment variable
// below tells the copy what to do instead of running tests). The child saves
// a large file over and over, alternating two contents, and reports each
// completed save on its output; the parent kills it with SIGKILL at a random
// moment of a save and checks that the file holds one whole content, never a
// mix, never nothing. A second kind of child saves under a file-size limit
// (RLIMIT_FSIZE, as a full disk behaves) and reports the error it got.

#include "base/arquivo_tabela.h"
#include "base/tabela.h"
#include "gtest_qt.h"
#include "media/compressao.h"
#include "pasta_temporaria.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace quorvel;

namespace {

// "<modo> <destino> [limite]": what the child does.
constexpr const char *VariavelFilho = "QUORVEL_TESTE_GRAVACAO_FILHO";
constexpr const char *FiltroFilho = "--gtest_filter=*GravacaoInterrompida*";

enum class Meio { Texto, Tabela, Zib };

const char *nomeMeio(Meio m)
{
    switch (m) {
    case Meio::Texto: return "texto";
    case Meio::Tabela: return "tabela";
    case Meio::Zib: return "zib";
    }
    return "";
}

Meio meioDoNome(const QString &nome)
{
    if (nome == QLatin1String("tabela"))
        return Meio::Tabela;
    if (nome == QLatin1String("zib"))
        return Meio::Zib;
    return Meio::Texto;
}

// A company file of some 4 MB in Windows-1252 with CR LF; the two variants
// differ on every line.
QByteArray textoEmpresas(int variante, int linhas = 30000)
{
    QStringList l;
    l.reserve(linhas);
    for (int i = 0; i < linhas; ++i) {
        l << QStringLiteral("%1|EMPRESA %2 COMÉRCIO DE AÇÚCAR E CAFÉ LTDA|%3|Rua São João, %4|"
                            "Centro|São Paulo|variante %5|%6|")
                 .arg(i, 13, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(qint64(i) * 7919 % 100000000000000, 14, 10, QLatin1Char('0'))
                 .arg(i % 977)
                 .arg(variante)
                 .arg(QString(40, QChar(u'A' + (i + variante) % 26)));
    }
    return codificaLinhasWindows1252(l);
}

void preencheTabela(Tabela &t, int variante, int linhas = 40000)
{
    t.adicionaCampo(Campo::texto(QStringLiteral("CD_NCM"), 8));
    t.adicionaCampo(Campo::texto(QStringLiteral("DS_NCM"), 300));
    t.adicionaCampo(Campo::flutuante(QStringLiteral("VR_UNITARIO")));
    t.adicionaCampo(Campo::inteiro(QStringLiteral("QT_ITENS")));
    Tabela::Carga carga(t, linhas);
    for (int i = 0; i < linhas; ++i) {
        carga.novaLinha();
        carga.defineTexto(0, QStringLiteral("%1").arg(i * 13 % 100000000, 8, 10, QLatin1Char('0')));
        carga.defineTexto(1, QStringLiteral("Descrição %1 da variante %2 — mercadorias diversas").arg(i).arg(variante));
        carga.defineReal(2, i * 0.25 + variante);
        carga.defineInteiro(3, qint64(i) * (variante + 1));
    }
}

QByteArray bytesTabela(int variante)
{
    Tabela t;
    preencheTabela(t, variante);
    return SerializaTabela(t);
}

// The sources of the two media contents, next to (not inside) the folder of
// the destination.
QString origemZib(const QString &destino, int variante)
{
    return QFileInfo(destino).absolutePath() + QStringLiteral("/../origem") + QString::number(variante)
           + QStringLiteral(".xml");
}

// One save of content `variante` (0 or 1) to `destino`.
ResultadoOperacao grava(Meio meio, const QString &destino, int variante)
{
    switch (meio) {
    case Meio::Texto:
        return gravaArquivoSeguro(destino, textoEmpresas(variante));
    case Meio::Tabela: {
        Tabela t;
        preencheTabela(t, variante);
        return GravaArquivoTabela(t, destino);
    }
    case Meio::Zib:
        try {
            Comprimir(origemZib(destino, variante), destino);
            return ResultadoOperacao::sucesso();
        } catch (const ErroMidia &e) {
            return ResultadoOperacao::falha(e.mensagem());
        }
    }
    return ResultadoOperacao();
}

void linha(const QByteArray &texto)
{
    const QByteArray l = texto + '\n';
    if (::write(STDOUT_FILENO, l.constData(), size_t(l.size())) < 0)
        std::_Exit(4);
}

// ---- the child

[[noreturn]] void executaFilho(const QStringList &args)
{
    const Meio meio = meioDoNome(args.value(0));
    const QString destino = args.value(1);
    if (args.size() > 2) {
        // A full disk: no file may grow beyond the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        r.rlim_cur = rlim_t(args.at(2).toLongLong());
        r.rlim_max = RLIM_INFINITY;
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            std::_Exit(5);
        const ResultadoOperacao feita = grava(meio, destino, 1);
        linha(QByteArrayLiteral("resultado:") + (feita.ok ? "gravou" : "falhou") + ':' + feita.erro.toUtf8());
        std::_Exit(0);
    }
    linha("pronto");
    for (int i = 1;; ++i) {
        const ResultadoOperacao r = grava(meio, destino, i % 2);
        if (!r) {
            linha("erro:" + r.erro.toUtf8());
            std::_Exit(3);
        }
        linha("gravou");
    }
}

class AmbienteFilho : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray pedido = qgetenv(VariavelFilho);
        if (!pedido.isEmpty())
            executaFilho(QString::fromUtf8(pedido).split(QLatin1Char('\t')));
    }
};

[[maybe_unused]] const auto *const registroAmbiente = ::testing::AddGlobalTestEnvironment(new AmbienteFilho);

// ---- the parent

class Filho
{
public:
    explicit Filho(const QStringList &args)
    {
        int canal[2];
        if (pipe(canal) != 0)
            return;
        const std::string pedido = std::string(VariavelFilho) + '=' + args.join(QLatin1Char('\t')).toStdString();
        std::vector<char *> ambiente;
        for (char **e = environ; *e; ++e) {
            if (std::strncmp(*e, VariavelFilho, std::strlen(VariavelFilho)) != 0)
                ambiente.push_back(*e);
        }
        ambiente.push_back(const_cast<char *>(pedido.c_str()));
        ambiente.push_back(nullptr);

        const std::string programa = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
        char *argv[] = {const_cast<char *>(programa.c_str()), const_cast<char *>(FiltroFilho), nullptr};
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&acoes, canal[0]);
        if (posix_spawn(&m_pid, programa.c_str(), &acoes, nullptr, argv, ambiente.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&acoes);
        ::close(canal[1]);
        m_leitura = canal[0];
    }

    ~Filho()
    {
        mata();
        if (m_leitura >= 0)
            ::close(m_leitura);
    }

    bool iniciou() const { return m_pid > 0; }

    // The next line of the child's output; nothing at its end.
    std::optional<QByteArray> proximaLinha()
    {
        for (;;) {
            const qsizetype fim = m_buffer.indexOf('\n');
            if (fim >= 0) {
                const QByteArray l = m_buffer.left(fim);
                m_buffer.remove(0, fim + 1);
                return l;
            }
            char bloco[4096];
            const ssize_t n = ::read(m_leitura, bloco, sizeof bloco);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(bloco, qsizetype(n));
        }
    }

    // The next report of the child, skipping what gtest writes; empty when
    // the child ended without one.
    QByteArray proximoRelato()
    {
        for (;;) {
            const auto l = proximaLinha();
            if (!l)
                return QByteArray();
            if (*l == "pronto" || *l == "gravou" || l->startsWith("erro:") || l->startsWith("resultado:"))
                return *l;
        }
    }

    // Kills the child and returns its wait status.
    int mata()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGKILL);
        return espera();
    }

    int espera()
    {
        if (m_pid > 0) {
            while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_leitura = -1;
    int m_status = 0;
    QByteArray m_buffer;
};

QByteArray resumo(const QByteArray &dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

QByteArray resumoDoArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(ausente)");
    return resumo(f.readAll());
}

// The two contents of the destination as bytes, for each way of saving.
struct Conteudos
{
    QByteArray variante[2];
};

Conteudos conteudosEsperados(Meio meio, const QString &destino)
{
    Conteudos c;
    for (int v = 0; v < 2; ++v) {
        switch (meio) {
        case Meio::Texto: c.variante[v] = textoEmpresas(v); break;
        case Meio::Tabela: c.variante[v] = bytesTabela(v); break;
        case Meio::Zib: {
            QFile origem(origemZib(destino, v));
            if (origem.open(QIODevice::ReadOnly))
                c.variante[v] = ComprimirDados(origem.readAll());
            break;
        }
        }
    }
    return c;
}

// Files in the folder of `destino` other than the destination itself.
QStringList sobras(const QString &destino)
{
    QStringList r = QDir(QFileInfo(destino).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    r.removeAll(QFileInfo(destino).fileName());
    return r;
}

// The file a save of `meio` writes, in its own folder of `tmp` (empty when
// the folder cannot be made); a .zib also gets its two source documents.
QString preparaDestino(const teste::PastaTemporaria &tmp, Meio meio)
{
    if (!QDir(tmp.caminho()).mkpath(QStringLiteral("destino")))
        return {};
    if (meio == Meio::Zib) {
        // Texts with some variety, so that compressing takes a while.
        for (int v = 0; v < 2; ++v)
            tmp.escreve(QStringLiteral("origem%1.xml").arg(v), textoEmpresas(v, 60000));
    }
    return tmp.arquivo(QStringLiteral("destino/") + (meio == Meio::Texto    ? "Empresas.txt"
                                                     : meio == Meio::Tabela ? "TabNCM.bin"
                                                                            : "midia.zib"));
}

class GravacaoInterrompida : public ::testing::TestWithParam<Meio>
{
};

TEST_P(GravacaoInterrompida, ArquivoFicaComUmConteudoInteiroAposSigkill)
{
    const Meio meio = GetParam();
    teste::PastaTemporaria tmp;
    const QString destino = preparaDestino(tmp, meio);
    ASSERT_FALSE(destino.isEmpty());
    const Conteudos esperados = conteudosEsperados(meio, destino);
    const QByteArray resumos[2] = {resumo(esperados.variante[0]), resumo(esperados.variante[1])};
    ASSERT_NE(resumos[0], resumos[1]);
    const ResultadoOperacao primeira = grava(meio, destino, 0);
    ASSERT_TRUE(primeira) << primeira.erro.toStdString();
    ASSERT_EQ(resumoDoArquivo(destino), resumos[0]);

    std::mt19937 aleatorio(20240305u + unsigned(meio));
    constexpr int Mortes = 30;
    int vistos[2] = {0, 0};
    double duracaoSave = 0; // seconds of one save, as the child reports them
    for (int morte = 0; morte < Mortes; ++morte) {
        SCOPED_TRACE(morte);
        Filho filho({QLatin1String(nomeMeio(meio)), destino});
        ASSERT_TRUE(filho.iniciou());
        ASSERT_EQ(filho.proximoRelato(), "pronto");
        // Let a few saves complete (0 to 2), then kill at a random point of
        // the next one.
        const int salvas = int(aleatorio() % 3);
        auto antes = std::chrono::steady_clock::now();
        for (int i = 0; i < salvas; ++i) {
            const QByteArray r = filho.proximoRelato();
            ASSERT_EQ(r, "gravou");
            const auto agora = std::chrono::steady_clock::now();
            duracaoSave = std::chrono::duration<double>(agora - antes).count();
            antes = agora;
        }
        const double janela = duracaoSave > 0 ? duracaoSave * 1.2 : 0.05;
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::uniform_real_distribution<double>(0, janela)(aleatorio)));
        const int status = filho.mata();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const QByteArray obtido = resumoDoArquivo(destino);
        const int qual = obtido == resumos[0] ? 0 : obtido == resumos[1] ? 1 : -1;
        ASSERT_NE(qual, -1) << "conteúdo misturado, vazio ou ausente: " << QFileInfo(destino).size()
                            << " bytes";
        ++vistos[qual];
    }
    // Whatever QSaveFile could not remove after a kill carries the
    // destination's name and a random suffix; nothing else is left behind.
    const QStringList resto = sobras(destino);
    const QRegularExpression temporario(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(destino).fileName())
                                        + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    EXPECT_LE(resto.size(), Mortes) << resto.join(QLatin1Char(' ')).toStdString();
    for (const QString &n : resto)
        EXPECT_TRUE(temporario.match(n).hasMatch()) << n.toStdString();
    std::printf("[          ] %s: %d mortes, conteúdo antigo/novo %d/%d, temporários deixados %d\n",
                nomeMeio(meio), Mortes, vistos[0], vistos[1], int(resto.size()));
}

INSTANTIATE_TEST_SUITE_P(Meios, GravacaoInterrompida, ::testing::Values(Meio::Texto, Meio::Tabela, Meio::Zib),
                         [](const ::testing::TestParamInfo<Meio> &i) { return std::string(nomeMeio(i.param)); });

// A full disk (the file-size limit) while saving: a clear error, the previous
// file intact and no temporary file left.
class GravacaoDiscoCheio : public ::testing::TestWithParam<Meio>
{
};

TEST_P(GravacaoDiscoCheio, FalhaComMensagemEPreservaOArquivoAnterior)
{
    const Meio meio = GetParam();
    teste::PastaTemporaria tmp;
    const QString destino = preparaDestino(tmp, meio);
    ASSERT_FALSE(destino.isEmpty());
    // The previous file: small, well under the limit.
    QByteArray anterior;
    switch (meio) {
    case Meio::Texto: anterior = textoEmpresas(0, 10); break;
    case Meio::Tabela: {
        Tabela t;
        preencheTabela(t, 0, 10);
        anterior = SerializaTabela(t);
        break;
    }
    case Meio::Zib: anterior = ComprimirDados("<documento/>"); break;
    }
    tmp.escreve(QStringLiteral("destino/") + QFileInfo(destino).fileName(), anterior);

    constexpr qint64 Limite = 256 * 1024; // the new contents are several MB
    Filho filho({QLatin1String(nomeMeio(meio)), destino, QString::number(Limite)});
    ASSERT_TRUE(filho.iniciou());
    const QByteArray relato = filho.proximoRelato();
    const int status = filho.espera();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const QString esperado = QStringLiteral("resultado:falhou:Não foi possível gravar o arquivo ")
                             + QDir::toNativeSeparators(destino) + QStringLiteral(": ");
    EXPECT_TRUE(QString::fromUtf8(relato).startsWith(esperado)) << relato.toStdString();
    EXPECT_GT(relato.size(), esperado.toUtf8().size()) << "sem o motivo";
    EXPECT_EQ(resumoDoArquivo(destino), resumo(anterior));
    EXPECT_EQ(sobras(destino), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Meios, GravacaoDiscoCheio, ::testing::Values(Meio::Texto, Meio::Tabela, Meio::Zib),
                         [](const ::testing::TestParamInfo<Meio> &i) { return std::string(nomeMeio(i.param)); });

} // namespace

#endif // Q_OS_UNIX
