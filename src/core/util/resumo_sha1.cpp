/*
 * Computes SHA-1 incrementally through OpenSSL's EVP interface. The constructor starts the
 * context, adiciona feeds pieces in order and resultado finalises the context. Any OpenSSL failure
 * is thrown as std::bad_alloc.
 */
#include "util/resumo_sha1.h"

#include <openssl/evp.h>

#include <new>

namespace quorvel {

struct ResumoSha1::Estado
{
    EVP_MD_CTX *ctx = nullptr;
    // Estado owns the context and frees it when destroyed, including when the constructor throws
    // after make_unique.
    ~Estado() { EVP_MD_CTX_free(ctx); }
};

ResumoSha1::ResumoSha1() : m_estado(std::make_unique<Estado>())
{
    m_estado->ctx = EVP_MD_CTX_new();
    if (!m_estado->ctx || EVP_DigestInit_ex(m_estado->ctx, EVP_sha1(), nullptr) != 1)
        throw std::bad_alloc();
}

ResumoSha1::~ResumoSha1() = default;

void ResumoSha1::adiciona(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_estado->ctx, bytes.data(), size_t(bytes.size())) != 1)
        throw std::bad_alloc();
}

// Finalising closes the digest, so this is called once, after the last adiciona.
QByteArray ResumoSha1::resultado()
{
    unsigned char digesto[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(m_estado->ctx, digesto, &tamanho) != 1)
        throw std::bad_alloc();
    return QByteArray(reinterpret_cast<const char *>(digesto), int(tamanho));
}

} // namespace quorvel
