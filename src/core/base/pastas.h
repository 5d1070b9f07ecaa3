#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The application folder and the working folders below it.
//
// `DirCorrente` is the folder of the program file, unless the command line
// (--dir) or the environment variable QUORVEL_DIR names another, or the
// program's folder is not writable or the program is installed from the
// package (then the user's data folder, the same for every front end).
// It always ends with a "/". The working folders are held without a trailing
// separator.
class Pastas
{
public:
    Pastas() = default;
    explicit Pastas(const QString &dirCorrente);

    // Decides the application folder. `dirOpcao` is the --dir value (may be
    // empty); `dirPrograma` the folder of the program file.
    static QString resolveDirCorrente(const QString &dirOpcao, const QString &dirPrograma);

    // True for a program installed from the package: it sits in PREFIX/bin
    // and its shipped files in PREFIX/share/quorvel. Such a program never
    // keeps data in its own folder and never looks into a build tree.
    static bool programaInstalado(const QString &dirPrograma);
    // PREFIX/share/quorvel beside an installed program (shipped tables);
    // empty when the program is not installed.
    static QString pastaRecursosInstalados(const QString &dirPrograma);
    // The user's data folder, "Quorvel" in $XDG_DATA_HOME (by default
    // ~/.local/share/Quorvel), whichever front end asks.
    static QString pastaDadosDoUsuario();

    const QString &DirCorrente() const { return m_dirCorrente; }
    QString DirUsuarios() const { return m_dirCorrente + QLatin1String("Arquivos_Usuarios"); }
    QString DirXML() const { return m_dirCorrente + QLatin1String("Arquivos_XML"); }
    QString DirXLS() const { return m_dirCorrente + QLatin1String("Arquivos_XLS"); }
    QString DirCSV() const { return m_dirCorrente + QLatin1String("Arquivos_CSV"); }
    QString DirZIB() const { return m_dirCorrente + QLatin1String("Arquivos_ZIB"); }
    QString DirTXT() const { return m_dirCorrente + QLatin1String("Arquivos_TXT"); }
    QString DirBIN() const { return m_dirCorrente + QLatin1String("Arquivos_BIN"); }

    // A file directly in the application folder ("CONFIG.ini", "Empresas.txt").
    QString arquivo(const QString &nome) const { return m_dirCorrente + nome; }

    // The seven working folder names in the order the migration copies them.
    static QStringList nomesDasPastasDeTrabalho();

    // Creates, with all missing parents, Arquivos_Usuarios, Arquivos_XLS,
    // Arquivos_CSV, Arquivos_XML, Arquivos_ZIB and Arquivos_BIN, in that
    // order. Arquivos_TXT is named but never created. Returns false if one of
    // them could not be created.
    bool CriaDiretorios() const;

private:
    QString m_dirCorrente;
};

} // namespace quorvel
