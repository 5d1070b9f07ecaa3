#pragma once

// SHA-1 of bytes given piece by piece, with the processor's SHA instructions
// where it has them (OpenSSL's libcrypto): the seal of a declaration is taken
// over tens of megabytes.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace quorvel {

class ResumoSha1
{
public:
    ResumoSha1();
    ~ResumoSha1();
    ResumoSha1(const ResumoSha1 &) = delete;
    ResumoSha1 &operator=(const ResumoSha1 &) = delete;

    void adiciona(QByteArrayView bytes);
    // The 20 bytes of the digest of everything added.
    QByteArray resultado();

private:
    struct Estado;
    std::unique_ptr<Estado> m_estado;
};

} // namespace quorvel
