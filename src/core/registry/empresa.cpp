/*
 * Gives name-based access to the text members of TEmpresa through a table of member pointers and
 * widths. Lookups scan the table in order, ignoring case; largura, texto and define share that
 * lookup, and define cuts values to the member's width.
 */
#include "registry/empresa.h"


namespace quorvel {

namespace {

// largura 0 means the member is stored uncut.
struct MembroTexto
{
    const char *nome;
    QString TEmpresa::*membro;
    int largura;
};

// Table order sets the order of camposTexto; non-text members such as ID and VR_ALIQ_FEM are
// absent, so they cannot be reached by name.
const MembroTexto membros[] = {
    {"NM_ARQUIVO", &TEmpresa::NM_ARQUIVO, 60},
    {"FL_ORIGEMDADOS", &TEmpresa::FL_ORIGEMDADOS, 1},
    {"CD_IE", &TEmpresa::CD_IE, 13},
    {"FL_IE_UNICA", &TEmpresa::FL_IE_UNICA, 1},
    {"CD_CNPJ", &TEmpresa::CD_CNPJ, 14},
    {"NM_EMPRESA", &TEmpresa::NM_EMPRESA, 60},
    {"TP_INFORMANTE", &TEmpresa::TP_INFORMANTE, 50},
    {"NM_INFORMANTE", &TEmpresa::NM_INFORMANTE, 70},
    {"CD_DOCUMENTO", &TEmpresa::CD_DOCUMENTO, 14},
    {"DS_EMAIL", &TEmpresa::DS_EMAIL, 50},
    {"DS_TELEFONE", &TEmpresa::DS_TELEFONE, 15},
    {"DS_REGIME", &TEmpresa::DS_REGIME, 25},
    {"FL_REGIME", &TEmpresa::FL_REGIME, 1},
    {"DS_DATABASE", &TEmpresa::DS_DATABASE, 10},
    {"DS_DISPOSITIVO", &TEmpresa::DS_DISPOSITIVO, 40},
    {"NR_DISPOSITIVO", &TEmpresa::NR_DISPOSITIVO, 6},
    {"NR_DISPOSITIVO_ANO", &TEmpresa::NR_DISPOSITIVO_ANO, 4},
    {"FL_APURAR_FEM", &TEmpresa::FL_APURAR_FEM, 3},
    {"FL_SUBSTITUIR", &TEmpresa::FL_SUBSTITUIR, 1},
    {"FL_FINALIDADE", &TEmpresa::FL_FINALIDADE, 1},
    {"DS_FINALIDADE", &TEmpresa::DS_FINALIDADE, 60},
    {"FL_MODALIDADE", &TEmpresa::FL_MODALIDADE, 1},
    {"DS_MODALIDADE", &TEmpresa::DS_MODALIDADE, 60},
    {"FL_SUBMODALIDADE", &TEmpresa::FL_SUBMODALIDADE, 1},
    {"DS_SUBMODALIDADE", &TEmpresa::DS_SUBMODALIDADE, 70},
    {"FT_AGREGADOR_BC", &TEmpresa::FT_AGREGADOR_BC, 1},
    {"DS_MES_APURACAO", &TEmpresa::DS_MES_APURACAO, 6},
    {"DS_MES_RELV", &TEmpresa::DS_MES_RELV, 6},
    {"NR_NF_REST", &TEmpresa::NR_NF_REST, 45},
    {"NR_NF_PGTO", &TEmpresa::NR_NF_PGTO, 45},
    {"NR_NF_OP", &TEmpresa::NR_NF_OP, 45},
    {"CD_MD5", &TEmpresa::CD_MD5, 32},
    {"OrdemDados", &TEmpresa::OrdemDados, 0},
    {"VersaoDados", &TEmpresa::VersaoDados, 0},
};

const MembroTexto *procura(const QString &campo)
{
    // Case-insensitive, so "cd_ie" finds CD_IE; the scan is linear over the table.
    for (const MembroTexto &m : membros)
        if (campo.compare(QLatin1String(m.nome), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

} // namespace

int TEmpresa::largura(const QString &campo)
{
    const MembroTexto *m = procura(campo);
    // -1 marks an unknown name, kept apart from 0 for unbounded members.
    return m ? m->largura : -1;
}

QStringList TEmpresa::camposTexto()
{
    QStringList nomes;
    for (const MembroTexto &m : membros)
        nomes << QLatin1String(m.nome);
    return nomes;
}

QString *TEmpresa::texto(const QString &campo)
{
    const MembroTexto *m = procura(campo);
    // The pointer points into this object and is valid only while it lives.
    return m ? &(this->*(m->membro)) : nullptr;
}

const QString *TEmpresa::texto(const QString &campo) const
{
    const MembroTexto *m = procura(campo);
    return m ? &(this->*(m->membro)) : nullptr;
}

bool TEmpresa::define(const QString &campo, const QString &valor)
{
    const MembroTexto *m = procura(campo);
    if (!m)
        return false;
    // Example: a 15-character CD_IE keeps its first 13 characters; OrdemDados, width 0, keeps the
    // whole value.
    this->*(m->membro) = m->largura > 0 ? valor.left(m->largura) : valor;
    return true;
}

} // namespace quorvel
