/*
 * Test helpers that save and load NCM rows as UTF-8 text, build rows from literal pairs, and give
 * the two nomenclature fixture paths.
 */
#pragma once

// Helpers shared by the NCM tests: a plain text stand-in for the binary table
// form (one "code|description" line per row) and the fixture paths.

#include "pasta_temporaria.h"
#include "tables/linha_ncm.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace quorvel::teste {

// Writes only codigo and descricao, so cest and fem are lost on a round trip. QSaveFile replaces
// the target only when commit succeeds, so a failed write leaves the previous file in place.
inline bool salvaLinhasTexto(const LinhasNcm &tabela, const QString &caminho)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const auto &l : tabela)
        f.write((l.codigo + QLatin1Char('|') + l.descricao + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

inline bool carregaLinhasTexto(const QString &caminho, LinhasNcm &tabela)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // SkipEmptyParts drops the empty piece after the final newline. Rows are appended to whatever
    // tabela already holds, and a line without a bar stops the load with false after earlier rows
    // were added.
    for (const QString &linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int p = static_cast<int>(linha.indexOf(QLatin1Char('|')));
        if (p < 0)
            return false;
        // Splits at the first bar, so "22030000|A|B" gives code 22030000 and description "A|B".
        tabela.push_back({linha.left(p), linha.mid(p + 1), QString(), QString()});
    }
    return true;
}

inline LinhasNcm linhas(std::initializer_list<std::pair<const char *, const char *>> pares)
{
    LinhasNcm r;
    for (const auto &p : pares)
        r.push_back({QString::fromUtf8(p.first), QString::fromUtf8(p.second), QString(), QString()});
    return r;
}

inline QString nomenclaturaPequena()
{
    return dadoDeTeste(QStringLiteral("ncm/nomenclatura_pequena.json"));
}

inline QString nomenclaturaDistribuida()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR) + QStringLiteral("/data/ncm/Tabela_NCM_Vigente_20251102.json");
}

} // namespace quorvel::teste
