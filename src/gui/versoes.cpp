/*
 * Holds the fixed version history and the dialog that shows it as formatted text.
 * historicoDeVersoes builds the list on its first call. Each block is a heading, made by one of
 * four heading helpers or given directly, plus its item lines; entries run from newest to oldest,
 * with a rule of equals signs between the 3.x and 1.x series. TfVersoes::mostra calls preenche,
 * which clears the editor and writes a notice and then every block. Headings are red and bold,
 * items blue, with a blank line after each block. The dialog is then centred and run modally.
 */
#include "versoes.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Rules 80 characters long: the equals rule stands as a heading of its own, and the dash rule
// appears among item lines.
const QString separadorIgual = QString(80, QLatin1Char('='));
const QString separadorTraco = QString(80, QLatin1Char('-'));

// Heading forms, as they were written at each period of the program's life.
QString comBeta(const char *v, const char *data)
{
    return QStringLiteral("Versão: ") + QLatin1String(v) + QStringLiteral(" ß ") + QLatin1String(data);
}
QString comTracoBeta(const char *v, const char *data)
{
    // Like comBeta, but with " - " before the ß.
    return QStringLiteral("Versão: ") + QLatin1String(v) + QStringLiteral(" - ß ") + QLatin1String(data);
}
QString comDoisBrancos(const char *v, const char *data)
{
    // Two spaces between the version and the date.
    return QStringLiteral("Versão: ") + QLatin1String(v) + QStringLiteral("  ") + QLatin1String(data);
}
QString comTraco(const char *v, const char *data)
{
    // A spaced dash between the version and the date.
    return QStringLiteral("Versão: ") + QLatin1String(v) + QStringLiteral(" - ") + QLatin1String(data);
}

// Item list shared by every entry whose only note is general fixes.
const QStringList ajustes = {QStringLiteral("1 - Ajustes e correções de funcionamento.")};

} // namespace

const QList<BlocoVersao> &historicoDeVersoes()
{
    // Function-local static: C++ initialises it once, even with several threads, and the returned
    // reference stays valid for the rest of the program.
    static const QList<BlocoVersao> historico = {
        {comBeta("3.0.1.5", "20/01/2026"),
         {QStringLiteral("1 - Alguns links do menu \"Links\" passam a levar aos novos endereços das "
                         "páginas da TAVRO.")}},
        {comBeta("3.0.1.4", "30/09/2025"),
         {QStringLiteral("1 - As opções de atualização da tabela NCM foram retiradas por ora, em razão "
                         "de erros ocasionais no download.")}},
        {comBeta("3.0.1.3", "21/03/2025"),
         {QStringLiteral("1 - Opções para atualizar a tabela NCM ou baixar a sua última versão "
                         "publicada.")}},
        {comBeta("3.0.1.2", "28/11/2024"),
         {QStringLiteral("1 - Regras de exigência de NF-e conforme a finalidade e a modalidade.")}},
        {comBeta("3.0.1.1", "29/08/2024"),
         {QStringLiteral("1 - A finalidade 4, modalidade 3, deixa de exigir estritamente NF-e."),
          QStringLiteral("2 - A finalidade 5 deixa de limitar os períodos de referência e de "
                         "lançamento RELV a um intervalo fixo de tempo.")}},
        {comBeta("3.0.1.0", "16/08/2024"),
         {QStringLiteral("1 - Mensagens de fundamentação legal revisadas para o novo regulamento."),
          separadorTraco,
          QStringLiteral("Aviso: está prevista a versão 4.0.0.0, com as seguintes novidades:"),
          QStringLiteral("   - janela principal simplificada;"),
          QStringLiteral("   - nas fontes em planilha, as duas primeiras linhas trazem os quatro campos "
                         "do declarante: NM_DECLARANTE, CD_CNPJ, CD_IE e DS_FINALIDADE;"),
          QStringLiteral("   - nas fontes em texto, cada linha começa pelo seu tipo: 100|, 111|, 200|, "
                         "211|, 299| ou 999|;"),
          QStringLiteral("   - fonte de dados em XML."),
          separadorTraco}},
        {QStringLiteral("Versão: 3.0.0.9"),
         {QStringLiteral("1 - Envio da declaração como \"SEM MOVIMENTAÇÃO\" para todas as "
                         "finalidades.")}},
        {comTracoBeta("3.0.0.8", "28/12/2022"), ajustes},
        {comTracoBeta("3.0.0.7", "29/12/2021"), ajustes},
        {comDoisBrancos("3.0.0.6", "05/10/2021"), ajustes},
        {comDoisBrancos("3.0.0.5", "22/09/2021"), ajustes},
        {comDoisBrancos("3.0.0.3", "24/08/2021"), ajustes},
        {comDoisBrancos("3.0.0.1", "17/08/2021"), ajustes},
        {comDoisBrancos("3.0.0.0", "09/08/2021"), ajustes},
        {separadorIgual, {}},
        {comDoisBrancos("1.4.2.5", "13/11/2020"), ajustes},
        {comDoisBrancos("1.4.2.4", "12/11/2020"), ajustes},
        {comDoisBrancos("1.4.2.3", "10/08/2020"), ajustes},
        {comDoisBrancos("1.4.2.1", "31/07/2020"), ajustes},
        {comDoisBrancos("1.4.1.9", "08/10/2019"), ajustes},
        {comDoisBrancos("1.4.1.8", "03/10/2019"), ajustes},
        {comDoisBrancos("1.4.1.7", "23/08/2019"), ajustes},
        {comDoisBrancos("1.4.1.6", "10/06/2019"), ajustes},
        {comDoisBrancos("1.4.1.5", "03/06/2019"), ajustes},
        {comDoisBrancos("1.4.1.4", "28/05/2019"), ajustes},
        {comDoisBrancos("1.4.1.3", "21/05/2019"), ajustes},
        {comDoisBrancos("1.4.1.2", "20/05/2019"), ajustes},
        {comDoisBrancos("1.4.1.1", "26/04/2019"), ajustes},
        {comDoisBrancos("1.4.1.0", "23/04/2019"), ajustes},
        {comDoisBrancos("1.4.0.9", "22/04/2019"), ajustes},
        {comDoisBrancos("1.4.0.8", "12/03/2019"), ajustes},
        {comDoisBrancos("1.4.0.7", "12/12/2018"), ajustes},
        {comDoisBrancos("1.4.0.6", "05/12/2018"), ajustes},
        {comDoisBrancos("1.4.0.5", "28/11/2018"), ajustes},
        {comDoisBrancos("1.4.0.4", "26/11/2018"), ajustes},
        {comDoisBrancos("1.4.0.3", "26/11/2018"), ajustes},
        {comDoisBrancos("1.4.0.2", "23/11/2018"), ajustes},
        {comDoisBrancos("1.4.0.1", "23/11/2018"), ajustes},
        {comDoisBrancos("1.4.0.0", "22/11/2018"), ajustes},
        {comDoisBrancos("1.3.0.2", "14/12/2017"), ajustes},
        {comDoisBrancos("1.3.0.1", "04/09/2017"), ajustes},
        {comDoisBrancos("1.3.0.0", "23/08/2017"), ajustes},
        {comDoisBrancos("1.2.0.1", "31/05/2016"), ajustes},
        {comDoisBrancos("1.2.0.0", "02/05/2016"), ajustes},
        {comTraco("1.1.0.7", "04/04/2016"), ajustes},
        {comTraco("1.1.0.6", "28/03/2016"), ajustes},
        {comTraco("1.1.0.5", "23/03/2016"), ajustes},
        {comTraco("1.1.0.4", "21/03/2016"), ajustes},
        {comTraco("1.1.0.3", "21/03/2016"), ajustes},
        {comTraco("1.1.0.2", "14/03/2016"), ajustes},
        {comTraco("1.1.0.1", "09/03/2016"), ajustes},
        {comTraco("1.0.0.4", "01/03/2016"), ajustes},
        {comTraco("1.0.0.3", "29/02/2016"), ajustes},
        {comTraco("1.0.0.2", "18/02/2016"), ajustes},
        {comTraco("1.0.0.1", "16/02/2016"), ajustes},
        {comTraco("1.0.0.0", "01/02/2016"), ajustes},
    };
    return historico;
}

// The constructor only lays out the widgets; the text is written by preenche, which mostra calls.
TfVersoes::TfVersoes(QWidget *parent)
    : QDialog(parent)
    , m_texto(new QTextEdit(this))
    , m_barra(new QToolBar(this))
{
    setObjectName(QStringLiteral("fVersoes"));
    setWindowTitle(QStringLiteral("Histórico da distribuição de versões"));
    setMinimumSize(1000, 700);
    auto *layout = new QVBoxLayout(this);
    // No margins or spacing, so the toolbar and the editor reach the window edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_barra->setObjectName(QStringLiteral("ToolBar1"));
    QAction *fechar =
        m_barra->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar"));
    fechar->setObjectName(QStringLiteral("tbFechar"));
    m_barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Fechar accepts the dialog, so mostra returns Accepted when the dialog is closed with it.
    connect(fechar, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(m_barra);

    m_texto->setObjectName(QStringLiteral("reVersoes"));
    m_texto->setReadOnly(true);
    layout->addWidget(m_texto);
}

void TfVersoes::preenche()
{
    m_texto->setReadOnly(false);
    // Clearing first keeps repeated calls from writing the history twice.
    m_texto->clear();
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSize(10);
    m_texto->document()->setDefaultFont(fonte);

    QTextCharFormat titulo;
    titulo.setFontWeight(QFont::Bold);
    titulo.setForeground(Qt::red);
    QTextCharFormat item;
    item.setFontWeight(QFont::Normal);
    item.setForeground(Qt::blue);

    QTextCursor c(m_texto->document());
    // The document already holds one empty block, so the first line writes into it and each later
    // line opens a new block. Without this flag the text would start with a blank paragraph.
    bool primeira = true;
    auto linha = [&](const QString &texto, const QTextCharFormat &formato) {
        if (!primeira)
            c.insertBlock();
        primeira = false;
        c.insertText(texto, formato);
    };

    linha(QStringLiteral("        I m p o r t a n t e:"), titulo);
    linha(QStringLiteral("A atualização de versão normalmente é anunciada pelo próprio aplicativo, mas "
                         "pode falhar por restrições da máquina local (firewall, antivírus e "
                         "similares). Nesse caso, instale a atualização a partir da página da TAVRO "
                         "na internet (caminho /empresas/substituicao_tributaria/apuracao_estoque/), "
                         "fechando antes o aplicativo em execução, para que a instalação seja "
                         "bem-sucedida."),
          item);
    // An empty line in the item format leaves a blank line before the history starts.
    linha(QString(), item);
    for (const BlocoVersao &bloco : historicoDeVersoes()) {
        linha(bloco.titulo, titulo);
        for (const QString &texto : bloco.itens)
            linha(texto, item);
        linha(QString(), item);
    }

    // Moves the view back to the top after filling.
    m_texto->moveCursor(QTextCursor::Start);
    m_texto->setReadOnly(true);
}

int TfVersoes::mostra()
{
    preenche();
    // Keeps at least 1000x700 and then centres on the primary screen's available area. For
    // example, area (0,0,1920,1040) has centre (959,519) and a 1000x700 rectangle has centre
    // (499,349), so the top-left goes to (460,170).
    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        QRect area = tela->availableGeometry();
        resize(qMax(width(), 1000), qMax(height(), 700));
        move(area.center() - rect().center());
    }
    // Runs modally and returns the dialog's result.
    return exec();
}

} // namespace quorvel
