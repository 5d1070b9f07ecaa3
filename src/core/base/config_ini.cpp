/*
 * Reads and rewrites single values of an INI settings file, with no caching. Every read loads the
 * whole file through leLinhas, splits it into lines and uses localiza to find the first matching
 * section and key. Every write repeats that load under EscritaCompartilhada, edits the line list
 * in place and hands the re-encoded bytes to gravaArquivoSeguro. The typed readers and writers all
 * go through leValor and gravaTexto, converting with fixed formats. The named accessors bind a
 * section, key and default for each program setting, taking folder defaults from the stored
 * Pastas.
 */
#include "base/config_ini.h"

#include "util/codificacao.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace quorvel {

namespace {

// Section names used by the named accessors; the file may spell them in any case, since every
// comparison goes through mesmoNome.
const QString kPath = QStringLiteral("PATH");
const QString kParametros = QStringLiteral("PARAMETROS");
const QString kBool = QStringLiteral("BOOL");
const QString kUsuarios = QStringLiteral("USUARIOS");
const QString kSuporte = QStringLiteral("SUPORTE");

// Fixed formats that do not depend on the locale; leData parses only the first 10 characters,
// which is exactly the length of kFormatoData.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

bool mesmoNome(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a section line ("[nome]"), or nothing for other lines.
std::optional<QStringView> nomeDaSecao(QStringView linha)
{
    // A line counts as a header only when it starts with '[' after trimming. With no ']' the rest
    // of the line is the name, so "[PATH" names PATH. Text after ']' is ignored, and the name is
    // trimmed: "[ PATH ] x" gives "PATH".
    const QStringView t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype fecha = t.indexOf(QLatin1Char(']'));
    return (fecha < 0 ? t.mid(1) : t.mid(1, fecha - 1)).trimmed();
}

// The key of a "chave=valor" line, or nothing.
std::optional<QStringView> chaveDaLinha(QStringView linha)
{
    // Blank lines, ';' comments and headers have no key. A missing '=' (-1) or a leading '=' (0)
    // also gives nothing, so "=valor" is not a key line.
    const QStringView t = linha.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype igual = t.indexOf(QLatin1Char('='));
    if (igual <= 0)
        return std::nullopt;
    return t.left(igual).trimmed();
}

QString valorDaLinha(const QString &linha)
{
    // The value is everything after the first '='. It is trimmed before the quote check, so only
    // outermost quotes are removed: `Chave = "a b" ` gives `a b`. A value like `"abc'` keeps its
    // quotes because the ends differ, and a lone `"` is kept because its size is 1.
    QStringView v = QStringView(linha).mid(linha.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

// Indexes into the line list, filled by localiza; gravaTexto replaces, inserts or appends
// depending on which of them are set.
struct PosicaoChave
{
    qsizetype secao = -1;     // line of the section header, -1 if absent
    qsizetype fimSecao = -1;  // line after the section's last non-blank line
    qsizetype chave = -1;     // line of the key, -1 if absent
};

// Makes one pass over the lines. Before a match, only headers are examined; after it, fimSecao
// follows the last non-blank line (comments included), and the next header of any name ends the
// scan. Example: "[A]", "x=1", "", "[B]" searched for section A gives secao 0 and fimSecao 2, so a
// new key goes at index 2, ahead of the blank line.
PosicaoChave localiza(const QStringList &linhas, const QString &secao, const QString &chave)
{
    PosicaoChave p;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (const auto nome = nomeDaSecao(linhas.at(i))) {
            if (p.secao >= 0)
                break; // only the first section of that name counts
            if (mesmoNome(*nome, secao)) {
                p.secao = i;
                p.fimSecao = i + 1;
            }
            continue;
        }
        // Key lines outside the wanted section, including any before the first header, are never
        // matched.
        if (p.secao < 0)
            continue;
        if (!linhas.at(i).trimmed().isEmpty())
            p.fimSecao = i + 1;
        // Only the first matching key is recorded; later duplicates still extend fimSecao but are
        // neither read nor changed.
        if (p.chave < 0) {
            const auto k = chaveDaLinha(linhas.at(i));
            if (k && mesmoNome(*k, chave))
                p.chave = i;
        }
    }
    return p;
}

// Ausente is kept apart from Falha so that gravaTexto can create a missing file yet refuse to
// replace one it could not read.
enum class Leitura { Ok, Ausente, Falha };

Leitura leLinhas(const QString &caminho, QStringList &linhas, QString *motivo = nullptr)
{
    linhas.clear();
    // Checking existence first makes a missing file give Ausente with no lines, instead of an open
    // error.
    if (!QFileInfo::exists(caminho))
        return Leitura::Ausente;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (motivo)
            *motivo = DescricaoErroArquivo(f);
        return Leitura::Falha;
    }
    // A settings file holds a few dozen keys; anything this large is not
    // one, and is neither read into memory nor replaced.
    if (f.size() > (qint64(1) << 20)) {
        if (motivo)
            *motivo = QStringLiteral("arquivo grande demais (mais de 1 MB)");
        return Leitura::Falha;
    }
    const QByteArray bytes = f.readAll();
    // The error state is checked after readAll, because a failed read can still return a partial
    // buffer that would otherwise be parsed and later written back.
    if (f.error() != QFileDevice::NoError) {
        if (motivo)
            *motivo = DescricaoErroArquivo(f);
        return Leitura::Falha;
    }
    linhas = divideLinhas(decodificaTexto(bytes));
    return Leitura::Ok;
}

std::optional<QString> leValor(const QString &caminho, const QString &secao, const QString &chave)
{
    QStringList linhas;
    // Any outcome other than Ok, a read failure included, is treated like a missing key, so
    // readers fall back to their default without reporting the error.
    if (leLinhas(caminho, linhas) != Leitura::Ok)
        return std::nullopt;
    const PosicaoChave p = localiza(linhas, secao, chave);
    if (p.chave < 0)
        return std::nullopt;
    return valorDaLinha(linhas.at(p.chave));
}

QString semQuebras(QString s)
{
    // CR LF is replaced first so that a Windows break becomes one space, not two. Without this a
    // break would start a new line that reads back as another key or header.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

std::optional<int> inteiro(const QString &texto)
{
    bool ok = false;
    // Empty or non-numeric text, or a number outside the int range, yields nothing; " 42 " gives
    // 42 because of the trim.
    const int v = texto.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString comSeparadorFinal(const QString &pasta)
{
    // Converts to native separators and appends one when it is missing; empty text stays empty. On
    // Windows, "C:/x" becomes "C:\x\".
    QString p = QDir::toNativeSeparators(pasta);
    if (!p.isEmpty() && !p.endsWith(QDir::separator()))
        p += QDir::separator();
    return p;
}

bool pastaExiste(const QString &pasta)
{
    // Empty text counts as no folder, and a path that names a regular file fails too.
    return !pasta.isEmpty() && QFileInfo(pasta).isDir();
}

} // namespace

ConfigIni::ConfigIni(const Pastas &pastas)
    : ConfigIni(pastas.arquivo(QStringLiteral("CONFIG.ini")), pastas)
{
}

ConfigIni::ConfigIni(const QString &caminho, const Pastas &pastas)
    : m_caminho(caminho)
    , m_pastas(pastas)
{
}

// ------------------------------------------------------------- any key

QString ConfigIni::leTexto(const QString &secao, const QString &chave, const QString &padrao) const
{
    // A key that is present with an empty value returns empty text; only a missing file or key
    // gives padrao.
    return leValor(m_caminho, secao, chave).value_or(padrao);
}

int ConfigIni::leInteiro(const QString &secao, const QString &chave, int padrao) const
{
    const auto v = leValor(m_caminho, secao, chave);
    // A key holding non-integer text gives padrao, the same as a missing key.
    return v ? inteiro(*v).value_or(padrao) : padrao;
}

bool ConfigIni::leBooleano(const QString &secao, const QString &chave, bool padrao) const
{
    // The default is passed down as 1 or 0. Any other stored integer, negatives included, reads as
    // true: "2" gives true, while "abc" gives padrao.
    return leInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

QDate ConfigIni::leData(const QString &secao, const QString &chave, const QDate &padrao) const
{
    const auto v = leValor(m_caminho, secao, chave);
    if (!v)
        return padrao;
    // A stored date and time gives its date.
    const QDate d = QDate::fromString(v->left(10), kFormatoData);
    return d.isValid() ? d : padrao;
}

QDateTime ConfigIni::leDataHora(const QString &secao, const QString &chave, const QDateTime &padrao) const
{
    const auto v = leValor(m_caminho, secao, chave);
    if (!v)
        return padrao;
    // The format with seconds is tried before the one with minutes only. A date alone falls
    // through and becomes midnight of that day; any extra text makes all three parses fail and
    // gives padrao.
    for (const QString &formato : {kFormatoDataHora, QStringLiteral("dd/MM/yyyy HH:mm")}) {
        const QDateTime dh = QDateTime::fromString(*v, formato);
        if (dh.isValid())
            return dh;
    }
    const QDate d = QDate::fromString(*v, kFormatoData);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : padrao;
}

bool ConfigIni::existeChave(const QString &secao, const QString &chave) const
{
    return leValor(m_caminho, secao, chave).has_value();
}

ResultadoOperacao ConfigIni::gravaTexto(const QString &secao, const QString &chave, const QString &valor)
{
    // The file is read, changed and written as one step.
    const EscritaCompartilhada umEscritorPorVez;
    QStringList linhas;
    QString motivo;
    // Only Falha stops the write, and the message carries the path and motivo. With Ausente the
    // list is empty, so the key is appended under a new header and gravaArquivoSeguro creates the
    // file.
    if (leLinhas(m_caminho, linhas, &motivo) == Leitura::Falha)
        return ResultadoOperacao::falha(mensagemErroGravacao(m_caminho, motivo));
    const PosicaoChave p = localiza(linhas, secao, chave);
    const QString limpo = semQuebras(valor);
    if (p.chave >= 0) {
        // Keep the key as the file spells it.
        const QString nome = chaveDaLinha(linhas.at(p.chave))->toString();
        linhas[p.chave] = nome + QLatin1Char('=') + limpo;
    } else if (p.secao >= 0) {
        // Inserting at fimSecao puts the key after the section's last non-blank line, ahead of any
        // blank lines that separate it from the next section.
        linhas.insert(p.fimSecao, chave + QLatin1Char('=') + limpo);
    } else {
        // With no such section, the header and key are appended at the end with no blank line
        // before them.
        linhas << QLatin1Char('[') + secao + QLatin1Char(']') << chave + QLatin1Char('=') + limpo;
    }

    bool representavel = true;
    QByteArray bytes = codificaLinhasWindows1252(linhas, &representavel);
    if (!representavel)
        bytes = (linhas.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    return gravaArquivoSeguro(m_caminho, bytes);
}

ResultadoOperacao ConfigIni::gravaInteiro(const QString &secao, const QString &chave, int valor)
{
    return gravaTexto(secao, chave, QString::number(valor));
}

ResultadoOperacao ConfigIni::gravaBooleano(const QString &secao, const QString &chave, bool valor)
{
    return gravaTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

ResultadoOperacao ConfigIni::gravaData(const QString &secao, const QString &chave, const QDate &valor)
{
    // An invalid QDate turns into empty text, which leData later reads back as its default.
    return gravaTexto(secao, chave, valor.toString(kFormatoData));
}

ResultadoOperacao ConfigIni::gravaDataHora(const QString &secao, const QString &chave, const QDateTime &valor)
{
    // An invalid QDateTime is stored as empty text; DataProcessamento then reads it back as its
    // invalid default.
    return gravaTexto(secao, chave, valor.toString(kFormatoDataHora));
}

// ------------------------------------------------------------- [PATH]

QString ConfigIni::PathMOXPadrao()
{
#ifdef Q_OS_WIN
    // Ends with a separator, matching what gravaPathMOX stores.
    return QStringLiteral("C:\\TAVRO\\MOXTAVRO\\");
#else
    return QDir::homePath() + QStringLiteral("/TAVRO/MOXTAVRO/");
#endif
}

QString ConfigIni::PathMOX() const
{
    return leTexto(kPath, QStringLiteral("PathMOX"), PathMOXPadrao());
}

ResultadoOperacao ConfigIni::gravaPathMOX(const QString &pasta)
{
    // Only this folder writer normalizes separators; the other folder writers store the text
    // exactly as given.
    return gravaTexto(kPath, QStringLiteral("PathMOX"), comSeparadorFinal(pasta));
}

QString ConfigIni::PathImpCSV() const
{
    return leTexto(kPath, QStringLiteral("PathImpCSV"), m_pastas.DirCSV());
}

ResultadoOperacao ConfigIni::gravaPathImpCSV(const QString &pasta)
{
    return gravaTexto(kPath, QStringLiteral("PathImpCSV"), pasta);
}

QString ConfigIni::pastaInicialImpCSV() const
{
    const QString p = PathImpCSV();
    // Falls back when the stored path is empty, no longer exists or is not a directory.
    return pastaExiste(p) ? p : m_pastas.DirCSV();
}

QString ConfigIni::PathUsuarios() const
{
    return leTexto(kPath, QStringLiteral("PathUsuarios"), m_pastas.DirUsuarios());
}

ResultadoOperacao ConfigIni::gravaPathUsuarios(const QString &pasta)
{
    return gravaTexto(kPath, QStringLiteral("PathUsuarios"), pasta);
}

QString ConfigIni::pastaInicialUsuarios() const
{
    const QString p = PathUsuarios();
    // The fallback is DirXLS, while PathUsuarios itself defaults to DirUsuarios.
    return pastaExiste(p) ? p : m_pastas.DirXLS();
}

// ------------------------------------------------------------- [PARAMETROS]

int ConfigIni::PosListEmp() const
{
    return leInteiro(kParametros, QStringLiteral("PosListEmp"), 0);
}

ResultadoOperacao ConfigIni::gravaPosListEmp(int posicao)
{
    return gravaInteiro(kParametros, QStringLiteral("PosListEmp"), posicao);
}

QString ConfigIni::Selecionada() const
{
    return leTexto(kParametros, QStringLiteral("Selecionada"));
}

ResultadoOperacao ConfigIni::gravaSelecionada(const QString &inscricao)
{
    return gravaTexto(kParametros, QStringLiteral("Selecionada"), inscricao);
}

QDate ConfigIni::DataTabNCM() const
{
    // Because the default is today, a missing or unparsable value reads as the current date.
    return leData(kParametros, QStringLiteral("DataTabNCM"), QDate::currentDate());
}

ResultadoOperacao ConfigIni::gravaDataTabNCM(const QDate &data)
{
    return gravaData(kParametros, QStringLiteral("DataTabNCM"), data);
}

QDateTime ConfigIni::DataProcessamento() const
{
    // The null default lets callers tell "never recorded" apart from a real time by calling
    // isValid.
    return leDataHora(kParametros, QStringLiteral("DataProcessamento"), QDateTime());
}

ResultadoOperacao ConfigIni::gravaDataProcessamento(const QDateTime &quando)
{
    return gravaDataHora(kParametros, QStringLiteral("DataProcessamento"), quando);
}

QString ConfigIni::DirDescomp() const
{
    return leTexto(kParametros, QStringLiteral("DirDescomp"), m_pastas.DirZIB());
}

ResultadoOperacao ConfigIni::gravaDirDescomp(const QString &pasta)
{
    return gravaTexto(kParametros, QStringLiteral("DirDescomp"), pasta);
}

int ConfigIni::CamposEstruturais() const
{
    // Only a stored 1 gives 1; 2, -1, text or a missing key all give 0.
    return leInteiro(kParametros, QStringLiteral("CamposEstruturais"), 0) == 1 ? 1 : 0;
}

// ------------------------------------------------------------- [BOOL]

bool ConfigIni::DescTitulo() const
{
    return leBooleano(kBool, QStringLiteral("DescTitulo"), false);
}

ResultadoOperacao ConfigIni::gravaDescTitulo(bool descritivo)
{
    return gravaBooleano(kBool, QStringLiteral("DescTitulo"), descritivo);
}

// ------------------------------------------------------------- [USUARIOS], [SUPORTE]

QString ConfigIni::UsuarioMaster() const
{
    return leTexto(kUsuarios, QStringLiteral("Master"), QStringLiteral("gestor.st"));
}

QStringList ConfigIni::UsuariosEquipe() const
{
    QStringList r;
    // Reads keys Equipe1 to Equipe4, each with its own numbered default, so the list has four
    // entries even when the section is absent. This costs four separate file reads.
    for (int i = 1; i <= 4; ++i)
        r << leTexto(kUsuarios, QStringLiteral("Equipe") + QString::number(i),
                     QStringLiteral("analista") + QString::number(i));
    return r;
}

QString ConfigIni::PrefixoEquipe() const
{
    return leTexto(kUsuarios, QStringLiteral("PrefixoEquipe"), QStringLiteral("DITEC-"));
}

QString ConfigIni::UsuarioTeste() const
{
    return leTexto(kUsuarios, QStringLiteral("UsuarioTeste"), QStringLiteral("teste_st"));
}

QString ConfigIni::EmailSuporte() const
{
    return leTexto(kSuporte, QStringLiteral("Email"), QStringLiteral("suporte.st@tavro.qx.gov.br"));
}

} // namespace quorvel
