#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorvel {

// Texts of the About window (TfSobre).
inline constexpr const char *TituloSobre = "Sobre o programa";

// The read-only text: the program title, the development credit and the
// support contact, one per line. The address is the one setting the
// first-run message also shows (ConfigIni::EmailSuporte).
QStringList TextoSobre(const QString &emailSuporte);

// "Versão: " + versao, followed by " - ß" while `hoje` is not after 31/12/2021.
QString RotuloVersaoSobre(const QString &versao, const QDate &hoje);
// The same for the running program and today's date.
QString RotuloVersaoSobre();

} // namespace quorvel
