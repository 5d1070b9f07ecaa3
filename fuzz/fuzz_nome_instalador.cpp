// The check of the installer name the version document offers, on any text
// (read as UTF-8 and as ISO-8859-1, the document's own encoding). A name it
// accepts is a plain file name: one new file inside a folder, never a path
// out of it, and the address built from it stays in the program's folder on
// the site, with no query or fragment.

#include "apoio_fuzz.h"

#include "online/documento_versao.h"
#include "online/enderecos.h"

#include <QUrl>

using namespace quorvel;

namespace {

void examina(const QString &nome)
{
    if (!NomeInstaladorSeguro(nome))
        return;

    fuzz::exige(!nome.isEmpty() && nome.size() <= 200, "nome vazio ou longo demais aceito");
    for (const QChar c : nome) {
        const bool simples = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(' ');
        fuzz::exige(simples, "nome com caractere fora de letras, dígitos, '.', '_', '-' e espaço aceito");
    }
    fuzz::exige(nome != QLatin1String(".") && !nome.contains(QLatin1String("..")), "nome com '..' aceito");
    fuzz::exige(!nome.startsWith(QLatin1Char('.')) && !nome.startsWith(QLatin1Char(' '))
                    && !nome.endsWith(QLatin1Char('.')) && !nome.endsWith(QLatin1Char(' ')),
                "nome com ponto ou espaço nas pontas aceito");

    // On disk: exactly one file directly in the folder.
    const QDir pasta(fuzz::pasta());
    const QString caminho = pasta.filePath(nome);
    fuzz::exige(QFileInfo(caminho).absolutePath() == QFileInfo(fuzz::pasta()).absoluteFilePath(),
                "o nome sai da pasta");
    {
        QFile f(caminho);
        fuzz::exige(f.open(QIODevice::WriteOnly | QIODevice::NewOnly), "o nome aceito não cria um arquivo novo");
    }
    fuzz::exige(pasta.entryList(QDir::Files | QDir::Hidden | QDir::System) == QStringList{nome},
                "o nome aceito criou outro arquivo");
    fuzz::exige(QFile::remove(caminho), "o arquivo criado não foi removido");

    // On the site: a file in the program's folder.
    EnderecosOnline enderecos;
    enderecos.site = QStringLiteral("https://www.exemplo.qx.gov");
    const QUrl url(UrlInstalador(enderecos, nome), QUrl::StrictMode);
    fuzz::exige(url.isValid() && url.scheme() == QLatin1String("https")
                    && url.host() == QLatin1String("www.exemplo.qx.gov") && url.port() == -1,
                "o endereço do instalador mudou de servidor");
    fuzz::exige(!url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty(),
                "o endereço do instalador ganhou consulta ou fragmento");
    fuzz::exige(url.path(QUrl::FullyDecoded) == QLatin1String(CaminhoAplicativo) + nome,
                "o endereço do instalador sai da pasta do programa");
}

} // namespace

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho > 4096)
        return 0;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);
    examina(QString::fromUtf8(bruto));
    examina(QString::fromLatin1(bruto));
    return 0;
}
