#include "menu_grade.h"

#include "app/interacao.h"
#include "app/pastas.h"
#include "app/tabela.h"
#include "grade_dados.h"
#include "stock/arquivo_estoque.h"
#include "stock/planilha_escrita.h"
#include "view/exportacao_planilha.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>

namespace quorvel {

namespace {

TipoColunaPlanilha tipoColuna(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Texto: return TipoColunaPlanilha::Texto;
    case TipoCampo::Inteiro: return TipoColunaPlanilha::Inteiro;
    case TipoCampo::Flutuante: return TipoColunaPlanilha::Decimal;
    case TipoCampo::Data: return TipoColunaPlanilha::Data;
    case TipoCampo::DataHora: return TipoColunaPlanilha::DataHora;
    default: return TipoColunaPlanilha::Outro;
    }
}

QString textoCelula(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return TextoNumeroGeral(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(v.toLongLong());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default: return v.isValid() ? v.toString() : QString();
    }
}

} // namespace

MenuGrade::MenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao)
    : QMenu(grade)
    , m_grade(grade)
    , m_pastaExportacao(pastas.DirCSV())
    , m_ui(interacao)
{
    setObjectName(QStringLiteral("PopupMenuGrade"));
    m_filtrar = addAction(QStringLiteral("&Filtrar"), this, &MenuGrade::filtra);
    m_desfazer = addAction(QStringLiteral("&Desfazer filtro"), this, &MenuGrade::desfazFiltro);
    m_desfazer->setEnabled(false);
    m_contar = addAction(QStringLiteral("Contar"), this, &MenuGrade::conta);
    addSeparator();
    QMenu *exportar = addMenu(QStringLiteral("Exportar para:"));
    m_excel = exportar->addAction(QStringLiteral("Excel"), this, &MenuGrade::exportaExcel);
    m_csv = exportar->addAction(QStringLiteral("CSV/TXT"), this, &MenuGrade::exportaCsv);
    addSeparator();
    m_classificar = addAction(QStringLiteral("Classificar coluna selecionada"), this, &MenuGrade::classifica);

    pedeValor = [this](const QString &titulo, const QString &rotulo, QString &valor) {
        bool ok = false;
        const QString r = QInputDialog::getText(m_grade, titulo, rotulo, QLineEdit::Normal, valor, &ok);
        if (ok)
            valor = r;
        return ok;
    };
}

void MenuGrade::pintaGrade(bool filtrada)
{
    if (!m_grade)
        return;
    QPalette p = m_grade->palette();
    p.setColor(QPalette::Base, filtrada ? QColor(0xC0, 0xC0, 0xC0) : QApplication::palette(m_grade).color(QPalette::Base));
    m_grade->setPalette(p);
}

void MenuGrade::filtra()
{
    if (!m_grade)
        return;
    if (!Filtrar(m_grade->tabela(), m_grade->campoSelecionado(), m_ui, pedeValor))
        return;
    m_filtrar->setEnabled(false);
    m_desfazer->setEnabled(true);
    pintaGrade(true);
}

void MenuGrade::desfazFiltro()
{
    if (!m_grade || !m_grade->tabela())
        return;
    DesfazerFiltro(*m_grade->tabela());
    m_filtrar->setEnabled(true);
    m_desfazer->setEnabled(false);
    pintaGrade(false);
}

void MenuGrade::conta()
{
    if (m_grade && m_grade->tabela())
        ContarRegistros(*m_grade->tabela(), m_ui);
}

void MenuGrade::classifica()
{
    if (m_grade && m_grade->tabela())
        Classificar(*m_grade->tabela(), m_grade->campoSelecionado(), m_ui);
}

void MenuGrade::exportaCsv()
{
    if (!m_grade || !m_grade->tabela())
        return;
    ExportaGradeParaCSV(*m_grade->tabela(), m_ui,
                        m_pastaExportacao + QLatin1Char('/') + m_grade->tabela()->nome() + QStringLiteral(".csv"));
}

void MenuGrade::exportaExcel()
{
    if (!m_grade || !m_grade->tabela())
        return;
    Tabela &tabela = *m_grade->tabela();
    const QString arquivo = m_ui.escolheArquivoParaSalvar(
        QStringLiteral("Exportar para Excel"),
        m_pastaExportacao + QLatin1Char('/') + tabela.nome() + QStringLiteral(".xlsx"),
        QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
    if (arquivo.isEmpty())
        return;
    QList<ColunaPlanilha> colunas;
    for (const Campo &c : tabela.campos())
        if (c.visivel)
            colunas << ColunaPlanilha{c.rotuloOuNome(), tipoColuna(c.tipo)};
    const EscritorPlanilha escritor = [&](const PlanilhaExportacao &planilha, QString &erro) {
        ConteudoPlanilha conteudo;
        conteudo.nomePlanilha = planilha.nomeAba;
        conteudo.colunas = colunas;
        for (int i = 0; i < conteudo.colunas.size() && i < planilha.titulos.size(); ++i)
            conteudo.colunas[i].titulo = planilha.titulos.at(i);
        for (const auto &linha : planilha.linhas) {
            QStringList textos;
            for (const CelulaPlanilha &celula : linha)
                textos << textoCelula(celula.valor);
            conteudo.linhas << textos;
        }
        return GravaPlanilhaXlsx(QDir::fromNativeSeparators(arquivo), conteudo, &erro)
               == ResultadoGravacaoPlanilha::Gravada;
    };
    const ResultadoExportacaoPlanilha r = ExportaParaExcelFormatado(tabela, m_ui, escritor);
    if (r == ResultadoExportacaoPlanilha::Falha)
        m_ui.mensagem(ErroExportacao, QString(), TipoMensagem::Erro);
}

MenuGrade *AnexaMenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao)
{
    auto *menu = new MenuGrade(grade, pastas, interacao);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [grade, menu](const QPoint &ponto) { menu->popup(grade->viewport()->mapToGlobal(ponto)); });
    return menu;
}

} // namespace quorvel
