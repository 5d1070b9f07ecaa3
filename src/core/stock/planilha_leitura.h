#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// Reading of spreadsheet files for the stock import: the worksheet names of a
// workbook in order, and a worksheet's used range as a grid of cell texts
// (numbers and dates as described in planilha_texto.h). Files in the Excel
// 97-2003 (.xls) and Open XML (.xlsx) formats are read directly, without a
// spreadsheet program; the file is never changed.
//
// The format is told by the file's first bytes, so a workbook saved under the
// other extension is still read; anything else is refused. Every size read
// from the file is bounded (LimitesLeituraPlanilha), so a damaged or hostile
// file gives an error text, never a crash, a hang or an exhausted memory.
// An .xls workbook is parsed by a separate program (quorvel-xls, see
// planilha_fonte.h), so that a fault of the parsing library cannot harm the
// program that asked for the reading.

// Texts the import shows when a workbook cannot be opened or a worksheet
// cannot be read.
inline const QString MensagemErroAberturaPlanilha =
    QStringLiteral("Erro detectado: verifique a versão do office");
inline const QString MensagemErroLeituraPlanilha =
    QStringLiteral("Erro ao carregar os dados da planilha. Verifique se ela contem dados!");

enum class FormatoPlanilha {
    Desconhecido,
    Xls,   // compound document (Excel 97-2003)
    Xlsx,  // zip package (Open XML)
};

// The format by the file's first bytes; Desconhecido when the file cannot be
// read or is neither.
FormatoPlanilha RetornaFormatoPlanilha(const QString &caminho);

struct LimitesLeituraPlanilha
{
    qint64 bytesArquivo = 256LL << 20;          // size of the file itself
    qint64 bytesDescompactados = 256LL << 20;   // .xlsx: parts unpacked for one opening or one read
    int linhas = 1048576;                       // last used row
    int colunas = 16384;                        // last used column
    qint64 celulas = 5000000;                   // rows x columns of the used range
    int textosCompartilhados = 2000000;         // .xlsx: entries of the shared text table
    int profundidadeXml = 64;                   // .xlsx: element nesting
    int planilhas = 4096;                       // worksheets of a workbook
    int segundosXls = 120;                      // .xls: the reading program's run time
    qint64 bytesRespostaXls = 128LL << 20;      // .xls: what the reading program writes back (one sheet's texts)
};

// A worksheet's used range, from A1 to the last row and the last column that
// hold a value. Empty cells are empty texts; every row has `colunas` texts.
struct GradePlanilha
{
    int linhas = 0;
    int colunas = 0;
    QList<QStringList> celulas;  // [row][column], both from 0

    // The text at a 1-based row and column as the spreadsheet numbers them
    // (row 1 is the header row); empty outside the grid.
    QString texto(int linha, int coluna) const;
};

class LeitorPlanilha
{
public:
    explicit LeitorPlanilha(const LimitesLeituraPlanilha &limites = {});
    ~LeitorPlanilha();
    LeitorPlanilha(const LeitorPlanilha &) = delete;
    LeitorPlanilha &operator=(const LeitorPlanilha &) = delete;

    // Opens a workbook and reads its worksheet names. False with erro() set
    // when the file is missing, is not a workbook, is damaged, protected or
    // beyond the limits.
    bool abre(const QString &caminho);
    void fecha();
    bool aberta() const;

    FormatoPlanilha formato() const;
    // Worksheet names in workbook order (chart sheets are not worksheets).
    QStringList nomesPlanilhas() const;

    // The used range of worksheet `numero` (1 = first). Empty with erro()
    // set when it cannot be read.
    std::optional<GradePlanilha> lePlanilha(int numero);

    // The reason of the last failure, in Portuguese.
    QString erro() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Shortcut for the worksheet list: the names, or none with `erro` set.
struct ResultadoNomesPlanilhas
{
    QStringList nomes;
    QString erro; // empty when the workbook was opened
};
ResultadoNomesPlanilhas RetornaNomesPlanilhas(const QString &caminho, const LimitesLeituraPlanilha &limites = {});

} // namespace quorvel
