#pragma once

// Environment variables for one test: set while the object lives, removed
// when it goes. The transmitter stand-in reads its options this way, and the
// programs the tests start inherit them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace quorvel::teste {

class VariaveisAmbiente
{
public:
    explicit VariaveisAmbiente(const QList<QPair<QByteArray, QByteArray>> &variaveis = {})
    {
        for (const auto &v : variaveis)
            define(v.first, v.second);
    }
    ~VariaveisAmbiente()
    {
        for (const QByteArray &nome : m_nomes)
            qunsetenv(nome.constData());
    }
    VariaveisAmbiente(const VariaveisAmbiente &) = delete;
    VariaveisAmbiente &operator=(const VariaveisAmbiente &) = delete;

    void define(const QByteArray &nome, const QByteArray &valor)
    {
        qputenv(nome.constData(), valor);
        m_nomes << nome;
    }

private:
    QList<QByteArray> m_nomes;
};

// The folder of the transmitter stand-in built with the tests.
inline const QString PastaTransmissorDeTeste = QStringLiteral(QUORVEL_BINARY_DIR "/tools/moxtavro/");

} // namespace quorvel::teste
