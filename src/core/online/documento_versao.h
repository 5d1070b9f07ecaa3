#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

struct EnderecosOnline;

// The version document the authority publishes. Despite its extension it is
// XML: under the document element, one element per program, named after the
// program's file name in lower case without ".exe":
//
//   <parametros>
//     <quorvel>
//       <arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao>
//       <versaoAtual>3.0.1.7</versaoAtual>
//       <mensagemPre>...</mensagemPre>
//       <exibirMsgPre>S</exibirMsgPre>
//       <permitirVersaoAnterior>N</permitirVersaoAnterior>
//       <sha256ArquivoInstalacao>64 hex digits</sha256ArquivoInstalacao>
//     </quorvel>
//   </parametros>
//
// `sha256ArquivoInstalacao` (the SHA-256 of the installer) is optional for
// reading; without it, or with a malformed value, the installer is never run.
inline constexpr const char *NomeArquivoVersao = "parametros_Apuracoes_ST.txt";
inline constexpr const char *NomeProgramaVersao = "quorvel";

struct DocumentoVersao
{
    QString arquivoInstalacao;   // a plain file name (checked by NomeInstaladorSeguro)
    QString versaoAtual;         // "3.0.1.7"
    QString mensagemPre;
    bool exibirMsgPre = false;   // exibirMsgPre == "S"
    bool permitirVersaoAnterior = false;  // read; nothing depends on it
    QByteArray sha256Instalacao; // 64 lower-case hex digits, or empty
};

// Parses the document and takes the element of `nomePrograma`. Nothing when
// the text is not XML, the element is missing, `versaoAtual` is empty or the
// installer name is not a plain file name.
std::optional<DocumentoVersao> LeDocumentoVersao(const QByteArray &conteudo,
                                                 const QString &nomePrograma = QLatin1String(NomeProgramaVersao));

// A file name without folders, drive, ".." or unusual characters, so that it
// stays inside the application folder and in the site's folder.
bool NomeInstaladorSeguro(const QString &nome);

QString UrlDocumentoVersao(const EnderecosOnline &enderecos);
QString UrlInstalador(const EnderecosOnline &enderecos, const QString &arquivoInstalacao);

// The version check's comparison: the versions without their points, compared
// as text ("3017" > "3016").
bool VersaoOfertadaMaior(const QString &ofertada, const QString &propria);

} // namespace quorvel
