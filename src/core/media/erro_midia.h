#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel {

// A failure while packing, unpacking or hashing a media file or document. The
// message is Portuguese and ready to show to the user.
class ErroMidia : public std::runtime_error
{
public:
    explicit ErroMidia(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
    {
    }
    const QString &mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

} // namespace quorvel
