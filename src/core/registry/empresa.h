#pragma once

// The selected company (`Empresa`) and the paths of its declaration files
// (`ParametrosEstoque`): fixed copies filled when a company is selected for
// work and read by the stock, media and report code.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorvel {

class Tabela;

// The selected-company record. Texts keep at most the width noted; `define`
// cuts longer copies.
struct TEmpresa
{
    int Quantidade = 0;        // number of company records
    bool Selecionada = false;
    int ID = 0;
    QString NM_ARQUIVO;        // 60
    QString FL_ORIGEMDADOS;    // 1
    QString CD_IE;             // 13
    QString FL_IE_UNICA;       // 1
    QString CD_CNPJ;           // 14
    QString NM_EMPRESA;        // 60
    QString TP_INFORMANTE;     // 50
    QString NM_INFORMANTE;     // 70
    QString CD_DOCUMENTO;      // 14
    QString DS_EMAIL;          // 50
    QString DS_TELEFONE;       // 15
    QString DS_REGIME;         // 25
    QString FL_REGIME;         // 1
    QString DS_DATABASE;       // 10
    QString DS_DISPOSITIVO;    // 40
    QString NR_DISPOSITIVO;    // 6
    QString NR_DISPOSITIVO_ANO;// 4
    QString FL_APURAR_FEM;     // 3: "Sim" or "Não"
    QString FL_SUBSTITUIR;     // 1
    QString FL_FINALIDADE;     // 1
    QString DS_FINALIDADE;     // 60
    QString FL_MODALIDADE;     // 1
    QString DS_MODALIDADE;     // 60
    QString FL_SUBMODALIDADE;  // 1
    QString DS_SUBMODALIDADE;  // 70
    double VR_ALIQ_FEM = 0.0;
    QString FT_AGREGADOR_BC;   // 1
    QString DS_MES_APURACAO;   // 6
    QString DS_MES_RELV;       // 6
    QString NR_NF_REST;        // 45
    QString NR_NF_PGTO;        // 45
    QString NR_NF_OP;          // 45
    QString CD_MD5;            // 32
    QString OrdemDados;
    QString VersaoDados;

    // Width of a text member by name (0: unbounded; -1: no such text member).
    static int largura(const QString &campo);
    // Names of the text members, in record order.
    static QStringList camposTexto();
    // The text member of that name, nullptr when there is none.
    QString *texto(const QString &campo);
    const QString *texto(const QString &campo) const;
    // Stores `valor` in the text member `campo`, cut to its width. False for
    // an unknown name.
    bool define(const QString &campo, const QString &valor);
};

// Paths of the selected company's files and the item-check counters.
struct TParametrosEstoque
{
    QDateTime Hoje;               // when the company was selected
    QString ArquivoEmpresa_txt;   // the company file
    QString ArquivoEstoque_txt;   // DirTXT/<base>.txt
    QString ArquivoEstoque_Bin;   // DirBIN/<base>.bin
    QString ArquivoEstoque_Xls;   // DirXLS/<base>.xls
    QString ArquivoEstoque_Csv;   // DirCSV/<base>.csv (the stock file)
    QString ArquivoEstoque_Xml;   // DirXML/<base>.xml
    QString ArquivoEstoque_Zib;   // DirZIB/<base>.zib
    int Validacao_LinhasOK = 0;
    int Validacao_LinhasErros = 0;
};

} // namespace quorvel
