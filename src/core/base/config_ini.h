#pragma once

// The settings file "CONFIG.ini" in the application folder (`CONFIG_ST`).
//
// A Windows INI file read and written here by hand, one value per call and
// without caching: every read opens the file, every write rewrites it
// atomically (gravaArquivoSeguro), keeping the other sections and keys and
// their order. Section and key names are compared without regard to case
// ("PARAMETROS" and "Parametros" are one section); only the first section and
// the first key of a name count. Lines starting with ';' are comments. Values
// are trimmed, and a value enclosed in matching single or double quotes loses
// them, as the Windows profile functions do.
//
// Reading accepts UTF-8 and Windows-1252. Writing uses Windows-1252 with CR
// LF; when some text cannot be written in Windows-1252 (a folder name in
// another script) the file is written as UTF-8 instead, so nothing is lost.
// Line breaks inside a written value become spaces. A missing file or key
// gives the default; the file is created on the first write.
//
// Formats are fixed, never the regional settings: booleans "1"/"0" (reading
// takes any integer, not 0 = true), integers in decimal, dates "dd/mm/yyyy",
// date and time "dd/mm/yyyy hh:mm:ss".
//
// Keys of the program:
//   [PATH]       PathMOX, PathImpCSV, PathUsuarios
//   [PARAMETROS] PosListEmp, Selecionada, DataTabNCM, DataProcessamento,
//                DirDescomp, CamposEstruturais
//   [BOOL]       DescTitulo
//   [USUARIOS]   Master        user name of the "MASTER-" management entry
//                Equipe1..Equipe4  user names of the staff management entries
//                PrefixoEquipe staff prefix, a department abbreviation + "-"
//                UsuarioTeste  user whose documents carry the test environment
//                              (empty: nobody)
//   [SUPORTE]    Email         support address shown on the first run

#include "base/pastas.h"
#include "util/resultado.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorvel {

class ConfigIni
{
public:
    // Bound to pastas.arquivo("CONFIG.ini").
    explicit ConfigIni(const Pastas &pastas);
    // Bound to another file (tests, tools); `pastas` gives the folder defaults.
    ConfigIni(const QString &caminho, const Pastas &pastas);

    const QString &caminho() const { return m_caminho; }
    const Pastas &pastas() const { return m_pastas; }

    // ---- any key
    QString leTexto(const QString &secao, const QString &chave, const QString &padrao = QString()) const;
    int leInteiro(const QString &secao, const QString &chave, int padrao) const;
    bool leBooleano(const QString &secao, const QString &chave, bool padrao) const;
    QDate leData(const QString &secao, const QString &chave, const QDate &padrao) const;
    QDateTime leDataHora(const QString &secao, const QString &chave, const QDateTime &padrao) const;
    bool existeChave(const QString &secao, const QString &chave) const;

    // Writes give `ok` false and the Portuguese message in `erro` when the
    // file cannot be read back or written; the file is then left as it was.
    // Callers that only remember a preference may ignore the outcome.
    ResultadoOperacao gravaTexto(const QString &secao, const QString &chave, const QString &valor);
    ResultadoOperacao gravaInteiro(const QString &secao, const QString &chave, int valor);
    ResultadoOperacao gravaBooleano(const QString &secao, const QString &chave, bool valor);
    ResultadoOperacao gravaData(const QString &secao, const QString &chave, const QDate &valor);
    ResultadoOperacao gravaDataHora(const QString &secao, const QString &chave, const QDateTime &valor);

    // ---- [PATH]
    // Folder of the transmitter program, always with a trailing separator.
    QString PathMOX() const;
    ResultadoOperacao gravaPathMOX(const QString &pasta);
    // "C:\TAVRO\MOXTAVRO\" on Windows, <home>/TAVRO/MOXTAVRO/ elsewhere.
    static QString PathMOXPadrao();

    QString PathImpCSV() const; // default DirCSV
    ResultadoOperacao gravaPathImpCSV(const QString &pasta);
    // PathImpCSV when that folder still exists, else DirCSV.
    QString pastaInicialImpCSV() const;

    QString PathUsuarios() const; // default DirUsuarios
    ResultadoOperacao gravaPathUsuarios(const QString &pasta);
    // PathUsuarios when that folder still exists, else DirXLS.
    QString pastaInicialUsuarios() const;

    // ---- [PARAMETROS]
    int PosListEmp() const; // default 0
    ResultadoOperacao gravaPosListEmp(int posicao);
    QString Selecionada() const; // default ""
    ResultadoOperacao gravaSelecionada(const QString &inscricao);
    QDate DataTabNCM() const; // default today
    ResultadoOperacao gravaDataTabNCM(const QDate &data);
    QDateTime DataProcessamento() const; // default invalid
    ResultadoOperacao gravaDataProcessamento(const QDateTime &quando);
    QString DirDescomp() const; // default DirZIB
    ResultadoOperacao gravaDirDescomp(const QString &pasta);
    // 0 = "Descritivo", 1 = "Padrão estrutura de tabela"; other values give 0.
    int CamposEstruturais() const;

    // ---- [BOOL]
    bool DescTitulo() const; // default false
    ResultadoOperacao gravaDescTitulo(bool descritivo);

    // ---- [USUARIOS], [SUPORTE]
    QString UsuarioMaster() const;
    QStringList UsuariosEquipe() const; // always four entries
    QString PrefixoEquipe() const;
    QString UsuarioTeste() const;
    QString EmailSuporte() const;

private:
    QString m_caminho;
    Pastas m_pastas;
};

} // namespace quorvel
