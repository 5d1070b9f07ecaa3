/*
 * Builds the text-file import page: a bold navy banner and one button. A click runs
 * ImportaArquivoCSVTXT on the context's environment, with the button disabled and m_ocupado set so
 * no second import starts meanwhile. It then calls the optional titles hook whatever the outcome
 * and emits mostrarGrade only when the result is Importado.
 */
#include "pagina_importacao_texto.h"

#include "composicao_apuracao.h"
#include "stock/importacao_texto.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

PaginaImportacaoTexto::PaginaImportacaoTexto(ContextoApuracao &contexto, QWidget *parent)
    : QWidget(parent)
    , m_ctx(contexto)
{
    setObjectName(QStringLiteral("PaginaImportacaoTexto"));
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(8, 8, 8, 8);
    m_banner = new QLabel(QStringLiteral("Importação de arquivo-texto (csv/txt)  contendo separador de colunas do tipo "
                                         "barra vertical (|) em substituição ao separador <ponto-e-vírgula> usuais dos "
                                         "tipos .csv  "),
                          this);
    m_banner->setObjectName(QStringLiteral("stBannerImportacaoTexto"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    m_banner->setAlignment(Qt::AlignCenter);
    QFont fonte = m_banner->font();
    fonte.setBold(true);
    fonte.setPixelSize(14);
    m_banner->setFont(fonte);
    m_banner->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    coluna->addWidget(m_banner);
    m_botao = new QPushButton(QStringLiteral("Localizar o arquivo csv/txt     "), this);
    m_botao->setObjectName(QStringLiteral("btPesquisarArquivoCSV"));
    m_botao->setMinimumHeight(40);
    coluna->addWidget(m_botao, 0, Qt::AlignHCenter);
    coluna->addStretch(1);
    connect(m_botao, &QPushButton::clicked, this, &PaginaImportacaoTexto::btPesquisarArquivoCSVClick);
}

void PaginaImportacaoTexto::btPesquisarArquivoCSVClick()
{
    // The flag and the disabled button together keep a second click from starting another import
    // while this one runs its questions and messages.
    if (m_ocupado)
        return;
    m_ocupado = true;
    m_botao->setEnabled(false);
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(m_ctx.ambiente());
    // The import switches the titles to the descriptive ones.
    if (marcaTitulosDescritivos)
        marcaTitulosDescritivos();
    m_botao->setEnabled(true);
    m_ocupado = false;
    // Every other outcome leaves the page where it is.
    if (r.situacao == ResultadoImportacaoTexto::Importado)
        Q_EMIT mostrarGrade();
}

} // namespace quorvel
