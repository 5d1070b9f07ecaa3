// quorvel-cli gerar writes the same bytes for the same items: the document
// of a fixed set of items (accents, markup characters, characters outside
// ISO-8859-1, comma and dot decimals, three decimals, both kinds of value) is
// compared with the digest of the document this program wrote for them when
// the set was made (the two moments of generation and the seal, which
// depends on them, set to fixed texts); the seal is the SHA-1 of the
// document without it, and the media file is exactly what zlib makes of the
// document at level 9.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include "tables/arquivo_tabela_ncm.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <zlib.h>

using quorvel::teste::cli;
using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// Company 2 of the fixture register: purpose 1, modality 1.
const QString Base = QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231_FL0001");

QByteArray codigoNcm(int i)
{
    return QByteArray::number(22030000 + i % 40);
}

// 600 items as a Windows-1252 text export: rows made from their number, and
// a few written by hand.
QByteArray itens()
{
    QByteArray texto = "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|"
                       "PC_REDUCAO_BC|PC_MVA|VR_BC_ST|VR_ICMS_ST|ALQ_ICMS_ST|\r\n";
    texto += "A&B|22030000|7891234000017|Cerveja <puro malte> & \"chope\" ]]> fim|UN|10|1|10|0|0|100|18|18|\r\n";
    texto += "\x80 UNI|22030001||P\xC3O DE A\xC7\xDA" "CAR \x80 5,00 \x96 pacote|KG|2,5|2|3.333|10|40|12|2,16|18|\r\n";
    texto += "TR\xCAS|22030002|||CX|1.234|1|0,999|0|0|1,24|0,23|18|\r\n";
    char linha[400];
    for (int i = 0; i < 597; ++i) {
        const double qt = 1 + i % 37 + double(i % 1000) / 1000.0;
        const double vu = 0.5 + i % 211 + double(i % 7) / 100.0;
        const bool margem = i % 3 == 0;
        const double mva = margem ? 35 + i % 5 : 0;
        const double bc = std::ceil(qt * vu * (1 + mva / 100) * 100) / 100 + double(i % 4) / 100.0;
        const double icms = std::ceil(bc * 17) / 100 + double(i % 3) / 100.0;
        std::snprintf(linha, sizeof linha, "C%04d|%s|%lld|Refrigerante n\xBA%d sabor lim\xE3o|UN|%.3f|%d|%.2f|0|%.0f|"
                      "%.2f|%.2f|17|\r\n",
                      i, codigoNcm(i).constData(), 7890000000000LL + i * 13, i, qt, margem ? 2 : 1, vu, mva, bc,
                      icms);
        QByteArray l(linha);
        if (i % 2 == 0)
            l.replace('.', ','); // some exports use comma decimals
        texto += l;
    }
    return texto;
}

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

} // namespace

TEST(CliGerarBytes, DocumentoEMidiaSaoOsMesmosParaOsMesmosItens)
{
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    const QString &dir = d.dir;
    QDir().mkpath(pasta.arquivo("Arquivos_BIN"));
    quorvel::LinhasNcm ncm;
    for (int i = 0; i < 40; ++i)
        ncm.push_back({QString::fromLatin1(codigoNcm(i)), QStringLiteral("Bebida n.º %1").arg(i), "", ""});
    ASSERT_TRUE(quorvel::GravaArquivoTabelaNcm(ncm, pasta.arquivo("Arquivos_BIN/TabNCM.bin")));
    const QString fem = pasta.escreve("entrada/fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n"
                                                         "Sim|2203|30|Cervejas\r\n");
    ASSERT_EQ(cli(dir, {"fem", "importar", fem}).codigo, 0);
    Saida s = cli(dir, {"importar", "2", pasta.escreve("entrada/itens.txt", itens())});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();

    s = cli(dir, {"--sim", "gerar", "2"});
    ASSERT_EQ(s.codigo, 0) << s.saida.toStdString() << s.erros.toStdString();
    const QByteArray documento = pasta.le("Arquivos_XML/" + Base + ".xml");
    const QByteArray midia = pasta.le("Arquivos_ZIB/" + Base + ".zib");

    // The seal: SHA-1 of the document without its own element.
    const QRegularExpression selo(QStringLiteral("<verificador_integridade>([0-9A-F]{40})</verificador_integridade>"));
    const QString texto = QString::fromLatin1(documento);
    const QRegularExpressionMatch m = selo.match(texto);
    ASSERT_TRUE(m.hasMatch()) << documento.left(2000).constData();
    QString semSelo = texto;
    semSelo.remove(m.capturedStart(), m.capturedLength());
    EXPECT_EQ(m.captured(1).toLatin1(), sha1(semSelo.toLatin1()).toUpper());

    // The document, with the moments of generation and the seal fixed.
    QString fixo = texto;
    fixo.replace(m.capturedStart(1), 40, QString(40, QLatin1Char('0')));
    const QRegularExpression momento(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    EXPECT_EQ(fixo.count(momento), 2);
    fixo.replace(momento, QStringLiteral("01/02/2025 10:20:30"));
    EXPECT_EQ(documento.size(), 304549);
    EXPECT_EQ(sha1(fixo.toLatin1()), "99f9618882c412563bc0d31431631769be6c30cb") << fixo.left(3000).toStdString();

    // The media file: zlib level 9 (window bits 15, memory level 8) of the
    // document as written.
    uLongf tamanho = compressBound(uLong(documento.size()));
    QByteArray esperada(qsizetype(tamanho), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(esperada.data()), &tamanho,
                        reinterpret_cast<const Bytef *>(documento.constData()), uLong(documento.size()), 9),
              Z_OK);
    esperada.truncate(qsizetype(tamanho));
    EXPECT_TRUE(midia == esperada) << midia.size() << " " << esperada.size();

    // The viewer's text view of the media file says the same as before.
    s = cli(dir, {"ver", pasta.arquivo("Arquivos_ZIB/" + Base + ".zib")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    QString vista = s.saida;
    vista.replace(m.captured(1), QString(40, QLatin1Char('0')));
    vista.replace(momento, QStringLiteral("01/02/2025 10:20:30"));
    EXPECT_EQ(sha1(vista.toUtf8()), "09a320e0ff8f9f3000ba901c7702c90c03edd773") << vista.left(3000).toStdString();
}
