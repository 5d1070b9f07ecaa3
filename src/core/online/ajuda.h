#pragma once

#include "online/download.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace quorvel {

class Interacao;
struct EnderecosOnline;

// Opens a document or an address the way the desktop does (default browser,
// PDF viewer). Returns false when nothing could open it. Injectable so tests
// and the command line can observe or refuse it.
using AbridorEndereco = std::function<bool(const QUrl &)>;
// QDesktopServices::openUrl (needs a QGuiApplication).
AbridorEndereco AbridorPadrao();

// --- Help document --------------------------------------------------------

// The texts in this header are UTF-8: take them with QString::fromUtf8.
inline constexpr const char *NomeArquivoAjuda = "ajuda_quorvel.pdf";
// Largest help document accepted from the site.
inline constexpr qint64 TamanhoMaximoAjuda = qint64(64) << 20;
inline constexpr const char *TextoBotaoAjuda = "&Ajuda ";
inline constexpr const char *DicaBotaoAjuda = "Ajuda operacional geral";

QString UrlAjuda(const EnderecosOnline &enderecos);

// The help button: with a connection, shows "Fazendo download do arquivo de
// ajuda. Aguarde...", downloads the help document into `dirCorrente` and opens
// it. Without a connection, or when the download fails, is not a PDF or
// cannot be opened, shows "Não foi possível realizar o download do arquivo de
// ajuda!". The status line is cleared at the end. Returns true when opened.
bool AbreAjuda(const QString &dirCorrente, const EnderecosOnline &enderecos, bool conectado,
               Interacao &interacao, const AbridorEndereco &abre,
               const OpcoesDownload &opcoes = OpcoesDownload());

// --- Links of the main menu ---------------------------------------------

inline constexpr const char *MenuLinks = "&Links";
inline constexpr const char *MenuResolucoes = "Resoluções";
inline constexpr const char *MenuSobre = "&Sobre";

struct LinkWeb
{
    QString grupo;     // submenu ("Resoluções") or empty for the menu itself
    QString nome;      // the menu entry's text
    QString endereco;
    bool oculto = false;
};

// In menu order: "4855/2015" and "5029/2017" (under "Resoluções"),
// "Aplicativo - Página de Ajuda e Instalação", "MOXTAVRO - Transmissor
// Eletrônico de Dados " and the hidden "Obter ou alterar senha do KELDA".
QList<LinkWeb> LinksWeb(const EnderecosOnline &enderecos);

// A menu link: status "Carregando página. Aguarde...", then, when connected,
// opens the address, otherwise shows "Sem conexão com a internet no
// momento!". The status is cleared at the end (the window disables the entry
// meanwhile). Returns true when the address was opened.
bool AbreLink(const QString &endereco, bool conectado, Interacao &interacao, const AbridorEndereco &abre);

// --- HTTP status reference button ----------------------------------------

inline constexpr const char *DicaBotaoStatusHttp = "Mensagens retornadas de servidor HTTP";

// Opens the reference page on HTTP status codes, or, without a connection,
// shows "Dispositivo sem conexão com a internet no momento!..."; the window
// disables the button meanwhile.
bool AbrePaginaStatusHttp(const EnderecosOnline &enderecos, bool conectado, Interacao &interacao,
                          const AbridorEndereco &abre);

} // namespace quorvel
