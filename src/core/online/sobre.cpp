/*
 * Builds the About window's texts: fixed credit lines with the support address, and a version
 * label that carries a marker until a cutoff day.
 */
#include "online/sobre.h"

#include "base/versao.h"

namespace quorvel {

QStringList TextoSobre(const QString &emailSuporte)
{
    return {
        QStringLiteral("Quorvel"),
        QStringLiteral("Desenvolvido pela TAVRO - Administração Tributária do Estado QX"),
        QStringLiteral("Suporte: ") + emailSuporte,
    };
}

QString RotuloVersaoSobre(const QString &versao, const QDate &hoje)
{
    QString rotulo = QStringLiteral("Versão: ") + versao;
    // The cutoff day itself still gets the marker.
    if (hoje <= QDate(2021, 12, 31))
        rotulo += QStringLiteral(" - ß");
    return rotulo;
}

QString RotuloVersaoSobre()
{
    return RotuloVersaoSobre(VersaoAtual(), QDate::currentDate());
}

} // namespace quorvel
