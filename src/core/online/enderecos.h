#pragma once

#include <QString>

#include <functional>

namespace quorvel {

// The web addresses the program reaches. They are settings (section "ONLINE"
// of CONFIG.ini); only the paths below the authority's site are fixed by the
// program. Addresses are kept without a trailing "/".
struct EnderecosOnline
{
    QString site;               // the authority's web site
    QString portalContribuinte; // the authority's taxpayer portal
    QString portalServicos;     // this service's page on the state's public services portal
    QString portalFederal;      // the federal single-window portal
    QString paginaStatusHttp;   // public reference page on HTTP status codes, in Portuguese

    static EnderecosOnline padrao();

    // An address on the authority's site: `site` + `caminho` (which starts with "/").
    QString noSite(const QString &caminho) const;
    // The program's page on the authority's site (folder of the installer).
    QString paginaAplicativo() const;
};

// Reads and writes the addresses through an INI-like source, so the settings
// class is wired in one line:
//   LeEnderecosOnline([&](auto s, auto k, auto d) { return ini.le(s, k, d); });
// An empty or missing value gives the default.
using LeituraConfiguracao =
    std::function<QString(const QString &secao, const QString &chave, const QString &padrao)>;
using EscritaConfiguracao =
    std::function<void(const QString &secao, const QString &chave, const QString &valor)>;

EnderecosOnline LeEnderecosOnline(const LeituraConfiguracao &le);
void GravaEnderecosOnline(const EnderecosOnline &enderecos, const EscritaConfiguracao &grava);

// Section and keys.
inline constexpr const char *SecaoOnline = "ONLINE";
inline constexpr const char *ChaveSite = "Site";
inline constexpr const char *ChavePortalContribuinte = "PortalContribuinte";
inline constexpr const char *ChavePortalServicos = "PortalServicos";
inline constexpr const char *ChavePortalFederal = "PortalFederal";
inline constexpr const char *ChavePaginaStatusHttp = "PaginaStatusHttp";

// Fixed paths on the authority's site.
inline constexpr const char *CaminhoAplicativo = "/empresas/substituicao_tributaria/apuracao_estoque/";
inline constexpr const char *CaminhoArquivosAplicativo =
    "/empresas/substituicao_tributaria/apuracao_estoque/files/";

} // namespace quorvel
