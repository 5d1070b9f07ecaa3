/*
 * Supplies the program's web addresses: built-in defaults, paths joined onto the site, and reading
 * or writing them through caller-supplied INI accessors. Reading and writing walk the same key
 * table, and every value has its trailing slashes stripped in both directions.
 */
#include "online/enderecos.h"

namespace quorvel {

namespace {

QString semBarraFinal(QString endereco)
{
    endereco = endereco.trimmed();
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    return endereco;
}

// Pairs a key name with the member it fills, so adding an address takes one entry in the table
// below.
struct Chave
{
    const char *nome;
    QString EnderecosOnline::*membro;
};

const Chave chaves[] = {
    {ChaveSite, &EnderecosOnline::site},
    {ChavePortalContribuinte, &EnderecosOnline::portalContribuinte},
    {ChavePortalServicos, &EnderecosOnline::portalServicos},
    {ChavePortalFederal, &EnderecosOnline::portalFederal},
    {ChavePaginaStatusHttp, &EnderecosOnline::paginaStatusHttp},
};

} // namespace

EnderecosOnline EnderecosOnline::padrao()
{
    EnderecosOnline e;
    e.site = QStringLiteral("https://www.tavro.qx.gov.example");
    e.portalContribuinte = QStringLiteral("https://contribuinte.tavro.qx.gov.example");
    e.portalServicos = QStringLiteral("https://servicos.qx.gov.example/servicos/apuracao-estoque-st");
    e.portalFederal = QStringLiteral("https://portalunico.federal.gov.example");
    e.paginaStatusHttp = QStringLiteral("https://referencia-http.example/pt-BR/status");
    return e;
}

QString EnderecosOnline::noSite(const QString &caminho) const
{
    return semBarraFinal(site) + caminho;
}

QString EnderecosOnline::paginaAplicativo() const
{
    return noSite(QLatin1String(CaminhoAplicativo));
}

EnderecosOnline LeEnderecosOnline(const LeituraConfiguracao &le)
{
    const EnderecosOnline padroes = EnderecosOnline::padrao();
    EnderecosOnline e = padroes;
    const QString secao = QLatin1String(SecaoOnline);
    for (const Chave &c : chaves) {
        // Stripping happens before the emptiness test, so a value made only of blanks or slashes
        // also falls back to the default.
        const QString valor = semBarraFinal(le(secao, QLatin1String(c.nome), padroes.*c.membro));
        if (!valor.isEmpty())
            e.*c.membro = valor;
    }
    return e;
}

void GravaEnderecosOnline(const EnderecosOnline &enderecos, const EscritaConfiguracao &grava)
{
    const QString secao = QLatin1String(SecaoOnline);
    for (const Chave &c : chaves)
        grava(secao, QLatin1String(c.nome), semBarraFinal(enderecos.*c.membro));
}

} // namespace quorvel
