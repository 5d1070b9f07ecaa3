#pragma once

// A session over a temporary application folder whose ZIB folder holds the
// viewer's fixture documents packed as media files, for the media windows'
// tests.

#include "session/sessao.h"
#include "media/compressao.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <memory>

namespace quorvel::teste {

// Not transmitted, regime 1 (three items).
inline const QString MidiaResumo = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231.zib");
// Not transmitted, purpose 5 (two items).
inline const QString MidiaFinalidade5 = QStringLiteral("AE0012345678901_1500_RS004855.2015_MA032024.zib");
// Transmitted (protocol 202400012345 of 12/03/2024 14:05:09).
inline const QString MidiaTransmitida = QStringLiteral("AE0012345678901_2413_RS004855.2015_MA022024.zib");

struct AmbienteMidias
{
    PastaTemporaria pasta;
    Pastas pastas{pasta.caminho() + QStringLiteral("/")};
    InteracaoRoteirizada interacao;
    std::unique_ptr<Sessao> sessao;

    explicit AmbienteMidias(const QStringList &midias = {MidiaResumo, MidiaFinalidade5, MidiaTransmitida})
    {
        pastas.CriaDiretorios();
        for (const QString &midia : midias) {
            const QString xml = QString(midia).replace(QLatin1String(".zib"), QLatin1String(".xml"));
            Comprimir(dadoDeTeste(QStringLiteral("view/") + xml), pastas.DirZIB() + QLatin1Char('/') + midia);
        }
        sessao = std::make_unique<Sessao>(pastas, interacao);
    }

    Tabela &midias() { return sessao->dm.cdsArquivosTransmissiveis; }
    int linhaDe(const QString &nome)
    {
        return midias().procura({QStringLiteral("NM_ARQUIVO")}, {nome});
    }
    QString campo(const QString &nome, const QString &campo)
    {
        const int linha = linhaDe(nome);
        return linha < 0 ? QStringLiteral("<sem linha>") : midias().registro(linha).texto(campo);
    }
};

// The widget as painted now.
inline QImage imagemDe(QWidget *w)
{
    return w->grab().toImage();
}

} // namespace quorvel::teste
