/*
 * Writes hand-built declaration documents as compressed media files in a temporary ZIB folder, for
 * the catalogue and cancellation tests. DocTeste holds the values that vary between tests, and
 * documentoDeTeste turns them into ISO-8859-1 bytes. gravaMidia compresses those bytes into a
 * named media file. avancaDataArquivo pushes a file's modification time ahead, so a later
 * catalogue build treats the file as changed. The fixed names cover media files with a valid
 * regime, with regime digit 3, and in a shorter naming form.
 */
#pragma once

// Hand-written declaration documents and media files for the catalogue,
// sending and cancellation tests.

#include "base/pastas.h"
#include "media/compressao.h"
#include "pasta_temporaria.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace quorvel::teste {

// The defaults describe an untransmitted document, and tests change single fields. The company
// name carries &, < and >, which the document keeps inside CDATA sections.
struct DocTeste
{
    QString ie = QStringLiteral("0012345678901");
    QString empresa = QStringLiteral("Comércio Irmãos & Cia <Ltda>");
    QString regime = QStringLiteral("2 - Débito e Crédito");
    QString finalidade = QStringLiteral("1 - Estoque inicial");
    QString modalidade = QStringLiteral("1 - Inclusão na substituição tributária");
    QString motivo = QStringLiteral("0 - Não aplicável");
    // The ambiente value is inserted as raw markup, so a test can swap in a different environment
    // element.
    QString ambiente = QStringLiteral("<ambiente><![CDATA[Externo à TAVRO]]></ambiente>");
    QString dataGeracao = QStringLiteral("15/01/2024 10:20:30");
    QString data, hora, numero;           // protocol (empty: not transmitted)
    QString verificador = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    // Setting semVerificador to true leaves out the integrity element altogether.
    bool semVerificador = false;
    // This raw markup is placed inside parametrosEstoque, before dataGeracaoXml; an empty string
    // adds no extra parameters.
    QString parametrosExtras = QStringLiteral("<dataBase><![CDATA[31/12/2023]]></dataBase>");
    QString totais = QStringLiteral("<qt_prodmerc>155,50</qt_prodmerc><vr_icms_st>83,33</vr_icms_st>");
    bool semTotais = false;
    // Sets both quantidadeRegistros and how many registro elements are written; 0 writes none.
    int registros = 2;
};

// The document as ISO-8859-1 bytes with CR LF line ends.
inline QByteArray documentoDeTeste(const DocTeste &d, const QString &nomeArquivo)
{
    // The document is built as a QString and converted at the end. toLatin1 turns characters
    // outside Latin-1, such as €, into "?", so those characters cannot round-trip through a media
    // file.
    QString s;
    s += QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo>\r\n<cabecalho>\r\n");
    s += QStringLiteral("<tipo_identificador>IE</tipo_identificador><identificador>") + d.ie
         + QStringLiteral("</identificador><tipo_arquivo>22</tipo_arquivo>\r\n");
    s += QStringLiteral("<versao_programa_gerador>1.0.0.3</versao_programa_gerador>\r\n");
    s += QStringLiteral("<periodo_referencia><data_inicial>31/12/2023</data_inicial><data_final>31/12/2023"
                        "</data_final></periodo_referencia>\r\n");
    // The protocol block is written even when its fields are empty, so readers find data, hora and
    // numero with empty text in an untransmitted document.
    s += QStringLiteral("<protocolo>\r\n<data>") + d.data + QStringLiteral("</data>\r\n<hora>") + d.hora
         + QStringLiteral("</hora>\r\n<numero>") + d.numero + QStringLiteral("</numero>\r\n</protocolo>\r\n");
    s += QStringLiteral("<complemento/>\r\n");
    // When present, the integrity element is the last child of cabecalho.
    if (!d.semVerificador)
        s += QStringLiteral("<verificador_integridade>") + d.verificador
             + QStringLiteral("</verificador_integridade>\r\n");
    s += QStringLiteral("</cabecalho>\r\n<dados><empresa>") + d.ambiente;
    s += QStringLiteral("<NomeEmpresarial><![CDATA[") + d.empresa + QStringLiteral("]]></NomeEmpresarial>");
    s += QStringLiteral("<IE><![CDATA[") + d.ie + QStringLiteral("]]></IE><CNPJ><![CDATA[11222333000181]]></CNPJ>");
    s += QStringLiteral("<regimeApuracao><![CDATA[") + d.regime + QStringLiteral("]]></regimeApuracao>");
    s += QStringLiteral("<dispositivoLegal><![CDATA[RS - Resolução]]></dispositivoLegal>");
    s += QStringLiteral("<finalidade><![CDATA[") + d.finalidade + QStringLiteral("]]></finalidade>");
    s += QStringLiteral("<modalidade><![CDATA[") + d.modalidade + QStringLiteral("]]></modalidade>");
    s += QStringLiteral("<motivoModalidade><![CDATA[") + d.motivo + QStringLiteral("]]></motivoModalidade>");
    s += QStringLiteral("<origemDados>2</origemDados><versaoDados>3.0.1.6</versaoDados>\r\n<responsavel>");
    s += QStringLiteral("<responsavelTipo><![CDATA[5 - Contabilista]]></responsavelTipo>");
    s += QStringLiteral("<responsavelNome><![CDATA[Inês Conceição]]></responsavelNome>");
    s += QStringLiteral("<responsavelDocumento><![CDATA[52998224725]]></responsavelDocumento>");
    s += QStringLiteral("<responsavelTelefone><![CDATA[6132345678]]></responsavelTelefone>");
    s += QStringLiteral("<responsavelEmail><![CDATA[ines@exemplo.com.br]]></responsavelEmail>");
    s += QStringLiteral("<dataHora><![CDATA[15/01/2024 10:20:30]]></dataHora></responsavel></empresa>\r\n");
    s += QStringLiteral("<parametrosEstoque><nomeArquivo><![CDATA[") + nomeArquivo
         + QStringLiteral("]]></nomeArquivo><quantidadeRegistros>") + QString::number(d.registros)
         + QStringLiteral("</quantidadeRegistros>");
    s += QStringLiteral("<baseLegal><dispositivoLegal><![CDATA[RS - Resolução]]></dispositivoLegal>"
                        "<dispositivoNumero><![CDATA[12345]]></dispositivoNumero><dispositivoAno><![CDATA[2023]]>"
                        "</dispositivoAno></baseLegal>");
    s += d.parametrosExtras;
    s += QStringLiteral("<dataGeracaoXml><![CDATA[") + d.dataGeracao
         + QStringLiteral("]]></dataGeracaoXml></parametrosEstoque>\r\n");
    // The registro elements differ only in the item number inside ds_prodmerc.
    for (int i = 0; i < d.registros; ++i)
        s += QStringLiteral("<registro><cd_ncm><![CDATA[22030000]]></cd_ncm><ds_prodmerc><![CDATA[Item ")
             + QString::number(i + 1) + QStringLiteral("]]></ds_prodmerc></registro>\r\n");
    // With semTotais set, totalgeral is left out, so every total reads as missing.
    if (!d.semTotais)
        s += QStringLiteral("<totalgeral>") + d.totais + QStringLiteral("</totalgeral>\r\n");
    s += QStringLiteral("</dados>\r\n</arquivo>\r\n");
    return s.toLatin1();
}

// Writes the media file `nome` (".zib") into the ZIB folder of `pastas`.
inline QString gravaMidia(const Pastas &pastas, const QString &nome, const QByteArray &documento)
{
    // Creates the ZIB folder if needed, truncates any existing file of that name and writes the
    // compressed document. The returned path lets a test change the file's time afterwards.
    QDir().mkpath(pastas.DirZIB());
    const QString caminho = pastas.DirZIB() + QLatin1Char('/') + nome;
    QFile f(caminho);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(ComprimirDados(documento));
    f.close();
    return caminho;
}

inline QString gravaMidia(const Pastas &pastas, const QString &nome, const DocTeste &d)
{
    // Every ".zib" in the name becomes ".xml". For NomeA this puts
    // "AE0012345678901_211_RS012345.2023_DR20231231.xml" into nomeArquivo.
    QString xml = nome;
    xml.replace(QLatin1String(".zib"), QLatin1String(".xml"));
    return gravaMidia(pastas, nome, documentoDeTeste(d, xml));
}

// Moves the file's last-modified time `segundos` into the future, so a
// rebuild sees it as newer without waiting.
inline void avancaDataArquivo(const QString &caminho, int segundos)
{
    QFile f(caminho);
    // setFileTime needs an open file, hence the ReadWrite open with no reading or writing.
    f.open(QIODevice::ReadWrite);
    // The new time is the current modification time plus segundos, so a negative value moves it
    // back.
    f.setFileTime(QFileInfo(caminho).lastModified().addSecs(segundos), QFileDevice::FileModificationTime);
}

// Media names of the tests: regime 2, purpose code 11 and 14 (valid), and
// one whose 17th character is "3" (no valid regime).
inline const QString NomeA = QStringLiteral("AE0012345678901_211_RS012345.2023_DR20231231.zib");
// The character after the underscore is the regime (1 here) and the next two characters are the
// purpose code (14). The first 15 characters are what the tests compare as the clicked
// registration.
inline const QString NomeB = QStringLiteral("AE0098765432109_114_RS004855.2015_DR20240131.zib");
// Same registration as NomeA but with regime digit 3; the marking test expects its message to
// quote "311".
inline const QString NomeRegimeInvalido = QStringLiteral("AE0012345678901_311_RS012345.2023_DR20231231.zib");
// No regime digit and no legal-basis segment; the catalogue counts this file but lists no row for
// it.
inline const QString NomeAntigo = QStringLiteral("AE0012345678901_11_DR20231231.zib");

} // namespace quorvel::teste
